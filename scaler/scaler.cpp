/*
 * Defines the run's shared options and completion flag, and ends failed or interrupted runs
 * through failRun.
 */
#include "scaler/scaler.h"

#include "common/tool_driver.h"
#include "scaler/messages.h"

ScalerOptions scalerOptions;
bool completed = false;

void fatalError(std::string_view message) {
  failRun(scalerOptions.quiet ? "RASZOOM: Error" : "Error", message, "!");
}

void checkUserBreak() {
  if (userBreakRequested()) fatalError(msg::userBreak);
}
