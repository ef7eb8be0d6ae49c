#include "planner/command_line.h"

#include <algorithm>

#include "common/common.h"
#include "common/help.h"
#include "planner/image_list.h"
#include "planner/messages.h"
#include "planner/paper.h"
#include "planner/planner.h"
#include "planner/sheets.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

std::vector<std::string> commandArguments;

namespace {

// Given to the search so that entries with these attributes are returned too; collectMatches then
// decides itself which of them to pass over. Read-only and system files stay in.
constexpr std::uint8_t kEveryAttribute = dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem |
                                         dos::kAttrVolumeLabel | dos::kAttrDirectory |
                                         dos::kAttrArchive;

// True when a host name ends in one of the extensions photographs carry:
// .jpg, .jpeg, .jpe or .jfif, letter case ignored.
bool isPhotographName(std::string_view hostName) {
  const std::size_t dot = hostName.rfind('.');
  // A name without a dot has no extension. Otherwise the last dot counts, so "a.jpg.bak" yields
  // BAK and is refused.
  if (dot == std::string_view::npos) return false;
  const std::string extension = upperCase(hostName.substr(dot + 1));
  return extension == "JPG" || extension == "JPEG" || extension == "JPE" || extension == "JFIF";
}

// True for the name of a finished sheet of a plan of several: INDEX01.JPG
// to INDEX999.JPG.
bool isSheetImage(std::string_view name) {
  return name.ends_with(".JPG") && isSheetName(name.substr(0, name.size() - 4));
}

// Collects the entries a pattern matches, or with `photographsOnly` those of
// them whose host name is a photograph's; `position` is the argument's place
// on the command line, counted from 1 with the options. `shown` is the
// pattern as the warning names it.
void collectMatches(const std::string& pattern, bool photographsOnly, const std::string& shown,
                    std::size_t position) {
  const std::string directory = pattern.substr(0, pattern.rfind('\\') + 1);
  dos::FindState search;
  dos::FindEntry found;
  bool collected = false;
  int status = dos::findFirst(pattern, kEveryAttribute, search, found);
  while (status == dos::kSuccess) {
    // A folder named like a photograph (ALBUM.JPG) is taken, so that the
    // probe reports it; other folders are passed over.
    const bool folder = (found.attributes & dos::kAttrDirectory) != 0;
    const bool skipped =
        (folder && !isPhotographName(found.hostName)) ||
        (found.attributes & (dos::kAttrVolumeLabel | dos::kAttrHidden)) != 0 ||
        // The finished index image of an earlier run; the one this
        // plan writes over is left out by addImage, with a warning.
        (found.name == "INDEX.JPG" && !isPlannedIndexImage(directory + found.name)) ||
        isSheetImage(found.name) ||  // one of the sheets of a plan of several
        (photographsOnly && !isPhotographName(found.hostName));
    if (!skipped) {
      addImage(directory + found.name);
      collected = true;
    }
    status = dos::findNext(search, found);
  }
  if (status != dos::kNoMoreFiles) {
    fatalError(msg::searchFailed + wordToText(static_cast<std::uint16_t>(status)) +
               msg::atArgument + wordToText(static_cast<std::uint16_t>(position)) +
               codeMeaning(status));
  }
  if (!collected) warning(msg::noFilesMatching + shown);
}

// A directory argument (its name ends in "\\") stands for the photographs in
// it, whatever the letter case and length of their extensions; the warning
// names them by the usual pattern.
void collectDirectory(const std::string& directory, std::size_t position) {
  collectMatches(directory + "*.*", true, directory + msg::photographPatterns, position);
}

}  // namespace

void printUsage() {
  dos::writeLine("Builds a batch file to make an index image of (almost) any number of JPEG");
  dos::writeLine("images, including filenames. The source images are scaled down (called image");
  dos::writeLine("stamps) to fit into the destination image.");
  dos::writeLine("Usage:   RASPLAN [options] <any number of source files and directories>");
  dos::writeLine("Filenames may contain wildcards (\"?\" and \"*\"). The extension .JPG can be");
  dos::writeLine("omitted. Options:");
  dos::writeLine("  /Wx  -  widht of the index image, by default " +
                 wordToText(options.indexWidth));
  dos::writeLine("  /Hx  -  height of the index image, by default " +
                 wordToText(options.indexHeight));
  dos::writeLine("  /Sx  -  space between image stamps, by default " +
                 wordToText(options.stampSpacing));
  dos::writeLine("  /Tx  -  space between filename and image stamp, by default " +
                 wordToText(static_cast<std::uint16_t>(options.textSpacing - 8)));
  dos::writeLine("  /N-  -  don't sort image stamps by filenames (by default: /N+)");
  dos::writeLine("  /N*  -  sort images in order to optimize index image size");
  dos::writeLine("  /ND  -  sort images by the time they were taken");
  dos::writeLine("  /D-  -  don't display the image arrangement (by default: /D+)");
  dos::writeLine("  /A-  -  dont't shift vertically (by default: /A+ if /N*, otherwise /A-)");
  dos::writeLine("  /F-  -  decode at full size, for the exact box filter (by default: /F+)");
  dos::writeLine("  /Px  -  at most x images per index image: as many index images as needed");
  dos::writeLine("  /Mx  -  stamps of at least x pixels (the median image): as many index images");
  dos::writeLine("          as needed");
  dos::writeLine("  /E   -  all image stamps of equal size, each image scaled by its own factor");
  dos::writeLine("  /G   -  make a greyscale index image (saves time and disk space)");
  dos::writeLine("  /C   -  make a true colour index image");
  dos::writeLine("  /Wx and /Hx also take a length: 210MM, 21CM, 8.5IN (a sheet on paper)");
  dos::writeLine("  /Zp  -  a sheet on paper p: A3, A4, A5, LETTER; A4L and so on: landscape");
  dos::writeLine("  /Rn  -  resolution in dots per inch, by default 300 on paper, else none");
  dos::writeLine("  /Bx  -  margin on paper, a length or millimetres, by default 5MM");
  dos::writeLine("  /L+  -  white sheet, black names (by default on paper; /L-: black sheet)");
  dos::writeLine("By default the index image will be greyscale if ALL of the source files are");
  dos::writeLine("greyscale, otherwise it will be true colour. The programs DJPEG, CJPEG,");
  dos::writeLine("RASZOOM, RASPASTE, and RASLABEL must be accessible through the path.");
  dos::exitProgram(5);
}

std::uint16_t parseNumber(std::string_view text, std::uint16_t largest) {
  std::int64_t value = 0;
  // The range is checked on the 64-bit value, before narrowing. Cast first, 70000 would become
  // 4464 and pass as a valid side.
  if (!readWholeNumber(text, value) || value < 0 || value > largest) {
    fatalError(msg::illegalNumber);
  }
  return static_cast<std::uint16_t>(value);
}

namespace {

// The value of a switch (the argument upper-cased, from its third character
// on); a bad one ends the run with the number message and a line that names
// the switch and what it wants.
std::uint16_t optionNumber(const std::string& argument, std::uint16_t largest = kLargestSpacing) {
  std::int64_t value = 0;
  if (!readWholeNumber(std::string_view(argument).substr(2), value) || value < 0 ||
      value > largest) {
    fatalError(msg::illegalNumber, optionAdvice(argument));
  }
  return static_cast<std::uint16_t>(value);
}

// The option a word that begins with "-" was meant to be: "-W1600" is
// /W1600, "--width=1600" /W1600, "--height=600" /H600; empty for any other
// word of two dashes.
std::string slashForm(std::string_view word) {
  for (const auto& [longName, letter] :
       {std::pair{"--width=", "/W"}, std::pair{"--height=", "/H"}}) {
    if (upperCase(word.substr(0, std::string_view(longName).size())) == upperCase(longName)) {
      return letter + std::string(word.substr(std::string_view(longName).size()));
    }
  }
  if (word.starts_with("--")) return {};
  return "/" + std::string(word.substr(1));
}

}  // namespace

void readOptions() {
  if (commandArguments.empty()) printUsage();
  sheetRequest = SheetRequest{};
  bool shiftGiven = false;
  for (const std::string& word : commandArguments) {
    if (isHelpWord(word)) printUsage();  // "--help" and "-h" act as "/?" does, where they stand
    if (word.empty() || word[0] != '/') continue;
    const std::string argument = upperCase(word);
    if (argument.size() == 1) fatalError(msg::unknownSlash);
    const std::string_view rest = std::string_view(argument).substr(2);
    const char sign = rest.empty() ? '\0' : rest[0];
    switch (argument[1]) {
      case '?':
        printUsage();
      case 'W':
      case 'H':
        // A number with a unit is a length on paper; a bare one is pixels.
        if (looksLikeLength(rest)) {
          readSheetLength(argument, rest, argument[1] == 'W');
        } else {
          (argument[1] == 'W' ? options.indexWidth : options.indexHeight) =
              optionNumber(argument, kLargestIndexSide);
          forgetSheetLength(argument[1] == 'W');
        }
        break;
      case 'Z':
        readPaper(argument, rest);
        break;
      case 'R':
        readResolution(argument, rest);
        break;
      case 'B':
        readMargin(argument, rest);
        break;
      case 'L':
        readInk(argument, rest);
        break;
      case 'S':
        options.stampSpacing = optionNumber(argument);
        break;
      case 'T':  // the usage text shows the gap, without the 8 rows of the text line
        options.textSpacing = static_cast<std::uint16_t>(optionNumber(argument) + 8);
        break;
      case 'N':
        options.sortByDate = false;
        if (rest.empty() || sign == '+') {
          options.sortByName = true;
          options.optimizeOrder = false;
        } else if (sign == 'D') {
          // Collected in name order, so that photographs taken at the same
          // time stay in it.
          options.sortByName = true;
          options.optimizeOrder = false;
          options.sortByDate = true;
        } else if (sign == '-') {
          options.sortByName = false;
          options.optimizeOrder = false;
        } else if (sign == '*') {
          options.sortByName = false;
          options.optimizeOrder = true;
        } else {
          fatalError(msg::sortSignExpected + argument + msg::quote);
        }
        break;
      case 'D':
        if (rest.empty() || sign == '+') {
          options.showArrangement = true;
        } else if (sign == '-') {
          options.showArrangement = false;
        } else {
          fatalError(msg::signExpected + argument + msg::quote);
        }
        break;
      case 'F':
        if (rest.empty() || sign == '+') {
          options.fastDecode = true;
        } else if (sign == '-') {
          options.fastDecode = false;
        } else {
          fatalError(msg::signExpected + argument + msg::quote);
        }
        break;
      case 'A':
        if (sign == '+' || sign == '-') {
          options.shiftVertically = sign == '+';
          shiftGiven = true;
        } else {
          fatalError(msg::signExpected + argument + msg::quote);
        }
        break;
      case 'P':
        options.photosPerSheet = optionNumber(argument, kLargestSheetNumber);
        if (options.photosPerSheet == 0) fatalError(msg::illegalNumber, optionAdvice(argument));
        break;
      case 'M':
        options.leastStampSide = optionNumber(argument, kLargestIndexSide);
        if (options.leastStampSide == 0) fatalError(msg::illegalNumber, optionAdvice(argument));
        break;
      case 'E':
        options.equalStamps = true;
        break;
      case 'G':
        options.colourMode = 'G';
        break;
      case 'C':
        options.colourMode = 'C';
        break;
      default:
        fatalError(msg::unknownOption + argument + msg::quote);
    }
  }
  if (!shiftGiven) options.shiftVertically = options.optimizeOrder;
  settleSheet();
  // A stamp longer than both sides of the index image could stand on no sheet.
  if (options.leastStampSide > std::max(options.indexWidth, options.indexHeight)) {
    fatalError(msg::stampLargerThanIndex);
  }
}

void collectFiles() {
  findIndexImage();
  for (std::size_t i = 0; i < commandArguments.size(); ++i) {
    const std::string& word = commandArguments[i];
    if (!word.empty() && word[0] == '/') continue;
    std::string name = upperCase(word);
    std::string expanded;
    if (dos::fullPath(name, expanded) == dos::kSuccess) name = expanded;
    if (!name.ends_with('\\') && !dos::hasWildcards(name) && directoryExists(name)) name += '\\';
    if (name.ends_with('\\')) {
      collectDirectory(name, i + 1);
      continue;
    }
    name = addDefaultExtension(name, "JPG");
    if (dos::hasWildcards(name)) {
      collectMatches(name, false, name, i + 1);
    } else if (fileExists(name)) {
      addImage(name);
    } else if (word.size() > 1 && word[0] == '-') {
      // A Linux user's option; a file of that name would have been taken.
      const std::string option = slashForm(word);
      fatalError(msg::noFile + word + msg::slashHint + (option.empty() ? msg::seeUsage : option));
    } else {
      fatalError(msg::fileMissing + name + msg::notFound);
    }
  }
  if (cursor == nullptr) fatalError(msg::noFiles);
  indexArea = static_cast<std::uint32_t>(options.indexWidth) * options.indexHeight;
}

void readCommandLine() {
  readOptions();
  collectFiles();
}
