// rasdjpeg's driver routines: its messages, the command line, the identity
// check and the decoding steps.
#include "codec/djpeg/driver.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/djpeg/messages.h"
#include "codec/jpeg_files.h"
#include "codec/orientation.h"
#include "common/common.h"
#include "common/exif_orientation.h"
#include "common/help.h"
#include "common/host_text.h"
#include "common/pending_output.h"
#include "common/plan_files.h"
#include "common/targa.h"
#include "common/tool_driver.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

DecodeRun decodeRun;

namespace {

// "DJPEG: " and the message; exit code 20.
[[noreturn]] void fatalError(std::string_view message) {
  failRun(msg::programPrefix, message);
}

// The photograph as messages name it: its host path (control characters and
// bytes that are no UTF-8 shown as "?"), then the DOS name in parentheses
// where the host name is not that name but for letter case, so that the user
// finds IMG_20~4.JPG among 300 photographs. A photograph that is gone has no
// host name left: its last part is the DOS name.
const std::string& photographName() {
  if (!decodeRun.shownName.empty()) return decodeRun.shownName;
  std::string host;
  if (dos::hostPath(decodeRun.sourceName, host) != dos::kSuccess) {
    decodeRun.shownName = decodeRun.sourceName;
    return decodeRun.shownName;
  }
  decodeRun.shownName = consoleText(host);
  if (upperCase(host.substr(host.rfind('/') + 1)) !=
      upperCase(nameWithExtension(decodeRun.sourceName))) {
    decodeRun.shownName += " (" + decodeRun.sourceName + ")";
  }
  return decodeRun.shownName;
}

[[noreturn]] void refusePhotograph(std::string_view reason) {
  fatalError(photographName() + std::string(reason));
}

// A photograph that cannot be opened or looked at: a folder or file this
// user may not read has words of its own.
[[noreturn]] void cannotOpenPhotograph(int status) {
  std::uint8_t attributes = 0;
  const bool folder = dos::getAttributes(decodeRun.sourceName, attributes) == dos::kSuccess &&
                      (attributes & dos::kAttrDirectory) != 0;
  if (status == dos::kAccessDenied && !folder) refusePhotograph(msg::unreadable);
  fatalError(std::string(msg::cannotOpen) + photographName() +
             (folder ? std::string(msg::isFolder) : causeOf(status)));
}

[[noreturn]] void printUsage() {
  printUsageText(msg::usage);
}

// ---------------------------------------------------------------- command line

// A whole number of decimal digits, with an optional "-" (a time before 1970).
bool readDecimal(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// "M/8" with M from 1 to 16: the scale the decoder writes the image at.
bool readEighths(std::string_view text, int& eighths) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos || text.substr(slash) != "/8") return false;
  std::int64_t value = 0;
  if (!readDecimal(text.substr(0, slash), value) || value < 1 || value > 16) return false;
  eighths = static_cast<int>(value);
  return true;
}

// The word after a switch; the usage text when there is none.
const std::string& switchValue(const std::vector<std::string>& words, std::size_t& i) {
  if (++i >= words.size()) printUsage();
  return words[i];
}

// DEVICE:INODE, two whole numbers.
bool readFileKey(std::string_view text, dos::FileKey& key) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::int64_t device = 0, inode = 0;
  if (!readDecimal(text.substr(0, colon), device) || !readDecimal(text.substr(colon + 1), inode) ||
      device < 0 || inode < 0) {
    return false;
  }
  key.device = static_cast<std::uint64_t>(device);
  key.inode = static_cast<std::uint64_t>(inode);
  return true;
}

// A stamp's width or height, 1 to 65535.
std::int64_t stampSide(const std::vector<std::string>& words, std::size_t& i) {
  std::int64_t value = 0;
  if (!readDecimal(switchValue(words, i), value) || value < 1 || value > 65535) printUsage();
  return value;
}

}  // namespace

void discardUnfinishedTarga() {
  discardPendingOutput(decodeRun.output);
}

void readCommandLine(const std::vector<std::string>& words) {
  std::string outfile;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (isHelpWord(word)) printUsage();
    if (switchMatches(word, "targa", 1)) continue;  // the only output there is
    if (switchMatches(word, "grayscale", 2) || switchMatches(word, "greyscale", 3)) {
      decodeRun.greyscale = true;
    } else if (switchMatches(word, "check", 2)) {
      decodeRun.checkOnly = true;
    } else if (switchMatches(word, "scale", 2)) {
      if (!readEighths(switchValue(words, i), decodeRun.eighths)) printUsage();
    } else if (switchMatches(word, "outfile", 4)) {
      outfile = switchValue(words, i);
    } else if (switchMatches(word, "identity", 2)) {
      if (!readDecimal(switchValue(words, i), decodeRun.plannedSize) || decodeRun.plannedSize < 0 ||
          !readDecimal(switchValue(words, i), decodeRun.plannedTime)) {
        printUsage();
      }
      decodeRun.identityGiven = true;
      // The file's key, when the next word is one (a photograph's DOS name
      // begins with its drive, never with a digit).
      if (i + 1 < words.size() && readFileKey(words[i + 1], decodeRun.plannedKey)) {
        decodeRun.keyGiven = true;
        ++i;
      }
    } else if (switchMatches(word, "mark", 2)) {
      decodeRun.mark = switchValue(words, i);
      if (!isPlanDigest(decodeRun.mark)) printUsage();
    } else if (switchMatches(word, "stamp", 2)) {
      decodeRun.stampName = switchValue(words, i);
      decodeRun.stampWidth = stampSide(words, i);
      decodeRun.stampHeight = stampSide(words, i);
      const std::string kind = upperCase(switchValue(words, i));
      if (kind != "C" && kind != "G") printUsage();
      decodeRun.greyStamp = kind == "G";
    } else if (word.empty() || word[0] == '-' || !decodeRun.sourceName.empty()) {
      printUsage();
    } else {
      decodeRun.sourceName = word;
    }
  }
  if (decodeRun.sourceName.empty()) printUsage();
  // A check tests a photograph's identity (and its stamp) or a sheet's mark:
  // without either it would pass anything; with an output named, it would
  // leave the caller waiting for an image that never comes.
  const bool marked = !decodeRun.mark.empty();
  if (decodeRun.checkOnly && (decodeRun.identityGiven == marked || !outfile.empty())) printUsage();
  if ((!decodeRun.stampName.empty() || marked) && !decodeRun.checkOnly) printUsage();
  if (marked && !decodeRun.stampName.empty()) printUsage();
  decodeRun.targaName = outfile.empty() ? replaceExtension(decodeRun.sourceName, ".TGA") : outfile;
}

// The photograph must be the one the plan was made from: a photograph put in
// its place, or a neighbour that took over its DOS name when it was removed,
// would give a stamp of the wrong picture.
void checkIdentity() {
  if (!decodeRun.identityGiven) return;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  const int status = dos::fileIdentity(decodeRun.sourceName, size, modified);
  if (status == dos::kFileNotFound || status == dos::kPathNotFound) refusePhotograph(msg::gone);
  if (status != dos::kSuccess) {
    // Decoding: opening it tells what is wrong. A check cannot vouch for it.
    if (decodeRun.checkOnly || status == dos::kAccessDenied) cannotOpenPhotograph(status);
    return;
  }
  // Size and time are not enough: with the photograph before it removed, a
  // neighbour takes over its DOS name. The message then names the file that
  // has the name now, which is not the one planned.
  dos::FileKey key;
  if (decodeRun.keyGiven && (dos::fileKey(decodeRun.sourceName, key) != dos::kSuccess ||
                             !(key == decodeRun.plannedKey))) {
    refusePhotograph(msg::otherFile);
  }
  if (size != decodeRun.plannedSize || modified != decodeRun.plannedTime)
    refusePhotograph(msg::changed);
}

void checkStamp() {
  if (decodeRun.stampName.empty()) return;
  std::int64_t size = 0, modified = 0;
  const int status = dos::fileIdentity(decodeRun.stampName, size, modified);
  if (status == dos::kFileNotFound) return;  // nothing to take: the batch makes it
  dos::Handle handle = dos::kNoHandle;
  TargaHeader header;
  const TargaCheck check =
      status == dos::kSuccess
          ? readTargaHeader(decodeRun.stampName, dos::Access::read, handle, header)
          : TargaCheck::cannotOpen;
  if (handle != dos::kNoHandle) dos::closeFile(handle);
  const std::int64_t pixels = decodeRun.stampWidth * decodeRun.stampHeight;
  const bool planned =
      check == TargaCheck::ok && header.width == decodeRun.stampWidth &&
      header.height == decodeRun.stampHeight && isGreyscale(header) == decodeRun.greyStamp &&
      size == static_cast<std::int64_t>(kTargaHeaderSize) + pixels * bytesPerPixel(header);
  if (planned) return;
  // A stamp cut short by a run that was killed, or one of another plan:
  // pasting it would give a wrong sheet.
  if (dos::deleteFile(decodeRun.stampName) != dos::kSuccess) {
    fatalError(std::string(msg::cannotDelete) + decodeRun.stampName);
  }
  dos::writeLine(std::string(msg::programPrefix) + decodeRun.stampName +
                 std::string(msg::notPlannedStamp));
}

void checkMark() {
  if (decodeRun.mark.empty() || !fileExists(decodeRun.sourceName)) return;
  if (indexImageMark(decodeRun.sourceName) == decodeRun.mark) return;
  // A sheet of another plan, or of none: the batch makes this plan's.
  if (dos::deleteFile(decodeRun.sourceName) != dos::kSuccess) {
    fatalError(std::string(msg::cannotDelete) + decodeRun.sourceName);
  }
  dos::writeLine(std::string(msg::programPrefix) + decodeRun.sourceName +
                 std::string(msg::notThisPlansSheet));
}

// ---------------------------------------------------------------- decoding

namespace {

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

}  // namespace

void openPhotograph() {
  if (const int status = dos::openFile(decodeRun.sourceName, dos::Access::read, decodeRun.source);
      status != dos::kSuccess) {
    cannotOpenPhotograph(status);
  }
  decodeRun.cinfo.err = useCodecErrors(decodeRun.errors, msg::programPrefix, photographName());
  jpeg_create_decompress(&decodeRun.cinfo);
  useDosSource(&decodeRun.cinfo, decodeRun.source);
  jpeg_save_markers(&decodeRun.cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&decodeRun.cinfo, TRUE);
  decodeRun.orientation = orientationOfMarkers(decodeRun.cinfo.marker_list);
}

namespace {

void createTarga(bool grey) {
  if (!createPendingOutput(decodeRun.output, decodeRun.targaName)) {
    fatalError(std::string(msg::cannotCreate) + decodeRun.targaName +
               causeOf(decodeRun.output.status));
  }
  decodeRun.targa.handle = decodeRun.output.handle;
  const JDIMENSION width = decodeRun.cinfo.output_width, height = decodeRun.cinfo.output_height;
  const TargaBytes header = encodeTargaHeader(newTargaHeader(
      static_cast<std::uint16_t>(uprightWidth(decodeRun.orientation, width, height)),
      static_cast<std::uint16_t>(uprightHeight(decodeRun.orientation, width, height)), grey));
  writeBytes(decodeRun.targa, header.data(), header.size());
  startOrientedImage(decodeRun.upright, decodeRun.orientation, width, height, grey ? 1 : 3,
                     decodeRun.targa, static_cast<std::int64_t>(header.size()),
                     decodeRun.targaName);
}

// A progressive photograph decoded at 1/8 needs of each block only what the
// smallest inverse transforms read: the DC coefficient of a component at
// 1/8, every coefficient of a subsampled one (its chroma drawn at 2 x 2 per
// block). The first scans complete those (the DC scans with their
// refinement, the chroma's), and the luma's last refinement of its detail,
// a large part of the file, is then not needed: the image is the one a whole
// decode gives, bit for bit, in about half the time (51 instead of 100 ms for
// 12 megapixels).
bool scansCompleteTheImage(const jpeg_decompress_struct& cinfo) {
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& component = cinfo.comp_info[c];
    const int used = component.DCT_scaled_size == 1 ? 1 : DCTSIZE2;
    for (int k = 0; k < used; ++k) {
      if (cinfo.coef_bits[component.component_index][k] != 0) return false;
    }
  }
  return true;
}

// Reads scans until those read complete the image at 1/8 (or the file ends),
// and starts the output of what they give.
void startEarlyOutput(jpeg_decompress_struct& cinfo) {
  for (;;) {
    const int status = jpeg_consume_input(&cinfo);
    if (status == JPEG_REACHED_EOI ||
        (status == JPEG_SCAN_COMPLETED && scansCompleteTheImage(cinfo))) {
      break;
    }
  }
  jpeg_start_output(&cinfo, cinfo.input_scan_number);
}

}  // namespace

void decodeRows() {
  const bool inkImage =
      decodeRun.cinfo.jpeg_color_space == JCS_CMYK || decodeRun.cinfo.jpeg_color_space == JCS_YCCK;
  if (inkImage) {
    decodeRun.cinfo.out_color_space = JCS_CMYK;
  } else if (decodeRun.greyscale || decodeRun.cinfo.jpeg_color_space == JCS_GRAYSCALE) {
    decodeRun.cinfo.out_color_space = JCS_GRAYSCALE;
  } else {
    decodeRun.cinfo.out_color_space = JCS_EXT_BGR;
  }
  // libjpeg scales in the inverse DCT: at M/8 the image is ceil(s * M / 8)
  // pixels a side, turned upright afterwards like the full-size one.
  decodeRun.cinfo.scale_num = static_cast<unsigned>(decodeRun.eighths);
  decodeRun.cinfo.scale_denom = 8;
  const bool early = decodeRun.eighths == 1 && jpeg_has_multiple_scans(&decodeRun.cinfo);
  if (early) {
    decodeRun.cinfo.buffered_image = TRUE;
    decodeRun.cinfo.do_block_smoothing = FALSE;  // only complete coefficients are drawn
  }
  jpeg_start_decompress(&decodeRun.cinfo);
  if (early) startEarlyOutput(decodeRun.cinfo);
  const bool grey = decodeRun.greyscale || decodeRun.cinfo.out_color_space == JCS_GRAYSCALE;
  createTarga(grey);

  const JDIMENSION width = decodeRun.cinfo.output_width;
  const std::size_t decodedRowBytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(decodeRun.cinfo.output_components);
  const int rowsAtOnce = decodeRun.cinfo.rec_outbuf_height;
  std::vector<JSAMPLE> decoded(decodedRowBytes * static_cast<std::size_t>(rowsAtOnce));
  std::vector<JSAMPROW> rows(static_cast<std::size_t>(rowsAtOnce));
  for (int i = 0; i < rowsAtOnce; ++i) rows[i] = decoded.data() + i * decodedRowBytes;
  std::vector<std::uint8_t> converted(inkImage ? width * (grey ? 1u : 3u) : 0);

  while (decodeRun.cinfo.output_scanline < decodeRun.cinfo.output_height) {
    const JDIMENSION count =
        jpeg_read_scanlines(&decodeRun.cinfo, rows.data(), static_cast<JDIMENSION>(rowsAtOnce));
    for (JDIMENSION i = 0; i < count; ++i) {
      if (inkImage) {
        inkRowToTarga(rows[i], converted.data(), width, grey);
        writeOrientedRow(decodeRun.upright, converted.data());
      } else {
        writeOrientedRow(decodeRun.upright, rows[i]);
      }
    }
  }
  finishOrientedImage(decodeRun.upright);
  if (early) {
    // The scans not read are left unread.
    jpeg_finish_output(&decodeRun.cinfo);
    jpeg_abort_decompress(&decodeRun.cinfo);
  } else {
    jpeg_finish_decompress(&decodeRun.cinfo);
  }
}

void finishTarga() {
  flushBlocks(decodeRun.targa);
  const bool closed = closePendingOutput(decodeRun.output);
  decodeRun.targa.handle = dos::kNoHandle;
  if (decodeRun.targa.failed || !closed) {
    const int status = decodeRun.targa.failed ? decodeRun.targa.status : decodeRun.output.status;
    discardPendingOutput(decodeRun.output);
    fatalError(std::string(msg::cannotWrite) + decodeRun.targaName + causeOf(status));
  }
  if (!commitPendingOutput(decodeRun.output)) {
    fatalError(std::string(msg::cannotCreate) + decodeRun.targaName +
               causeOf(decodeRun.output.status));
  }
}
