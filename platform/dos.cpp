// First cut of the DOS layer: case-blind name matching without short aliases.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dos {

namespace {

// Only the ASCII letters change. Other bytes, such as those of accented letters in UTF-8, stay as
// they are and must match exactly.
std::string upper(std::string_view text) {
  std::string r(text);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// Both separators count, and empty parts are dropped: "\A\\B/" gives A and B.
std::vector<std::string> splitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

std::string hostCwd() {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

// Host entry in `directory` whose name matches `component` (case-blind).
bool matchEntry(const std::string& directory, const std::string& component, std::string& found) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  bool ok = false;
  std::string wanted = upper(component);
  while (dirent* e = ::readdir(dir)) {
    // An exact spelling wins and ends the scan. Otherwise the first case-blind match in directory
    // order is kept, so with both "Photo" and "PHOTO" on disk, each can still be reached by its
    // own spelling.
    if (component == e->d_name) {
      found = e->d_name;
      ok = true;
      break;
    }
    if (!ok && upper(e->d_name) == wanted) {
      found = e->d_name;
      ok = true;
    }
  }
  ::closedir(dir);
  return ok;
}

std::string joinHost(const std::vector<std::string>& parts) {
  std::string r;
  for (const auto& p : parts) r += "/" + p;
  return r.empty() ? "/" : r;
}

// Splits a DOS name into host components (absolute), resolving ".", "..".
int absoluteComponents(std::string_view name, std::vector<std::string>& parts) {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    // The host's single tree appears as drive C, so another letter is refused.
    if (rest[0] != 'C' && rest[0] != 'c') return kInvalidDrive;
    rest.remove_prefix(2);
  }
  std::vector<std::string> base;
  // Without a leading separator the name is relative to the working directory, also after a drive:
  // in /home/u, "C:A" and "A" both become home, u, A.
  if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
    base = splitComponents(hostCwd());
  }
  for (auto& c : splitComponents(rest)) {
    if (c == ".") continue;
    if (c == "..") {
      // At the root ".." has nothing to remove and stays there.
      if (!base.empty()) base.pop_back();
      continue;
    }
    base.push_back(c);
  }
  parts = base;
  return kSuccess;
}

// Set in the signal handler and polled through breakRequested, hence the volatile sig_atomic_t.
volatile std::sig_atomic_t breakFlag = 0;
bool breakEnabled = false;
// Newest first: addExitHandler inserts at the front and exitProgram takes from the front.
std::vector<ExitHandler> exitHandlers;
int exitCode = 0;
bool exiting = false;
termios savedTerminal{};
bool terminalChanged = false;
// Host paths of temporary files neither committed nor discarded yet. exitProgram and the signal
// handler unlink what is still listed.
std::vector<std::string> pendingTemps;
VideoState video;
// One byte of standard input read ahead by biosKeyReady and kept until biosReadKey takes it; -1
// means none.
int pushedKey = -1;
// Once set it stays set: standard input is not read again after its end or an error.
bool inputEnded = false;
const KeySource* keySource = nullptr;

void restoreTerminal() {
  if (terminalChanged) ::tcsetattr(0, TCSANOW, &savedTerminal);
}

// With the break flag enabled, SIGINT is only noted and the program goes on. Otherwise, and for
// SIGTERM and SIGHUP, the run ends here with code 20: temporary files go and the terminal is
// restored, but the exit handlers don't run.
extern "C" void onSignal(int signal) {
  if (signal == SIGINT && breakEnabled) {
    breakFlag = 1;
    return;
  }
  for (const auto& t : pendingTemps) ::unlink(t.c_str());
  restoreTerminal();
  ::_exit(20);
}

// The static object below does this during static initialisation, so signals and terminal are set
// up without a call from the program.
struct Startup {
  Startup() {
    // The flags stay zero, without SA_RESTART, so a signal can interrupt a blocked read or write
    // with EINTR. The loops in readFile, writeFile and biosReadKey retry for that reason.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    if (::isatty(0) && ::tcgetattr(0, &savedTerminal) == 0) {
      termios raw = savedTerminal;
      // Keys arrive at once instead of after Enter, and aren't echoed. ISIG stays as it was, so
      // Ctrl-C can still raise SIGINT.
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if (::tcsetattr(0, TCSANOW, &raw) == 0) terminalChanged = true;
    }
  }
} startup;

}  // namespace

// Pass errno straight after the failed call, before another call can change it. Codes not listed
// become kGeneralFailure.
int statusFromErrno(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case EROFS: case EEXIST: return kAccessDenied;
    case EBADF: return kInvalidHandle;
    case ENOMEM: return kNotEnoughMemory;
    case ENOSPC: return kDiskFull;
    case EIO: return kGeneralFailure;
    default: return kGeneralFailure;
  }
}

// Walks down from the root and replaces each part by the spelling found on disk. From the first
// part that isn't there, the rest is taken as written, so a file about to be created gets a usable
// path: with /home/u/Pics on disk, "C:\HOME\U\PICS\new.tga" becomes /home/u/Pics/new.tga. Success
// therefore doesn't mean that the file exists.
int hostPath(std::string_view dosName, std::string& result) {
  std::vector<std::string> parts;
  if (int s = absoluteComponents(dosName, parts); s != kSuccess) return s;
  std::vector<std::string> host;
  bool missing = false;
  for (const auto& p : parts) {
    std::string found;
    if (!missing && matchEntry(joinHost(host), p, found)) {
      host.push_back(found);
    } else {
      missing = true;
      host.push_back(p);
    }
  }
  result = joinHost(host);
  return kSuccess;
}

// Works on the text and the working directory alone; the named file needn't exist.
int fullPath(std::string_view name, std::string& result) {
  std::vector<std::string> parts;
  if (int s = absoluteComponents(name, parts); s != kSuccess) return s;
  result = "C:";
  for (const auto& p : parts) result += "\\" + upper(p);
  // An empty name, a bare drive or a closing separator names a directory, and the result keeps the
  // backslash. The root needs it too, or it would come out as "C:".
  bool trailing = name.empty() || name.back() == '\\' || name.back() == '/' ||
                  (name.size() == 2 && name[1] == ':');
  if (parts.empty() || trailing) result += "\\";
  return kSuccess;
}

// The result ends in a backslash, at the root as elsewhere, so a file name can be appended
// directly.
std::string currentDirectory() {
  std::string r;
  fullPath(".", r);
  if (r.back() != '\\') r += "\\";
  return r;
}

std::string dosPathOfHost(std::string_view host) {
  std::string r = "C:";
  for (const auto& p : splitComponents(host)) r += "\\" + upper(p);
  if (r == "C:") r += "\\";
  return r;
}

int openFile(std::string_view name, Access access, Handle& handle) {
  std::string path;
  if (int s = hostPath(name, path); s != kSuccess) return s;
  int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
  struct stat st {};
  // open() accepts a directory for reading, so it has to be turned away beforehand.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
  handle = ::open(path.c_str(), flags | O_CLOEXEC);
  if (handle < 0) return statusFromErrno(errno);
  return kSuccess;
}

int createFile(std::string_view name, Handle& handle) {
  std::string path;
  if (int s = hostPath(name, path); s != kSuccess) return s;
  handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle < 0) return statusFromErrno(errno);
  return kSuccess;
}

// Repeats short reads until the count is reached or the file ends. The end is no error: the caller
// sees kSuccess with done below count.
int readFile(Handle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  while (done < count) {
    ssize_t n = ::read(handle, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return statusFromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return kSuccess;
}

int writeFile(Handle handle, const void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return statusFromErrno(errno);
    }
    // A write that takes nothing would otherwise keep this loop running forever.
    if (n == 0) return kDiskFull;
    done += static_cast<std::size_t>(n);
  }
  return kSuccess;
}

int seekFile(Handle handle, std::int64_t offset, Origin origin, std::int64_t* position) {
  int whence = origin == Origin::start ? SEEK_SET : origin == Origin::current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(handle, offset, whence);
  if (r < 0) return statusFromErrno(errno);
  if (position) *position = r;
  return kSuccess;
}

int fileSize(Handle handle, std::int64_t& size) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return statusFromErrno(errno);
  size = st.st_size;
  return kSuccess;
}

int closeFile(Handle handle) {
  if (::close(handle) != 0) return statusFromErrno(errno);
  return kSuccess;
}

int deleteFile(std::string_view name) {
  std::string path;
  if (int s = hostPath(name, path); s != kSuccess) return s;
  if (::unlink(path.c_str()) != 0) return statusFromErrno(errno);
  return kSuccess;
}

int renameFile(std::string_view from, std::string_view to) {
  std::string a, b;
  if (int s = hostPath(from, a); s != kSuccess) return s;
  if (int s = hostPath(to, b); s != kSuccess) return s;
  // rename() replaces an existing destination file in one step, which commitTemp relies on to put
  // the finished file in place.
  if (::rename(a.c_str(), b.c_str()) != 0) return statusFromErrno(errno);
  return kSuccess;
}

// The attributes are derived from the host: a regular file gets the archive bit, a name with a
// leading dot the hidden bit, and a path this process may not write the read-only bit.
int getAttributes(std::string_view name, std::uint8_t& attributes) {
  std::string path;
  if (int s = hostPath(name, path); s != kSuccess) return s;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return statusFromErrno(errno);
  attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  if (S_ISREG(st.st_mode)) attributes |= kAttrArchive;
  if (::access(path.c_str(), W_OK) != 0) attributes |= kAttrReadOnly;
  std::string last = path.substr(path.rfind('/') + 1);
  if (!last.empty() && last[0] == '.') attributes |= kAttrHidden;
  return kSuccess;
}

int createTempBeside(std::string_view destination, Handle& handle, std::string& tempName) {
  std::string dest(destination);
  std::size_t cut = dest.find_last_of("\\:");
  std::string dir = cut == std::string::npos ? std::string() : dest.substr(0, cut + 1);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[16];
    // Twelve characters in 8.3 form. Process 1000 starts at 7000, hexadecimal 1B58, so its first
    // name is RS001B58.$$$ and the next RS001B59.$$$.
    std::snprintf(name, sizeof name, "RS%06X.$$$", (static_cast<unsigned>(::getpid()) * 7 + counter++) & 0xFFFFFF);
    std::string candidate = dir + name;
    std::string path;
    if (int s = hostPath(candidate, path); s != kSuccess) return s;
    // O_EXCL makes the open fail if the name is taken. Only that failure moves on to the next
    // number; others are returned at once.
    handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0) {
      tempName = candidate;
      pendingTemps.push_back(path);
      return kSuccess;
    }
    if (errno != EEXIST) return statusFromErrno(errno);
  }
  return kAccessDenied;
}

int commitTemp(std::string_view tempName, std::string_view destination) {
  std::string path;
  hostPath(tempName, path);
  int s = renameFile(tempName, destination);
  // After a failed rename the file stays listed, so discardTemp or the end of the program can
  // still remove it.
  if (s == kSuccess) std::erase(pendingTemps, path);
  return s;
}

void discardTemp(std::string_view tempName) {
  std::string path;
  hostPath(tempName, path);
  ::unlink(path.c_str());
  std::erase(pendingTemps, path);
}

namespace {
// Base and extension are compared as fields of 8 and 3 characters padded with blanks; anything
// beyond is ignored. "?" also matches the padding, so "A?.TGA" accepts "A.TGA". "*" accepts the
// rest of its field only, so "*" alone finds just names without an extension. Both arguments must
// already be in capitals.
bool wildMatch(std::string_view pattern, std::string_view name) {
  // DOS rules on name and extension separately.
  auto split = [](std::string_view s, std::string& base, std::string& ext) {
    std::size_t dot = s.rfind('.');
    base = std::string(s.substr(0, dot));
    ext = dot == std::string_view::npos ? "" : std::string(s.substr(dot + 1));
  };
  auto part = [](const std::string& p, const std::string& n, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i) {
      char pc = i < p.size() ? p[i] : ' ';
      char nc = i < n.size() ? n[i] : ' ';
      if (pc == '*') return true;
      if (pc == '?') continue;
      if (pc != nc) return false;
    }
    return true;
  };
  std::string pb, pe, nb, ne;
  split(pattern, pb, pe);
  split(name, nb, ne);
  return part(pb, nb, 8) && part(pe, ne, 3);
}
}  // namespace

// Reads the whole directory into the state at once, so files created or deleted between later
// findNext calls don't disturb the listing.
int findFirst(std::string_view pattern, std::uint8_t attributes, FindState& state, FindEntry& found) {
  state = FindState{};
  std::string pat(pattern);
  std::size_t cut = pat.find_last_of("\\:");
  std::string dir = cut == std::string::npos ? std::string() : pat.substr(0, cut + 1);
  std::string mask = upper(cut == std::string::npos ? pat : pat.substr(cut + 1));
  std::string hostDir;
  if (int s = hostPath(dir.empty() ? "." : dir, hostDir); s != kSuccess) return s;
  DIR* d = ::opendir(hostDir.c_str());
  if (d == nullptr) return kPathNotFound;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    FindEntry entry;
    entry.name = upper(n);
    std::uint8_t a = 0;
    if (getAttributes(dos::dosPathOfHost(hostDir + "/" + n), a) != kSuccess) continue;
    entry.attributes = a;
    // Hidden, system and directory entries appear only if the caller asked for that bit. Read-only
    // and archive never exclude an entry.
    if ((a & (kAttrHidden | kAttrSystem | kAttrDirectory)) & ~attributes) continue;
    if (!wildMatch(mask, entry.name)) continue;
    state.entries.push_back(entry);
  }
  return findNext(state, found);
}

int findNext(FindState& state, FindEntry& found) {
  if (state.next >= state.entries.size()) return kNoMoreFiles;
  found = state.entries[state.next++];
  return kSuccess;
}

int openTextFile(std::string_view name, TextReader& reader) {
  reader = TextReader{};
  reader.buffer.resize(65536);
  return openFile(name, Access::read, reader.handle);
}

// Lines may end in CR LF, CR or LF, and a last line without an ending still counts. Characters
// beyond maxLength are read but dropped. On false, status tells the end of the text (kSuccess)
// from a read error.
bool readTextLine(TextReader& reader, std::string& line, std::size_t maxLength, int& status) {
  line.clear();
  status = kSuccess;
  bool any = false;
  for (;;) {
    if (reader.ended) return any;
    if (reader.position == reader.filled) {
      std::size_t done = 0;
      status = readFile(reader.handle, reader.buffer.data(), reader.buffer.size(), done);
      if (status != kSuccess) return false;
      reader.position = 0;
      reader.filled = done;
      if (done == 0) {
        reader.ended = true;
        return any;
      }
    }
    char c = reader.buffer[reader.position++];
    // The LF of a CR LF pair may lie in the next buffer, so it is skipped when the next character
    // is fetched, not when the CR is seen.
    if (reader.pendingCarriageReturn) {
      reader.pendingCarriageReturn = false;
      if (c == '\n') continue;
    }
    // Ctrl-Z ends a DOS text; whatever follows it is not read.
    if (c == 26) {
      reader.ended = true;
      return any;
    }
    if (c == '\r') {
      reader.pendingCarriageReturn = true;
      return true;
    }
    if (c == '\n') return true;
    any = true;
    if (line.size() < maxLength) line += c;
  }
}

int closeTextFile(TextReader& reader) {
  int s = closeFile(reader.handle);
  reader.handle = kNoHandle;
  return s;
}

// Takes leading blanks, a sign and "$" for hexadecimal: " -$1F" gives -31. A trailing blank or
// other stray character makes it fail, and value is then left untouched.
bool readWholeNumber(std::string_view text, std::int64_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return false;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    v = v * base + digit;
    // Checking after each digit keeps v within 32 bits, so the next multiplication can't overflow
    // 64.
    if (v > 0xFFFFFFFFLL) return false;
  }
  value = negative ? -v : v;
  return true;
}

std::vector<std::string> commandWords(int argc, char** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string w = argv[i];
    if (w.size() > 1 && w[0] == '/') {
      struct stat st {};
      std::string root = "/" + w.substr(1, w.find('/', 1) == std::string::npos ? std::string::npos : w.find('/', 1) - 1);
      // A leading slash may start a switch or a host path. A second slash, or an existing entry of
      // that name in the root, makes it a path: "/home/a.tga" becomes C:\HOME\A.TGA, while "/W208"
      // stays a switch unless the root holds a W208.
      if (w.find('/', 1) != std::string::npos || ::stat(root.c_str(), &st) == 0) {
        words.push_back(dosPathOfHost(w));
        continue;
      }
    }
    words.push_back(w);
  }
  return words;
}

std::string environmentValue(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  // An unset variable and an empty one look the same to the caller.
  return v ? v : "";
}

// A fixed 64 MB (67108864 bytes), whatever the machine has free.
std::uint32_t largestFreeBlock() { return 64u << 20; }

void addExitHandler(ExitHandler handler) { exitHandlers.insert(exitHandlers.begin(), handler); }

// Useful from an exit handler: exitProgram stores its own code first and ends with whatever stands
// here after the handlers.
void setExitCode(int code) { exitCode = code; }

void exitProgram(int code) {
  exitCode = code;
  if (!exiting) {
    exiting = true;
    while (!exitHandlers.empty()) {
      ExitHandler h = exitHandlers.front();
      // Removed before it runs, so it can't be run twice. If the handler itself calls exitProgram,
      // that inner call skips the loop and ends the process, without the handlers still waiting.
      exitHandlers.erase(exitHandlers.begin());
      h();
    }
  }
  for (const auto& t : pendingTemps) ::unlink(t.c_str());
  // _Exit below neither flushes stdio nor runs static destructors, so output and terminal are
  // dealt with by hand.
  flushConsole();
  restoreTerminal();
  std::_Exit(exitCode);
}

void enableBreakFlag() { breakEnabled = true; }
bool breakRequested() { return breakFlag != 0; }
void clearBreakFlag() { breakFlag = 0; }

void writeText(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);  // data() may be null
}
void writeLine(std::string_view text) {
  writeText(text);
  writeText("\r\n");
}
void flushConsole() { std::fflush(stdout); }

// Only the pointer is kept, so the source must live as long as it is attached; null detaches it.
void attachKeySource(const KeySource* source) { keySource = source; }

bool biosKeyReady() {
  if (pushedKey >= 0) return true;
  if (keySource != nullptr && keySource->ready()) return true;
  if (inputEnded) return false;
  pollfd p{0, POLLIN, 0};
  // A timeout of zero asks without waiting. poll() also reports the end of input as readable, so
  // only the read below can tell a key from the end.
  if (::poll(&p, 1, 0) <= 0) return false;
  unsigned char c;
  ssize_t n = ::read(0, &c, 1);
  if (n <= 0) {
    inputEnded = true;
    return false;
  }
  pushedKey = c;
  return true;
}

int biosReadKey() {
  if (pushedKey < 0 && keySource != nullptr && !keySource->ended()) {
    // Both keyboards are watched until one of them delivers.
    while (!biosKeyReady()) {
      if (inputEnded && keySource->ended()) return -1;
    }
    // biosKeyReady said yes without a pushed byte, so the key is the attached source's.
    if (pushedKey < 0) return keySource->read();
  }
  if (pushedKey < 0) {
    if (inputEnded) return -1;
    unsigned char c;
    ssize_t n;
    do n = ::read(0, &c, 1);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      inputEnded = true;
      return -1;
    }
    pushedKey = c;
  }
  int key = pushedKey;
  pushedKey = -1;
  return key;
}

bool keyboardAtEnd() {
  if (pushedKey >= 0) return false;
  // Called for its side effect: trying to read is the only way to notice the end. A byte it finds
  // stays in pushedKey for biosReadKey.
  if (!inputEnded) biosKeyReady();
  return inputEnded && pushedKey < 0 && (keySource == nullptr || keySource->ended());
}

void biosVideoService(BiosRegisters& r) {
  // AH selects the service. Only the state in video changes; nothing is drawn here.
  switch (r.ax >> 8) {
    case 0x02:
      video.cursorRow = static_cast<std::uint8_t>(r.dx >> 8);
      video.cursorColumn = static_cast<std::uint8_t>(r.dx & 0xFF);
      break;
    case 0x03:
      // Row in DH, column in DL: row 12, column 5 gives 0x0C05.
      r.dx = static_cast<std::uint16_t>(video.cursorRow << 8 | video.cursorColumn);
      break;
    case 0x10:
      if ((r.ax & 0xFF) == 0x00) video.paletteRegister[r.bx & 0x0F] = static_cast<std::uint8_t>(r.bx >> 8);
      if ((r.ax & 0xFF) == 0x10) {
        auto& c = video.colourRegister[r.bx & 0xFF];
        // Red comes in DH, green in CH and blue in CL, each cut to the 6 bits (0 to 63) of a VGA
        // colour register.
        c[0] = static_cast<std::uint8_t>((r.dx >> 8) & 63);
        c[1] = static_cast<std::uint8_t>((r.cx >> 8) & 63);
        c[2] = static_cast<std::uint8_t>(r.cx & 63);
      }
      break;
    default:
      break;
  }
}

const VideoState& videoState() { return video; }

}  // namespace dos

namespace dos {
// Asks about standard input alone; an attached key source makes no difference.
bool keyboardIsTerminal() { return ::isatty(0) != 0; }
}  // namespace dos
