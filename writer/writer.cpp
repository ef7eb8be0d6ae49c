#include "writer/writer.h"

#include "common/tool_driver.h"

LabelRun labelRun;

void fatalError(std::string_view message) {
  failRun("Error", message, "!");
}

void commandError(std::string_view message) {
  if (labelRun.scriptMode) failRun(scriptLinePrefix(labelRun.lineNumber), message, "!");
  failRun("Error: ", message, "!");
}
