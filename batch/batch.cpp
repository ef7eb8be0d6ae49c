// The batch interpreter: reading lines, the internal commands, outside programs.
//
// Divisions: console output; reading the batch file; parameters and
// redirection; the question; the internal commands (one table); outside
// programs; the run, and the ways in for a line handler and a job.
#include "batch/batch.h"

#include "batch/messages.h"
#include "common/common.h"
#include "common/pending_output.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/runtime.h"

namespace {

// The run of the batch file: where it stands and what is in force.
struct BatchRun {
  std::string fileName;                 // DOS full name of the batch file
  std::vector<std::string> parameters;  // %0 (the name as typed) to %9
  std::int64_t nextLine = 0;            // byte offset of the next line
  bool lastLineRead = false;            // the line read ended the file
  int lineNumber = 0;                   // number of the line being run
  bool echoOn = true;
  int errorLevel = 0;
  bool ended = false;             // no further line is run
  bool endedEarly = false;        // ended before its last line (error or user)
  bool outputToNul = false;       // the current line's output goes to NUL
  LineHandler handler = nullptr;  // offered each line the batch reads
  int breakExitCode = 0;          // not 0: the run is a job, which a break ends with this code
};

BatchRun batch;

// The text of the line being run, for the report of a line not understood.
std::string currentLine;

// ---------------------------------------------------------------- console output

// Output of a command: suppressed when the line sends its output to NUL.
void say(std::string_view text) {
  if (!batch.outputToNul) dos::writeLine(text);
}

void endBatchEarly() {
  batch.ended = true;
  batch.endedEarly = true;
}

void notUnderstood() {
  dos::writeLine(std::string(msg::notUnderstoodLine) + std::to_string(batch.lineNumber) +
                 std::string(msg::notUnderstood) + currentLine);
  endBatchEarly();
}

// ---------------------------------------------------------------- reading the batch file

// A batch line's blanks: spaces and tabs.
constexpr std::string_view kBlanks = " \t";

bool isBlank(char c) {
  return kBlanks.find(c) != std::string_view::npos;
}
// The delimiters between the words of an internal command.
bool isDelimiter(char c) {
  return isBlank(c) || c == ',' || c == ';' || c == '=';
}

// The batch file is read in blocks of this size, from where the last line ended.
constexpr std::size_t kLineBlockSize = 4096;

enum class LineRead { line, end, missing };

// Opens the batch file again, reads the line where the previous one ended and
// closes it, as DOS does. A line without a line end was the last one: the file
// is not opened again, so it may have deleted itself.
LineRead readNextLine(std::string& line) {
  if (batch.lastLineRead) return LineRead::end;
  dos::Handle handle = dos::kNoHandle;
  if (dos::openFile(batch.fileName, dos::Access::read, handle) != dos::kSuccess) {
    return LineRead::missing;
  }
  LineRead result = LineRead::end;
  if (dos::seekFile(handle, batch.nextLine, dos::Origin::start) == dos::kSuccess) {
    dos::TextReader reader;
    dos::startTextReader(reader, handle, batch.nextLine, kLineBlockSize);
    int status = dos::kSuccess;
    if (dos::readTextLine(reader, line, std::string::npos, status)) {
      batch.nextLine = reader.consumed;
      batch.lastLineRead = !reader.lineEnded;
      result = LineRead::line;
    }
  }
  dos::closeFile(handle);
  return result;
}

// The next word of an internal command's arguments, from `position` on.
std::string nextWord(std::string_view text, std::size_t& position) {
  while (position < text.size() && isDelimiter(text[position])) ++position;
  const std::size_t start = position;
  while (position < text.size() && !isDelimiter(text[position])) ++position;
  return std::string(text.substr(start, position - start));
}

// The label a ":" line defines (upper case, 8 characters significant); empty
// for any other line.
std::string labelOf(std::string_view line) {
  line = skipLeading(line, kBlanks);
  if (line.empty() || line[0] != ':') return {};
  std::size_t position = 1;
  return upperCase(nextWord(line, position).substr(0, 8));
}

// The label a line's GOTO names, as a GOTO would look for it; empty when the
// line has no GOTO.
std::string gotoTargetOf(std::string_view line) {
  std::size_t position = 0;
  for (;;) {
    const std::string word = upperCase(nextWord(line, position));
    if (word.empty()) return {};
    if (word != "GOTO") continue;
    std::string_view rest = skipLeading(line.substr(position), kBlanks);
    if (!rest.empty() && rest[0] == ':') rest.remove_prefix(1);
    std::size_t at = 0;
    return upperCase(nextWord(rest, at).substr(0, 8));
  }
}

// GOTO: the first line of the file (from the top) that defines the label; the
// batch goes on after it.
void gotoLabel(std::string_view label) {
  const std::string wanted = upperCase(label.substr(0, 8));
  dos::Handle handle = dos::kNoHandle;
  if (dos::openFile(batch.fileName, dos::Access::read, handle) != dos::kSuccess) {
    dos::writeLine(msg::batchFileMissing);
    endBatchEarly();
    return;
  }
  dos::TextReader reader;
  dos::startTextReader(reader, handle, 0, kLineBlockSize);
  std::string line;
  int status = dos::kSuccess;
  int number = 0;
  bool found = false;
  while (dos::readTextLine(reader, line, std::string::npos, status)) {
    ++number;
    if (labelOf(line) == wanted) {
      batch.nextLine = reader.consumed;
      batch.lastLineRead = !reader.lineEnded;
      batch.lineNumber = number;
      found = true;
      break;
    }
  }
  dos::closeFile(handle);
  if (!found) {
    dos::writeLine(msg::labelNotFound);
    endBatchEarly();
  }
}

// ---------------------------------------------------------------- parameters and redirection

// %0 to %9, %% and %NAME%; a lone "%" is dropped.
std::string substituteParameters(std::string_view line) {
  std::string result;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c != '%') {
      result += c;
      continue;
    }
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    if (next == '%') {
      result += '%';
      ++i;
    } else if (next >= '0' && next <= '9') {
      const std::size_t index = static_cast<std::size_t>(next - '0');
      if (index < batch.parameters.size()) result += batch.parameters[index];
      ++i;
    } else {
      const std::size_t close = line.find('%', i + 1);
      if (close != std::string_view::npos && close > i + 1) {
        const std::string_view name = line.substr(i + 1, close - i - 1);
        std::string value = dos::environmentValue(upperCase(name));
        if (value.empty()) value = dos::environmentValue(name);
        result += value;
        i = close;
      }
    }
  }
  return result;
}

// Takes ">NUL" (or ">>NUL") out of the line and notes it. False for any other
// redirection or a pipe, which are outside the subset.
bool removeRedirection(std::string_view text, std::string& command) {
  command.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<' || c == '|') return false;
    if (c != '>') {
      command += c;
      continue;
    }
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '>') ++j;
    while (j < text.size() && isBlank(text[j])) ++j;
    const std::size_t start = j;
    while (j < text.size() && !isBlank(text[j]) && text[j] != '>' && text[j] != '<' &&
           text[j] != '|') {
      ++j;
    }
    const std::string target = upperCase(text.substr(start, j - start));
    if (target != "NUL" && target != "NUL:") return false;
    batch.outputToNul = true;
    i = j - 1;
  }
  return true;
}

// ---------------------------------------------------------------- the question

// "Terminate batch job (Y/N)? ": Y ends the batch (batch.ended).
void askTerminate() {
  // A job leaves the question to the interpreter that started it.
  if (batch.breakExitCode != 0) dos::exitProgram(batch.breakExitCode);
  dos::writeText(msg::terminateBatchJob);
  dos::flushConsole();
  char answer = 'Y';
  for (;;) {
    if (dos::keyboardAtEnd()) break;
    std::uint8_t key = readKeyCode();
    if (key == 0) {
      readKeyCode();  // the scan code of a key without a character
      continue;
    }
    if (key == 'y' || key == 'Y' || key == 'n' || key == 'N') {
      answer = static_cast<char>(key & ~0x20);
      break;
    }
  }
  dos::writeLine(std::string_view(&answer, 1));
  dos::flushConsole();
  if (answer == 'Y') endBatchEarly();
}

// ---------------------------------------------------------------- the internal commands

void runCommand(std::string_view text);

void echoCommand(std::string_view arguments) {
  const std::string_view text = arguments.empty() ? arguments : arguments.substr(1);
  const std::string word = upperCase(trimEnds(text, kBlanks));
  if (word.empty()) {
    say(batch.echoOn ? msg::echoIsOn : msg::echoIsOff);
  } else if (word == "ON") {
    batch.echoOn = true;
  } else if (word == "OFF") {
    batch.echoOn = false;
  } else {
    say(text);
  }
}

void remCommand(std::string_view) {}

bool anyFileMatches(std::string_view name) {
  dos::FindState state;
  dos::FindEntry entry;
  return dos::findFirst(name, 0, state, entry) == dos::kSuccess;
}

// IF [NOT] EXIST name command, IF [NOT] ERRORLEVEL n command.
void ifCommand(std::string_view arguments) {
  std::size_t position = 0;
  std::string word = upperCase(nextWord(arguments, position));
  const bool negated = word == "NOT";
  if (negated) word = upperCase(nextWord(arguments, position));
  bool condition = false;
  if (word == "EXIST") {
    const std::string name = nextWord(arguments, position);
    if (name.empty()) return notUnderstood();
    condition = anyFileMatches(name);
  } else if (word == "ERRORLEVEL") {
    const std::string number = nextWord(arguments, position);
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return notUnderstood();
    }
    condition = batch.errorLevel >= std::stoi(number);
  } else {
    return notUnderstood();
  }
  const std::string_view command = skipLeading(arguments.substr(position), kBlanks);
  if (trimEnds(command, kBlanks).empty()) return notUnderstood();
  if (condition != negated) runCommand(command);
}

void gotoCommand(std::string_view arguments) {
  std::string_view label = skipLeading(arguments, kBlanks);
  if (!label.empty() && label[0] == ':') label.remove_prefix(1);
  std::size_t position = 0;
  const std::string word = nextWord(label, position);
  if (word.empty()) return notUnderstood();
  gotoLabel(word);
}

std::string directoryPart(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

bool sameFile(std::string_view a, std::string_view b) {
  std::string hostA, hostB;
  return dos::hostPath(a, hostA) == dos::kSuccess && dos::hostPath(b, hostB) == dos::kSuccess &&
         hostA == hostB;
}

// A binary copy, built beside the destination and put in its place only when
// complete, so that a failed copy leaves the old destination (or none).
// Returns the message of a failure, empty on success.
std::string_view copyOneFile(const std::string& source, const std::string& destination) {
  std::uint8_t attributes = 0;
  if (dos::getAttributes(destination, attributes) == dos::kSuccess &&
      (attributes & dos::kAttrReadOnly) != 0) {
    return msg::accessDenied;
  }
  dos::Handle in = dos::kNoHandle;
  if (dos::openFile(source, dos::Access::read, in) != dos::kSuccess) return msg::fileNotFound;
  PendingOutput out;
  if (!createPendingOutput(out, destination)) {
    dos::closeFile(in);
    return msg::fileCreationError;
  }
  std::vector<char> buffer(1 << 16);
  std::string_view failure;
  for (;;) {
    std::size_t done = 0;
    if (dos::readFile(in, buffer.data(), buffer.size(), done) != dos::kSuccess) {
      failure = msg::readFault;
      break;
    }
    if (done == 0) break;
    if (dos::writeFile(out.handle, buffer.data(), done) != dos::kSuccess) {
      failure = msg::insufficientDiskSpace;
      break;
    }
  }
  dos::closeFile(in);
  if (!closePendingOutput(out) && failure.empty()) failure = msg::insufficientDiskSpace;
  if (failure.empty() && !commitPendingOutput(out)) failure = msg::fileCreationError;
  if (!failure.empty()) discardPendingOutput(out);
  return failure;
}

std::string filesCopiedLine(int count) {
  std::string number = std::to_string(count);
  return std::string(number.size() < 9 ? 9 - number.size() : 0, ' ') + number +
         std::string(msg::filesCopied);
}

// COPY source [destination]: "." (or any directory) as the destination keeps
// the source's name.
void copyCommand(std::string_view arguments) {
  std::size_t position = 0;
  const std::string source = nextWord(arguments, position);
  std::string destination = nextWord(arguments, position);
  if (source.empty()) {
    say(msg::requiredParameterMissing);
    return;
  }
  if (!nextWord(arguments, position).empty() || source[0] == '/' ||
      (!destination.empty() && destination[0] == '/')) {
    return notUnderstood();
  }
  if (destination.empty()) destination = ".";
  std::string sourceFull, destinationFull;
  if (dos::fullPath(source, sourceFull) != dos::kSuccess ||
      dos::fullPath(destination, destinationFull) != dos::kSuccess) {
    say(msg::invalidDrive);
    return;
  }
  dos::FindState state;
  dos::FindEntry entry;
  if (dos::findFirst(sourceFull, 0, state, entry) != dos::kSuccess) {
    say(std::string(msg::fileNotFound) + " - " + upperCase(source));
    say(filesCopiedLine(0));
    return;
  }
  const bool intoDirectory = destinationFull.back() == '\\' || directoryExists(destinationFull);
  // Several sources onto one file would be a concatenation, outside the subset.
  if (!intoDirectory && state.entries.size() > 1) return notUnderstood();
  if (intoDirectory && destinationFull.back() != '\\') destinationFull += '\\';
  const std::string sourceDirectory = directoryPart(sourceFull);
  int copied = 0;
  for (const dos::FindEntry& found : state.entries) {
    const std::string from = sourceDirectory + found.name;
    const std::string to = intoDirectory ? destinationFull + found.name : destinationFull;
    if (dos::hasWildcards(source)) say(from);
    if (sameFile(from, to)) {
      say(msg::copiedOntoItself);
      continue;
    }
    const std::string_view failure = copyOneFile(from, to);
    if (!failure.empty()) {
      say(failure);
      break;
    }
    ++copied;
  }
  say(filesCopiedLine(copied));
}

// True when the last component of the pattern matches every name ("*.*").
bool matchesEverything(std::string_view pattern) {
  const std::string_view name = pattern.substr(directoryPart(pattern).size());
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  auto all = [](std::string_view part, std::size_t length) {
    if (!part.empty() && part[0] == '*') return true;
    return part.size() >= length && part.find_first_not_of('?') == std::string_view::npos;
  };
  return all(name.substr(0, dot), 8) && all(name.substr(dot + 1), 3);
}

// DEL name: every matching file; a directory stands for all its files; all
// files of a directory only after a yes.
void deleteCommand(std::string_view arguments) {
  std::size_t position = 0;
  const std::string name = nextWord(arguments, position);
  if (name.empty()) {
    say(msg::requiredParameterMissing);
    return;
  }
  if (!nextWord(arguments, position).empty() || name[0] == '/') return notUnderstood();
  std::string pattern;
  if (dos::fullPath(name, pattern) != dos::kSuccess) {
    say(msg::invalidDrive);
    return;
  }
  if (pattern.back() == '\\') {
    pattern += "*.*";
  } else if (directoryExists(pattern)) {
    pattern += "\\*.*";
  }
  if (matchesEverything(pattern)) {
    dos::writeLine(msg::allFilesDeleted);
    dos::writeText(msg::areYouSure);
    dos::flushConsole();
    if (askChoice("YN") != 'Y') return;
  }
  dos::FindState state;
  dos::FindEntry entry;
  const int status = dos::findFirst(pattern, 0, state, entry);
  if (status != dos::kSuccess) {
    say(status == dos::kPathNotFound ? msg::pathNotFound : msg::fileNotFound);
    return;
  }
  const std::string directory = directoryPart(pattern);
  for (const dos::FindEntry& found : state.entries) {
    if ((found.attributes & dos::kAttrReadOnly) != 0 ||
        dos::deleteFile(directory + found.name) != dos::kSuccess) {
      say(msg::accessDenied);
    }
  }
}

struct InternalCommand {
  std::string_view name;
  void (*run)(std::string_view arguments);
};

constexpr InternalCommand kInternalCommands[] = {
    {"ECHO", echoCommand}, {"REM", remCommand},   {"IF", ifCommand},
    {"GOTO", gotoCommand}, {"COPY", copyCommand}, {"DEL", deleteCommand},
};

// The commands DOS runs itself that are outside the subset: reported as not
// understood rather than looked for as programs.
constexpr std::string_view kOtherInternalCommands[] = {
    "BREAK", "CALL",     "CD",   "CHCP", "CHDIR",    "CLS",   "CTTY",  "DATE",
    "DIR",   "ERASE",    "FOR",  "LH",   "LOADHIGH", "MD",    "MKDIR", "PATH",
    "PAUSE", "PROMPT",   "RD",   "REN",  "RENAME",   "RMDIR", "SET",   "SHIFT",
    "TIME",  "TRUENAME", "TYPE", "VER",  "VERIFY",   "VOL",
};

// ---------------------------------------------------------------- outside programs

struct SuiteProgram {
  std::string_view dosName;
  std::string_view hostName;
};

// The suite's programs, found beside the interpreter. The batch files call the
// JPEG front ends DJPEG and CJPEG; on the host they carry names of their own,
// so that libjpeg-turbo's djpeg and cjpeg are never taken for them.
constexpr SuiteProgram kSuitePrograms[] = {
    {"RASPLAN", "rasplan"},   {"RASZOOM", "raszoom"},   {"RASPASTE", "raspaste"},
    {"RASLABEL", "raslabel"}, {"RASBAT", "rasbat"},     {"DJPEG", "rasdjpeg"},
    {"CJPEG", "rascjpeg"},    {"RASDJPEG", "rasdjpeg"}, {"RASCJPEG", "rascjpeg"},
};

// A program named with a directory is taken from there; a bare name is one of
// the suite's programs or found through PATH, letter case ignored.
bool findProgram(std::string_view name, std::string& hostPath) {
  if (name.find_first_of("\\/:") != std::string_view::npos) {
    std::string host;
    if (dos::hostPath(name, host) != dos::kSuccess) return false;
    return dos::findExecutableAt(host, hostPath);
  }
  std::string key = upperCase(name);
  if (key.size() > 4 && (key.ends_with(".EXE") || key.ends_with(".COM"))) {
    key.resize(key.size() - 4);
  }
  for (const SuiteProgram& program : kSuitePrograms) {
    if (key != program.dosName) continue;
    return dos::findExecutable(dos::programDirectory(), program.hostName, hostPath) ||
           dos::findOnSearchPath(program.hostName, hostPath);
  }
  return dos::findOnSearchPath(name, hostPath);
}

// The words of a program's command line: split at blanks and tabs, a part in
// double quotes kept together (without the quotes).
std::vector<std::string> programWords(std::string_view arguments) {
  std::vector<std::string> words;
  std::size_t i = 0;
  for (;;) {
    while (i < arguments.size() && isBlank(arguments[i])) ++i;
    if (i == arguments.size()) return words;
    std::string word;
    bool quoted = false;
    for (; i < arguments.size() && (quoted || !isBlank(arguments[i])); ++i) {
      if (arguments[i] == '"') {
        quoted = !quoted;
      } else {
        word += arguments[i];
      }
    }
    words.push_back(word);
  }
}

// The ERRORLEVEL of a command that cannot be found or started, as the
// Windows command interpreter sets it: "IF ERRORLEVEL 20" after it is true.
constexpr int kNotStarted = 9009;

void runProgram(std::string_view name, std::string_view arguments) {
  std::string hostPath;
  dos::ProgramResult result;
  if (!findProgram(name, hostPath) ||
      dos::execProgram(hostPath, programWords(arguments), batch.outputToNul, result) !=
          dos::kSuccess) {
    dos::writeLine(msg::badCommand);
    batch.errorLevel = kNotStarted;
    return;
  }
  batch.errorLevel = result.exitCode;
  if (result.termination) dos::exitProgram(dos::kExitFailure);
  if (result.breakSeen) askTerminate();
}

// One command: an internal one from the table, else an outside program.
void runCommand(std::string_view text) {
  text = skipLeading(text, kBlanks);
  std::size_t end = 0;
  while (end < text.size() && !isDelimiter(text[end])) ++end;
  const std::string word = upperCase(text.substr(0, end));
  if (word.starts_with("ECHO.")) {
    say(text.substr(5));
    return;
  }
  for (const InternalCommand& command : kInternalCommands) {
    if (word == command.name) {
      command.run(text.substr(end));
      return;
    }
  }
  for (std::string_view other : kOtherInternalCommands) {
    if (word == other) return notUnderstood();
  }
  runProgram(text.substr(0, end), text.substr(end));
}

// The prompt shown before an echoed line ($P$G).
std::string prompt() {
  std::string directory = dos::currentDirectory();
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  return directory + ">";
}

// ---------------------------------------------------------------- the run

void executeLine(std::string_view line) {
  const std::string text = substituteParameters(line);
  std::string_view rest = skipLeading(text, kBlanks);
  bool echoThisLine = batch.echoOn;
  if (!rest.empty() && rest[0] == '@') {
    echoThisLine = false;
    rest = skipLeading(rest.substr(1), kBlanks);
  }
  if (trimEnds(rest, kBlanks).empty() || rest[0] == ':') return;
  if (echoThisLine) {
    dos::writeLine();
    dos::writeLine(prompt() + std::string(rest));
  }
  std::string command;
  batch.outputToNul = false;
  if (removeRedirection(rest, command)) {
    runCommand(command);
  } else {
    notUnderstood();
  }
  batch.outputToNul = false;
}

// Sets up the run of the batch file NAME with its words (%0 to %9) and finds
// the file. False, with the message written, when there is no such file.
bool openBatch(std::string_view name, const std::vector<std::string>& words) {
  batch = BatchRun{};
  batch.parameters.emplace_back(name);
  for (std::size_t i = 0; i < words.size() && batch.parameters.size() < 10; ++i) {
    batch.parameters.push_back(words[i]);
  }
  std::string file(name);
  for (char& c : file) {
    if (c == '/') c = '\\';
  }
  file = addDefaultExtension(file, "BAT");
  if (!batchFileName(name, batch.fileName) || !fileExists(batch.fileName)) {
    dos::writeLine(std::string(msg::programPrefix) + upperCase(file) +
                   std::string(msg::batchNotFound));
    return false;
  }
  return true;
}

// A batch file in another folder would make its work files here and miss
// the scripts beside it: it is refused, with the folder to run it in.
bool batchIsHere() {
  const std::size_t cut = batch.fileName.rfind('\\');
  const std::string folder = batch.fileName.substr(0, cut + 1);
  if (folder == dos::currentDirectory()) return true;
  std::string host;
  if (dos::hostPath(folder, host) != dos::kSuccess) host = folder;
  if (host.size() > 1 && host.back() == '/') host.pop_back();
  dos::writeLine(batch.fileName.substr(cut + 1) + std::string(msg::isIn) + host +
                 std::string(msg::runThere));
  return false;
}

// Runs the line where the run stands (breaks and the question first, as
// between any two lines). With `mayOffer`, the line is offered to the handler
// first. False once the batch has ended.
bool runNextLine(bool mayOffer) {
  if (dos::breakRequested()) {
    dos::clearBreakFlag();
    askTerminate();
    if (batch.ended) return false;
  }
  std::string line;
  const std::int64_t start = batch.nextLine;
  const LineRead read = readNextLine(line);
  if (read == LineRead::end) {
    batch.ended = true;
    return false;
  }
  if (read == LineRead::missing) {
    dos::writeLine(msg::batchFileMissing);
    endBatchEarly();
    return false;
  }
  ++batch.lineNumber;
  if (mayOffer && batch.handler != nullptr) {
    LineRange at;
    at.start = at.end = start;
    at.firstLine = batch.lineNumber;
    at.echoOn = batch.echoOn;
    at.errorLevel = batch.errorLevel;
    if (batch.handler(line, at, batch.parameters)) return !batch.ended;
  }
  currentLine = line;
  executeLine(line);
  return !batch.ended;
}

}  // namespace

bool batchFileName(std::string_view name, std::string& fullName) {
  std::string file(name);
  for (char& c : file) {
    if (c == '/') c = '\\';
  }
  file = addDefaultExtension(file, "BAT");
  return dos::fullPath(file, fullName) == dos::kSuccess;
}

bool readBatchLines(std::vector<BatchLine>& lines) {
  lines.clear();
  dos::Handle handle = dos::kNoHandle;
  if (dos::openFile(batch.fileName, dos::Access::read, handle) != dos::kSuccess) return false;
  dos::TextReader reader;
  dos::startTextReader(reader, handle, 0, kLineBlockSize);
  BatchLine line;
  int status = dos::kSuccess;
  while (dos::readTextLine(reader, line.text, std::string::npos, status)) {
    line.end = reader.consumed;
    line.endsFile = !reader.lineEnded;
    line.label = labelOf(line.text);
    line.gotoTarget = gotoTargetOf(line.text);
    lines.push_back(line);
    line.start = line.end;
  }
  dos::closeFile(handle);
  return status == dos::kSuccess;
}

RangeEnd runLineRange(const LineRange& range, RangeRun how) {
  batch.errorLevel = range.errorLevel;
  if (how == RangeRun::elsewhere) {
    batch.nextLine = range.end;
    batch.lastLineRead = range.endsFile;
    batch.lineNumber = range.firstLine + range.lineCount - 1;
    return {true, batch.errorLevel};
  }
  batch.echoOn = range.echoOn;
  batch.nextLine = range.start;
  batch.lineNumber = range.firstLine - 1;
  batch.lastLineRead = false;
  while (batch.nextLine >= range.start && batch.nextLine < range.end && runNextLine(false)) {
  }
  return {!batch.ended && batch.nextLine == range.end, batch.errorLevel};
}

bool askTerminateAfter(int errorLevel) {
  batch.errorLevel = errorLevel;
  askTerminate();
  return batch.ended;
}

int runBatchFile(std::string_view name, const std::vector<std::string>& words,
                 LineHandler handler) {
  if (!openBatch(name, words) || !batchIsHere()) return 1;
  batch.handler = handler;
  while (runNextLine(true)) {
  }
  // A batch file without a line (an INDEX.BAT cut short to nothing) has done
  // nothing it was meant to: it ends as one that did not reach its end.
  if ((batch.endedEarly || batch.lineNumber == 0) && batch.errorLevel == 0) return 1;
  // An exit code holds 0 to 255: a level beyond (9009) ends it as a failure.
  return batch.errorLevel > 255 ? dos::kExitFailure : batch.errorLevel;
}

RangeEnd runBatchRange(std::string_view name, const std::vector<std::string>& words,
                       const LineRange& range, int breakExitCode) {
  if (!openBatch(name, words)) return {};
  batch.breakExitCode = breakExitCode;
  return runLineRange(range, RangeRun::here);
}
