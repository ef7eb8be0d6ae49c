// rasbat [/Jn] NAME [words]: runs the batch file NAME (".BAT" added when NAME
// has no extension) with %1 to %9 taken from the words, and ends with its
// ERRORLEVEL. Runs of the planner's per-entry blocks go up to n at once (1 to
// 64; by default as many as the processors this process may run on).
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/jobs.h"
#include "common/common.h"
#include "common/help.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/runtime.h"

namespace {

constexpr int kMostJobs = 64;

void printUsage() {
  dos::writeLine("Usage: rasbat [/Jn] name[.BAT] [words]");
  dos::writeLine("Runs the batch file, the words standing for %1 to %9 in its lines.");
  dos::writeLine("/Jn: up to n photographs (1 to 64) decoded and scaled at once;");
  dos::writeLine("     by default as many as there are processors.");
}

// "/Jn" with n from 1 to 64, letter case ignored.
bool readJobsSwitch(const std::string& word, int& jobs) {
  if (word.size() < 3 || word.size() > 4 || word[0] != '/' || (word[1] != 'J' && word[1] != 'j')) {
    return false;
  }
  int value = 0;
  for (std::size_t i = 2; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    value = value * 10 + (word[i] - '0');
  }
  if (value < 1 || value > kMostJobs) return false;
  jobs = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  commonStartup();
  std::vector<std::string> words = dos::commandWords(argc, argv);
  JobRange range;
  if (!words.empty() && readJobWord(words[0], range)) {
    dos::enableBreakFlag();
    if (words.size() < 2) dos::exitProgram(kJobLeftBlock);
    dos::exitProgram(runJob(words[1], {words.begin() + 2, words.end()}, range));
  }
  batch.jobs = std::min(dos::usableProcessorCount(), kMostJobs);
  if (!words.empty() && (words[0].starts_with("/J") || words[0].starts_with("/j"))) {
    // A bad number of jobs gives the usage text.
    if (readJobsSwitch(words[0], batch.jobs)) {
      words.erase(words.begin());
    } else {
      words.clear();
    }
  }
  if (words.empty() || isHelpWord(words[0])) {
    printUsage();
    dos::exitProgram(1);
  }
  dos::enableBreakFlag();
  const int exitCode = runBatchFile(words[0], {words.begin() + 1, words.end()});
  dos::exitProgram(exitCode);
}
