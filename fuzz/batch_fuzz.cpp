// The batch file reader on any bytes, as rasbat runs INDEX.BAT: every line
// read, parsed and run, with the programs it would start only written to a
// log (the platform's process services are replaced here). COPY, DEL and the
// other commands work on the scratch directory and cannot leave it.
#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {
std::vector<std::string> startLog;  // the programs of the current run
}

// ---------------------------------------------------------------- process services
// Every program is found; starting one, alone or beside others, only logs it.
namespace dos {

std::string programDirectory() {
  return "/fuzz/bin";
}

bool findExecutable(std::string_view directory, std::string_view name, std::string& hostPath) {
  hostPath = std::string(directory) + "/" + std::string(name);
  return true;
}

bool findExecutableAt(const std::string& path, std::string& hostPath) {
  hostPath = path;
  return true;
}

bool findOnSearchPath(std::string_view name, std::string& hostPath) {
  return findExecutable("/fuzz/path", name, hostPath);
}

// The exit code of a started program: from its words, so that IF ERRORLEVEL
// lines see both outcomes.
int logStart(const std::string& hostPath, const std::vector<std::string>& words) {
  std::string line = hostPath;
  for (const std::string& word : words) line += " " + word;
  if (startLog.size() < 1000) startLog.push_back(line);
  return static_cast<int>(line.size() * 7 % 23);
}

int execProgram(const std::string& hostPath, const std::vector<std::string>& words,
                bool outputToNul, ProgramResult& result) {
  result = ProgramResult{};
  result.exitCode = logStart(hostPath, words);
  (void)outputToNul;
  return kSuccess;
}

// Programs side by side: each has ended, its output a line, by the time it
// is started.
void beginCollectedRun() {}
void endCollectedRun() {}

int startCollected(const std::string& hostPath, const std::vector<std::string>& words,
                   CollectedProgram& program) {
  program = CollectedProgram{};
  program.exitCode = logStart(hostPath, words);
  program.output = "ran " + hostPath + "\r\n";
  program.ended = true;
  return kSuccess;
}

void waitForCollected(const std::vector<CollectedProgram*>&, int) {}
void signalCollected(const std::vector<CollectedProgram*>&, bool) {}

CollectedSignals takeCollectedSignals() {
  return {};
}

int usableProcessorCount() {
  return 4;
}

std::string programPath() {
  return "/fuzz/bin/rasbat";
}

}  // namespace dos

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::writeScratchFile("INDEX.BAT", data, size);
  startLog.clear();
  fuzz_support::runAsProgram([&] {
    runBatchFile(fuzz_support::dosNameOf("INDEX.BAT"), {"INDEX", "A", "B"});
  });
  return 0;
}
