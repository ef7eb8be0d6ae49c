// The table of host operations behind the file services: the POSIX
// operations, the table in use, and the fault rules of RAS_FAULT and
// injectFaults laid over the POSIX operations.
//
// Divisions: the POSIX operations; the fault rules (reading them, and the
// operations that apply them); the table in use.
#include "platform/file_operations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace dos {

// ---------------------------------------------------------------- the POSIX operations

namespace {

int hostOpen(const char* path, Access access) {
  const int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
  return ::open(path, flags | O_CLOEXEC | O_NOCTTY);
}

int hostCreate(const char* path, bool exclusive) {
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | (exclusive ? O_EXCL : O_TRUNC);
  return ::open(path, flags, 0666);
}

std::int64_t hostRead(int handle, void* buffer, std::size_t count) {
  return ::read(handle, buffer, count);
}

std::int64_t hostWrite(int handle, const void* buffer, std::size_t count) {
  return ::write(handle, buffer, count);
}

std::int64_t hostSeek(int handle, std::int64_t offset, Origin origin) {
  const int whence = origin == Origin::start     ? SEEK_SET
                     : origin == Origin::current ? SEEK_CUR
                                                 : SEEK_END;
  return ::lseek(handle, static_cast<off_t>(offset), whence);
}

std::int64_t hostSize(int handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return -1;
  return st.st_size;
}

int hostClose(int handle) {
  return ::close(handle);
}

int hostRemove(const char* path) {
  return ::unlink(path);
}

int hostRename(const char* from, const char* to) {
  return ::rename(from, to);
}

// What the file services need of a host entry. `path` is the entry's, for
// the write permission of a file (none for an open file: not writable).
void fillStatus(const struct stat& st, const char* path, FileStatus& status) {
  status = FileStatus{};
  status.directory = S_ISDIR(st.st_mode);
  status.regular = S_ISREG(st.st_mode);
  // No write permission for anybody counts for root too.
  status.writable = path != nullptr && !status.directory && !S_ISLNK(st.st_mode) &&
                    (st.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0;
  status.size = st.st_size;
  status.modified = st.st_mtim.tv_sec;
  status.modifiedNanoseconds = st.st_mtim.tv_nsec;
  status.changed = st.st_ctim.tv_sec;
  status.changedNanoseconds = st.st_ctim.tv_nsec;
  status.device = static_cast<std::uint64_t>(st.st_dev);
  status.inode = static_cast<std::uint64_t>(st.st_ino);
}

int hostStat(const char* path, FileStatus& status) {
  struct stat st {};
  if (::stat(path, &st) != 0) return -1;
  fillStatus(st, path, status);
  return 0;
}

int hostLstat(const char* path, FileStatus& status) {
  struct stat st {};
  if (::lstat(path, &st) != 0) return -1;
  fillStatus(st, path, status);
  return 0;
}

int hostList(const char* path, std::vector<std::string>& names) {
  DIR* listing = ::opendir(path);
  if (listing == nullptr) return -1;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(listing);
  errno = error;
  return error == 0 ? 0 : -1;
}

int hostMayExecute(const char* path) {
  return ::access(path, X_OK);
}

int hostCurrentDirectory(std::string& path) {
  std::string buffer(4096, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      path = std::move(buffer);
      return 0;
    }
    if (errno != ERANGE || buffer.size() > (1u << 20)) return -1;
    buffer.resize(buffer.size() * 2);
  }
}

int hostLock(int handle) {
  return ::flock(handle, LOCK_EX | LOCK_NB);
}

int hostDuplicate(int handle) {
  return ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
}

int hostHandleStatus(int handle, FileStatus& status) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return -1;
  fillStatus(st, nullptr, status);
  return 0;
}

int hostReadLink(const char* path, std::string& target) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path, buffer.data(), buffer.size());
    if (n < 0) return -1;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      target = std::move(buffer);
      return 0;
    }
    if (buffer.size() > (1u << 16)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// A fixed figure: the heap grows on demand, and the programs' plans (how many
// row buffers the scaler keeps, say) must not depend on the machine.
std::uint32_t hostLargestFreeBlock() {
  return 64u << 20;
}

constexpr FileOperations kHostOperations = {
    hostOpen,
    hostCreate,
    hostRead,
    hostWrite,
    hostSeek,
    hostSize,
    hostClose,
    hostRemove,
    hostRename,
    hostStat,
    hostLstat,
    hostStat,
    hostList,
    hostMayExecute,
    hostCurrentDirectory,
    hostLargestFreeBlock,
    hostLock,
    hostDuplicate,
    hostHandleStatus,
    hostReadLink,
};

// ---------------------------------------------------------------- the fault rules

enum class Operation {
  open,
  create,
  read,
  write,
  seek,
  size,
  close,
  remove,
  rename,
  stat,
  lstat,
  directoryStatus,
  list,
  execute,
  currentDirectory,
  memory
};

struct OperationName {
  std::string_view name;
  Operation operation;
};
constexpr OperationName kOperationNames[] = {
    {"open", Operation::open},
    {"create", Operation::create},
    {"read", Operation::read},
    {"write", Operation::write},
    {"seek", Operation::seek},
    {"size", Operation::size},
    {"close", Operation::close},
    {"delete", Operation::remove},
    {"rename", Operation::rename},
    {"stat", Operation::stat},
    {"lstat", Operation::lstat},
    {"dirstat", Operation::directoryStatus},
    {"list", Operation::list},
    {"execute", Operation::execute},
    {"cwd", Operation::currentDirectory},
    {"memory", Operation::memory},
};

struct ErrorName {
  std::string_view name;
  int error;
};
constexpr ErrorName kErrorNames[] = {
    {"EACCES", EACCES}, {"EBADF", EBADF},   {"EBUSY", EBUSY},     {"EDQUOT", EDQUOT},
    {"EEXIST", EEXIST}, {"EFBIG", EFBIG},   {"EINVAL", EINVAL},   {"EIO", EIO},
    {"EISDIR", EISDIR}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},   {"ENOENT", ENOENT},
    {"ENOMEM", ENOMEM}, {"ENOSPC", ENOSPC}, {"ENOTDIR", ENOTDIR}, {"EPERM", EPERM},
    {"EROFS", EROFS},   {"EXDEV", EXDEV},
};

struct FaultRule {
  Operation operation = Operation::open;
  std::uint64_t count = 1;      // the matching call that fails first
  bool andLater = false;        // every matching call after it fails too
  int error = 0;                // errno of the failure
  std::uint32_t freeBytes = 0;  // memory: what the failing checks report
  std::string path;             // upper case; empty: every path
  std::uint64_t calls = 0;      // matching calls so far
};

// Never destroyed: exit handlers may still use files while the program ends.
std::vector<FaultRule>& faultRules() {
  static auto* rules = new std::vector<FaultRule>;
  return *rules;
}

// The host path of every open handle, for the rules that name a path.
std::unordered_map<int, std::string>& handlePaths() {
  static auto* paths = new std::unordered_map<int, std::string>;
  return *paths;
}

bool readCount(std::string_view text, std::uint64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// Splits at the first colon: `text` keeps what follows it.
std::string_view takeField(std::string_view& text, bool& more) {
  const std::size_t colon = text.find(':');
  more = colon != std::string_view::npos;
  const std::string_view field = text.substr(0, colon);
  text = more ? text.substr(colon + 1) : std::string_view();
  return field;
}

// A rule's path matches letter case ignored, as DOS names do (a..z only).
std::string asciiUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool readRule(std::string_view text, FaultRule& rule) {
  bool more = false;
  const std::string_view operation = takeField(text, more);
  const OperationName* named = nullptr;
  for (const OperationName& entry : kOperationNames) {
    if (entry.name == operation) named = &entry;
  }
  if (named == nullptr || !more) return false;
  rule.operation = named->operation;

  std::string_view count = takeField(text, more);
  if (!count.empty() && count.back() == '+') {
    rule.andLater = true;
    count.remove_suffix(1);
  }
  if (!readCount(count, rule.count) || rule.count == 0 || !more) return false;

  const std::string_view error = takeField(text, more);
  if (rule.operation == Operation::memory) {
    std::uint64_t bytes = 0;
    if (!readCount(error, bytes) || bytes > 0xFFFFFFFFu) return false;
    rule.freeBytes = static_cast<std::uint32_t>(bytes);
  } else {
    for (const ErrorName& entry : kErrorNames) {
      if (entry.name == error) rule.error = entry.error;
    }
    if (rule.error == 0) return false;
  }
  if (more) {
    if (text.empty()) return false;
    rule.path = asciiUpper(text);  // the rest, colons and all
  }
  return true;
}

bool readRules(std::string_view text, std::vector<FaultRule>& rules) {
  rules.clear();
  if (text.empty()) return true;
  for (;;) {
    const std::size_t comma = text.find(',');
    FaultRule rule;
    if (!readRule(text.substr(0, comma), rule)) return false;
    rules.push_back(rule);
    if (comma == std::string_view::npos) return true;
    text = text.substr(comma + 1);  // a rule must follow the comma
  }
}

bool pathMatches(const FaultRule& rule, const char* path) {
  return rule.path.empty() ||
         (path != nullptr && asciiUpper(path).find(rule.path) != std::string::npos);
}

// Counts the call against every rule of its operation that matches one of the
// paths; the first rule whose turn it is gives its rule, else nullptr.
const FaultRule* faultFor(Operation operation, const char* path, const char* otherPath = nullptr) {
  const FaultRule* hit = nullptr;
  for (FaultRule& rule : faultRules()) {
    if (rule.operation != operation) continue;
    if (!pathMatches(rule, path) && !(otherPath != nullptr && pathMatches(rule, otherPath))) {
      continue;
    }
    ++rule.calls;
    const bool due = rule.andLater ? rule.calls >= rule.count : rule.calls == rule.count;
    if (due && hit == nullptr) hit = &rule;
  }
  return hit;
}

const char* pathOfHandle(int handle) {
  const auto found = handlePaths().find(handle);
  return found == handlePaths().end() ? nullptr : found->second.c_str();
}

// Fails the call with the rule's errno when a rule is due.
bool failed(const FaultRule* rule) {
  if (rule == nullptr) return false;
  errno = rule->error;
  return true;
}

int faultyOpen(const char* path, Access access) {
  if (failed(faultFor(Operation::open, path))) return -1;
  const int handle = kHostOperations.open(path, access);
  if (handle >= 0) handlePaths()[handle] = path;
  return handle;
}

int faultyCreate(const char* path, bool exclusive) {
  if (failed(faultFor(Operation::create, path))) return -1;
  const int handle = kHostOperations.create(path, exclusive);
  if (handle >= 0) handlePaths()[handle] = path;
  return handle;
}

std::int64_t faultyRead(int handle, void* buffer, std::size_t count) {
  if (failed(faultFor(Operation::read, pathOfHandle(handle)))) return -1;
  return kHostOperations.read(handle, buffer, count);
}

std::int64_t faultyWrite(int handle, const void* buffer, std::size_t count) {
  if (failed(faultFor(Operation::write, pathOfHandle(handle)))) return -1;
  return kHostOperations.write(handle, buffer, count);
}

std::int64_t faultySeek(int handle, std::int64_t offset, Origin origin) {
  if (failed(faultFor(Operation::seek, pathOfHandle(handle)))) return -1;
  return kHostOperations.seek(handle, offset, origin);
}

std::int64_t faultySize(int handle) {
  if (failed(faultFor(Operation::size, pathOfHandle(handle)))) return -1;
  return kHostOperations.size(handle);
}

// A failed close closes the handle all the same, as on the host.
int faultyClose(int handle) {
  const FaultRule* rule = faultFor(Operation::close, pathOfHandle(handle));
  handlePaths().erase(handle);
  const int result = kHostOperations.close(handle);
  return failed(rule) ? -1 : result;
}

int faultyRemove(const char* path) {
  if (failed(faultFor(Operation::remove, path))) return -1;
  return kHostOperations.remove(path);
}

int faultyRename(const char* from, const char* to) {
  if (failed(faultFor(Operation::rename, from, to))) return -1;
  return kHostOperations.rename(from, to);
}

int faultyStat(const char* path, FileStatus& status) {
  if (failed(faultFor(Operation::stat, path))) return -1;
  return kHostOperations.stat(path, status);
}

int faultyLstat(const char* path, FileStatus& status) {
  if (failed(faultFor(Operation::lstat, path))) return -1;
  return kHostOperations.lstat(path, status);
}

int faultyDirectoryStatus(const char* path, FileStatus& status) {
  if (failed(faultFor(Operation::directoryStatus, path))) return -1;
  return kHostOperations.directoryStatus(path, status);
}

int faultyList(const char* path, std::vector<std::string>& names) {
  if (failed(faultFor(Operation::list, path))) return -1;
  return kHostOperations.list(path, names);
}

int faultyMayExecute(const char* path) {
  if (failed(faultFor(Operation::execute, path))) return -1;
  return kHostOperations.mayExecute(path);
}

int faultyCurrentDirectory(std::string& path) {
  if (failed(faultFor(Operation::currentDirectory, nullptr))) return -1;
  return kHostOperations.currentDirectory(path);
}

std::uint32_t faultyLargestFreeBlock() {
  const FaultRule* rule = faultFor(Operation::memory, nullptr);
  return rule != nullptr ? rule->freeBytes : kHostOperations.largestFreeBlock();
}

constexpr FileOperations kFaultyOperations = {
    faultyOpen,
    faultyCreate,
    faultyRead,
    faultyWrite,
    faultySeek,
    faultySize,
    faultyClose,
    faultyRemove,
    faultyRename,
    faultyStat,
    faultyLstat,
    faultyDirectoryStatus,
    faultyList,
    faultyMayExecute,
    faultyCurrentDirectory,
    faultyLargestFreeBlock,
    hostLock,
    hostDuplicate,
    hostHandleStatus,
    hostReadLink,
};

// ---------------------------------------------------------------- the table in use

// The rules of RAS_FAULT, when it is set, over the host operations.
FileOperations startingTable() {
  const char* rules = std::getenv("RAS_FAULT");
  if (rules == nullptr || *rules == 0) return kHostOperations;
  if (!readRules(rules, faultRules())) {
    const std::string line = std::string("RAS_FAULT: no rules in \"") + rules + "\"\n";
    [[maybe_unused]] const ssize_t ignored = ::write(2, line.data(), line.size());
    std::_Exit(125);
  }
  return kFaultyOperations;
}

FileOperations& table() {
  static FileOperations operations = startingTable();
  return operations;
}

}  // namespace

const FileOperations& hostFileOperations() {
  return kHostOperations;
}

const FileOperations& fileOperations() {
  return table();
}

FileOperations setFileOperations(const FileOperations& operations) {
  const FileOperations previous = table();
  table() = operations;
  return previous;
}

bool injectFaults(std::string_view rules) {
  std::vector<FaultRule> read;
  if (!readRules(rules, read)) return false;
  faultRules() = std::move(read);
  handlePaths().clear();
  table() = faultRules().empty() ? kHostOperations : kFaultyOperations;
  return true;
}

}  // namespace dos
