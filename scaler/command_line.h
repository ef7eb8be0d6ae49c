// The driver of raszoom: its options, its messages, the command line, the
// error and exit-code convention, and the break and clean-up handling. The
// engine is in scale_engine.h.
//
// raszoom [/Q] <operations> <source> <destination> scales one uncompressed
// Targa image by xMul/xDiv across and yMul/yDiv down. Every failure ends the
// run through fatalError with exit code 20; the destination is built in a file
// of its own beside it and put in place only when complete, so a run that does
// not complete leaves no new destination and an existing one unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ScalerOptions {
  std::string sourceName;  // full path with default extension once read
  std::string destName;
  // The n of X*n, X/n, Y*n and Y/n; 0 while not given, 1..255 when given.
  // After reading, each axis pair is reduced: width scales by xMul/xDiv.
  std::uint16_t xMul = 0;
  std::uint16_t xDiv = 0;
  std::uint16_t yMul = 0;
  std::uint16_t yDiv = 0;
  bool quiet = false;  // some word is /Q
};

extern ScalerOptions scalerOptions;

// Set by the main sequence once the engine has closed both files without
// error; exitCleanup removes the unfinished destination while it is false.
extern bool completed;

// ---------------------------------------------------------------- messages
// Each text carries its own separator after "Error": ": " for a condition, a
// blank for a failed operation.
namespace msg {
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
inline constexpr std::string_view noPixels = ": Input file has a width or height of 0";
inline constexpr std::string_view inputTooWide = ": Input file width too large, use RASHRINK first";
inline constexpr std::string_view outputTooWide = ": Output file width too large, use RASGROW";
inline constexpr std::string_view outputTooTall =
    ": Output file height too large (more than 65535 rows)";
inline constexpr std::string_view wrongSize = ": Input file has wrong file size (premature EOF?)";
inline constexpr std::string_view writingHeader = " writing targa header";
inline constexpr std::string_view noConventionalMemory = ": not enough conventional memory";
inline constexpr std::string_view noMemory = ": Not enough memory.";
inline constexpr std::string_view readingInput = " reading input file";
inline constexpr std::string_view writingOutput = " writing output file";
inline constexpr std::string_view closingInput = " closing input file";
inline constexpr std::string_view closingOutput = " closing output file";
inline constexpr std::string_view renamingOutput = " renaming output file";
}  // namespace msg

// ---------------------------------------------------------------- driver
// Fills scalerOptions from the command-line words, asks before overwriting and
// writes the report; returns only when everything is in order.
void readScalerCommandLine(const std::vector<std::string>& words);

// Hands the names, the ratios and the quiet flag of scalerOptions to scaleJob.
void prepareScaleJob();

// The number of one operation word (the text after "X*" and the like): a whole
// number from 1 to 255, else a fatal error.
std::uint16_t parseFactor(std::string_view text);

// "Error", the message and "!" (after "RASZOOM: " in quiet mode); exit code 20.
[[noreturn]] void fatalError(std::string_view message);

// The six lines of usage text; exit code 20.
[[noreturn]] void printUsage();

// Puts exitCleanup in front of the exit chain and turns Ctrl-Break (SIGINT)
// into a flag.
void installBreakHandling();

// Ends the run with ": user break" when the break flag is set or Ctrl-C (key 3)
// was typed; drops any other key (at most one per call).
void checkUserBreak();
