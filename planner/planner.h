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
  // The file's own name on the host, as a file manager shows it
  // ("IMG_20240101_120000.jpg" for C:\PICS\IMG_20~1.JPG): the label under
  // its stamp is made of it.
  std::string hostName;
  std::uint16_t width = 0;  // upright: an Exif orientation of 5 to 8 swaps the two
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
// "Warning: " and the message.
void warning(std::string_view message);
// Records the code of a failed file operation for the next checkIo.
void recordIoError(int code);
// Fetches and clears the recorded code; when it is not 0, inserts it after the
// first "#" of the message and calls fatalError.
void checkIo(std::string_view message);
