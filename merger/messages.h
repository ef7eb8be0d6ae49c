// Every message of raspaste but its banner and usage text, in one list, as
// passed to fatalError or scriptError. Each fatal message carries its own
// separator (": " for a condition, a blank for a failed operation).
#pragma once

#include <string_view>

namespace msg {
inline constexpr std::string_view illegalWidth = ": illegal width";
inline constexpr std::string_view illegalHeight = ": illegal height";
inline constexpr std::string_view illegalColourType = ": illegal colour type";
inline constexpr std::string_view scriptfile = ": scriptfile ";  // + quoted name
inline constexpr std::string_view doesNotExist = " does not exist";
inline constexpr std::string_view openingScriptfile = " opening scriptfile ";  // + name
inline constexpr std::string_view readingFromScriptfile = " reading from scriptfile";
inline constexpr std::string_view closingScriptfile = " closing scriptfile";
inline constexpr std::string_view userBreak = ": user break";
inline constexpr std::string_view illegalX = "illegal x coordinate";
inline constexpr std::string_view illegalY = "illegal y coordinate";
// The memory message has no separator of its own; it is printed after "Error: ".
inline constexpr std::string_view notEnoughMemory = ": not enough conventional memory";
inline constexpr std::string_view openingDestination = " opening destination file";
// After openingDestination when the destination cannot be replaced.
inline constexpr std::string_view isDirectory = " (is a directory)";
inline constexpr std::string_view isReadOnly = " (read-only file)";
inline constexpr std::string_view writingHeader = " writing targa header";
inline constexpr std::string_view writingDestination = " writing to destination file";
inline constexpr std::string_view seekingDestination = " seeking in destination file";
inline constexpr std::string_view closingOutput = " closing output file";
inline constexpr std::string_view openingSource = "error opening source file";
inline constexpr std::string_view readingHeader = "error reading targa header";
inline constexpr std::string_view notType2or3 =
    "Source file is no uncompressed type 2/3 targa image";
inline constexpr std::string_view badDepth =
    "Source file is not greyscale (8 bit) or true color (24 bit)";
inline constexpr std::string_view notTopDown = "Source file has no top-down raster";
inline constexpr std::string_view rightMargin = "image exceeds right margin";
inline constexpr std::string_view bottomMargin = "image exceeds bottom margin";
inline constexpr std::string_view readingSource = "error reading from source file";
inline constexpr std::string_view closingSource = "error closing source file";
}  // namespace msg
