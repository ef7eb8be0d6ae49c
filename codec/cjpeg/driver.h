// The driver of rascjpeg: the run record, the command line and the steps that
// main calls in order (open, create, encode, finish). The messages are messages.h's, what both
// front ends share codec/jpeg_files.h's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/jpeg_files.h"
#include "common/pending_output.h"
#include "common/targa.h"
#include "platform/files.h"

struct EncodeRun {
  std::string targaName;
  std::string jpegName;
  std::int64_t quality = 75;
  std::int64_t smoothing = 0;
  bool optimize = false;
  bool greyscale = false;
  std::int64_t dotsPerInch = 0;  // -dpi: the JFIF density; 0 leaves libjpeg's (no unit, 1:1)
  std::string mark;              // -mark: the plan's digest, written as the index image's comment
  dos::Handle targa = dos::kNoHandle;
  PendingOutput jpeg;  // the JPEG file being built
  TargaHeader header;
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
};

extern EncodeRun encodeRun;

// Closes and deletes an unfinished JPEG file at every end of the program.
void discardUnfinishedJpeg();
// Fills encodeRun from the command-line words, or prints the usage text.
void readCommandLine(const std::vector<std::string>& words);
// Opens the Targa image and checks its header.
void openTarga();
// Creates the JPEG file and sets libjpeg up for the image.
void createJpeg();
// Hands the rows to libjpeg.
void encodeRows();
// Closes the JPEG file and puts it in place under its name.
void finishJpeg();
