/*
 * Holds the option record shared by the planner's phases, and its error reporting. A failed file
 * operation leaves its code with recordIoError, and the next checkIo takes it and ends the program
 * through fatalError if it is not 0. Only one code is kept, so a later record replaces an earlier
 * one, even with 0.
 */
#include "planner/planner.h"

#include "common/tool_driver.h"
#include "planner/messages.h"
#include "platform/console.h"
#include "platform/files.h"

PlannerOptions options;
std::uint32_t indexArea = 0;

namespace {
int pendingIoError = 0;
}

std::string alignRight(std::string_view text, std::size_t width) {
  // The comparison comes first because the unsigned subtraction would wrap for text longer than
  // the width.
  std::string result(text.size() < width ? width - text.size() : 0, ' ');
  result += text;
  return result;
}

void fatalError(std::string_view message) {
  failRun("Error", message);
}

void fatalError(std::string_view message, std::string_view advice) {
  failRun("Error", message, {}, advice);
}

std::string optionAdvice(std::string_view argument) {
  for (const msg::OptionWants& option : msg::optionWants) {
    // The letter follows the switch character, so shorter arguments are skipped.
    if (argument.size() >= 2 && argument[1] == option.letter) {
      return msg::inOption + std::string(argument) + ": " + option.wants + ")";
    }
  }
  return {};
}

void warning(std::string_view message) {
  dos::writeText("Warning: ");
  dos::writeLine(message);
}

std::string codeMeaning(int code) {
  const std::string_view meaning =
      code == kShortRead ? msg::shortReadMeaning : dos::failureCause(code);
  return meaning.empty() ? std::string() : " (" + std::string(meaning) + ")";
}

void recordIoError(int code) {
  pendingIoError = code;
}

void checkIo(std::string_view message) {
  const int code = pendingIoError;
  pendingIoError = 0;
  if (code == 0) return;
  std::string text(message);
  const std::size_t mark = text.find('#');
  if (mark != std::string::npos) text.insert(mark + 1, std::to_string(code));
  fatalError(text + codeMeaning(code));
}
