/*
 * Converts Targa headers between their 18 stored bytes and a TargaHeader, and checks that a header
 * belongs to the supported subset. The reading functions lead into each other: readTargaHeader
 * opens the file, readOpenTargaHeader reads and decodes the bytes, and checkTargaHeader gives the
 * verdict.
 */
#include "common/targa.h"

#include <algorithm>

namespace {

std::uint16_t word(const TargaBytes& b, std::size_t at) {
  // The low byte comes first: 0x80 then 0x02 gives 0x0280, a width of 640.
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void putWord(TargaBytes& b, std::size_t at, std::uint16_t value) {
  b[at] = static_cast<std::uint8_t>(value & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool startsWith(const TargaBytes& bytes, const std::array<std::uint8_t, 8>& pattern) {
  return std::equal(pattern.begin(), pattern.end(), bytes.begin());
}

}  // namespace

TargaHeader decodeTargaHeader(const TargaBytes& b) {
  TargaHeader h;
  h.idLength = b[0];
  h.colorMapType = b[1];
  h.imageType = b[2];
  h.colorMapFirstEntry = word(b, 3);
  h.colorMapLength = word(b, 5);
  h.colorMapEntrySize = b[7];
  h.xOrigin = word(b, 8);
  h.yOrigin = word(b, 10);
  h.width = word(b, 12);
  h.height = word(b, 14);
  h.pixelDepth = b[16];
  h.descriptor = b[17];
  return h;
}

TargaBytes encodeTargaHeader(const TargaHeader& h) {
  TargaBytes b{};
  b[0] = h.idLength;
  b[1] = h.colorMapType;
  b[2] = h.imageType;
  putWord(b, 3, h.colorMapFirstEntry);
  putWord(b, 5, h.colorMapLength);
  b[7] = h.colorMapEntrySize;
  putWord(b, 8, h.xOrigin);
  putWord(b, 10, h.yOrigin);
  putWord(b, 12, h.width);
  putWord(b, 14, h.height);
  b[16] = h.pixelDepth;
  b[17] = h.descriptor;
  return b;
}

TargaHeader newTargaHeader(std::uint16_t width, std::uint16_t height, bool greyscale) {
  TargaHeader h;
  // Only the type byte is taken from the template; the other template bytes are zero, as the
  // fields of a fresh TargaHeader already are.
  h.imageType = greyscale ? greyTemplate[2] : colourTemplate[2];
  h.width = width;
  h.height = height;
  h.pixelDepth = greyscale ? 8 : 24;
  h.descriptor = kTopDownDescriptor;
  return h;
}

TargaCheck checkTargaHeader(const TargaHeader& header) {
  // Encoding the fields again lets one comparison with a template cover the six fields in bytes 0
  // to 7. The origins start at byte 8, so they are not checked.
  const TargaBytes bytes = encodeTargaHeader(header);
  if (!startsWith(bytes, colourTemplate) && !startsWith(bytes, greyTemplate)) {
    return TargaCheck::notType2or3;
  }
  if (header.pixelDepth != 24 && header.pixelDepth != 8) return TargaCheck::badDepth;
  // The whole byte must match: 40, which is 32 with attribute bits added, is refused just as 0 is.
  if (header.descriptor != kTopDownDescriptor) return TargaCheck::notTopDown;
  return TargaCheck::ok;
}

TargaCheck readTargaHeader(std::string_view name, dos::Access access, dos::Handle& handle,
                           TargaHeader& header) {
  handle = dos::kNoHandle;
  if (dos::openFile(name, access, handle) != dos::kSuccess) {
    handle = dos::kNoHandle;
    return TargaCheck::cannotOpen;
  }
  return readOpenTargaHeader(handle, header);
}

TargaCheck readOpenTargaHeader(dos::Handle handle, TargaHeader& header) {
  TargaBytes bytes{};
  std::size_t done = 0;
  // A read that succeeds but delivers fewer than 18 bytes also fails, and header is then left as
  // it was.
  if (dos::readFile(handle, bytes.data(), bytes.size(), done) != dos::kSuccess ||
      done != bytes.size()) {
    return TargaCheck::cannotRead;
  }
  // Filled in before the checks, so the caller sees the decoded fields even when the header is
  // refused.
  header = decodeTargaHeader(bytes);
  return checkTargaHeader(header);
}
