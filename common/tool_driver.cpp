/*
 * Ends failed runs, polls for a break, settles output names and reads scripts for the image tools.
 * readScriptLines trims each line and hands it to the caller's handler, which can split it with
 * takeFields. A failure in failRun and a refused overwrite both leave through dos::exitProgram
 * with the failure code. userBreakRequested looks at the flag that hookBreak clears and enables.
 */
#include "common/tool_driver.h"
#include "platform/console.h"
#include "platform/runtime.h"

void failRun(std::string_view prefix, std::string_view message, std::string_view ending,
             std::string_view advice) {
  dos::endPartialLine();
  std::string line(prefix);
  line += message;
  line += ending;
  dos::writeLine(line);
  if (!advice.empty()) dos::writeLine(advice);
  dos::exitProgram(dos::kExitFailure);
}

std::string causeOf(int status) {
  if (status == dos::kSuccess) return {};
  const std::string_view cause = dos::failureCause(status);
  return cause.empty() ? std::string() : " (" + std::string(cause) + ")";
}

std::string scriptLinePrefix(std::uint32_t lineNumber) {
  return "Error in scriptfile line " + std::to_string(lineNumber) + ": ";
}

void hookBreak(void (*exitHandler)()) {
  // Cleared before it is enabled: the other way round, a break arriving in between would be wiped
  // out.
  dos::clearBreakFlag();
  dos::addExitHandler(exitHandler);
  dos::enableBreakFlag();
}

bool userBreakRequested() {
  if (dos::breakRequested()) return true;
  if (!keyAvailable()) return false;
  const std::uint8_t code = readKeyCode();
  // An extended key arrives as 0 and then its scan code. Left waiting, a scan code of 3 would pass
  // for Ctrl-C at the next poll.
  if (code == 0) {
    readKeyCode();  // the scan code of an extended key
    return false;
  }
  return code == 3;
}

void confirmOverwrite(std::string_view name) {
  if (!pathExists(name)) return;
  dos::writeLine("Output file \"" + std::string(name) + "\" already exists.");
  dos::writeText("Overwrite (y/n)? ");
  dos::flushConsole();
  if (askChoice("YN") == 'N') dos::exitProgram(dos::kExitFailure);
  dos::writeLine();
}

std::string completeName(std::string_view name, std::string_view extension, std::size_t length) {
  const std::string upper = upperCase(name);
  std::string full;
  if (dos::fullPath(upper, full) != dos::kSuccess) full = upper;
  std::string completed = addDefaultExtension(full, extension);
  if (completed.size() > length) completed.resize(length);
  return completed;
}

std::string trimBlanks(std::string_view text) {
  return std::string(trimEnds(text, " "));
}

std::string takeFields(std::string_view line, std::span<std::string> fields) {
  std::string rest = trimBlanks(line);
  for (std::string& field : fields) {
    field.clear();
    // Goes on instead of leaving the loop, so that the remaining fields are cleared too.
    if (rest.empty()) continue;
    const std::size_t blank = rest.find(' ');
    if (blank == std::string::npos) {
      field = rest;
      rest.clear();
    } else {
      field = rest.substr(0, blank);
      rest = trimBlanks(std::string_view(rest).substr(blank + 1));
    }
  }
  return rest;
}

bool readScriptLines(dos::TextReader& reader, std::size_t maxLength, std::uint32_t& lineNumber,
                     std::string& line, void (*handle)(std::string_view line)) {
  int status = dos::kSuccess;
  while (dos::readTextLine(reader, line, maxLength, status)) {
    // Counted before the handler runs and for blank lines too, so an error raised there names the
    // line's true place in the script.
    ++lineNumber;
    line = trimBlanks(line);
    if (!line.empty()) handle(line);
  }
  return status == dos::kSuccess;
}
