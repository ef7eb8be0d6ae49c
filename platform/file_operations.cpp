// The table of host operations behind the file services: the table in use,
// and the fault rules of RAS_FAULT and injectFaults laid over the host
// operations (file_operations_posix.cpp, file_operations_win32.cpp).
//
// Divisions: the fault rules (reading them, and the operations that apply
// them); the table in use.
#include "platform/file_operations.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace dos {

namespace {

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
  memory,
  freeSpace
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
    {"free", Operation::freeSpace},
};

struct ErrorName {
  std::string_view name;
  int error;
};
constexpr ErrorName kErrorNames[] = {
    {"EACCES", EACCES}, {"EBADF", EBADF},     {"EBUSY", EBUSY},   {"EEXIST", EEXIST},
    {"EFBIG", EFBIG},   {"EINVAL", EINVAL},   {"EIO", EIO},       {"EISDIR", EISDIR},
    {"EMFILE", EMFILE}, {"ENFILE", ENFILE},   {"ENOENT", ENOENT}, {"ENOMEM", ENOMEM},
    {"ENOSPC", ENOSPC}, {"ENOTDIR", ENOTDIR}, {"EPERM", EPERM},   {"EROFS", EROFS},
    {"EXDEV", EXDEV},
#ifdef EDQUOT  // a quota is no error of every host
    {"EDQUOT", EDQUOT},
#endif
};

struct FaultRule {
  Operation operation = Operation::open;
  std::uint64_t count = 1;      // the matching call that fails first
  bool andLater = false;        // every matching call after it fails too
  int error = 0;                // errno of the failure
  std::uint64_t freeBytes = 0;  // memory and free: what the matching checks report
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
  if (rule.operation == Operation::memory || rule.operation == Operation::freeSpace) {
    const std::uint64_t largest =
        rule.operation == Operation::memory ? 0xFFFFFFFFu : std::uint64_t{INT64_MAX};
    if (!readCount(error, rule.freeBytes) || rule.freeBytes > largest) return false;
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
  const int handle = hostFileOperations().open(path, access);
  if (handle >= 0) handlePaths()[handle] = path;
  return handle;
}

int faultyCreate(const char* path, bool exclusive) {
  if (failed(faultFor(Operation::create, path))) return -1;
  const int handle = hostFileOperations().create(path, exclusive);
  if (handle >= 0) handlePaths()[handle] = path;
  return handle;
}

std::int64_t faultyRead(int handle, void* buffer, std::size_t count) {
  if (failed(faultFor(Operation::read, pathOfHandle(handle)))) return -1;
  return hostFileOperations().read(handle, buffer, count);
}

std::int64_t faultyWrite(int handle, const void* buffer, std::size_t count) {
  if (failed(faultFor(Operation::write, pathOfHandle(handle)))) return -1;
  return hostFileOperations().write(handle, buffer, count);
}

std::int64_t faultySeek(int handle, std::int64_t offset, Origin origin) {
  if (failed(faultFor(Operation::seek, pathOfHandle(handle)))) return -1;
  return hostFileOperations().seek(handle, offset, origin);
}

std::int64_t faultySize(int handle) {
  if (failed(faultFor(Operation::size, pathOfHandle(handle)))) return -1;
  return hostFileOperations().size(handle);
}

// A failed close closes the handle all the same, as on the host.
int faultyClose(int handle) {
  const FaultRule* rule = faultFor(Operation::close, pathOfHandle(handle));
  handlePaths().erase(handle);
  const int result = hostFileOperations().close(handle);
  return failed(rule) ? -1 : result;
}

int faultyRemove(const char* path) {
  if (failed(faultFor(Operation::remove, path))) return -1;
  return hostFileOperations().remove(path);
}

int faultyRename(const char* from, const char* to) {
  if (failed(faultFor(Operation::rename, from, to))) return -1;
  return hostFileOperations().rename(from, to);
}

int faultyStat(const char* path, FileStatus& status) {
  if (failed(faultFor(Operation::stat, path))) return -1;
  return hostFileOperations().stat(path, status);
}

int faultyLstat(const char* path, FileStatus& status) {
  if (failed(faultFor(Operation::lstat, path))) return -1;
  return hostFileOperations().lstat(path, status);
}

int faultyDirectoryStatus(const char* path, FileStatus& status) {
  if (failed(faultFor(Operation::directoryStatus, path))) return -1;
  return hostFileOperations().directoryStatus(path, status);
}

int faultyList(const char* path, std::vector<std::string>& names) {
  if (failed(faultFor(Operation::list, path))) return -1;
  return hostFileOperations().list(path, names);
}

int faultyMayExecute(const char* path) {
  if (failed(faultFor(Operation::execute, path))) return -1;
  return hostFileOperations().mayExecute(path);
}

int faultyCurrentDirectory(std::string& path) {
  if (failed(faultFor(Operation::currentDirectory, nullptr))) return -1;
  return hostFileOperations().currentDirectory(path);
}

std::uint32_t faultyLargestFreeBlock() {
  const FaultRule* rule = faultFor(Operation::memory, nullptr);
  return rule != nullptr ? static_cast<std::uint32_t>(rule->freeBytes)
                         : hostFileOperations().largestFreeBlock();
}

std::int64_t faultyFreeSpace(const char* path) {
  const FaultRule* rule = faultFor(Operation::freeSpace, path);
  return rule != nullptr ? static_cast<std::int64_t>(rule->freeBytes)
                         : hostFileOperations().freeSpace(path);
}

// The lock, duplicates, the status of an open file and links have no fault
// rules of their own.
int faultyLock(int handle) {
  return hostFileOperations().lock(handle);
}

int faultyDuplicate(int handle) {
  return hostFileOperations().duplicate(handle);
}

int faultyHandleStatus(int handle, FileStatus& status) {
  return hostFileOperations().handleStatus(handle, status);
}

int faultyReadLink(const char* path, std::string& target) {
  return hostFileOperations().readLink(path, target);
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
    faultyLock,
    faultyDuplicate,
    faultyHandleStatus,
    faultyReadLink,
    faultyFreeSpace,
};

// ---------------------------------------------------------------- the table in use

// The rules of RAS_FAULT, when it is set, over the host operations.
FileOperations startingTable() {
  const char* rules = std::getenv("RAS_FAULT");
  if (rules == nullptr || *rules == 0) return hostFileOperations();
  if (!readRules(rules, faultRules())) {
    const std::string line = std::string("RAS_FAULT: no rules in \"") + rules + "\"\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::_Exit(125);
  }
  return kFaultyOperations;
}

FileOperations& table() {
  static FileOperations operations = startingTable();
  return operations;
}

}  // namespace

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
  table() = faultRules().empty() ? hostFileOperations() : kFaultyOperations;
  return true;
}

}  // namespace dos
