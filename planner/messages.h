// Every message of rasplan but its usage text, in one list. A fatal message
// follows "Error" and carries its own separator: ": " for a condition, " # "
// for a failed file operation, whose code checkIo puts after the "#". A
// warning follows "Warning: ".
#pragma once

#include <string_view>

namespace msg {
// ---------------------------------------------------------------- command line
inline constexpr std::string_view unknownSlash = ": unknown option \"/\"";
inline constexpr std::string_view unknownOption = ": unknown option \"";  // + argument + quote
inline constexpr std::string_view sortSignExpected =
    ": \"+\", \"-\", or \"*\" expected in \"";  // + argument + quote
inline constexpr std::string_view signExpected =
    ": \"+\" or \"-\" expected in \"";  // + argument + quote
inline constexpr std::string_view quote = "\"";
inline constexpr std::string_view illegalNumber = ": number out of range, or illegal number";
inline constexpr std::string_view searchFailed = " #";  // + status + atArgument + position
inline constexpr std::string_view atArgument = "@1/";
inline constexpr std::string_view noFilesMatching = "no files matching ";  // + pattern
inline constexpr std::string_view fileMissing = ": file ";                 // + name + notFound
inline constexpr std::string_view notFound = " not found";
inline constexpr std::string_view noFiles = ": no files";

// ---------------------------------------------------------------- image list and probe
inline constexpr std::string_view noMemory = ": not enough memory!";
inline constexpr std::string_view openingFile = " # opening file ";       // + name
inline constexpr std::string_view readingFile = " # reading from file ";  // + name
inline constexpr std::string_view closingFile = " # closing file ";       // + name
// After the name: the probe's warning and the line of a dropped entry.
inline constexpr std::string_view notJpeg = " is not a JPEG file";
inline constexpr std::string_view missingMarker = "missing segment marker in ";  // + name
inline constexpr std::string_view missingFrame = "missing frame header in ";     // + name
inline constexpr std::string_view zeroSize = "zero width or height in ";         // + name
inline constexpr std::string_view greyscale = "greyscale";
inline constexpr std::string_view trueColour = "true colour";
inline constexpr std::string_view totalLine = "------ ";  // + count + indexWillBe + colour
inline constexpr std::string_view indexWillBe = " files, index image will be ";
inline constexpr std::string_view tooFewFiles = ": at least two files needed";

// ---------------------------------------------------------------- factor search
inline constexpr std::string_view tryingFactor = "Trying scaling factor ";  // + factor + arrow
inline constexpr std::string_view arrow = " -> ";                           // + m + "/" + n
inline constexpr std::string_view fits = " fits";
inline constexpr std::string_view doesNotFit = " doesn't fit";
inline constexpr std::string_view noRatioFits = ": reached minimum scaling factor 0.01";
inline constexpr std::string_view choseFactor = "Ok, chose scaling factor ";  // + factor
inline constexpr std::string_view diskEstimate = "Using max. ";  // + Kb + kbOfDisk + bytes
inline constexpr std::string_view kbOfDisk = " Kb of temporary disk space (";
inline constexpr std::string_view bytesEnd = " bytes).";

// ---------------------------------------------------------------- scripts
inline constexpr std::string_view openingIndexBatch = " # opening INDEX.BAT for writing";
inline constexpr std::string_view openingCleanupBatch = " # opening CLEANUP.BAT for writing";
inline constexpr std::string_view writingBatch = " # writing batch file";
inline constexpr std::string_view closingBatch = " # closing batch file";
inline constexpr std::string_view openingMergeScript = " # opening INDEX.MRG for writing";
inline constexpr std::string_view writingMergeScript = " # writing merge script file";
inline constexpr std::string_view closingMergeScript = " # closing merge script file";
inline constexpr std::string_view openingTextScript = " # opening INDEX.WRT for writing";
inline constexpr std::string_view writingTextScript = " # writing text script file";
inline constexpr std::string_view closingTextScript = " # closing text script file";

// ---------------------------------------------------------------- preview
inline constexpr std::string_view previewMemory = "not enough memory to display graphics";
inline constexpr std::string_view noVga = "no VGA detected";
}  // namespace msg
