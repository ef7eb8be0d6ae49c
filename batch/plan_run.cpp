// The nesting limit and the plan's lock; see plan_run.h.
#include "batch/plan_run.h"

#include <charconv>
#include <string>

#include "batch/batch.h"
#include "batch/messages.h"
#include "common/common.h"
#include "common/plan_files.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {

constexpr std::string_view kDepthVariable = "RASBAT_DEPTH";

// Held until the program ends; the system lets it go at any end.
dos::PlanLock planLock;

}  // namespace

void enterNestedRun() {
  const std::string text = dos::environmentValue(kDepthVariable);
  int depth = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), depth);
  if (error != std::errc() || end != text.data() + text.size() || depth < 0) depth = 0;
  if (depth >= kMostNestedRuns) {
    dos::writeLine(msg::nestedTooDeeply);
    dos::exitProgram(dos::kExitFailure);
  }
  dos::setEnvironmentValue(kDepthVariable, std::to_string(depth + 1));
}

void lockPlanOfBatch(std::string_view name) {
  std::string file;
  if (!batchFileName(name, file)) return;  // the run says so
  const std::string base = nameWithExtension(file);
  // No batch file, no plan to lock: the run says so, and leaves no lock file.
  if ((base != "INDEX.BAT" && base != "CLEANUP.BAT") || !fileExists(file)) return;
  const std::string directory = file.substr(0, file.size() - base.size());
  std::string refusal;
  int status = dos::kSuccess;
  if (lockPlan(directory, base, planLock, refusal, status)) return;
  if (refusal.empty()) {
    refusal = directory + std::string(kPlanLockFile) + std::string(msg::cannotLock) +
              std::string(dos::statusText(status));
  }
  dos::writeLine(refusal);
  dos::exitProgram(dos::kExitFailure);
}
