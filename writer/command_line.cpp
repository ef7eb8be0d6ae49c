/*
 * Turns the command words into the shared record labelRun, feeds a script's lines to drawText and
 * ends the run with a message when something fails. readLabelCommandLine comes first and settles
 * the mode and both file names. In script mode commandText is the script's name until the script
 * is open, since runLabelScript then overwrites it with the current line. The functions that
 * report an error or the usage do not return, and their callers rely on that instead of handling a
 * failed result.
 */
#include <string>

#include "common/common.h"
#include "common/help.h"
#include "platform/dos.h"
#include "writer/draw_text.h"
#include "writer/writer.h"

LabelRun labelRun;

namespace {

// Upper case, full path, default extension. A name the platform cannot expand
// (another drive) is kept as typed and then fails its existence test.
std::string completeName(std::string_view name, std::string_view extension) {
  const std::string upper = upperCase(name);
  std::string full;
  if (dos::fullPath(upper, full) != dos::kSuccess) full = upper;
  return addDefaultExtension(full, extension);
}

// Builds the middle of a message, such as : file "A.TGA" does not exist, to which fatalError adds
// the leading "Error" and the closing "!".
std::string quoted(std::string_view prefix, std::string_view name) {
  std::string message(prefix);
  message += name;
  message += msg::missingEnd;
  return message;
}

}  // namespace

// ---------------------------------------------------------------- command line

void readLabelCommandLine(const std::vector<std::string>& words) {
  labelRun.imageName = words.empty() ? std::string() : words[0];
  labelRun.commandText = words.size() > 1 ? words[1] : std::string();
  for (std::size_t i = 2; i < words.size(); ++i) {
    labelRun.commandText += ' ';
    labelRun.commandText += words[i];
  }
  // The cut comes before the mode is known, so the 255 bytes include the coordinates and the
  // direction, or the "@" of a script name.
  if (labelRun.commandText.size() > kMaxTextLength) labelRun.commandText.resize(kMaxTextLength);

  const bool scriptShape = words.size() == 2 && words[1].starts_with('@');
  // Five words are the least for a direct command: image, x, y, direction and one word of text.
  if (!scriptShape && words.size() < 5) printUsage();
  // A help word in place of the image, a position or the direction asks for the
  // usage text; among the words of the text it is text.
  for (std::size_t i = 0; i < words.size() && i < 4; ++i) {
    if (isHelpWord(words[i])) printUsage();
  }

  labelRun.scriptMode = labelRun.commandText.starts_with('@');
  if (labelRun.scriptMode) {
    // completeName builds its result in a string of its own, so the view without the "@" stays
    // valid until the assignment replaces commandText.
    labelRun.commandText = completeName(std::string_view(labelRun.commandText).substr(1), "RSP");
  }
  labelRun.imageName = completeName(labelRun.imageName, "TGA");

  // The image is tested first, so it is the one reported when both files are missing.
  if (!pathExists(labelRun.imageName)) fatalError(quoted(msg::fileMissing, labelRun.imageName));
  if (labelRun.scriptMode && !pathExists(labelRun.commandText)) {
    fatalError(quoted(msg::scriptMissing, labelRun.commandText));
  }
}

// ---------------------------------------------------------------- text commands

void trimBlanks(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  // A non-blank character is known to exist here, so the search finds one; "10 20  " is cut after
  // the last 0.
  text.erase(text.find_last_not_of(' ') + 1);
}

// Takes one field per turn and trims again after each, so runs of blanks between fields count as
// one. "10  20 R  A  B" gives "10", "20", "R" and the text "A  B", whose inner blanks are not
// touched.
TextCommand splitCommand(std::string_view line) {
  std::string rest(line);
  trimBlanks(rest);
  TextCommand command;
  std::string* fields[] = {&command.xField, &command.yField, &command.directionField};
  for (std::string* field : fields) {
    if (rest.empty()) break;
    const std::size_t blank = rest.find(' ');
    if (blank == std::string::npos) {
      *field = rest;
      rest.clear();
    } else {
      *field = rest.substr(0, blank);
      rest.erase(0, blank + 1);
    }
    trimBlanks(rest);
  }
  command.text = rest;
  return command;
}

// ---------------------------------------------------------------- the run

void runLabelScript() {
  for (;;) {
    int status = dos::kSuccess;
    // A false result means either the end of the script or a failed read; only the status tells
    // them apart, so it starts as success on each turn.
    if (!dos::readTextLine(labelRun.script, labelRun.commandText, kMaxTextLength, status)) {
      if (status != dos::kSuccess) fatalError(msg::readingScript);
      return;  // the end of the script
    }
    // Counted before the test for an empty line, so that commandError names the line's real
    // position in the script.
    ++labelRun.lineNumber;
    trimBlanks(labelRun.commandText);
    if (!labelRun.commandText.empty()) drawText(labelRun.commandText);
  }
}

void closeLabelFiles() {
  if (dos::closeFile(labelRun.image) != dos::kSuccess) fatalError(msg::closingFile);
  labelRun.image = dos::kNoHandle;
  // The script is opened in script mode only, so it is closed only then.
  if (labelRun.scriptMode && dos::closeTextFile(labelRun.script) != dos::kSuccess) {
    fatalError(msg::closingScript);
  }
}

void fatalError(std::string_view message) {
  std::string line = "Error";
  line += message;
  line += '!';
  dos::writeLine(line);
  dos::exitProgram(20);
}

void commandError(std::string_view message) {
  std::string line;
  if (labelRun.scriptMode) {
    line = "Error in scriptfile line " + std::to_string(labelRun.lineNumber) + ": ";
  } else {
    line = "Error: ";
  }
  line += message;
  line += '!';
  dos::writeLine(line);
  dos::exitProgram(20);
}

void printUsage() {
  static constexpr std::string_view lines[] = {
      "Usage   RASLABEL <targafile> <x> <y> <direction> <text>",
      "   or   RASLABEL <targafile> @<scriptfile>",
      "<targafile>: name of the file that the text is be written to, the extension",
      "             .TGA may be omitted",
      "<x> and <y>: upper left coordinates of the text",
      "<dir>      : either R (left to right) or U (bottom up)",
      "<text>     : multiple spaces are treated as a single space, DOS' special",
      "             characters (e.g. <, >, |) are not allowed",
      "<scriptfile>: a text file containing lines of the following form:",
      "   <x> <y> <direction> <text>",
      "Empty lines are ignored. <text> may conatain ANY characters (ASCII codes 32",
      "to 255), multiple spaces are kept.",
  };
  for (std::string_view line : lines) dos::writeLine(line);
  dos::exitProgram(5);
}
