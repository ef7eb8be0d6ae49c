// Every message of rasplan but its usage text, in one list. A fatal message
// follows "Error" and carries its own separator: ": " for a condition, " # "
// for a failed file operation, whose code checkIo puts after the "#". A
// warning follows "Warning: ".
#pragma once

#include <string>
#include <string_view>

namespace msg {
// ---------------------------------------------------------------- command line
inline constexpr char unknownSlash[] = ": unknown option \"/\"";
inline constexpr char unknownOption[] = ": unknown option \"";  // + argument + quote
inline constexpr char sortSignExpected[] =
    ": \"+\", \"-\", or \"*\" expected in \"";                             // + argument + quote
inline constexpr char signExpected[] = ": \"+\" or \"-\" expected in \"";  // + argument + quote
inline constexpr char quote[] = "\"";
inline constexpr char illegalNumber[] = ": number out of range, or illegal number";
// The line after it: "(in /W1600X1200: the index width, 0 to 32768 pixels)".
inline constexpr char inOption[] = "(in ";  // + argument + ": " + what it wants + ")"
struct OptionWants {
  char letter;
  const char* wants;
};
// ORDER: one row for each switch with a value in readOptions.
inline constexpr OptionWants optionWants[] = {
    {'W', "the index width, 0 to 32768 pixels, or a length: 210MM, 21CM, 8.5IN"},
    {'H', "the index height, 0 to 32768 pixels, or a length: 297MM, 29.7CM, 11IN"},
    {'S', "the space between stamps, 0 to 2048 pixels"},
    {'T', "the space between a stamp and its name, 0 to 2048 pixels"},
    {'Z', "a paper: A3, A4, A5 or LETTER, L at the end for landscape"},
    {'R', "the resolution, 1 to 1200 dots per inch"},
    {'B', "the margin on paper, a length or millimetres: 5MM, 0.2IN, 5"},
    {'P', "the most photographs on a sheet, 1 to 65535"},
    {'M', "the smallest stamp's longer side, 1 to 32768 pixels"},
};
// A word that begins with "-" and names no file: ": no file " + word +
// slashHint + the word as an option.
inline constexpr char noFile[] = ": no file ";
inline constexpr char slashHint[] = "; options begin with a slash: ";
inline constexpr char seeUsage[] = "see RASPLAN /?";
inline constexpr char searchFailed[] = " #";  // + status + atArgument + position
inline constexpr char atArgument[] = "@1/";
inline constexpr char noFilesMatching[] = "no files matching ";  // + pattern
// A folder without photographs: noFilesMatching, the folder and every
// extension that is collected.
inline constexpr char photographPatterns[] = "*.JPG, *.JPEG, *.JPE or *.JFIF";
inline constexpr char fileMissing[] = ": file ";  // + name + notFound
inline constexpr char notFound[] = " not found";
inline constexpr char noFiles[] = ": no files";
// Sheets that print (paper.h); the quoted argument follows each.
inline constexpr char unknownUnit[] = ": unit MM, CM or IN expected in \"";
inline constexpr char zeroLength[] = ": a length of at least one pixel expected in \"";
inline constexpr char badResolution[] = ": a resolution of 1 to 1200 dpi expected in \"";
inline constexpr char unknownPaper[] =
    ": paper A3, A4, A5 or LETTER (L at the end: landscape) expected in \"";
inline constexpr char paperTooLarge[] = ": \"";  // + argument + paperAt + dpi + paperIs + ...
inline constexpr char paperAt[] = "\" at ";
inline constexpr char paperIs[] = " dpi is ";  // + pixels + paperMore
inline constexpr char paperMore[] = " pixels, more than 32768";
inline constexpr char marginTooLarge[] = ": \"";  // + argument + marginNoRoom
inline constexpr char marginNoRoom[] = "\" leaves no room for a row of stamps";
inline constexpr char stampLargerThanIndex[] = ": stamp size larger than the index image";

// ---------------------------------------------------------------- image list and probe
inline constexpr char noMemory[] = ": not enough memory!";
inline constexpr char nameLongerThan[] = "name longer than ";  // + kMaxNameLength + leftOut + name
inline constexpr char leftOut[] = " characters, left out: ";
// After the name of a photograph that is the file the index image is written to.
inline constexpr char isIndexImage[] = " is the index image this plan writes, left out";

inline constexpr char openingFile[] = " # opening file ";       // + name
inline constexpr char readingFile[] = " # reading from file ";  // + name
inline constexpr char closingFile[] = " # closing file ";       // + name
// After a code in a message: what the probe's code for a short read means (the
// platform's codes have theirs in dos::statusText).
inline constexpr char shortReadMeaning[] = "unexpected end of file";
// After the name: the probe's warning and the line of a dropped entry.
inline constexpr char notJpeg[] = " is not a JPEG file";
inline constexpr char notRegular[] = " is not a regular file";
// A JPEG file the batch's decoder cannot read: isKind + "a lossless JPEG" (and the
// like, common/jpeg_process.h) + notSupported.
inline constexpr char isKind[] = " is ";
inline constexpr char notSupported[] = " (not supported)";
inline constexpr char missingMarker[] = "missing segment marker in ";  // + name
inline constexpr char missingFrame[] = "missing frame header in ";     // + name
inline constexpr char zeroSize[] = "zero width or height in ";         // + name
inline constexpr char greyscale[] = "greyscale";
inline constexpr char trueColour[] = "true colour";
inline constexpr char totalLine[] = "------ ";  // + count + indexWillBe + colour
inline constexpr char indexWillBe[] = " files, index image will be ";
inline constexpr char tooFewFiles[] = ": at least two files needed";

// ---------------------------------------------------------------- sheets
// After totalLine and the count: " sheets of 20 photographs", or
// " sheets: 4 of 38 and 4 of 37 photographs".
inline constexpr char sheets[] = " sheets";
inline constexpr char sheetsOf[] = " of ";
inline constexpr char sheetsColon[] = ": ";
inline constexpr char groupOf[] = " of ";
inline constexpr char groupAnd[] = " and ";
inline constexpr char photographs[] = " photographs";
inline constexpr char tooManySheets[] = ": more than 999 index images needed";
inline constexpr char stampNotReached[] =
    ": no number of index images gives stamps of ";  // + /M's side + pixelsEnd
inline constexpr char pixelsEnd[] = " pixels";

// ---------------------------------------------------------------- factor search
inline constexpr char tryingFactor[] = "Trying scaling factor ";  // + factor + arrow
inline constexpr char arrow[] = " -> ";                           // + m + "/" + n
inline constexpr char fits[] = " fits";
inline constexpr char doesNotFit[] = " doesn't fit";
inline constexpr char noRatioFits[] = ": reached minimum scaling factor 0.01";
// The line of advice after it (size_hint.h).
inline constexpr char tryWidth[] = "Try /W";  // + width + tryHeight + height + tryEnd
inline constexpr char tryHeight[] = " /H";
inline constexpr char tryEnd[] = " for a larger index image";  // + orTrySheets or "."
inline constexpr char orTrySheets[] = ", or /P";  // + per sheet + forSheets + count + "."
inline constexpr char trySheets[] = " Try /P";    // after tooManyPhotographs
inline constexpr char forSheets[] = " for ";
inline constexpr char sheetsEnd[] = " sheets.";
// The advice for an index without a shape.
inline constexpr char widthIsZero[] = "The index width is 0: give /W a width, such as /W800.";
inline constexpr char heightIsZero[] = "The index height is 0: give /H a height, such as /H600.";
inline constexpr char tooManyPhotographs[] =
    "Too many photographs for one index image: plan them in smaller groups.";
// The warning after the plan when labels are alike (size_hint.h).
inline constexpr char atThisSize[] = "at this size ";  // + count + labelsNotDistinct + advice
inline constexpr char labelsNotDistinct[] = " labels are not distinct; ";
inline constexpr char tryLowerWidth[] = "try /W";  // + width + tryHeight + height
inline constexpr char inSmallerGroups[] = "plan them in smaller groups";
inline constexpr char choseFactor[] = "Ok, chose scaling factor ";  // + factor
// /E: the search over the stamps' common longer side.
inline constexpr char tryingSide[] = "Trying stamp side ";  // + side + fits or doesNotFit
inline constexpr char choseSide[] = "Ok, chose stamp side ";
inline constexpr char noSideFits[] = ": no stamp side fits";
inline constexpr char diskEstimate[] = "Using max. ";  // + Kb + kbOfDisk + bytes
inline constexpr char kbOfDisk[] = " Kb of temporary disk space (";
inline constexpr char bytesEnd[] = " bytes).";
// A disk with less room than that: planNeeds + MB + mbOfTemporarySpace + MB +
// mbAreFree + freeHere; for the folder of TEMP indexImageNeeds ... mbAreFree +
// freeIn + the folder + inTemp or inTmp.
inline constexpr char planNeeds[] = "the plan needs about ";
inline constexpr char indexImageNeeds[] = "the index image needs about ";
inline constexpr char mbOfTemporarySpace[] = " MB of temporary space, ";
inline constexpr char mbAreFree[] = " MB are free";
inline constexpr char freeHere[] = " here";
inline constexpr char freeIn[] = " in ";
inline constexpr char inTemp[] = " (TEMP)";
inline constexpr char inTmp[] = " (TMP)";  // TEMP unset or empty

// ---------------------------------------------------------------- scripts
inline constexpr char openingIndexBatch[] = " # opening INDEX.BAT for writing";
inline constexpr char openingCleanupBatch[] = " # opening CLEANUP.BAT for writing";
inline constexpr char writingBatch[] = " # writing batch file";
inline constexpr char closingBatch[] = " # closing batch file";
inline constexpr char writingMergeScript[] = " # writing merge script file";
inline constexpr char closingMergeScript[] = " # closing merge script file";
// " # opening INDEX.MRG for writing", " # opening INDEX03.WRT for writing".
inline constexpr char opening[] = " # opening ";  // + name + forWriting
inline constexpr char forWriting[] = " for writing";
inline constexpr char writingTextScript[] = " # writing text script file";
inline constexpr char closingTextScript[] = " # closing text script file";
inline constexpr char renamingScript[] = " # renaming ";  // + temp name + renamingTo + name
inline constexpr char renamingTo[] = " to ";
inline constexpr char directoryTooLong[] =
    ": the name of the current directory is too long for the work files";
inline constexpr char tempTooLong[] =
    "temporary directory name too long, the index image is made here: ";  // + prefix
inline constexpr char deletingFile[] = " # deleting ";                    // + name
inline constexpr char openingLock[] = " # opening ";                      // + lock file
inline std::string notAnIndexImage(std::string_view name) {
  return ": " + std::string(name) +
         " in this folder is not an index image of this suite; move it or plan in another folder";
}
// A file of a script's name that the planner did not write.
inline std::string notThePlanners(std::string_view name) {
  return ": " + std::string(name) +
         " in this folder was not written by RASPLAN; move it or plan in another folder";
}
inline constexpr char removed[] = "Removed ";  // + count + workFile(s) + ofEarlierPlan
inline constexpr char workFile[] = " work file";
inline constexpr char workFiles[] = " work files";
inline constexpr char ofEarlierPlan[] = " of an earlier plan.";
// Where the host's command interpreter runs INDEX.BAT: its DJPEG and CJPEG
// must be the suite's front ends.
inline constexpr char frontEndFirst[] = "the first ";  // + DJPEG or CJPEG + frontEndForeign
inline constexpr char frontEndForeign[] =
    " on PATH is not the one beside RASPLAN: put RASPLAN's folder first on PATH";
inline constexpr char frontEndMissing[] =
    " is not on PATH: put RASPLAN's folder on PATH before INDEX.BAT runs";

// ---------------------------------------------------------------- preview
inline constexpr char previewMemory[] = "not enough memory to display graphics";
inline constexpr char noVga[] = "no VGA detected";
// The legend in the window, each after a cell of its box's pattern.
inline constexpr char legendStamp[] = " stamp  ";
inline constexpr char legendName[] = " its name  ";
inline constexpr char legendIndex[] = " index image";
inline constexpr char pressAKey[] =
    "Press a key in the preview window to go on (rasplan /D- plans without it)";
}  // namespace msg
