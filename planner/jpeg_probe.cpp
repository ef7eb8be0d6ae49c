// The JPEG header probe: the marker walk from the start of the image to the
// frame header, through a small read window, and what the frame header says.
#include "planner/jpeg_probe.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "common/exif_date.h"
#include "common/exif_orientation.h"
#include "common/jpeg_process.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "platform/files.h"

std::uint16_t maxWidth = 0;
std::uint16_t maxHeight = 0;
std::string probeRefusal;

namespace {

// A JPEG file read through a small window: the usual header (APP segments,
// tables and the frame header within the first few hundred bytes) costs one
// read, and a skipped segment only moves `position`.
struct HeaderReader {
  dos::Handle handle = dos::kNoHandle;
  std::int64_t position = 0;      // the next byte to deliver
  std::int64_t filePosition = 0;  // where the handle stands
  std::int64_t windowStart = 0;
  std::size_t windowFilled = 0;
  std::uint8_t window[4096];
};

// Delivers count bytes from the position on. A failed read records its status
// and a short one the code 100, both for the next checkIo.
void readHeaderBytes(HeaderReader& reader, std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t offset = reader.position - reader.windowStart;
    if (offset < 0 || offset >= static_cast<std::int64_t>(reader.windowFilled)) {
      int status = dos::kSuccess;
      if (reader.filePosition != reader.position) {
        status = dos::seekFile(reader.handle, reader.position, dos::Origin::start);
      }
      if (status == dos::kSuccess) {
        status =
            dos::readFile(reader.handle, reader.window, sizeof reader.window, reader.windowFilled);
      }
      reader.windowStart = reader.position;
      if (status != dos::kSuccess) {
        reader.windowFilled = 0;
        reader.filePosition = -1;
        recordIoError(status);
        return;
      }
      reader.filePosition = reader.position + static_cast<std::int64_t>(reader.windowFilled);
      if (reader.windowFilled == 0) {
        recordIoError(kShortRead);
        return;
      }
    }
    bytes[i] = reader.window[reader.position - reader.windowStart];
    ++reader.position;
  }
}

// The warning for a file the batch's decoder cannot read, and its reason for
// the line of the dropped entry.
void refuseKind(const std::string& file, const std::string& kind) {
  probeRefusal = msg::isKind + kind + msg::notSupported;
  warning(file + probeRefusal);
}

// Reads the rest of an APP1 segment (its length already read) and takes the
// orientation and the time taken from it when it is the first Exif segment
// of the file.
void readExifSegment(HeaderReader& reader, std::size_t length, bool& exifSeen, int& orientation,
                     std::int64_t& timeTaken) {
  if (length < 2) return;  // a damaged length: the walk skips it as before
  std::vector<std::uint8_t> contents(length - 2);
  readHeaderBytes(reader, contents.data(), contents.size());
  if (exifSeen || !isExifSegment(contents.data(), contents.size())) return;
  exifSeen = true;
  orientation = exifOrientation(contents.data(), contents.size());
  timeTaken = exifTimeTaken(contents.data(), contents.size()).value_or(kNoTimeTaken);
}

// Markers that stand alone, without a length: the restart markers and TEM.
bool isStandaloneMarker(std::uint8_t code) {
  return (code >= 0xD0 && code <= 0xD7) || code == 0x01;
}

}  // namespace

void probeJpegHeader(std::string_view name, std::uint16_t& width, std::uint16_t& height,
                     std::uint8_t& components) {
  std::int64_t timeTaken = kNoTimeTaken;
  probeJpegHeader(name, width, height, components, timeTaken);
}

void probeJpegHeader(std::string_view name, std::uint16_t& width, std::uint16_t& height,
                     std::uint8_t& components, std::int64_t& timeTaken) {
  timeTaken = kNoTimeTaken;
  width = 0;
  height = 0;
  components = 0;
  probeRefusal = msg::notJpeg;
  const std::string file(name);
  const std::string readingMessage = msg::readingFile + file;

  // The planner only reads the file: read access is enough and keeps
  // read-only photographs usable. Only a regular file is opened, so a FIFO
  // named like a photograph cannot hold the planner up.
  HeaderReader reader;
  bool regular = false;
  recordIoError(dos::openRegularFile(file, reader.handle, regular));
  checkIo(msg::openingFile + file);
  if (!regular) {
    warning(file + msg::notRegular);
    return;
  }

  std::uint8_t bytes[6] = {};
  readHeaderBytes(reader, bytes, 2);
  checkIo(readingMessage);
  if (bytes[0] != 0xFF || bytes[1] != 0xD8) {
    warning(file + msg::notJpeg);
    dos::closeFile(reader.handle);
    return;
  }

  // Marker walk up to the frame header. Every step moves on by at least two
  // bytes, so it ends, at the latest with a short read. The first Exif segment
  // on the way says how the photograph stands.
  bool exifSeen = false;
  int orientation = kUpright;
  std::uint8_t code = 0;
  for (;;) {
    readHeaderBytes(reader, bytes, 2);  // marker byte, marker code
    checkIo(readingMessage);
    if (bytes[0] != 0xFF) {
      warning(msg::missingMarker + file);
      dos::closeFile(reader.handle);
      return;
    }
    code = bytes[1];
    while (code == 0xFF) {  // fill bytes before the marker code
      readHeaderBytes(reader, &code, 1);
      checkIo(readingMessage);
    }
    if (isStandaloneMarker(code)) continue;
    if (code == 0xDA || code == 0xD9) {  // image data or its end, and no frame header yet
      warning(msg::missingFrame + file);
      dos::closeFile(reader.handle);
      return;
    }
    if (isHierarchyMarker(code)) {  // before the frames of a hierarchical file
      refuseKind(file, unsupportedJpegKind(code, 8));
      dos::closeFile(reader.handle);
      return;
    }
    readHeaderBytes(reader, bytes, 2);  // segment length, its own two bytes included
    checkIo(readingMessage);
    // Every frame header carries precision, height, width and component count
    // in the same places.
    if (isFrameMarker(code)) break;
    const std::size_t length = bytes[0] * 256u + bytes[1];
    if (code == 0xE1 && !exifSeen) {
      readExifSegment(reader, length, exifSeen, orientation, timeTaken);
      checkIo(readingMessage);
      if (length >= 2) continue;
    }
    reader.position += static_cast<std::int64_t>(length) - 2;
  }

  // Precision, height, width, number of components.
  readHeaderBytes(reader, bytes, 6);
  checkIo(readingMessage);
  recordIoError(dos::closeFile(reader.handle));
  checkIo(msg::closingFile + file);

  if (const std::string kind = unsupportedJpegKind(code, bytes[0]); !kind.empty()) {
    refuseKind(file, kind);
    return;
  }
  const auto frameHeight = static_cast<std::uint16_t>(bytes[1] * 256 + bytes[2]);
  const auto frameWidth = static_cast<std::uint16_t>(bytes[3] * 256 + bytes[4]);
  if (frameWidth == 0 || frameHeight == 0) {
    // No stamp can be made of it; it is dropped like a file that is no JPEG.
    warning(msg::zeroSize + file);
    return;
  }
  width = frameWidth;
  height = frameHeight;
  // Everything after the probe sees the photograph upright, as DJPEG turns it.
  if (swapsWidthAndHeight(orientation)) std::swap(width, height);
  components = bytes[5];
  if (width > maxWidth) maxWidth = width;
  if (height > maxHeight) maxHeight = height;
}
