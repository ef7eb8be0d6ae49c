// rasbat NAME [words]: runs the batch file NAME (".BAT" added when NAME has no
// extension) with %1 to %9 taken from the words, and ends with its ERRORLEVEL.
#include <string>
#include <vector>

#include "batch/batch.h"
#include "common/common.h"
#include "platform/console.h"
#include "platform/runtime.h"

namespace {

void printUsage() {
  dos::writeLine("Usage: rasbat name[.BAT] [words]");
  dos::writeLine("Runs the batch file, the words standing for %1 to %9 in its lines.");
}

}  // namespace

int main(int argc, char** argv) {
  commonStartup();
  const std::vector<std::string> words = dos::commandWords(argc, argv);
  if (words.empty()) {
    printUsage();
    dos::exitProgram(1);
  }
  dos::enableBreakFlag();
  const int exitCode = runBatchFile(words[0], {words.begin() + 1, words.end()});
  dos::exitProgram(exitCode);
}
