// The driver of rasdjpeg: the run record, the command line and the steps that
// main calls in order (check, open, decode, finish). The messages are messages.h's, what both front
// ends share codec/jpeg_files.h's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/jpeg_files.h"
#include "codec/orientation.h"
#include "common/exif_orientation.h"
#include "common/pending_output.h"
#include "common/targa.h"
#include "platform/files.h"

struct DecodeRun {
  std::string sourceName;
  std::string shownName;  // the photograph as messages name it (photographName)
  std::string targaName;
  PendingOutput output;  // the Targa image being built
  bool greyscale = false;
  int eighths = 8;  // -scale M/8: the image is decoded at M/8 of its size
  int orientation = kUpright;
  bool identityGiven = false;  // -identity: the planned size and time follow
  bool checkOnly = false;      // -check: the identity test alone
  std::int64_t plannedSize = 0;
  std::int64_t plannedTime = 0;
  bool keyGiven = false;  // -identity with DEVICE:INODE: which file it must be
  dos::FileKey plannedKey;
  std::string stampName;  // -stamp: the stamp made earlier that -check tests
  std::int64_t stampWidth = 0;
  std::int64_t stampHeight = 0;
  bool greyStamp = false;
  std::string mark;  // -mark: the digest the sheet -check tests must carry
  dos::Handle source = dos::kNoHandle;
  BlockWriter targa;
  OrientedImage upright;
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
};

extern DecodeRun decodeRun;

// Closes and deletes an unfinished Targa image at every end of the program.
void discardUnfinishedTarga();
// Fills decodeRun from the command-line words, or prints the usage text.
void readCommandLine(const std::vector<std::string>& words);
// With -identity: refuses a photograph that is not the planned one.
void checkIdentity();
// With -stamp: deletes a stamp that is not whole or not of the planned size
// and kind, so that the batch makes it again.
void checkStamp();
// With -mark: deletes the JPEG file unless it carries that mark (the sheet of
// this plan), so that the batch makes it again.
void checkMark();
// Opens the photograph and reads its header and its Exif orientation.
void openPhotograph();
// Decodes the rows into the Targa image, upright.
void decodeRows();
// Closes the Targa image and puts it in place under its name.
void finishTarga();
