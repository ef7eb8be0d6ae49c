// rasdjpeg, called DJPEG in the batch files: decodes a JPEG photograph into
// an uncompressed Targa image next to it.
//
//   DJPEG -t [-gr] [-outfile out.TGA] [-identity SIZE TIME] name.JPG
//   DJPEG -check -identity SIZE TIME name.JPG
//
// writes name.TGA, or out.TGA when named. With -identity, the photograph must
// still be the one that was planned: SIZE bytes long and last changed at TIME
// (whole seconds since 1970-01-01 00:00 UTC); a photograph that differs, or
// that is gone, is refused with the advice to plan again. With -check, only
// that test is made: nothing is decoded and nothing written, the batch file's
// way of making sure that a stamp made earlier is still the photograph's.
//
// The Targa image is of the subset the image tools read: top row first
// (descriptor 32), 24 bits in blue-green-red order (type 2) or 8 bits of grey
// (type 3). Grey photographs, and any photograph with -gr, give grey images;
// CMYK and YCCK photographs are turned into colour. The image is written row
// by row as libjpeg delivers it, into a file beside the destination that takes
// the destination's name only when complete: a photograph that cannot be
// decoded leaves no Targa file. A photograph whose Exif orientation says it
// was held on its side (or mirrored) is written upright (codec/orientation.h),
// with the same reading of the tag as the planner's, which planned its stamp
// upright.
//
// Exit codes: 0 decoded; 2 decoded, but the data had faults (a warning was
// shown, damaged parts are grey); 20 nothing written, the failure code of the
// suite's own tools, which the batch file tests for ("IF ERRORLEVEL 20", so
// that a decode with warnings goes on); 1 the usage text. With -check: 0 the
// photograph is the planned one, 20 it is not (or cannot be looked at).
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/jpeg_files.h"
#include "codec/orientation.h"
#include "common/common.h"
#include "common/exif_orientation.h"
#include "common/help.h"
#include "common/pending_output.h"
#include "common/targa.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {

struct DecodeRun {
  std::string sourceName;
  std::string targaName;
  PendingOutput output;  // the Targa image being built
  bool greyscale = false;
  int orientation = kUpright;
  bool identityGiven = false;  // -identity: the planned size and time follow
  bool checkOnly = false;      // -check: the identity test alone
  std::int64_t plannedSize = 0;
  std::int64_t plannedTime = 0;
  dos::Handle source = dos::kNoHandle;
  BlockWriter targa;
  OrientedImage upright;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
};

DecodeRun run;

// ---------------------------------------------------------------- messages

namespace msg {
inline constexpr std::string_view programPrefix = "DJPEG: ";
inline constexpr std::string_view usage[] = {
    "Usage: DJPEG -t [-gr] [-outfile out.TGA] [-identity size time] name.JPG",
    "       DJPEG -check -identity size time name.JPG",
    "Decodes the JPEG file into the Targa image name.TGA beside it (-gr: in grey).",
    "  -outfile   the Targa image to write instead",
    "  -identity  refuse the JPEG file unless it has this size in bytes and this",
    "             time of last change (seconds since 1970)",
    "  -check     test only that identity: decode nothing, write nothing",
};
inline constexpr std::string_view cannotOpen = "cannot open ";
inline constexpr std::string_view cannotCreate = "cannot create ";
inline constexpr std::string_view cannotWrite = "cannot write ";
inline constexpr std::string_view warningPrefix = "warning, ";
inline constexpr std::string_view changed = " has changed since it was planned; run RASPLAN again";
inline constexpr std::string_view gone = " no longer exists; run RASPLAN again";
}  // namespace msg

constexpr int kFailed = 20;

// Closes and deletes an unfinished Targa image at every end of the program.
void discardUnfinishedTarga() {
  discardPendingOutput(run.output);
}

[[noreturn]] void fatalError(std::string_view message) {
  dos::writeLine(std::string(msg::programPrefix) + std::string(message));
  dos::exitProgram(kFailed);
}

void decodeError(std::string_view message) {
  fatalError(run.sourceName + ": " + std::string(message));
}

void decodeWarning(std::string_view message) {
  dos::writeLine(std::string(msg::programPrefix) + std::string(msg::warningPrefix) +
                 run.sourceName + ": " + std::string(message));
}

[[noreturn]] void refusePhotograph(std::string_view reason) {
  dos::writeLine(std::string(msg::programPrefix) + run.sourceName + std::string(reason));
  dos::exitProgram(kFailed);
}

[[noreturn]] void printUsage() {
  for (std::string_view line : msg::usage) dos::writeLine(line);
  dos::exitProgram(1);
}

// ---------------------------------------------------------------- command line

// A whole number of decimal digits, with an optional "-" (a time before 1970).
bool readDecimal(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// The word after a switch; the usage text when there is none.
const std::string& switchValue(const std::vector<std::string>& words, std::size_t& i) {
  if (++i >= words.size()) printUsage();
  return words[i];
}

void readCommandLine(const std::vector<std::string>& words) {
  std::string outfile;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (isHelpWord(word)) printUsage();
    if (switchMatches(word, "targa", 1)) continue;  // the only output there is
    if (switchMatches(word, "grayscale", 2) || switchMatches(word, "greyscale", 3)) {
      run.greyscale = true;
    } else if (switchMatches(word, "check", 2)) {
      run.checkOnly = true;
    } else if (switchMatches(word, "outfile", 4)) {
      outfile = switchValue(words, i);
    } else if (switchMatches(word, "identity", 2)) {
      if (!readDecimal(switchValue(words, i), run.plannedSize) || run.plannedSize < 0 ||
          !readDecimal(switchValue(words, i), run.plannedTime)) {
        printUsage();
      }
      run.identityGiven = true;
    } else if (word.empty() || word[0] == '-' || !run.sourceName.empty()) {
      printUsage();
    } else {
      run.sourceName = word;
    }
  }
  if (run.sourceName.empty()) printUsage();
  // A check without an identity would pass anything; with an output named, it
  // would leave the caller waiting for an image that never comes.
  if (run.checkOnly && (!run.identityGiven || !outfile.empty())) printUsage();
  run.targaName = outfile.empty() ? replaceExtension(run.sourceName, ".TGA") : outfile;
}

// The photograph must be the one the plan was made from: a photograph put in
// its place, or a neighbour that took over its DOS name when it was removed,
// would give a stamp of the wrong picture.
void checkIdentity() {
  if (!run.identityGiven) return;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  const int status = dos::fileIdentity(run.sourceName, size, modified);
  if (status == dos::kFileNotFound || status == dos::kPathNotFound) refusePhotograph(msg::gone);
  if (status != dos::kSuccess) {
    // Decoding: opening it tells what is wrong. A check cannot vouch for it.
    if (run.checkOnly) fatalError(std::string(msg::cannotOpen) + run.sourceName);
    return;
  }
  if (size != run.plannedSize || modified != run.plannedTime) refusePhotograph(msg::changed);
}

// ---------------------------------------------------------------- decoding

// One row of ink values (C, M, Y, K, as Adobe's applications store them, 255
// meaning no ink) turned into blue-green-red or grey, with the rounding that
// libjpeg-turbo's own tools use.
void inkRowToTarga(const JSAMPLE* ink, std::uint8_t* out, JDIMENSION width, bool grey) {
  auto channel = [](unsigned value, unsigned black) {
    return static_cast<std::uint8_t>((2 * value * black + 255) / 510);
  };
  for (JDIMENSION x = 0; x < width; ++x, ink += 4) {
    const std::uint8_t red = channel(ink[0], ink[3]);
    const std::uint8_t green = channel(ink[1], ink[3]);
    const std::uint8_t blue = channel(ink[2], ink[3]);
    if (grey) {
      *out++ = static_cast<std::uint8_t>((19595 * red + 38470 * green + 7471 * blue + 32768) >> 16);
    } else {
      *out++ = blue;
      *out++ = green;
      *out++ = red;
    }
  }
}

// The orientation from the first Exif segment among the saved APP1 segments.
int orientationOfMarkers(jpeg_saved_marker_ptr marker) {
  for (; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    if (isExifSegment(marker->data, marker->data_length)) {
      return exifOrientation(marker->data, marker->data_length);
    }
  }
  return kUpright;
}

void openPhotograph() {
  if (dos::openFile(run.sourceName, dos::Access::read, run.source) != dos::kSuccess) {
    fatalError(std::string(msg::cannotOpen) + run.sourceName);
  }
  run.cinfo.err = useCodecErrors(run.errors, {decodeError, decodeWarning});
  jpeg_create_decompress(&run.cinfo);
  useDosSource(&run.cinfo, run.source);
  jpeg_save_markers(&run.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&run.cinfo, TRUE);
  run.orientation = orientationOfMarkers(run.cinfo.marker_list);
}

void createTarga(bool grey) {
  if (!createPendingOutput(run.output, run.targaName)) {
    fatalError(std::string(msg::cannotCreate) + run.targaName);
  }
  run.targa.handle = run.output.handle;
  const JDIMENSION width = run.cinfo.output_width, height = run.cinfo.output_height;
  const TargaBytes header = encodeTargaHeader(newTargaHeader(
      static_cast<std::uint16_t>(uprightWidth(run.orientation, width, height)),
      static_cast<std::uint16_t>(uprightHeight(run.orientation, width, height)), grey));
  writeBytes(run.targa, header.data(), header.size());
  startOrientedImage(run.upright, run.orientation, width, height, grey ? 1 : 3, run.targa,
                     static_cast<std::int64_t>(header.size()), run.targaName);
}

void decodeRows() {
  const bool inkImage =
      run.cinfo.jpeg_color_space == JCS_CMYK || run.cinfo.jpeg_color_space == JCS_YCCK;
  if (inkImage) {
    run.cinfo.out_color_space = JCS_CMYK;
  } else if (run.greyscale || run.cinfo.jpeg_color_space == JCS_GRAYSCALE) {
    run.cinfo.out_color_space = JCS_GRAYSCALE;
  } else {
    run.cinfo.out_color_space = JCS_EXT_BGR;
  }
  jpeg_start_decompress(&run.cinfo);
  const bool grey = run.greyscale || run.cinfo.out_color_space == JCS_GRAYSCALE;
  createTarga(grey);

  const JDIMENSION width = run.cinfo.output_width;
  const std::size_t decodedRowBytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(run.cinfo.output_components);
  const int rowsAtOnce = run.cinfo.rec_outbuf_height;
  std::vector<JSAMPLE> decoded(decodedRowBytes * static_cast<std::size_t>(rowsAtOnce));
  std::vector<JSAMPROW> rows(static_cast<std::size_t>(rowsAtOnce));
  for (int i = 0; i < rowsAtOnce; ++i) rows[i] = decoded.data() + i * decodedRowBytes;
  std::vector<std::uint8_t> converted(inkImage ? width * (grey ? 1u : 3u) : 0);

  while (run.cinfo.output_scanline < run.cinfo.output_height) {
    const JDIMENSION count =
        jpeg_read_scanlines(&run.cinfo, rows.data(), static_cast<JDIMENSION>(rowsAtOnce));
    for (JDIMENSION i = 0; i < count; ++i) {
      if (inkImage) {
        inkRowToTarga(rows[i], converted.data(), width, grey);
        writeOrientedRow(run.upright, converted.data());
      } else {
        writeOrientedRow(run.upright, rows[i]);
      }
    }
  }
  finishOrientedImage(run.upright);
  jpeg_finish_decompress(&run.cinfo);
}

void finishTarga() {
  flushBlocks(run.targa);
  const bool closed = closePendingOutput(run.output);
  run.targa.handle = dos::kNoHandle;
  if (run.targa.failed || !closed) {
    discardPendingOutput(run.output);
    fatalError(std::string(msg::cannotWrite) + run.targaName);
  }
  if (!commitPendingOutput(run.output)) {
    fatalError(std::string(msg::cannotCreate) + run.targaName);
  }
}

}  // namespace

int main(int argc, char** argv) {
  commonStartup();
  dos::addExitHandler(discardUnfinishedTarga);
  readCommandLine(dos::commandWords(argc, argv));
  checkIdentity();
  if (run.checkOnly) dos::exitProgram(0);
  openPhotograph();
  decodeRows();
  finishTarga();
  jpeg_destroy_decompress(&run.cinfo);
  dos::closeFile(run.source);
  dos::exitProgram(run.errors.num_warnings > 0 ? 2 : 0);
}
