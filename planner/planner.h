// The planner's shared records and values: the option record, the image list
// and the message routines that every phase of rasplan uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct PlannerOptions {
  std::uint16_t indexWidth = 800;
  std::uint16_t indexHeight = 600;
  std::uint16_t stampSpacing = 8;
  std::uint16_t textSpacing = 10;
  char colourMode = '-';  // '-' automatic, 'G' greyscale, 'C' true colour
  bool sortByName = true;
  bool optimizeOrder = false;
  bool shiftVertically = false;
  bool showArrangement = true;
};

struct ImageEntry {
  ImageEntry* next = nullptr;
  ImageEntry* prev = nullptr;
  std::string name;  // full upper-case DOS path, at most 79 characters
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t stampWidth = 0;
  std::uint16_t stampHeight = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t savedX = 0;
  std::uint16_t savedY = 0;
  std::uint16_t row = 0;
  std::uint16_t savedRow = 0;
  std::uint8_t components = 0;  // 0: not a JPEG file (or not probed yet)
};

extern PlannerOptions options;
extern std::uint32_t indexArea;

// The ImageList: `head` is the first entry; `cursor` the walking link shared
// by all phases (the last entry while files are collected).
extern ImageEntry* head;
extern ImageEntry* cursor;

extern std::uint16_t imageCount;
extern std::uint32_t totalPixels;
extern std::uint16_t maxWidth;
extern std::uint16_t maxHeight;

// The text with blanks in front up to `width` characters (longer text as it is).
std::string alignRight(std::string_view text, std::size_t width);

// "Error" and the message, then exit code 20.
[[noreturn]] void fatalError(std::string_view message);
// The same with a line of advice after it (none when it is empty).
[[noreturn]] void fatalError(std::string_view message, std::string_view advice);
// "Warning: " and the message.
void warning(std::string_view message);
// Code the header probe records for a read that delivered fewer bytes than
// asked for; the platform's own codes all lie below it.
inline constexpr int kShortRead = 100;
// What a code means, as a message shows it after the code: " (disk full)",
// " (path not found)"; empty for a code without a known meaning.
std::string codeMeaning(int code);
// Records the code of a failed file operation for the next checkIo.
void recordIoError(int code);
// Fetches and clears the recorded code; when it is not 0, inserts it after the
// first "#" of the message, adds its meaning at the end and calls fatalError:
// "Error #39 writing batch file (disk full)".
void checkIo(std::string_view message);
