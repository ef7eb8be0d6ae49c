/*
 * Holds the one run record and turns a message into the failing end of the run through failRun.
 */
#include "merger/merger.h"

#include "common/tool_driver.h"
#include "merger/messages.h"

MergeRun mergeRun;

void fatalError(std::string_view message) {
  failRun("Error", message, "!");
}

void scriptError(std::string_view message) {
  failRun(scriptLinePrefix(mergeRun.lineNumber), message, "!");
}

void checkUserBreak() {
  if (userBreakRequested()) fatalError(msg::userBreak);
}
