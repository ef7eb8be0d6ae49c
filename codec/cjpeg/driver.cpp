// rascjpeg's driver routines: its messages, the command line and the encoding
// steps.
#include "codec/cjpeg/driver.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/cjpeg/messages.h"
#include "codec/jpeg_files.h"
#include "common/common.h"
#include "common/help.h"
#include "common/pending_output.h"
#include "common/plan_files.h"
#include "common/targa.h"
#include "common/tool_driver.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

// Turns one Targa image into a JPEG file in steps that share this one record. The command line
// fills in names and options, opening the image fills in its handle and header, and creating the
// JPEG file prepares the libjpeg state that the row loop then drives. The steps depend on that
// order, as each reads what earlier ones stored. A step that fails hands no status back: it ends
// the program with a message or the usage text.
EncodeRun encodeRun;

namespace {

// "CJPEG: " and the message; exit code 20.
[[noreturn]] void fatalError(std::string_view message) {
  failRun(msg::programPrefix, message);
}

[[noreturn]] void printUsage() {
  printUsageText(msg::usage);
}

// ---------------------------------------------------------------- command line

// The number after a switch, 0 to 100.
std::int64_t percentage(const std::vector<std::string>& words, std::size_t& i) {
  std::int64_t value = 0;
  // Moves the caller's index on to the value, so its loop resumes after it. The digit test refuses
  // signs, so "-5" gives the usage text.
  if (++i >= words.size() || words[i].find_first_not_of("0123456789") != std::string::npos ||
      !readWholeNumber(words[i], value) || value > 100) {
    printUsage();
  }
  return value;
}

// The number after -dpi, 1 to 65535: what the JFIF header's density holds.
std::int64_t dotsPerInch(const std::vector<std::string>& words, std::size_t& i) {
  std::int64_t value = 0;
  // Zero is refused because the record uses 0 for "no density given"; the upper limit lets
  // createJpeg narrow the value to 16 bits without loss.
  if (++i >= words.size() || words[i].find_first_not_of("0123456789") != std::string::npos ||
      !readWholeNumber(words[i], value) || value < 1 || value > 65535) {
    printUsage();
  }
  return value;
}

}  // namespace

void discardUnfinishedJpeg() {
  discardPendingOutput(encodeRun.jpeg);
}

void readCommandLine(const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (isHelpWord(word)) printUsage();
    if (switchMatches(word, "quality", 1)) {
      encodeRun.quality = percentage(words, i);
    } else if (switchMatches(word, "smooth", 2)) {
      encodeRun.smoothing = percentage(words, i);
    } else if (switchMatches(word, "optimize", 1) || switchMatches(word, "optimise", 1)) {
      encodeRun.optimize = true;
    } else if (switchMatches(word, "dpi", 3)) {
      encodeRun.dotsPerInch = dotsPerInch(words, i);
    } else if (switchMatches(word, "grayscale", 2) || switchMatches(word, "greyscale", 3)) {
      encodeRun.greyscale = true;
    } else if (switchMatches(word, "mark", 2)) {
      if (++i >= words.size() || !isPlanDigest(words[i])) printUsage();
      encodeRun.mark = words[i];
    } else if (word.empty() || word[0] == '-' || !encodeRun.targaName.empty()) {
      // Reached by an empty word, an unknown switch or a second file name: one run takes one
      // image.
      printUsage();
    } else {
      encodeRun.targaName = word;
    }
  }
  if (encodeRun.targaName.empty()) printUsage();
  encodeRun.jpegName = replaceExtension(encodeRun.targaName, ".JPG");
}

// ---------------------------------------------------------------- encoding

void openTarga() {
  const TargaCheck check =
      readTargaHeader(encodeRun.targaName, dos::Access::read, encodeRun.targa, encodeRun.header);
  // The failing cases need no break, since fatalError does not return.
  switch (check) {
    case TargaCheck::ok:
      return;
    case TargaCheck::cannotOpen:
      fatalError(std::string(msg::cannotOpen) + encodeRun.targaName);
    case TargaCheck::cannotRead:
      fatalError(encodeRun.targaName + std::string(msg::noHeader));
    case TargaCheck::notType2or3:
      fatalError(encodeRun.targaName + std::string(msg::notType2or3));
    case TargaCheck::badDepth:
      fatalError(encodeRun.targaName + std::string(msg::badDepth));
    case TargaCheck::notTopDown:
      fatalError(encodeRun.targaName + std::string(msg::notTopDown));
  }
}

void createJpeg() {
  if (!createPendingOutput(encodeRun.jpeg, encodeRun.jpegName)) {
    fatalError(std::string(msg::cannotCreate) + encodeRun.jpegName +
               causeOf(encodeRun.jpeg.status));
  }
  // The error manager has to be in place before jpeg_create_compress, which already reports its
  // failures through it.
  encodeRun.cinfo.err = useCodecErrors(encodeRun.errors, msg::programPrefix, encodeRun.jpegName);
  jpeg_create_compress(&encodeRun.cinfo);
  useDosDestination(&encodeRun.cinfo, encodeRun.jpeg.handle);
  const bool grey = isGreyscale(encodeRun.header);
  encodeRun.cinfo.image_width = encodeRun.header.width;
  encodeRun.cinfo.image_height = encodeRun.header.height;
  encodeRun.cinfo.input_components = grey ? 1 : 3;
  encodeRun.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // The defaults depend on in_color_space, so that is set before; they also overwrite quality,
  // Huffman, smoothing and density settings, so those come after.
  jpeg_set_defaults(&encodeRun.cinfo);
  if (encodeRun.greyscale && !grey) jpeg_set_colorspace(&encodeRun.cinfo, JCS_GRAYSCALE);
  // TRUE holds the quantisation values to 255, which keeps the file baseline even at very low
  // quality.
  jpeg_set_quality(&encodeRun.cinfo, static_cast<int>(encodeRun.quality), TRUE);
  encodeRun.cinfo.optimize_coding = encodeRun.optimize ? TRUE : FALSE;
  encodeRun.cinfo.smoothing_factor = static_cast<int>(encodeRun.smoothing);
  if (encodeRun.dotsPerInch != 0) {
    // The JFIF header says how large the image prints: dots per inch.
    encodeRun.cinfo.write_JFIF_header = TRUE;
    encodeRun.cinfo.density_unit = 1;
    encodeRun.cinfo.X_density = static_cast<UINT16>(encodeRun.dotsPerInch);
    encodeRun.cinfo.Y_density = static_cast<UINT16>(encodeRun.dotsPerInch);
  }
}

// Reads the rows in blocks of about 256 KiB and hands them over one by one.
void encodeRows() {
  jpeg_start_compress(&encodeRun.cinfo, TRUE);
  if (!encodeRun.mark.empty()) {
    // The mark by which the planner knows the sheet as a plan's own.
    const std::string comment = indexImageComment(encodeRun.mark);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first row.
    jpeg_write_marker(&encodeRun.cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                      static_cast<unsigned>(comment.size()));
  }
  const std::size_t rowSize = rowBytes(encodeRun.header);
  // Rows of 3000 bytes give 262144 / 3000 = 87 to a block. A row longer than 262144 bytes would
  // give 0, so the outer max keeps one row; the inner one prevents a division by zero.
  const std::size_t rowsPerBlock =
      std::max<std::size_t>(1, (1u << 18) / std::max<std::size_t>(rowSize, 1));
  std::vector<JSAMPLE> block(rowSize * rowsPerBlock);
  while (encodeRun.cinfo.next_scanline < encodeRun.cinfo.image_height) {
    // next_scanline advances as libjpeg takes rows, so the last block shrinks to what is left: 200
    // rows at 87 a block go as 87, 87 and 26.
    const std::size_t rows = std::min<std::size_t>(
        rowsPerBlock, encodeRun.cinfo.image_height - encodeRun.cinfo.next_scanline);
    std::size_t done = 0;
    // A read that succeeds but comes up short also counts as a failure, so stale buffer contents
    // are never encoded as picture.
    if (dos::readFile(encodeRun.targa, block.data(), rows * rowSize, done) != dos::kSuccess ||
        done != rows * rowSize) {
      fatalError(encodeRun.targaName + std::string(msg::tooShort));
    }
    for (std::size_t i = 0; i < rows; ++i) {
      JSAMPROW row = block.data() + i * rowSize;
      jpeg_write_scanlines(&encodeRun.cinfo, &row, 1);
    }
  }
  // Writes out what libjpeg still holds, so it has to precede the closing of the file.
  jpeg_finish_compress(&encodeRun.cinfo);
}

void finishJpeg() {
  if (!closePendingOutput(encodeRun.jpeg)) {
    // Kept before the discard works on the same record, so the message gives the cause of the
    // failed close.
    const int status = encodeRun.jpeg.status;
    discardPendingOutput(encodeRun.jpeg);
    fatalError(std::string(msg::cannotWrite) + encodeRun.jpegName + causeOf(status));
  }
  if (!commitPendingOutput(encodeRun.jpeg)) {
    fatalError(std::string(msg::cannotCreate) + encodeRun.jpegName +
               causeOf(encodeRun.jpeg.status));
  }
}
