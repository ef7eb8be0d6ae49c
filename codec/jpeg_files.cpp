#include "codec/jpeg_files.h"

#include "common/common.h"
#include "common/jpeg_process.h"
#include "common/tool_driver.h"
#include "platform/console.h"
#include "platform/runtime.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kIoBlock = 1 << 16;

// The program's prefix and the file libjpeg's messages are about.
std::string_view messagePrefix;
const std::string* messageFile = nullptr;

// The status of the read or write that failed last, for the cause a failed
// read or write of libjpeg's names.
int lastFileStatus = dos::kSuccess;

// What keeps the library from a JPEG file of a process it does not read
// (lossless, hierarchical, 12-bit), in the planner's words; empty for any
// other message.
std::string unsupportedKind(j_common_ptr cinfo) {
  const int code = cinfo->err->msg_code;
  const int parameter = cinfo->err->msg_parm.i[0];
  const auto marker = static_cast<std::uint8_t>(parameter);
  if (code == JERR_SOF_UNSUPPORTED || (code == JERR_UNKNOWN_MARKER && isHierarchyMarker(marker))) {
    return unsupportedJpegKind(marker, 8);
  }
  if (code == JERR_BAD_PRECISION) return unsupportedJpegKind(0xC0, parameter);
  return {};
}

// The file's name, ": " and libjpeg's text of the message at hand; a failed
// read or write adds its cause in words. A process the library does not read
// is named instead: "NAME.JPG is a lossless JPEG (not supported)".
std::string libraryMessage(j_common_ptr cinfo) {
  if (const std::string kind = unsupportedKind(cinfo); !kind.empty()) {
    return *messageFile + " is " + kind + " (not supported)";
  }
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  std::string message = *messageFile + ": " + text;
  const int code = cinfo->err->msg_code;
  if (code == JERR_FILE_WRITE || code == JERR_FILE_READ) message += causeOf(lastFileStatus);
  return message;
}

void onError(j_common_ptr cinfo) {
  failRun(messagePrefix, libraryMessage(cinfo));
}

void onMessage(j_common_ptr cinfo) {
  dos::writeLine(std::string(messagePrefix) + "warning, " + libraryMessage(cinfo));
}

// ---------------------------------------------------------------- source

struct DosSource {
  jpeg_source_mgr pub;
  dos::Handle handle;
  // Stays true until a block has been delivered, which tells an empty file (fatal) from one that
  // ends early (a warning).
  bool startOfFile;
  std::vector<JOCTET> buffer;
};

// Each front end runs one image, so one source and one destination do.
DosSource theSource;

DosSource* sourceOf(j_decompress_ptr) {
  return &theSource;
}

void initSource(j_decompress_ptr cinfo) {
  sourceOf(cinfo)->startOfFile = true;
}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
  DosSource* source = sourceOf(cinfo);
  std::size_t done = 0;
  lastFileStatus =
      dos::readFile(source->handle, source->buffer.data(), source->buffer.size(), done);
  if (lastFileStatus != dos::kSuccess) {
    ERREXIT(cinfo, JERR_FILE_READ);
  }
  if (done == 0) {
    if (source->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    done = 2;
  }
  source->pub.next_input_byte = source->buffer.data();
  source->pub.bytes_in_buffer = done;
  source->startOfFile = false;
  return TRUE;
}

// Skipping 100 bytes with 30 buffered drops the 30, refills, then steps 70 into the new block. The
// refill's result needs no test: it returns TRUE or ends the program.
void skipInputData(j_decompress_ptr cinfo, long count) {
  DosSource* source = sourceOf(cinfo);
  if (count <= 0) return;
  while (count > static_cast<long>(source->pub.bytes_in_buffer)) {
    count -= static_cast<long>(source->pub.bytes_in_buffer);
    fillInputBuffer(cinfo);
  }
  source->pub.next_input_byte += count;
  source->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void termSource(j_decompress_ptr) {}

// ---------------------------------------------------------------- destination

struct DosDestination {
  jpeg_destination_mgr pub;
  dos::Handle handle;
  std::vector<JOCTET> buffer;
};

DosDestination theDestination;

DosDestination* destinationOf(j_compress_ptr) {
  return &theDestination;
}

void initDestination(j_compress_ptr cinfo) {
  DosDestination* destination = destinationOf(cinfo);
  destination->pub.next_output_byte = destination->buffer.data();
  destination->pub.free_in_buffer = destination->buffer.size();
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
  DosDestination* destination = destinationOf(cinfo);
  lastFileStatus =
      dos::writeFile(destination->handle, destination->buffer.data(), destination->buffer.size());
  if (lastFileStatus != dos::kSuccess) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
  initDestination(cinfo);
  return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
  DosDestination* destination = destinationOf(cinfo);
  const std::size_t count = destination->buffer.size() - destination->pub.free_in_buffer;
  if (count == 0) return;
  lastFileStatus = dos::writeFile(destination->handle, destination->buffer.data(), count);
  if (lastFileStatus != dos::kSuccess) {
    ERREXIT(cinfo, JERR_FILE_WRITE);
  }
}

}  // namespace

std::string replaceExtension(std::string_view name, std::string_view extension) {
  const std::size_t componentStart = name.find_last_of("\\:/") + 1;  // npos + 1 is 0
  const std::size_t dot = name.rfind('.');
  // A dot in a directory name does not count: in "C:\PICS.OLD\CAT" the dot (7) lies before the
  // component start (12), so the extension is appended.
  const std::size_t cut =
      dot != std::string_view::npos && dot >= componentStart ? dot : name.size();
  return std::string(name.substr(0, cut)) + std::string(extension);
}

void printUsageText(std::span<const std::string_view> lines) {
  for (std::string_view line : lines) dos::writeLine(line);
  dos::exitProgram(1);
}

jpeg_error_mgr* useCodecErrors(jpeg_error_mgr& errors, std::string_view prefix,
                               const std::string& fileName) {
  messagePrefix = prefix;
  messageFile = &fileName;
  jpeg_std_error(&errors);
  errors.error_exit = onError;
  errors.output_message = onMessage;
  return &errors;
}

void useDosSource(j_decompress_ptr cinfo, dos::Handle handle) {
  DosSource& source = theSource;
  source.buffer.assign(kIoBlock, 0);
  source.handle = handle;
  source.pub.init_source = initSource;
  source.pub.fill_input_buffer = fillInputBuffer;
  source.pub.skip_input_data = skipInputData;
  source.pub.resync_to_restart = jpeg_resync_to_restart;
  source.pub.term_source = termSource;
  // An empty buffer makes libjpeg call fillInputBuffer for its first byte.
  source.pub.bytes_in_buffer = 0;
  source.pub.next_input_byte = nullptr;
  cinfo->src = &source.pub;
}

void useDosDestination(j_compress_ptr cinfo, dos::Handle handle) {
  DosDestination& destination = theDestination;
  destination.buffer.assign(kIoBlock, 0);
  destination.handle = handle;
  destination.pub.init_destination = initDestination;
  destination.pub.empty_output_buffer = emptyOutputBuffer;
  destination.pub.term_destination = termDestination;
  cinfo->dest = &destination.pub;
}

void writeBytes(BlockWriter& writer, const void* bytes, std::size_t count) {
  // The block never grows past blockSize (a growing string would hold twice
  // that for a moment): what would overfill it goes after a flush, and what
  // is a block or more by itself is written at once.
  if (writer.block.size() + count > writer.blockSize) flushBlocks(writer);
  if (count >= writer.blockSize) {
    if (!writer.failed && dos::writeFile(writer.handle, bytes, count) != dos::kSuccess) {
      writer.failed = true;
    }
    return;
  }
  if (writer.block.capacity() < writer.blockSize) writer.block.reserve(writer.blockSize);
  writer.block.append(static_cast<const char*>(bytes), count);
}

void flushBlocks(BlockWriter& writer) {
  if (!writer.failed && !writer.block.empty()) {
    writer.status = dos::writeFile(writer.handle, writer.block.data(), writer.block.size());
    writer.failed = writer.status != dos::kSuccess;
  }
  writer.block.clear();
}

bool switchMatches(std::string_view word, std::string_view keyword, std::size_t minimum) {
  if (word.size() < 2 || word[0] != '-') return false;
  const std::string text = upperCase(word.substr(1));
  return text.size() >= minimum && text.size() <= keyword.size() &&
         upperCase(keyword).compare(0, text.size(), text) == 0;
}
