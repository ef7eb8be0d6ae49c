// Per-entry blocks run as jobs; see jobs.h.
//
// Divisions: the job word; recognising the planner's blocks; the job itself;
// the console while jobs run; running a run of blocks.
#include "batch/jobs.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "batch/batch.h"
#include "common/common.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime.h"

namespace {

constexpr std::string_view kJobPrefix = "/JOB:";
constexpr std::size_t kBlockLines = 13;
constexpr int kPollMilliseconds = 100;

// ---------------------------------------------------------------- the job word

bool readNumber(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// ---------------------------------------------------------------- recognising the blocks

bool isLabelCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-~!#$'()@{}").find(c) != std::string_view::npos;
}

// A photograph's name on the decoder's line: one word the interpreter passes on
// unchanged.
bool isPlainWord(std::string_view word) {
  return !word.empty() && word.find_first_of(" \t\"<>|%") == std::string_view::npos;
}

bool isDigits(std::string_view text, std::size_t most) {
  return !text.empty() && text.size() <= most &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::vector<std::string_view> splitAtBlanks(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t blank = text.find(' ', at);
    words.push_back(text.substr(at, blank == std::string_view::npos ? blank : blank - at));
    if (blank == std::string_view::npos) break;
    at = blank + 1;
  }
  return words;
}

// "DJPEG -t [-gr ]-outfile L.TGA -identity SIZE TIME PHOTO"; `identity` is
// set to its words from "-identity" on.
bool isDecoderLine(std::string_view line, const std::string& label, std::string_view& identity) {
  const std::vector<std::string_view> w = splitAtBlanks(line);
  std::size_t i = 0;
  auto next = [&](std::string_view expected) { return i < w.size() && w[i++] == expected; };
  if (!next("DJPEG") || !next("-t")) return false;
  if (i < w.size() && w[i] == "-gr") ++i;
  if (!next("-outfile") || !next(label + ".TGA") || i == w.size()) return false;
  identity = line.substr(static_cast<std::size_t>(w[i].data() - line.data()));
  if (!next("-identity")) return false;
  if (w.size() != i + 3) return false;
  return isDigits(w[i], 20) && isDigits(w[i + 1], 20) && isPlainWord(w[i + 2]);
}

// "RASZOOM /Q L.TGA L.TGS X*m Y*m X/n Y/n"
bool isScalerLine(std::string_view line, const std::string& label) {
  const std::vector<std::string_view> w = splitAtBlanks(line);
  if (w.size() != 8 || w[0] != "RASZOOM" || w[1] != "/Q" || w[2] != label + ".TGA" ||
      w[3] != label + ".TGS") {
    return false;
  }
  const std::string_view m = w[4].substr(std::min<std::size_t>(2, w[4].size()));
  const std::string_view n = w[6].substr(std::min<std::size_t>(2, w[6].size()));
  return isDigits(m, 3) && isDigits(n, 3) && w[4] == "X*" + std::string(m) &&
         w[5] == "Y*" + std::string(m) && w[6] == "X/" + std::string(n) &&
         w[7] == "Y/" + std::string(n);
}

// The label of the block that the thirteen lines from `first` on make, empty
// when they are no block of the planner's form. `defined` and `named` count,
// for each label, the lines of the file that define it and that name it.
std::string blockLabel(const std::vector<BatchLine>& lines, std::size_t first,
                       const std::map<std::string, int>& defined,
                       const std::map<std::string, int>& named) {
  if (first + kBlockLines > lines.size()) return {};
  auto text = [&](std::size_t i) -> const std::string& { return lines[first + i].text; };
  constexpr std::string_view kHead = "IF EXIST ";
  const std::string& head = text(0);
  const std::size_t dot = head.find(".TGS GOTO ");
  if (!head.starts_with(kHead) || dot == std::string::npos) return {};
  const std::string label = head.substr(kHead.size(), dot - kHead.size());
  if (label.empty() || label.size() > 7) return {};
  for (char c : label) {
    if (!isLabelCharacter(c)) return {};
  }
  const std::string skipLabel = label + "S";
  const std::string afterLabel = label + "A";
  const std::string removeDecoded = "IF EXIST " + label + ".TGA DEL " + label + ".TGA >NUL";
  constexpr std::string_view kFailed = "IF ERRORLEVEL 20 GOTO SCRPTERR";
  std::string_view identity;
  // The check before the stamp is taken names the decoder's photograph, as planned.
  const bool sameLines = head == "IF EXIST " + label + ".TGS GOTO " + skipLabel &&
                         text(1) == removeDecoded && isDecoderLine(text(2), label, identity) &&
                         text(3) == kFailed && isScalerLine(text(4), label) && text(5) == kFailed &&
                         text(6) == "GOTO " + afterLabel && text(7) == ":" + skipLabel &&
                         text(8) == "DJPEG -check " + std::string(identity) && text(9) == kFailed &&
                         text(10) == "ECHO " + label + ".TGS already exists" &&
                         text(11) == ":" + afterLabel && text(12) == removeDecoded;
  if (!sameLines) return {};
  // Its two labels belong to it alone: defined once, named by its own GOTOs only.
  auto count = [](const std::map<std::string, int>& counts, const std::string& key) {
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
  };
  const std::string upperSkip = upperCase(skipLabel);
  const std::string upperAfter = upperCase(afterLabel);
  if (count(defined, upperSkip) != 1 || count(defined, upperAfter) != 1 ||
      count(named, upperSkip) != 1 || count(named, upperAfter) != 1) {
    return {};
  }
  return label;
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

// ---------------------------------------------------------------- running a run of blocks

enum class JobState { waiting, running, done, failed };

struct Job {
  JobRange range;
  std::string label;         // the block's label: its files are LABEL.TGA and LABEL.TGS
  std::size_t lastLine = 0;  // index of its last line in the file's lines
  JobState state = JobState::waiting;
  dos::CollectedProgram program;
  int errorLevel = 0;  // at its end, once done
};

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

bool startJob(Job& job) {
  std::vector<std::string> words{jobWord(job.range)};
  words.insert(words.end(), batch.parameters.begin(), batch.parameters.end());
  if (dos::startCollected(dos::programPath(), words, job.program) != dos::kSuccess) return false;
  job.state = JobState::running;
  runningPrograms.push_back(&job.program);
  return true;
}

// Runs the range's lines from its first on; true when they ran to the range's
// end, false when they went elsewhere or the batch ended.
bool runRange(const JobRange& range) {
  batch.nextLine = range.start;
  batch.lineNumber = range.firstLine - 1;
  batch.lastLineRead = false;
  while (batch.nextLine >= range.start && batch.nextLine < range.end && runNextLine(false)) {
  }
  return !batch.ended && batch.nextLine == range.end;
}

// Runs the block in place, as a serial run would; true when it ran to its end.
bool runAlone(const Job& job, int errorLevelBefore) {
  batch.errorLevel = errorLevelBefore;
  return runRange(job.range);
}

// The outcome of the run of blocks.
enum class RunEnd { completed, leftRun, terminated };

RunEnd runJobs(std::vector<Job>& jobs, int errorLevelBefore) {
  const std::size_t total = jobs.size();
  std::size_t written = 0;
  bool failureSeen = false;
  // A break was asked about: the jobs it ended report it too, but the question
  // is not asked again for them.
  bool breakAnswered = false;
  auto levelBefore = [&](std::size_t i) {
    return i == 0 ? errorLevelBefore : jobs[i - 1].errorLevel;
  };
  // Whatever is complete in block order is written.
  auto writeCompleted = [&] {
    while (written < total && jobs[written].state == JobState::done) {
      clearStatus();
      dos::writeText(jobs[written].program.output);
      jobs[written].program.output.clear();
      ++written;
    }
  };
  if (!exitHandlerAdded) {
    dos::addExitHandler(endAllJobs);
    exitHandlerAdded = true;
  }
  dos::beginCollectedRun();
  for (;;) {
    std::size_t running = 0;
    for (const Job& job : jobs) running += job.state == JobState::running ? 1 : 0;
    for (Job& job : jobs) {
      if (failureSeen || running >= static_cast<std::size_t>(batch.jobs)) break;
      if (job.state != JobState::waiting) continue;
      job.range.errorLevel = errorLevelBefore;
      job.range.echoOn = batch.echoOn;
      if (!startJob(job)) {
        job.state = JobState::failed;  // no process to be had: it runs alone
        failureSeen = true;
        break;
      }
      ++running;
    }

    writeCompleted();
    if (written == total) break;

    if (failureSeen && running == 0) {
      // Every block before the first failed one is written: it runs alone.
      // The decoded images that the other failed blocks left (a block that
      // goes to the error block skips its last line) would take the space it
      // may have lacked; each block deletes its own first thing anyway.
      Job& failed = jobs[written];
      for (const Job& job : jobs) {
        if (&job != &failed && job.state == JobState::failed) {
          const std::string decoded = job.label + ".TGA";
          if (fileExists(decoded)) dos::deleteFile(decoded);
        }
      }
      clearStatus();
      dos::endCollectedRun();
      const bool completed = runAlone(failed, levelBefore(written));
      dos::beginCollectedRun();
      if (!completed) {
        dos::endCollectedRun();
        return RunEnd::leftRun;
      }
      failed.state = JobState::done;
      failed.errorLevel = batch.errorLevel;
      failed.program.output.clear();
      ++written;
      failureSeen = false;
      breakAnswered = false;
      for (Job& job : jobs) {
        if (job.state == JobState::failed) job.state = JobState::waiting;
      }
      continue;
    }

    showStatus(written, total);
    dos::waitForCollected(runningPrograms, kPollMilliseconds);
    bool interrupted = false;
    for (Job& job : jobs) {
      if (job.state != JobState::running || !job.program.ended) continue;
      const int code = job.program.exitCode;
      if (code >= kJobCompleted && code < kJobCompleted + kJobMostLevels) {
        job.state = JobState::done;
        job.errorLevel = code - kJobCompleted;
      } else {
        job.state = JobState::failed;
        failureSeen = true;
        interrupted = interrupted || code == kJobInterrupted;
      }
    }
    std::erase_if(runningPrograms, [](const dos::CollectedProgram* p) { return p->ended; });

    const dos::CollectedSignals seen = dos::takeCollectedSignals();
    if (seen.termination) {
      clearStatus();
      endAllJobs();
      dos::endCollectedRun();
      return RunEnd::terminated;
    }
    if (seen.breakSeen || (interrupted && !breakAnswered)) {
      breakAnswered = true;
      // One question for all jobs; they go on while it waits for the answer.
      writeCompleted();
      clearStatus();
      askTerminate();
      if (batch.ended) {
        // The programs the break stopped end with 20, as the one program of a
        // serial run does, and the batch ends with that level.
        batch.errorLevel = 20;
        endAllJobs();
        dos::endCollectedRun();
        return RunEnd::leftRun;
      }
    }
  }
  clearStatus();
  dos::endCollectedRun();
  batch.errorLevel = jobs.back().errorLevel;
  return RunEnd::completed;
}

}  // namespace

std::string jobWord(const JobRange& range) {
  return std::string(kJobPrefix) + std::to_string(range.start) + ":" + std::to_string(range.end) +
         ":" + std::to_string(range.firstLine) + ":" + (range.echoOn ? "1" : "0") + ":" +
         std::to_string(range.errorLevel);
}

bool readJobWord(std::string_view word, JobRange& range) {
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

int runJob(std::string_view name, const std::vector<std::string>& words, const JobRange& range) {
  batch.jobs = 1;
  if (!openBatch(name, words)) return kJobLeftBlock;
  batch.jobMode = true;
  batch.echoOn = range.echoOn;
  batch.errorLevel = range.errorLevel;
  if (!runRange(range) || batch.errorLevel >= kJobMostLevels) return kJobLeftBlock;
  return kJobCompleted + batch.errorLevel;
}

bool runEntryBlocks(std::int64_t start, std::string_view line) {
  if (!line.starts_with("IF EXIST ") || line.find(".TGS GOTO ") == std::string_view::npos) {
    return false;
  }
  if (batch.errorLevel >= kJobMostLevels) return false;
  std::vector<BatchLine> lines;
  if (!readBatchLines(lines)) return false;
  std::size_t first = 0;
  while (first < lines.size() && lines[first].start < start) ++first;
  if (first == lines.size() || lines[first].start != start || lines[first].text != line) {
    return false;
  }

  std::map<std::string, int> defined;
  std::map<std::string, int> named;
  for (const BatchLine& each : lines) {
    const std::string label = labelOf(each.text);
    if (!label.empty()) ++defined[label];
    const std::string target = gotoTargetOf(each.text);
    if (!target.empty()) ++named[target];
  }
  std::vector<Job> jobs;
  for (std::size_t i = first;; i += kBlockLines) {
    const std::string label = blockLabel(lines, i, defined, named);
    if (label.empty()) break;
    Job job;
    job.label = label;
    job.range.start = lines[i].start;
    job.range.end = lines[i + kBlockLines - 1].end;
    job.range.firstLine = batch.lineNumber + static_cast<int>(i - first);
    job.lastLine = i + kBlockLines - 1;
    jobs.push_back(job);
  }
  if (jobs.size() < 2) return false;

  const int errorLevelBefore = batch.errorLevel;
  switch (runJobs(jobs, errorLevelBefore)) {
    case RunEnd::completed: {
      const BatchLine& last = lines[jobs.back().lastLine];
      batch.nextLine = last.end;
      batch.lastLineRead = last.endsFile;
      batch.lineNumber = jobs.back().range.firstLine + static_cast<int>(kBlockLines) - 1;
      break;
    }
    case RunEnd::leftRun:
      break;
    case RunEnd::terminated:
      dos::exitProgram(20);
  }
  return true;
}
