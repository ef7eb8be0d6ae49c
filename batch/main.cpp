// rasbat [/Jn] NAME [words]: runs the batch file NAME (".BAT" added when NAME
// has no extension) with %1 to %9 taken from the words, and ends with its
// ERRORLEVEL. Runs of the planner's per-entry blocks go up to n at once (1 to
// 64; by default as many as the processors this process may run on). INDEX
// and CLEANUP hold the lock of their plan while they run (batch/plan_run.h).
#include "batch/batch.h"
#include "batch/command_line.h"
#include "batch/jobs.h"
#include "batch/plan_run.h"
#include "common/common.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  commonStartup();
  const BatchCommand command = readBatchCommandLine(dos::commandWords(argc, argv));
  dos::enableBreakFlag();
  if (command.job) dos::exitProgram(runJob(command.name, command.words, command.range));
  enterNestedRun();               // batch files that start RASBAT end somewhere
  lockPlanOfBatch(command.name);  // a plan's batch files: one run at a time
  dos::exitProgram(runBatchFile(command.name, command.words, runEntryBlocks));
}
