#include "writer/driver.h"

#include <string>

#include "common/common.h"
#include "common/help.h"
#include "common/tool_driver.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "writer/draw_text.h"
#include "writer/messages.h"

namespace {

// raslabel keeps the whole expanded name of the image and of the script, of
// any length, rather than cut it at kMaxNameLength as the other tools do: it
// draws into its image in place, and a cut name could be another image that
// exists, which would be changed instead. A name that names no file is
// reported in full.
constexpr std::size_t kWholeName = std::string::npos;

std::string quoted(std::string_view prefix, std::string_view name) {
  std::string message(prefix);
  message += name;
  message += msg::missingEnd;
  return message;
}

}  // namespace

// ---------------------------------------------------------------- command line

void readLabelCommandLine(const std::vector<std::string>& words) {
  labelRun.imageName = words.empty() ? std::string() : words[0];
  labelRun.commandText = words.size() > 1 ? words[1] : std::string();
  for (std::size_t i = 2; i < words.size(); ++i) {
    labelRun.commandText += ' ';
    labelRun.commandText += words[i];
  }
  if (labelRun.commandText.size() > kMaxTextLength) labelRun.commandText.resize(kMaxTextLength);

  const bool scriptShape = words.size() == 2 && words[1].starts_with('@');
  if (!scriptShape && words.size() < 5) printUsage();
  // A help word in place of the image, a position or the direction asks for the
  // usage text; among the words of the text it is text.
  for (std::size_t i = 0; i < words.size() && i < 4; ++i) {
    if (isHelpWord(words[i])) printUsage();
  }

  labelRun.scriptMode = labelRun.commandText.starts_with('@');
  if (labelRun.scriptMode) {
    labelRun.commandText =
        completeName(std::string_view(labelRun.commandText).substr(1), "RSP", kWholeName);
  }
  labelRun.imageName = completeName(labelRun.imageName, "TGA", kWholeName);

  if (!pathExists(labelRun.imageName)) fatalError(quoted(msg::fileMissing, labelRun.imageName));
  if (labelRun.scriptMode && !pathExists(labelRun.commandText)) {
    fatalError(quoted(msg::scriptMissing, labelRun.commandText));
  }
}

// ---------------------------------------------------------------- the run

void runLabelScript() {
  if (!readScriptLines(labelRun.script, kMaxTextLength, labelRun.lineNumber, labelRun.commandText,
                       drawText)) {
    fatalError(msg::readingScript);
  }
}

void closeLabelFiles() {
  if (const int status = dos::closeFile(labelRun.image); status != dos::kSuccess) {
    fatalError(std::string(msg::closingFile) + causeOf(status));
  }
  labelRun.image = dos::kNoHandle;
  if (labelRun.scriptMode && dos::closeTextFile(labelRun.script) != dos::kSuccess) {
    fatalError(msg::closingScript);
  }
}

void printUsage() {
  static constexpr std::string_view lines[] = {
      "Usage   RASLABEL <targafile> <x> <y> <direction> <text>",
      "   or   RASLABEL <targafile> @<scriptfile>",
      "<targafile>: name of the file that the text is be written to, the extension",
      "             .TGA may be omitted",
      "<x> and <y>: upper left coordinates of the text",
      "<dir>      : either R (left to right) or U (bottom up)",
      "             then a size 1 to 32 and K for black on white, e.g. R3 or R3K",
      "             and last W for UTF-8 text in the 16-pixel font, e.g. RW or R3KW",
      "<text>     : multiple spaces are treated as a single space, DOS' special",
      "             characters (e.g. <, >, |) are not allowed",
      "<scriptfile>: a text file containing lines of the following form:",
      "   <x> <y> <direction> <text>",
      "Empty lines are ignored. <text> may conatain ANY characters (ASCII codes 32",
      "to 255), multiple spaces are kept.",
  };
  for (std::string_view line : lines) dos::writeLine(line);
  dos::exitProgram(5);
}
