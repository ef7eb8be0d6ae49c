// Per-entry blocks run as jobs; see jobs.h.
//
// Divisions: the job word; recognising the planner's blocks; the console
// while jobs run; the jobs' processes; a run of blocks, as a record and its
// steps (start what waits, collect what ended, rerun the first failure alone,
// answer signals).
#include "batch/jobs.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "common/common.h"
#include "common/entry_block.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime.h"

int jobLimit = 1;

namespace {

constexpr std::string_view kJobPrefix = "/JOB:";
constexpr int kPollMilliseconds = 100;

// ---------------------------------------------------------------- the job word

bool readNumber(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// ---------------------------------------------------------------- recognising the blocks

int count(const std::map<std::string, int>& counts, const std::string& key) {
  const auto found = counts.find(key);
  return found == counts.end() ? 0 : found->second;
}

// The label of the block that the thirteen lines from `first` on make, empty
// when they are no block of the planner's form. `defined` and `named` count,
// for each label, the lines of the file that define it and that name it.
std::string blockLabel(const std::vector<BatchLine>& lines, std::size_t first,
                       const std::map<std::string, int>& defined,
                       const std::map<std::string, int>& named) {
  if (first + kEntryBlockLines > lines.size()) return {};
  std::vector<std::string_view> texts;
  for (std::size_t i = 0; i < kEntryBlockLines; ++i) texts.push_back(lines[first + i].text);
  EntryBlock block;
  if (!readEntryBlock(texts, block)) return {};
  // Its two labels belong to it alone: defined once, named by its own GOTOs only.
  for (const std::string& own : {upperCase(block.label + "S"), upperCase(block.label + "A")}) {
    if (count(defined, own) != 1 || count(named, own) != 1) return {};
  }
  return block.label;
}

// ---------------------------------------------------------------- the console while jobs run

// The status line below the written output, on a terminal only; empty while
// none is shown.
std::string statusText;

void clearStatus() {
  if (statusText.empty()) return;
  dos::writeText("\r" + std::string(statusText.size(), ' ') + "\r");
  statusText.clear();
}

void showStatus(std::size_t written, std::size_t total) {
  if (!dos::consoleIsTerminal()) return;
  std::string text = "Decoding and scaling: " + std::to_string(written) + " of " +
                     std::to_string(total) + " photographs";
  // Within one row of the terminal, or erasing it would leave its first rows.
  const std::size_t columns = static_cast<std::size_t>(dos::consoleColumns());
  if (text.size() >= columns) text.resize(columns > 1 ? columns - 1 : 0);
  if (text == statusText) return;
  clearStatus();
  dos::writeText(text);
  statusText = text;
}

// ---------------------------------------------------------------- the jobs' processes

// The programs that run, for the exit handler: an end of the interpreter ends
// every job first, so that no job outlives it.
std::vector<dos::CollectedProgram*> runningPrograms;
bool exitHandlerAdded = false;

void waitForAllJobs() {
  for (;;) {
    std::vector<dos::CollectedProgram*> left;
    for (dos::CollectedProgram* program : runningPrograms) {
      if (!program->ended) left.push_back(program);
    }
    runningPrograms = left;
    if (left.empty()) return;
    dos::waitForCollected(left, kPollMilliseconds);
  }
}

void endAllJobs() {
  dos::signalCollected(runningPrograms, true);
  waitForAllJobs();
}

// ---------------------------------------------------------------- a run of blocks

enum class JobState { waiting, running, done, failed };

struct Job {
  LineRange range;    // its lines, with the state the run began in
  std::string label;  // the block's label: its files are LABEL.TGA and LABEL.TGS
  JobState state = JobState::waiting;
  dos::CollectedProgram program;
  int errorLevel = 0;  // at its end, once done
};

// A run of blocks, in file order, and how far it is.
struct JobRun {
  std::vector<Job> jobs;
  std::vector<std::string> parameters;  // the batch's words, passed on to each job
  int errorLevelBefore = 0;             // in force before the run's first line
  std::size_t written = 0;              // blocks written out, in block order
  bool failureSeen = false;             // a block failed: no further job starts
  // A break was asked about: the jobs it ended report it too, but the
  // question is not asked again for them.
  bool breakAnswered = false;
};

// How a run of blocks ended, or that it goes on.
enum class RunEnd { going, completed, leftRun, terminated };

std::size_t runningCount(const JobRun& run) {
  return static_cast<std::size_t>(
      std::count_if(run.jobs.begin(), run.jobs.end(),
                    [](const Job& job) { return job.state == JobState::running; }));
}

// The ERRORLEVEL in force before block i in a serial run.
int levelBefore(const JobRun& run, std::size_t i) {
  return i == 0 ? run.errorLevelBefore : run.jobs[i - 1].errorLevel;
}

bool startJob(const JobRun& run, Job& job) {
  std::vector<std::string> words{jobWord(job.range)};
  words.insert(words.end(), run.parameters.begin(), run.parameters.end());
  if (dos::startCollected(dos::programPath(), words, job.program) != dos::kSuccess) return false;
  job.state = JobState::running;
  runningPrograms.push_back(&job.program);
  return true;
}

// Starts what waits, up to jobLimit at once and nothing once a block failed.
// A block that gets no process counts as failed: it runs alone.
void startWaitingJobs(JobRun& run) {
  std::size_t running = runningCount(run);
  for (Job& job : run.jobs) {
    if (run.failureSeen || running >= static_cast<std::size_t>(jobLimit)) return;
    if (job.state != JobState::waiting) continue;
    if (!startJob(run, job)) {
      job.state = JobState::failed;
      run.failureSeen = true;
      return;
    }
    ++running;
  }
}

// Writes whatever is complete, in block order.
void writeCompleted(JobRun& run) {
  while (run.written < run.jobs.size() && run.jobs[run.written].state == JobState::done) {
    clearStatus();
    dos::writeText(run.jobs[run.written].program.output);
    run.jobs[run.written].program.output.clear();
    ++run.written;
  }
}

// Collects what ended. True when a job was stopped by a break.
bool collectEndedJobs(JobRun& run) {
  bool interrupted = false;
  for (Job& job : run.jobs) {
    if (job.state != JobState::running || !job.program.ended) continue;
    const int code = job.program.exitCode;
    if (code >= kJobCompleted && code < kJobCompleted + kJobMostLevels) {
      job.state = JobState::done;
      job.errorLevel = code - kJobCompleted;
    } else {
      job.state = JobState::failed;
      run.failureSeen = true;
      interrupted = interrupted || code == kJobInterrupted;
    }
  }
  std::erase_if(runningPrograms, [](const dos::CollectedProgram* p) { return p->ended; });
  return interrupted;
}

// Every block before the first failed one is written: it runs once more,
// alone and in place, as a serial run would run it. True when it ran to its
// end; the other failed blocks then wait to start again.
bool rerunFirstFailureAlone(JobRun& run) {
  Job& failed = run.jobs[run.written];
  // The decoded images that the other failed blocks left (a block that goes
  // to the error block skips its last line) would take the space it may have
  // lacked; each block deletes its own first thing anyway.
  for (const Job& job : run.jobs) {
    if (&job != &failed && job.state == JobState::failed) {
      const std::string decoded = job.label + ".TGA";
      if (fileExists(decoded)) dos::deleteFile(decoded);
    }
  }
  clearStatus();
  dos::endCollectedRun();
  LineRange range = failed.range;
  range.errorLevel = levelBefore(run, run.written);
  const RangeEnd end = runLineRange(range, RangeRun::here);
  dos::beginCollectedRun();
  if (!end.ranToEnd) return false;
  failed.state = JobState::done;
  failed.errorLevel = end.errorLevel;
  failed.program.output.clear();
  ++run.written;
  run.failureSeen = false;
  run.breakAnswered = false;
  for (Job& job : run.jobs) {
    if (job.state == JobState::failed) job.state = JobState::waiting;
  }
  return true;
}

// A termination request ends every job. A break here, or one that stopped a
// job, asks one question for all jobs, which go on while it waits for the
// answer; Y ends them all.
RunEnd answerSignals(JobRun& run, bool interrupted) {
  const dos::CollectedSignals seen = dos::takeCollectedSignals();
  if (seen.termination) {
    clearStatus();
    endAllJobs();
    return RunEnd::terminated;
  }
  if (!seen.breakSeen && (!interrupted || run.breakAnswered)) return RunEnd::going;
  run.breakAnswered = true;
  writeCompleted(run);
  clearStatus();
  // The programs the break stopped end with 20, as the one program of a
  // serial run does, and on Y the batch ends with that level.
  if (!askTerminateAfter(dos::kExitFailure)) return RunEnd::going;
  endAllJobs();
  return RunEnd::leftRun;
}

RunEnd runSteps(JobRun& run) {
  for (;;) {
    startWaitingJobs(run);
    writeCompleted(run);
    if (run.written == run.jobs.size()) return RunEnd::completed;
    if (run.failureSeen && runningCount(run) == 0) {
      if (!rerunFirstFailureAlone(run)) return RunEnd::leftRun;
      continue;
    }
    showStatus(run.written, run.jobs.size());
    dos::waitForCollected(runningPrograms, kPollMilliseconds);
    const bool interrupted = collectEndedJobs(run);
    const RunEnd end = answerSignals(run, interrupted);
    if (end != RunEnd::going) return end;
  }
}

RunEnd runJobs(JobRun& run) {
  if (!exitHandlerAdded) {
    dos::addExitHandler(endAllJobs);
    exitHandlerAdded = true;
  }
  dos::beginCollectedRun();
  const RunEnd end = runSteps(run);
  clearStatus();
  dos::endCollectedRun();
  return end;
}

// The run of blocks that begins at lines[first], the line `at` stands for.
JobRun blocksFrom(const std::vector<BatchLine>& lines, std::size_t first, const LineRange& at) {
  std::map<std::string, int> defined;
  std::map<std::string, int> named;
  for (const BatchLine& each : lines) {
    if (!each.label.empty()) ++defined[each.label];
    if (!each.gotoTarget.empty()) ++named[each.gotoTarget];
  }
  JobRun run;
  run.errorLevelBefore = at.errorLevel;
  for (std::size_t i = first;; i += kEntryBlockLines) {
    const std::string label = blockLabel(lines, i, defined, named);
    if (label.empty()) return run;
    const BatchLine& last = lines[i + kEntryBlockLines - 1];
    Job job;
    job.label = label;
    job.range = at;
    job.range.start = lines[i].start;
    job.range.end = last.end;
    job.range.firstLine = at.firstLine + static_cast<int>(i - first);
    job.range.lineCount = static_cast<int>(kEntryBlockLines);
    job.range.endsFile = last.endsFile;
    run.jobs.push_back(job);
  }
}

}  // namespace

std::string jobWord(const LineRange& range) {
  return std::string(kJobPrefix) + std::to_string(range.start) + ":" + std::to_string(range.end) +
         ":" + std::to_string(range.firstLine) + ":" + (range.echoOn ? "1" : "0") + ":" +
         std::to_string(range.errorLevel);
}

bool readJobWord(std::string_view word, LineRange& range) {
  if (!word.starts_with(kJobPrefix)) return false;
  word.remove_prefix(kJobPrefix.size());
  std::int64_t values[5];
  for (std::size_t i = 0; i < 5; ++i) {
    const std::size_t colon = word.find(':');
    if ((colon == std::string_view::npos) != (i == 4)) return false;
    if (!readNumber(word.substr(0, colon), values[i])) return false;
    word.remove_prefix(colon == std::string_view::npos ? word.size() : colon + 1);
  }
  if (values[1] < values[0] || values[2] > 1 << 30 || values[3] > 1 || values[4] > 255) {
    return false;
  }
  range.start = values[0];
  range.end = values[1];
  range.firstLine = static_cast<int>(values[2]);
  range.echoOn = values[3] == 1;
  range.errorLevel = static_cast<int>(values[4]);
  return true;
}

int runJob(std::string_view name, const std::vector<std::string>& words, const LineRange& range) {
  const RangeEnd end = runBatchRange(name, words, range, kJobInterrupted);
  if (!end.ranToEnd || end.errorLevel >= kJobMostLevels) return kJobLeftBlock;
  return kJobCompleted + end.errorLevel;
}

bool runEntryBlocks(std::string_view line, const LineRange& at,
                    const std::vector<std::string>& parameters) {
  if (jobLimit < 2 || !beginsEntryBlock(line) || at.errorLevel >= kJobMostLevels) return false;
  std::vector<BatchLine> lines;
  if (!readBatchLines(lines)) return false;
  std::size_t first = 0;
  while (first < lines.size() && lines[first].start < at.start) ++first;
  if (first == lines.size() || lines[first].start != at.start || lines[first].text != line) {
    return false;
  }

  JobRun run = blocksFrom(lines, first, at);
  run.parameters = parameters;
  if (run.jobs.size() < 2) return false;

  switch (runJobs(run)) {
    case RunEnd::completed: {
      LineRange last = run.jobs.back().range;
      last.errorLevel = run.jobs.back().errorLevel;
      runLineRange(last, RangeRun::elsewhere);
      break;
    }
    case RunEnd::going:
    case RunEnd::leftRun:
      break;
    case RunEnd::terminated:
      dos::exitProgram(dos::kExitFailure);
  }
  return true;
}
