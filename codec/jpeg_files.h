// What the two JPEG front ends share: libjpeg's source and destination
// managers over files of the DOS view, its error manager turned into the
// program's own messages, and the naming of the file written next to the one
// read. The front ends never hold a whole image: rows go from one file to the
// other as libjpeg hands them over.
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/files.h"

// The name with its extension (the text after the last "." of the last
// component) replaced by `extension` (".TGA"), or `extension` added.
std::string replaceExtension(std::string_view name, std::string_view extension);

// A switch as libjpeg's tools take it: "-" and the keyword in any letter case,
// abbreviated down to `minimum` characters.
bool switchMatches(std::string_view word, std::string_view keyword, std::size_t minimum);

// ---------------------------------------------------------------- messages
// What the two front ends say alike. Every line begins with the program's
// `prefix` ("DJPEG: "); libjpeg's messages name the file they are about.

// The usage text, one line each; exit code 1.
[[noreturn]] void printUsageText(std::span<const std::string_view> lines);

// jpeg_std_error with libjpeg's messages turned into the program's lines: an
// error ends the run with "DJPEG: ", `fileName`, ": " and libjpeg's text
// (exit code 20), a warning is shown as "DJPEG: warning, ", `fileName`, ": "
// and its text. `fileName` is read when a message comes. libjpeg reports only
// the first warning of a run, as its own tools do; the count is in
// err->num_warnings.
jpeg_error_mgr* useCodecErrors(jpeg_error_mgr& errors, std::string_view prefix,
                               const std::string& fileName);

// Reads the compressed data from an open file, in blocks. An empty file is an
// error; a file that ends early gets a warning and an end marker, so that the
// decoder finishes the image (the rest of it grey), as libjpeg's own file
// source does.
void useDosSource(j_decompress_ptr cinfo, dos::Handle handle);

// Writes the compressed data to an open file, in blocks.
void useDosDestination(j_compress_ptr cinfo, dos::Handle handle);

// Collects rows and writes them in large blocks. `failed` stays set after the
// first failed write, and `status` keeps its DOS status.
struct BlockWriter {
  dos::Handle handle = dos::kNoHandle;
  std::string block;
  std::size_t blockSize = 1 << 17;  // a write per 128 KiB, the memory the block holds
  bool failed = false;
  int status = dos::kSuccess;
};
void writeBytes(BlockWriter& writer, const void* bytes, std::size_t count);
void flushBlocks(BlockWriter& writer);
