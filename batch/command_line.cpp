/*
 * Turns rasbat's words into a BatchCommand along one of two paths. A leading job word fills the
 * line range and returns at once, leaving jobLimit untouched; otherwise jobLimit is set first,
 * then an optional /Jn is removed before the name is taken.
 */
#include "batch/command_line.h"

#include <algorithm>

#include "common/entry_block.h"
#include "common/help.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/runtime.h"

namespace {

[[noreturn]] void printUsage() {
  dos::writeLine("Usage: rasbat [/Jn] name[.BAT] [words]");
  dos::writeLine("Runs the batch file, the words standing for %1 to %9 in its lines.");
  dos::writeLine("/Jn: up to n photographs (1 to 64) decoded and scaled at once;");
  dos::writeLine("     by default as many as there are processors.");
  dos::exitProgram(1);
}

// "/Jn" with n from 1 to 64, letter case ignored.
bool readJobsSwitch(const std::string& word, int& jobs) {
  // One or two digits fit, so value stays at most 99 and cannot overflow; "/J100" is refused here
  // by its length.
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

BatchCommand readBatchCommandLine(std::vector<std::string> words) {
  BatchCommand command;
  if (!words.empty() && readJobWord(words[0], command.range)) {
    // The starting interpreter counts this code as a failed block and reruns it alone.
    if (words.size() < 2) dos::exitProgram(kJobLeftBlock);
    command.job = true;
    command.name = words[1];
    command.words.assign(words.begin() + 2, words.end());
    return command;
  }
  jobLimit = std::min(dos::usableProcessorCount(), kMostJobs);
  // Any word beginning with /J counts as the switch, so "/Jx" gives the usage text and is never
  // tried as a batch name.
  if (!words.empty() && (words[0].starts_with("/J") || words[0].starts_with("/j"))) {
    if (!readJobsSwitch(words[0], jobLimit)) printUsage();
    words.erase(words.begin());
  }
  if (words.empty() || isHelpWord(words[0])) printUsage();
  command.name = words[0];
  command.words.assign(words.begin() + 1, words.end());
  return command;
}
