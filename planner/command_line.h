// rasplan's command line: the usage text, the number reader, the option pass
// and the file pass that turns file, pattern and directory arguments into
// entries of the image list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The command-line words as the program was given them (main fills it).
extern std::vector<std::string> commandArguments;

// Writes the usage text with the current option values; exit code 5.
[[noreturn]] void printUsage();
// A value of 0..largest, or the program ends with the number message. The
// spacings take up to 2048. An index side takes up to 32768: raspaste and
// raslabel place stamps and names at positions up to 32767, which every stamp
// and name of an index of that size keeps to; the advice after a failed search
// (size_hint.h) names no larger size.
inline constexpr std::uint16_t kLargestSpacing = 2048;
inline constexpr std::uint16_t kLargestIndexSide = 32768;
std::uint16_t parseNumber(std::string_view text, std::uint16_t largest = kLargestSpacing);
// The line after the number message for a bad value of the switch `argument`
// (upper case): "(in /W12A: the index width, 0 to 32768 pixels)"; empty for a
// switch without a value.
std::string optionAdvice(std::string_view argument);
// The option pass, then the file pass; afterwards the list holds at least one
// entry and indexArea is set.
void readCommandLine();

// The two passes on their own.
void readOptions();
void collectFiles();
