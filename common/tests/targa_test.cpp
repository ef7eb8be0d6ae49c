/*
 * Checks the Targa header routines on headers assembled byte by byte, independently of the encoder
 * under test. Each header is decoded and then checked, and only for an accepted one are the pixel
 * and row sizes compared. Further tests pin the byte offsets by decoding and encoding again, and
 * read headers from files in a temporary directory. There the handle matters as much as the
 * result: it is open after every outcome except a failed open, and the caller closes it.
 */
#include "common/targa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// The 18 header bytes: the first 8, origins, size, depth and descriptor.
TargaBytes headerBytes(std::array<std::uint8_t, 8> first, std::uint16_t xOrigin,
                       std::uint16_t yOrigin, std::uint16_t width, std::uint16_t height,
                       std::uint8_t depth, std::uint8_t descriptor) {
  TargaBytes b{};
  std::copy(first.begin(), first.end(), b.begin());
  const std::uint16_t words[4] = {xOrigin, yOrigin, width, height};
  for (int i = 0; i < 4; ++i) {
    // Words are stored low byte first from offset 8 on. A width of 640 is 0x0280, so byte 12 gets
    // 0x80 and byte 13 gets 0x02.
    b[8 + 2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
    b[9 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  b[16] = depth;
  b[17] = descriptor;
  return b;
}

// The third byte is the image type: 3 for uncompressed grey, 2 for uncompressed colour. The other
// seven describe an image ID and a colour map and must be zero to be accepted.
constexpr std::array<std::uint8_t, 8> kGrey = {0, 0, 3, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 8> kColour = {0, 0, 2, 0, 0, 0, 0, 0};

std::string fileOf(const TargaBytes& header, std::size_t pixelBytes) {
  std::string file(header.begin(), header.end());
  // Pixel bytes count up from 1, so the first byte after the header can be told from a header that
  // starts with 0.
  for (std::size_t i = 0; i < pixelBytes; ++i) file += static_cast<char>(i + 1);
  return file;
}

}  // namespace

TEST(TargaHeader, AcceptsTheSubsetAndRefusesEverythingElseAtTheFirstFailingCheck) {
  struct Case {
    std::string note;
    TargaBytes bytes;
    TargaCheck check;
    // Refused rows leave these at zero, and they are not compared.
    int bytesPerPixel = 0;  // and rowBytes, greyscale, when accepted
    std::uint32_t rowBytes = 0;
  };
  // Rows with several faults fix the order of the checks. "type before depth" has a wrong type,
  // depth and descriptor and must report the type; "depth before descriptor" must report the
  // depth. The depth alone decides between grey and colour, whatever the type says, and a row
  // takes width times bytes per pixel: 640 * 3 = 1920. The descriptor must be exactly 32, top-down
  // with no other bit set.
  const std::vector<Case> cases = {
      {"grey", headerBytes(kGrey, 0, 0, 640, 480, 8, 32), TargaCheck::ok, 1, 640},
      {"colour", headerBytes(kColour, 0, 0, 640, 480, 24, 32), TargaCheck::ok, 3, 1920},
      {"type 3 with 24 bits is colour", headerBytes(kGrey, 0, 0, 5, 1, 24, 32), TargaCheck::ok, 3,
       15},
      {"type 2 with 8 bits is grey", headerBytes(kColour, 0, 0, 5, 1, 8, 32), TargaCheck::ok, 1, 5},
      {"origins are not tested", headerBytes(kGrey, 7, 65535, 3, 3, 8, 32), TargaCheck::ok, 1, 3},
      {"no size is tested", headerBytes(kColour, 0, 0, 0, 0, 24, 32), TargaCheck::ok, 3, 0},
      {"image ID", headerBytes({1, 0, 2, 0, 0, 0, 0, 0}, 0, 0, 4, 4, 24, 32),
       TargaCheck::notType2or3},
      {"colour map", headerBytes({0, 1, 2, 0, 0, 0, 0, 0}, 0, 0, 4, 4, 24, 32),
       TargaCheck::notType2or3},
      {"colour-mapped type", headerBytes({0, 1, 1, 0, 0, 0, 1, 24}, 0, 0, 4, 4, 8, 32),
       TargaCheck::notType2or3},
      {"run-length type", headerBytes({0, 0, 10, 0, 0, 0, 0, 0}, 0, 0, 4, 4, 24, 32),
       TargaCheck::notType2or3},
      {"map first entry", headerBytes({0, 0, 3, 0, 1, 0, 0, 0}, 0, 0, 4, 4, 8, 32),
       TargaCheck::notType2or3},
      {"map length", headerBytes({0, 0, 3, 0, 0, 1, 0, 0}, 0, 0, 4, 4, 8, 32),
       TargaCheck::notType2or3},
      {"map entry size", headerBytes({0, 0, 3, 0, 0, 0, 0, 24}, 0, 0, 4, 4, 8, 32),
       TargaCheck::notType2or3},
      {"type before depth", headerBytes({0, 0, 10, 0, 0, 0, 0, 0}, 0, 0, 4, 4, 16, 0),
       TargaCheck::notType2or3},
      {"depth 16", headerBytes(kColour, 0, 0, 4, 4, 16, 32), TargaCheck::badDepth},
      {"depth 32", headerBytes(kColour, 0, 0, 4, 4, 32, 32), TargaCheck::badDepth},
      {"depth before descriptor", headerBytes(kGrey, 0, 0, 4, 4, 0, 0), TargaCheck::badDepth},
      {"bottom up", headerBytes(kGrey, 0, 0, 4, 4, 8, 0), TargaCheck::notTopDown},
      {"attribute bits", headerBytes(kColour, 0, 0, 4, 4, 24, 40), TargaCheck::notTopDown},
      {"right to left", headerBytes(kColour, 0, 0, 4, 4, 24, 48), TargaCheck::notTopDown},
  };
  for (const Case& c : cases) {
    const TargaHeader header = decodeTargaHeader(c.bytes);
    EXPECT_EQ(checkTargaHeader(header), c.check) << c.note;
    // The size functions are asked only about accepted headers; a depth such as 16 has no expected
    // answer here.
    if (c.check == TargaCheck::ok) {
      EXPECT_EQ(bytesPerPixel(header), c.bytesPerPixel) << c.note;
      EXPECT_EQ(rowBytes(header), c.rowBytes) << c.note;
      EXPECT_EQ(isGreyscale(header), c.bytesPerPixel == 1) << c.note;
    }
  }
}

TEST(TargaHeader, FieldsSitLittleEndianAtTheirOffsets) {
  // The words at offsets 3 and 5 are unaligned, so a plain struct laid over the bytes would read
  // them wrongly because of padding. The bytes 0x34, 0x12 must give 0x1234.
  const TargaBytes bytes = {1,    2,    3,    0x34, 0x12, 0x78, 0x56, 9,  0xCD,
                            0xAB, 0x01, 0xEF, 0x80, 0x02, 0xE0, 0x01, 24, 32};
  const TargaHeader h = decodeTargaHeader(bytes);
  EXPECT_EQ(h.idLength, 1);
  EXPECT_EQ(h.colorMapType, 2);
  EXPECT_EQ(h.imageType, 3);
  EXPECT_EQ(h.colorMapFirstEntry, 0x1234);
  EXPECT_EQ(h.colorMapLength, 0x5678);
  EXPECT_EQ(h.colorMapEntrySize, 9);
  EXPECT_EQ(h.xOrigin, 0xABCD);
  EXPECT_EQ(h.yOrigin, 0xEF01);
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.height, 480);
  EXPECT_EQ(h.pixelDepth, 24);
  EXPECT_EQ(h.descriptor, 32);
  // This header would be refused by the check, yet it encodes to the same bytes: decoding and
  // encoding neither test nor correct anything.
  EXPECT_EQ(encodeTargaHeader(h), bytes);

  EXPECT_EQ(encodeTargaHeader(newTargaHeader(640, 480, true)),
            headerBytes(kGrey, 0, 0, 640, 480, 8, 32));
  // 65535 is the largest width the 16-bit field holds.
  EXPECT_EQ(encodeTargaHeader(newTargaHeader(65535, 1, false)),
            headerBytes(kColour, 0, 0, 65535, 1, 24, 32));
}

TEST(TargaHeader, ReadingAFileChecksItAndLeavesThePositionAtTheFirstPixelRow) {
  testing_support::TempDir dir;
  const TargaBytes good = headerBytes(kGrey, 0, 0, 2, 2, 8, 32);
  dir.write("GOOD.TGA", fileOf(good, 4));
  // 17 bytes, one short of a header.
  dir.write("SHORT.TGA", fileOf(good, 4).substr(0, 17));
  dir.write("EMPTY.TGA", "");
  dir.write("BOTTOMUP.TGA", fileOf(headerBytes(kGrey, 0, 0, 2, 2, 8, 0), 4));
  const auto name = [&](const char* file) {
    return dos::dosPathOfHost((dir.path() / file).string());
  };

  struct Case {
    const char* file;
    TargaCheck check;
  };
  for (const Case& c : std::vector<Case>{{"MISSING.TGA", TargaCheck::cannotOpen},
                                         {"SHORT.TGA", TargaCheck::cannotRead},
                                         {"EMPTY.TGA", TargaCheck::cannotRead},
                                         {"BOTTOMUP.TGA", TargaCheck::notTopDown},
                                         {"GOOD.TGA", TargaCheck::ok}}) {
    // A stale value, so that the failed open has to set kNoHandle itself.
    dos::Handle handle = 42;
    TargaHeader header;
    EXPECT_EQ(readTargaHeader(name(c.file), dos::Access::read, handle, header), c.check) << c.file;
    if (c.check == TargaCheck::cannotOpen) {
      EXPECT_EQ(handle, dos::kNoHandle);
      continue;
    }
    // A file that opened but failed a later check is still open, and the close at the end of the
    // loop must succeed for it as well.
    ASSERT_NE(handle, dos::kNoHandle) << c.file;
    if (c.check == TargaCheck::ok) {
      EXPECT_EQ(header.width, 2);
      std::uint8_t first = 0;
      std::size_t done = 0;
      // Reads on from wherever the header routine stopped, without seeking.
      EXPECT_EQ(dos::readFile(handle, &first, 1, done), dos::kSuccess);
      EXPECT_EQ(first, 1);  // the first pixel
    }
    EXPECT_EQ(dos::closeFile(handle), dos::kSuccess);
  }

  // The same checks on a file opened by the caller.
  dos::Handle handle = dos::kNoHandle;
  ASSERT_EQ(dos::openFile(name("BOTTOMUP.TGA"), dos::Access::read, handle), dos::kSuccess);
  TargaHeader header;
  EXPECT_EQ(readOpenTargaHeader(handle, header), TargaCheck::notTopDown);
  // The header is filled in even when the check refuses it, so a caller can look at the offending
  // fields.
  EXPECT_EQ(header.descriptor, 0);
  dos::closeFile(handle);
}
