// What rasbat makes sure of before it runs a batch file: that batch files
// starting RASBAT within one another end somewhere, and that a plan's batch
// files run one at a time.
#pragma once

#include <string_view>

// The deepest run of RASBAT within RASBAT (through batch files that start it).
inline constexpr int kMostNestedRuns = 8;

// Counts this run in the environment the programs it starts inherit
// (RASBAT_DEPTH); ends the program with a message and 20 when it is one too
// many.
void enterNestedRun();

// For INDEX.BAT and CLEANUP.BAT, a plan's own batch files: takes the lock of
// the plan in their folder for as long as this run lasts, or ends the program
// with the line that names the run holding it and 20, touching nothing. Other
// batch files run without it.
void lockPlanOfBatch(std::string_view name);
