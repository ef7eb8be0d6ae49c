// rasbat's command line: [/Jn] NAME [words], or the word that starts a job.
#pragma once

#include <string>
#include <vector>

#include "batch/jobs.h"

struct BatchCommand {
  bool job = false;                // this run is a job of another rasbat
  LineRange range;                 // the job's lines, when `job`
  std::string name;                // the batch file as typed
  std::vector<std::string> words;  // %1 to %9
};

// Reads the words; sets jobLimit. The usage text and exit code 1 for no
// name, a help word or a bad /Jn.
BatchCommand readBatchCommandLine(std::vector<std::string> words);
