// Routines shared by every program of the suite: the keyboard and text cursor
// through the BIOS stand-in, the VGA palette of the preview, byte copying,
// number and string formatting, the whole-number reader, file-name handling,
// existence tests, the yes/no question and the start-up step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

// ---------------------------------------------------------------- text cursor
// Calls the video service with the registers; they come back as returned.
void biosVideoCall(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx);
void setCursorPosition(std::uint8_t column, std::uint8_t row);  // 1-based
std::uint8_t cursorColumn();
std::uint8_t cursorRow();

// ---------------------------------------------------------------- keyboard
bool keyAvailable();
// One byte per call: a key without a character code gives 0, then its scan code.
std::uint8_t readKeyCode();
void flushKeyboard();
// Empties the keyboard, waits for a key and consumes it. Returns at once when
// the keyboard input has ended.
void waitForKey();
// Reads keys until one of `allowed` (letter case ignored) arrives, echoes it
// with a line end and returns it upper-cased. When the keyboard input has ended
// the answer is N (or, when N is not allowed, the first allowed character), so
// that nothing is ever overwritten without a yes.
// Both empty the keyboard before and after only on a terminal: the bytes of a
// pipe or a file are the answers themselves ("y" piped in answers Y).
char askChoice(std::string_view allowed);

// ---------------------------------------------------------------- memory
void copyBytes(const void* source, void* destination, std::uint16_t count);

// ---------------------------------------------------------------- values and text
// The platform's upper-casing (a..z only), under the name the programs use.
using dos::upperCase;
std::int32_t greatestCommonDivisor(std::int32_t a, std::int32_t b);
std::string wordToText(std::uint16_t value);
std::string padText(std::string_view text, std::int16_t width);
// The standard whole-number reader: leading blanks skipped, optional "+" or "-",
// decimal digits or "$" and hexadecimal digits, the whole text consumed. False
// for anything else, an empty text, or a value beyond 32 bits.
bool readWholeNumber(std::string_view text, std::int64_t& value);
// `text` without the characters of `blanks` at its start (skipLeading) or at
// both ends (trimEnds). Each program says what its blanks are.
std::string_view skipLeading(std::string_view text, std::string_view blanks);
std::string_view trimEnds(std::string_view text, std::string_view blanks);

// ---------------------------------------------------------------- file names
// The longest file name, a full DOS path, that the programs hold. The planner
// leaves out a photograph with a longer name rather than cut it.
inline constexpr std::size_t kMaxNameLength = 255;
std::string baseName(std::string_view path);
std::string nameWithExtension(std::string_view path);
std::string addDefaultExtension(std::string_view path, std::string_view extension);
std::string padFileName(std::string_view path);
bool directoryExists(std::string_view path);
bool fileExists(std::string_view path);
bool pathExists(std::string_view path);

// ---------------------------------------------------------------- VGA palette
void setPaletteIdentity();
void setDacColour(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// ---------------------------------------------------------------- start-up
void commonStartup();
