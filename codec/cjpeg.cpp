// rascjpeg, called CJPEG in the batch files: compresses an uncompressed
// Targa image into a JPEG file next to it.
//
//   CJPEG [-q N] [-o] [-sm N] [-gr] name.TGA      writes name.JPG
//
// -q N: quality 0 to 100 (default 75); -o: optimised Huffman tables; -sm N:
// smoothing 0 to 100 (default 0); -gr: a grey JPEG from a colour image. The
// Targa image must be of the subset the image tools exchange (checked by the
// common header reader). Rows go to libjpeg one at a time as they are read; the
// JPEG file is built beside the destination and takes its name only when
// complete, so a failure leaves an older JPEG file untouched.
//
// Exit codes: 0 written; 20 nothing written (the failure code of the suite's
// own tools, which the batch file tests for); 1 the usage text.
#include <cstdint>
#include <string>
#include <vector>

#include "codec/jpeg_files.h"
#include "common/common.h"
#include "common/help.h"
#include "common/pending_output.h"
#include "common/targa.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {

struct EncodeRun {
  std::string targaName;
  std::string jpegName;
  std::int64_t quality = 75;
  std::int64_t smoothing = 0;
  bool optimize = false;
  bool greyscale = false;
  dos::Handle targa = dos::kNoHandle;
  PendingOutput jpeg;  // the JPEG file being built
  TargaHeader header;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
};

EncodeRun run;

// ---------------------------------------------------------------- messages

namespace msg {
inline constexpr std::string_view programPrefix = "CJPEG: ";
inline constexpr std::string_view usage[] = {
    "Usage: CJPEG [-q N] [-o] [-sm N] [-gr] name.TGA",
    "Compresses the Targa image into the JPEG file name.JPG beside it.",
    "  -q N   quality 0 to 100 (75)   -o  optimised Huffman tables",
    "  -sm N  smoothing 0 to 100 (0)  -gr a grey JPEG file",
};
inline constexpr std::string_view cannotOpen = "cannot open ";
inline constexpr std::string_view cannotCreate = "cannot create ";
inline constexpr std::string_view cannotWrite = "cannot write ";
inline constexpr std::string_view noHeader = ": cannot read the Targa header";
inline constexpr std::string_view notType2or3 = ": not an uncompressed type 2/3 Targa image";
inline constexpr std::string_view badDepth = ": not greyscale (8 bit) or true colour (24 bit)";
inline constexpr std::string_view notTopDown = ": no top-down raster";
inline constexpr std::string_view tooShort = ": the image data ends early";
inline constexpr std::string_view warningPrefix = "warning, ";
}  // namespace msg

void discardUnfinishedJpeg() {
  discardPendingOutput(run.jpeg);
}

[[noreturn]] void fatalError(std::string_view message) {
  dos::writeLine(std::string(msg::programPrefix) + std::string(message));
  dos::exitProgram(20);
}

void encodeError(std::string_view message) {
  fatalError(run.jpegName + ": " + std::string(message));
}

void encodeWarning(std::string_view message) {
  dos::writeLine(std::string(msg::programPrefix) + std::string(msg::warningPrefix) + run.jpegName +
                 ": " + std::string(message));
}

[[noreturn]] void printUsage() {
  for (std::string_view line : msg::usage) dos::writeLine(line);
  dos::exitProgram(1);
}

// ---------------------------------------------------------------- command line

// The number after a switch, 0 to 100.
std::int64_t percentage(const std::vector<std::string>& words, std::size_t& i) {
  std::int64_t value = 0;
  if (++i >= words.size() || words[i].find_first_not_of("0123456789") != std::string::npos ||
      !readWholeNumber(words[i], value) || value > 100) {
    printUsage();
  }
  return value;
}

void readCommandLine(const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (isHelpWord(word)) printUsage();
    if (switchMatches(word, "quality", 1)) {
      run.quality = percentage(words, i);
    } else if (switchMatches(word, "smooth", 2)) {
      run.smoothing = percentage(words, i);
    } else if (switchMatches(word, "optimize", 1) || switchMatches(word, "optimise", 1)) {
      run.optimize = true;
    } else if (switchMatches(word, "grayscale", 2) || switchMatches(word, "greyscale", 3)) {
      run.greyscale = true;
    } else if (word.empty() || word[0] == '-' || !run.targaName.empty()) {
      printUsage();
    } else {
      run.targaName = word;
    }
  }
  if (run.targaName.empty()) printUsage();
  run.jpegName = replaceExtension(run.targaName, ".JPG");
}

// ---------------------------------------------------------------- encoding

void openTarga() {
  const TargaCheck check = readTargaHeader(run.targaName, dos::Access::read, run.targa, run.header);
  switch (check) {
    case TargaCheck::ok:
      return;
    case TargaCheck::cannotOpen:
      fatalError(std::string(msg::cannotOpen) + run.targaName);
    case TargaCheck::cannotRead:
      fatalError(run.targaName + std::string(msg::noHeader));
    case TargaCheck::notType2or3:
      fatalError(run.targaName + std::string(msg::notType2or3));
    case TargaCheck::badDepth:
      fatalError(run.targaName + std::string(msg::badDepth));
    case TargaCheck::notTopDown:
      fatalError(run.targaName + std::string(msg::notTopDown));
  }
}

void createJpeg() {
  if (!createPendingOutput(run.jpeg, run.jpegName)) {
    fatalError(std::string(msg::cannotCreate) + run.jpegName);
  }
  run.cinfo.err = useCodecErrors(run.errors, {encodeError, encodeWarning});
  jpeg_create_compress(&run.cinfo);
  useDosDestination(&run.cinfo, run.jpeg.handle);
  const bool grey = isGreyscale(run.header);
  run.cinfo.image_width = run.header.width;
  run.cinfo.image_height = run.header.height;
  run.cinfo.input_components = grey ? 1 : 3;
  run.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&run.cinfo);
  if (run.greyscale && !grey) jpeg_set_colorspace(&run.cinfo, JCS_GRAYSCALE);
  jpeg_set_quality(&run.cinfo, static_cast<int>(run.quality), TRUE);
  run.cinfo.optimize_coding = run.optimize ? TRUE : FALSE;
  run.cinfo.smoothing_factor = static_cast<int>(run.smoothing);
}

// Reads the rows in blocks of about 256 KiB and hands them over one by one.
void encodeRows() {
  jpeg_start_compress(&run.cinfo, TRUE);
  const std::size_t rowSize = rowBytes(run.header);
  const std::size_t rowsPerBlock =
      std::max<std::size_t>(1, (1u << 18) / std::max<std::size_t>(rowSize, 1));
  std::vector<JSAMPLE> block(rowSize * rowsPerBlock);
  while (run.cinfo.next_scanline < run.cinfo.image_height) {
    const std::size_t rows =
        std::min<std::size_t>(rowsPerBlock, run.cinfo.image_height - run.cinfo.next_scanline);
    std::size_t done = 0;
    if (dos::readFile(run.targa, block.data(), rows * rowSize, done) != dos::kSuccess ||
        done != rows * rowSize) {
      fatalError(run.targaName + std::string(msg::tooShort));
    }
    for (std::size_t i = 0; i < rows; ++i) {
      JSAMPROW row = block.data() + i * rowSize;
      jpeg_write_scanlines(&run.cinfo, &row, 1);
    }
  }
  jpeg_finish_compress(&run.cinfo);
}

void finishJpeg() {
  if (!closePendingOutput(run.jpeg)) {
    discardPendingOutput(run.jpeg);
    fatalError(std::string(msg::cannotWrite) + run.jpegName);
  }
  if (!commitPendingOutput(run.jpeg)) {
    fatalError(std::string(msg::cannotCreate) + run.jpegName);
  }
}

}  // namespace

int main(int argc, char** argv) {
  commonStartup();
  dos::addExitHandler(discardUnfinishedJpeg);
  readCommandLine(dos::commandWords(argc, argv));
  openTarga();
  createJpeg();
  encodeRows();
  finishJpeg();
  jpeg_destroy_compress(&run.cinfo);
  dos::closeFile(run.targa);
  dos::exitProgram(0);
}
