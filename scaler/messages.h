// Every message of raszoom but its usage text and its report, in one list.
// Each text carries its own separator after "Error": ": " for a condition, a
// blank for a failed operation.
#pragma once

#include <string_view>

namespace msg {
// Holds the error texts as inline constexpr views, so several sources can include them without
// duplicate definitions. The scaling code passes a complete text straight to fatalError; where a
// cause follows, it first copies the text into a std::string and appends causeOf(status).
inline constexpr std::string_view illegalInteger = ": Illegal integer value";
inline constexpr std::string_view xMulTwice = ": X*n specified more than once";
inline constexpr std::string_view yMulTwice = ": Y*n specified more than once";
inline constexpr std::string_view xDivTwice = ": X/n specified more than once";
inline constexpr std::string_view yDivTwice = ": Y/n specified more than once";
inline constexpr std::string_view cannotProcess = ": Can't process ";  // + "word"
inline constexpr std::string_view tooManyNames = ": More than 2 file names specified";
inline constexpr std::string_view namesMissing = ": Input and output files must be specified";
inline constexpr std::string_view namesEqual = ": Input and output files must be different";
inline constexpr std::string_view inputFile = ": Input file ";  // + "name" + doesNotExist
inline constexpr std::string_view doesNotExist = " does not exist";
inline constexpr std::string_view userBreak = ": user break";

inline constexpr std::string_view openingInput = " opening input file";
inline constexpr std::string_view openingOutput = " opening output file";
inline constexpr std::string_view readingHeader = " reading targa header";
inline constexpr std::string_view notType2or3 =
    ": Input file is no uncompressed type 2/3 targa image";
inline constexpr std::string_view badDepth =
    ": Input file is not greyscale (8 bit) or true color (24 bit)";
inline constexpr std::string_view notTopDown = ": Input file has no top down raster";
// Raised before scaledLength runs, since its length * multiplier - 1 needs a length of at least 1.
inline constexpr std::string_view noPixels = ": Input file has a width or height of 0";
inline constexpr std::string_view inputTooWide = ": Input file width too large, use RASHRINK first";
// Judged on the scaled width: 40000 pixels at 2/1 give 80000, above kMaxWidth.
inline constexpr std::string_view outputTooWide = ": Output file width too large, use RASGROW";
inline constexpr std::string_view outputTooTall =
    ": Output file height too large (more than 65535 rows)";
// The size must match exactly, so surplus bytes after the raster fail too: 10 x 10 pixels in 24
// bit need 18 + 300 = 318 bytes.
inline constexpr std::string_view wrongSize = ": Input file has wrong file size (premature EOF?)";
inline constexpr std::string_view writingHeader = " writing targa header";
// For the fixed buffers, each tested against the largest free block before it is allocated.
inline constexpr std::string_view noConventionalMemory = ": not enough conventional memory";
// Only when not even one RowNode fits; running short later just leaves a smaller cache.
inline constexpr std::string_view noMemory = ": Not enough memory.";
// Also covers a read that succeeds but returns less than a full row.
inline constexpr std::string_view readingInput = " reading input file";
// Surfaces when the cache is flushed, so the failing rows may have been finished much earlier.
inline constexpr std::string_view writingOutput = " writing output file";
inline constexpr std::string_view closingInput = " closing input file";
inline constexpr std::string_view closingOutput = " closing output file";
// Comes last, after both files have been closed.
inline constexpr std::string_view renamingOutput = " renaming output file";
}  // namespace msg
