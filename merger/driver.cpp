#include "merger/driver.h"

#include <string>

#include "common/common.h"
#include "common/help.h"
#include "common/tool_driver.h"
#include "merger/compose.h"
#include "merger/messages.h"
#include "platform/console.h"
#include "platform/runtime.h"

namespace {

dos::TextReader scriptReader;

// Room for two coordinates and a source name of the longest length.
constexpr std::size_t kScriptLineLength = kMaxNameLength + 32;
// The columns a source name's progress line blanks: a console line less its
// last column (a longer name runs on).
constexpr std::size_t kProgressWidth = 79;

// One script line, not blank: x, y and the source, pasted.
void handleScriptLine(std::string_view line) {
  const ScriptFields fields = splitFields(line);
  std::int64_t x = 0;
  std::int64_t y = 0;
  if (!readNumber(fields.x, x) || x < 0 || x > 32767) scriptError(msg::illegalX);
  if (!readNumber(fields.y, y) || y < 0 || y > 32767) scriptError(msg::illegalY);
  const std::string name = completeName(fields.source, "TGA");

  // On a terminal each source name overwrites the previous one on the same
  // screen line; in a file or a pipe each has a line of its own.
  if (dos::consoleIsTerminal()) {
    dos::writeText("\r" + std::string(kProgressWidth, ' ') + "\r" + name);
  } else {
    dos::writeLine(name);
  }
  dos::flushConsole();

  pasteSource(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), name);
}

}  // namespace

// ---------------------------------------------------------------- banner and usage

void printBanner() {
  dos::writeLine();
  dos::writeLine("RASPASTE 1.3e - pastes Targa images into a new Targa image");
  dos::writeLine();
}

void printUsage() {
  dos::writeLine("Usage   RASPASTE <destination> <w> <h> <type> <scriptfile>");
  dos::writeLine("<destination>: name of the destination file, must be different from each of");
  dos::writeLine("               the sorce files, the extension .TGA may be omitted");
  dos::writeLine("<w> and <h>: width and height of the destination picture");
  dos::writeLine("<type>: either C (colour 24 bit) or G (grey scale 8 bit)");
  dos::writeLine("        CW or GW: the same, the new picture white instead of black");
  dos::writeLine("<scriptfile>: a text file containing lines of the following form:");
  dos::writeLine("   <x> <y> <source>");
  dos::writeLine("Empty lines are ignored. <x> and <y> are the coordinates of the upper left");
  dos::writeLine("corner of each <source> image (.TGA may be omitted).");
  dos::exitProgram(dos::kExitFailure);  // raspaste's usage text ends as a failure does
}

// ---------------------------------------------------------------- command line

// The platform's whole-number reader, without what it allows beyond the
// merger's rule: leading blanks, and a sign before "$".
bool readNumber(std::string_view text, std::int64_t& value) {
  if (text.empty() || text[0] == ' ') return false;
  if ((text[0] == '+' || text[0] == '-') && text.size() > 1 && text[1] == '$') return false;
  return readWholeNumber(text, value);
}

void readMergeCommandLine(const std::vector<std::string>& words) {
  if (words.size() != 5) printUsage();
  for (const std::string& word : words) {
    if (isHelpWord(word)) printUsage();  // no name, number or type of the command line is one
  }

  mergeRun.destName = completeName(words[0], "TGA");
  confirmOverwrite(mergeRun.destName);

  std::int64_t value = 0;
  if (!readNumber(words[1], value) || value < 1 || value > 65535) {
    fatalError(msg::illegalWidth);
  }
  mergeRun.destWidth = static_cast<std::uint16_t>(value);
  if (!readNumber(words[2], value) || value < 1 || value > 65535) {
    fatalError(msg::illegalHeight);
  }
  mergeRun.destHeight = static_cast<std::uint16_t>(value);

  // The type, and a "W" after it for a white image (a sheet to print).
  const std::string type = upperCase(words[3]);
  if (type != "C" && type != "G" && type != "CW" && type != "GW") {
    fatalError(msg::illegalColourType);
  }
  mergeRun.destGrey = type[0] == 'G';
  mergeRun.destWhite = type.size() == 2;

  mergeRun.scriptName = completeName(words[4], "RSP");
  if (!pathExists(mergeRun.scriptName)) {
    fatalError(std::string(msg::scriptfile) + "\"" + mergeRun.scriptName + "\"" +
               std::string(msg::doesNotExist));
  }
}

// ---------------------------------------------------------------- script

ScriptFields splitFields(std::string_view line) {
  std::string field[3];
  takeFields(line, field);
  return {field[0], field[1], field[2]};
}

void openScript() {
  if (dos::openTextFile(mergeRun.scriptName, scriptReader) != dos::kSuccess) {
    fatalError(std::string(msg::openingScriptfile) + mergeRun.scriptName);
  }
  mergeRun.lineNumber = 0;
}

void pasteScriptLines() {
  std::string line;
  if (!readScriptLines(scriptReader, kScriptLineLength, mergeRun.lineNumber, line,
                       handleScriptLine)) {
    fatalError(msg::readingFromScriptfile);
  }
  if (dos::consoleIsTerminal()) dos::writeText("\r" + std::string(78, ' ') + "\r");
}

void closeScript() {
  if (dos::closeTextFile(scriptReader) != dos::kSuccess) {
    fatalError(msg::closingScriptfile);
  }
}

// ---------------------------------------------------------------- break and exit

void installBreakHandling() {
  mergeRun.completed = false;
  hookBreak(exitCleanup);
}

void exitCleanup() {
  if (!mergeRun.completed) {
    dos::setExitCode(dos::kExitFailure);
    discardDestination();
  }
}
