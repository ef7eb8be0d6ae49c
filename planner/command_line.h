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
// spacings take up to 2048; an index side up to kLargestIndexSide (planner.h).
inline constexpr std::uint16_t kLargestSpacing = 2048;
// /P takes any count a list can hold; sheets are counted to 999 (sheets.h).
inline constexpr std::uint16_t kLargestSheetNumber = 65535;
std::uint16_t parseNumber(std::string_view text, std::uint16_t largest = kLargestSpacing);
// The option pass, then the file pass; afterwards the list holds at least one
// entry and indexArea is set.
void readCommandLine();

// The two passes on their own.
void readOptions();
void collectFiles();
