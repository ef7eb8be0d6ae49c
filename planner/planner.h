// The planner's shared records and values: the option record and the message
// routines that every phase of rasplan uses. The image list is image_list.h.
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

extern PlannerOptions options;
extern std::uint32_t indexArea;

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
