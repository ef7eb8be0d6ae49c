// The block of INDEX.BAT that decodes one photograph and scales it to its
// stamp, described once: the planner writes it from this description and the
// batch interpreter's jobs (batch/jobs.h) recognise it by the same one, so a
// block the planner writes is always one the jobs may run side by side.
//
// The thirteen lines, for the label L (LABEL stands for the record's fields):
//
//    0  IF EXIST L.TGS DJPEG -check [-gr ]-stamp L.TGS W H KIND -identity IDENTITY   check
//    1  IF ERRORLEVEL 20 GOTO SCRPTERR
//    2  IF EXIST L.TGS GOTO LS
//    3  IF EXIST L.TGA DEL L.TGA >NUL
//    4  DJPEG -t [-gr ][-scale E/8 ]-outfile L.TGA -identity IDENTITY       decoder
//    5  IF ERRORLEVEL 20 GOTO SCRPTERR                                       error test
//    6  RASZOOM /Q L.TGA L.TGS X*A Y*C X/B Y/D                               scaler
//    7  IF ERRORLEVEL 20 GOTO SCRPTERR
//    8  GOTO LA
//    9  :LS
//   10  ECHO L.TGS already exists
//   11  :LA
//   12  IF EXIST L.TGA DEL L.TGA >NUL
//
// with IDENTITY = SIZE TIME DEVICE:INODE PHOTOGRAPH. A stamp left by an earlier
// run is taken only after the check: the photograph is still the planned one
// (or the batch goes to its error block), and the stamp is whole and of the
// planned size and kind (or the check deletes it, and the lines after it make
// it again).
//
// A block of the full form decodes the photograph at its own size and scales
// both axes by the planned ratio (A/B = C/D = M/N, the stamp's ratio); a block
// of the fast form has the decoder scale it by E/8 in the DCT, and raszoom
// takes each axis the rest of the way by its own pair (planner/decode_scale.h).
//
// The block touches only L.TGA and L.TGS in the current directory. A new form
// of a line (a switch of the decoder, say) is one field in entry_block.cpp and
// one member here; writer and recogniser both follow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What one block says. Numbers are kept as the decimal text the block holds.
struct EntryBlock {
  std::string label;       // 1 to 7 label characters (A-Z, 0-9, _-~!#$'()@{})
  bool grey = false;       // decoded to grey ("-gr ")
  std::string fileSize;    // the photograph as the probe saw it: its size,
  std::string fileTime;    // its time of last change (seconds since 1970),
  std::string device;      // which file it is: its device and inode,
  std::string inode;       //   so that a name that moved to another file is refused
  std::string photograph;  // and its DOS full name, one word
  std::string stampWidth;  // the stamp as planned: its width and height,
  std::string stampHeight;
  bool greyStamp = false;   // and its kind: grey (G) or colour (C)
  std::string eighths;      // the decoder's scale E/8, 1 or 2 digits; empty: full size
  std::string xMultiplier;  // the decoded image's width is scaled by A/B,
  std::string xDivisor;     // its height by C/D,
  std::string yMultiplier;  // each 1 to 3 digits
  std::string yDivisor;
};

// The most blocks rasbat runs at once (rasbat /Jn), and so the most decoded
// images that lie in the working folder together.
inline constexpr int kMostJobs = 64;

inline constexpr std::size_t kEntryBlockLines = 13;

// The line after every step that may fail: a tool's fatal end (20) sends the
// batch to its error block. The planner's lines after the merge, the names
// and the compression test the same way.
inline constexpr std::string_view kErrorTestLine = "IF ERRORLEVEL 20 GOTO SCRPTERR";

// The block's lines, without line ends.
std::vector<std::string> entryBlockLines(const EntryBlock& block);

// Reads thirteen lines as a block of exactly this form: every line as the
// writer would write it for the values found, one label throughout, the check
// naming the decoder's photograph. False, with `block` unspecified, for any
// other lines.
bool readEntryBlock(const std::vector<std::string_view>& lines, EntryBlock& block);

// True when the line could be a block's first: a cheap test before the lines
// around it are read.
bool beginsEntryBlock(std::string_view line);
