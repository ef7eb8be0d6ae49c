/*
 * Reads the command line and the merge script, hands the script lines to pasteSource one by one,
 * and ends the run on errors and breaks. The state is shared through mergeRun:
 * readMergeCommandLine stores names, size and type, pasteScriptLines raises lineNumber so that
 * scriptError can name the line, and completed decides what exitCleanup does. installBreakHandling
 * has to run first, because it registers that cleanup; openScript comes before pasteScriptLines
 * and closeScript after it. An error does not come back to its caller as a result: it prints one
 * line and leaves through dos::exitProgram with code 20.
 */
#include <string>

#include "common/common.h"
#include "merger/compose.h"
#include "merger/merger.h"

MergeRun mergeRun;

namespace {

dos::TextReader scriptReader;

constexpr std::size_t kNameLength = 79;
constexpr std::size_t kScriptNameLength = 255;
constexpr std::size_t kScriptLineLength = 255;

// Upper case and the full path on the current drive and directory. A name the
// expansion refuses (another drive) stays as typed; opening it fails later.
std::string expandName(std::string_view word) {
  const std::string name = upperCase(word);
  std::string full;
  if (dos::fullPath(name, full) != dos::kSuccess) return name;
  return full;
}

std::string cutTo(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// One script line, not blank: x, y and the source, pasted.
void handleScriptLine(std::string_view line) {
  const ScriptFields fields = splitFields(line);
  std::int64_t x = 0;
  std::int64_t y = 0;
  // x is judged before y, so a line with both wrong reports x. A missing y arrives here as an
  // empty field, which readNumber refuses.
  if (!readNumber(fields.x, x) || x < 0 || x > 32767) scriptError(mergeMessages::illegalX);
  if (!readNumber(fields.y, y) || y < 0 || y > 32767) scriptError(mergeMessages::illegalY);
  const std::string name =
      cutTo(addDefaultExtension(expandName(fields.source), "TGA"), kNameLength);

  // Each source name overwrites the previous one on the same screen line.
  dos::writeText("\r" + std::string(79, ' ') + "\r" + name);
  // The name has no line end, so it is flushed to be on screen while the source is being pasted.
  dos::flushConsole();

  pasteSource(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), name);
}

}  // namespace

// ---------------------------------------------------------------- messages

void fatalError(std::string_view message) {
  // The message brings its own separator: ": illegal width" gives "Error: illegal width!", while
  // one that starts with a blank reads on as a sentence.
  std::string line = "Error";
  line += message;
  line += '!';
  dos::writeLine(line);
  dos::exitProgram(20);
}

void scriptError(std::string_view message) {
  std::string line = "Error in scriptfile line ";
  line += std::to_string(mergeRun.lineNumber);
  line += ": ";
  line += message;
  line += '!';
  dos::writeLine(line);
  dos::exitProgram(20);
}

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
  dos::writeLine("<scriptfile>: a text file containing lines of the following form:");
  dos::writeLine("   <x> <y> <source>");
  dos::writeLine("Empty lines are ignored. <x> and <y> are the coordinates of the upper left");
  dos::writeLine("corner of each <source> image (.TGA may be omitted).");
  dos::exitProgram(20);
}

// ---------------------------------------------------------------- command line

// The platform's whole-number reader, without what it allows beyond the
// merger's rule: leading blanks, and a sign before "$".
bool readNumber(std::string_view text, std::int64_t& value) {
  if (text.empty() || text[0] == ' ') return false;
  if ((text[0] == '+' || text[0] == '-') && text.size() > 1 && text[1] == '$') return false;
  // A signed decimal still passes: "-5" yields -5, which is why the callers test the lower bound
  // too.
  return readWholeNumber(text, value);
}

void readMergeCommandLine(const std::vector<std::string>& words) {
  // printUsage ends the run, so words[0] to words[4] exist below.
  if (words.size() != 5) printUsage();

  mergeRun.destName = cutTo(addDefaultExtension(expandName(words[0]), "TGA"), kNameLength);
  // Asked before the other words are checked, so a bad width is reported after the answer.
  // Answering Y deletes nothing here.
  if (pathExists(mergeRun.destName)) {
    dos::writeLine("Output file \"" + mergeRun.destName + "\" already exists.");
    dos::writeText("Overwrite (y/n)? ");
    dos::flushConsole();
    if (askChoice("YN") == 'N') dos::exitProgram(20);
    dos::writeLine();
  }

  std::int64_t value = 0;
  // The range makes the cast to 16 bits exact; 65536 would become 0.
  if (!readNumber(words[1], value) || value < 1 || value > 65535) {
    fatalError(mergeMessages::illegalWidth);
  }
  mergeRun.destWidth = static_cast<std::uint16_t>(value);
  if (!readNumber(words[2], value) || value < 1 || value > 65535) {
    fatalError(mergeMessages::illegalHeight);
  }
  mergeRun.destHeight = static_cast<std::uint16_t>(value);

  const std::string type = upperCase(words[3]);
  if (type != "C" && type != "G") fatalError(mergeMessages::illegalColourType);
  mergeRun.destGrey = type == "G";

  mergeRun.scriptName = cutTo(addDefaultExtension(expandName(words[4]), "RSP"), kScriptNameLength);
  // Tests existence alone: a directory of that name passes here and fails in openScript.
  if (!pathExists(mergeRun.scriptName)) {
    fatalError(std::string(mergeMessages::scriptfile) + "\"" + mergeRun.scriptName + "\"" +
               std::string(mergeMessages::doesNotExist));
  }
}

// ---------------------------------------------------------------- script

std::string trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

ScriptFields splitFields(std::string_view line) {
  std::string field[3];
  std::string rest = trimBlanks(line);
  // For "10  20 A B" the passes take "10", "20" and "A"; the loop then stops and "B" is dropped.
  // Fields that are not reached stay empty.
  for (int i = 0; !rest.empty() && i <= 2; ++i) {
    const std::size_t blank = rest.find(' ');
    if (blank != std::string::npos) {
      field[i] = rest.substr(0, blank);
      rest = rest.substr(blank + 1);
    } else {
      field[i] = rest;
      rest.clear();
    }
    rest = trimBlanks(rest);
  }
  return {field[0], field[1], field[2]};
}

void openScript() {
  if (dos::openTextFile(mergeRun.scriptName, scriptReader) != dos::kSuccess) {
    fatalError(std::string(mergeMessages::openingScriptfile) + mergeRun.scriptName);
  }
  mergeRun.lineNumber = 0;
}

void pasteScriptLines() {
  std::string line;
  int status = dos::kSuccess;
  while (dos::readTextLine(scriptReader, line, kScriptLineLength, status)) {
    // Counted before the blank test, so blank lines keep their numbers in error messages.
    ++mergeRun.lineNumber;
    line = trimBlanks(line);
    if (!line.empty()) handleScriptLine(line);
  }
  // The loop ends alike at the end of the script and on a failed read; status tells them apart.
  if (status != dos::kSuccess) fatalError(mergeMessages::readingFromScriptfile);
  dos::writeText("\r" + std::string(78, ' ') + "\r");
}

void closeScript() {
  if (dos::closeTextFile(scriptReader) != dos::kSuccess) {
    fatalError(mergeMessages::closingScriptfile);
  }
}

// ---------------------------------------------------------------- break and exit

void installBreakHandling() {
  dos::clearBreakFlag();
  mergeRun.completed = false;
  dos::addExitHandler(exitCleanup);
  // Enabled last, when the flag is clear and the cleanup is registered.
  dos::enableBreakFlag();
}

// pasteSource calls this before reading each row, so a break takes effect between rows. One call
// takes at most one key.
void checkUserBreak() {
  if (dos::breakRequested()) fatalError(mergeMessages::userBreak);
  if (keyAvailable()) {
    const std::uint8_t code = readKeyCode();
    if (code == 0) {
      // Left unread, this byte would pass for a key of its own at the next call, and a 3 for
      // Ctrl-C.
      readKeyCode();  // the scan code of an extended key
    } else if (code == 3) {
      fatalError(mergeMessages::userBreak);
    }
  }
}

void exitCleanup() {
  // main sets completed after the commit, so an earlier end loses the pending image and gets code
  // 20.
  if (!mergeRun.completed) {
    dos::setExitCode(20);
    discardDestination();
  }
}
