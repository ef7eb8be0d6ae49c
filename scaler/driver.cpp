// raszoom's driver routines: the command line, the console report, the usage
// text, and the break and clean-up handling.
#include "scaler/driver.h"

#include <cstdint>
#include <string>

#include "common/common.h"
#include "common/help.h"
#include "common/tool_driver.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "scaler/messages.h"
#include "scaler/scale_engine.h"

namespace {

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// The ratio m/d with exactly three decimals, rounded half up (3/2 -> 1.500,
// 1/3 -> 0.333).
std::string ratioText(std::uint16_t m, std::uint16_t d) {
  const std::uint32_t thousandths = (std::uint32_t{m} * 2000 + d) / (2 * std::uint32_t{d});
  std::string fraction = std::to_string(thousandths % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(thousandths / 1000) + "." + fraction;
}

// Divides both values by their greatest common divisor.
void reduceRatio(std::uint16_t& m, std::uint16_t& d) {
  const auto divisor = static_cast<std::uint16_t>(greatestCommonDivisor(m, d));
  m = static_cast<std::uint16_t>(m / divisor);
  d = static_cast<std::uint16_t>(d / divisor);
}

// One operation word w (upper case, second character "*" or "/"): stores its
// number in `mul` or `div` of the axis its first character names.
void readOperation(const std::string& w) {
  const bool multiply = w[1] == '*';
  std::uint16_t* factor = nullptr;
  std::string_view twice;
  if (w[0] == 'X') {
    factor = multiply ? &scalerOptions.xMul : &scalerOptions.xDiv;
    twice = multiply ? msg::xMulTwice : msg::xDivTwice;
  } else if (w[0] == 'Y') {
    factor = multiply ? &scalerOptions.yMul : &scalerOptions.yDiv;
    twice = multiply ? msg::yMulTwice : msg::yDivTwice;
  } else {
    fatalError(std::string(msg::cannotProcess) + quoted(w));
  }
  if (*factor != 0) fatalError(twice);
  *factor = parseFactor(std::string_view(w).substr(2));
}

// Exit handler: while the run has not completed, sets exit code 20 and removes
// the destination being built. It is bound to a file only by openScaleJob, so
// before that (usage text, a refused overwrite, a bad command line) it touches
// nothing, and an existing destination is never touched at all: it is replaced
// only by the rename in closeScaleJob. The break flag needs no restoring: its
// handler ends with the process.
void exitCleanup() {
  if (completed) return;
  dos::setExitCode(dos::kExitFailure);
  discardPendingOutput(scaleJob.dest);
}

}  // namespace

std::uint16_t parseFactor(std::string_view text) {
  std::int64_t value = 0;
  if (!readWholeNumber(text, value) || value < 1 || value > 255) {
    fatalError(msg::illegalInteger);
  }
  return static_cast<std::uint16_t>(value);
}

void readScalerCommandLine(const std::vector<std::string>& words) {
  ScalerOptions& o = scalerOptions;
  o.xMul = o.xDiv = o.yMul = o.yDiv = 0;
  o.sourceName.clear();
  o.destName.clear();

  if (words.size() < 3) printUsage();
  for (const std::string& word : words) {
    const std::string w = upperCase(word);
    if (w == "/?" || w == "-?" || w == "?" || isHelpWord(w)) printUsage();
    if (w.size() >= 2 && (w[1] == '*' || w[1] == '/')) {
      readOperation(w);
    } else if (w != "/Q") {
      if (o.sourceName.empty()) {
        o.sourceName = w.substr(0, kMaxNameLength);
      } else if (o.destName.empty()) {
        o.destName = w.substr(0, kMaxNameLength);
      } else {
        fatalError(msg::tooManyNames);
      }
    }
  }
  if (o.sourceName.empty() || o.destName.empty()) fatalError(msg::namesMissing);

  for (std::uint16_t* factor : {&o.xMul, &o.xDiv, &o.yMul, &o.yDiv}) {
    if (*factor == 0) *factor = 1;
  }
  reduceRatio(o.xMul, o.xDiv);
  reduceRatio(o.yMul, o.yDiv);

  o.sourceName = completeName(o.sourceName, "TGA");
  o.destName = completeName(o.destName, "TGA");
  if (o.sourceName == o.destName) fatalError(msg::namesEqual);
  if (!pathExists(o.sourceName)) {
    fatalError(std::string(msg::inputFile) + quoted(o.sourceName) + std::string(msg::doesNotExist));
  }
  confirmOverwrite(o.destName);

  if (!o.quiet) {
    dos::writeLine(" scaling width by " + ratioText(o.xMul, o.xDiv));
    dos::writeLine("scaling height by " + ratioText(o.yMul, o.yDiv));
    dos::writeLine("   input filename " + o.sourceName);
    dos::writeLine("  output filename " + o.destName);
  }
}

void prepareScaleJob() {
  const ScalerOptions& o = scalerOptions;
  scaleJob.sourceName = o.sourceName;
  scaleJob.destName = o.destName;
  scaleJob.xMul = o.xMul;
  scaleJob.xDiv = o.xDiv;
  scaleJob.yMul = o.yMul;
  scaleJob.yDiv = o.yDiv;
  scaleJob.quiet = o.quiet;
}

void printUsage() {
  dos::writeLine("Usage   RASZOOM [/Q] <1 or more operations> <source> <destination>");
  dos::writeLine("The positions of the parameters do not matter, except that <source> must be");
  dos::writeLine("specified before <destination>. They MUST NOT be the same file. The extension");
  dos::writeLine(".TGA can be omitted. /Q = quiet (display percentage only).");
  dos::writeLine("The following operations are possible: X/n, X*n, Y/n, Y*n where n is an integer");
  dos::writeLine("(1, 2, 3, ...). For example, X*3 X/2 means to scale the width by 1.5.");
  dos::exitProgram(dos::kExitFailure);  // raszoom's usage text ends as a failure does
}

void installBreakHandling() {
  completed = false;
  hookBreak(exitCleanup);
}
