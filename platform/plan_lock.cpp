// The lock of a plan over POSIX: flock on the lock file, taken through the
// table of host operations. flock belongs to the open file, not to the
// process, so a child started by the holder (which never inherits the handle:
// every handle is closed on exec) cannot take it either.
#include "platform/plan_lock.h"

#include <cerrno>
#include <charconv>

#include "platform/file_operations.h"
#include "platform/files.h"
#include "platform/internal.h"

namespace dos {

namespace {

// The holder's line, padded to a fixed size so that a shorter line written
// later needs no truncation.
constexpr std::size_t kRecordSize = 64;

PlanLockHolder readHolder(int handle) {
  const FileOperations& host = fileOperations();
  PlanLockHolder holder;
  char record[kRecordSize] = {};
  if (host.seek(handle, 0, Origin::start) != 0) return holder;
  const std::int64_t got = host.read(handle, record, sizeof record);
  if (got <= 0) return holder;
  const std::string_view text(record, static_cast<std::size_t>(got));
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return holder;
  long process = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + blank, process);
  if (error != std::errc() || end != text.data() + blank || process <= 0) return holder;
  holder.process = process;
  std::string_view doing = text.substr(blank + 1);
  doing = doing.substr(0, doing.find_first_of(" \r\n"));
  holder.doing = std::string(doing);
  return holder;
}

}  // namespace

int takePlanLock(std::string_view name, std::string_view doing, PlanLock& lock,
                 PlanLockHolder& holder) {
  internal::checkTermination();
  releasePlanLock(lock);
  holder = PlanLockHolder{};
  std::string path;
  if (const int status = hostPath(name, path); status != kSuccess) return status;
  const FileOperations& host = fileOperations();
  // Open it as it is: creating it anew would empty a holder's line.
  int fd = host.open(path.c_str(), Access::readWrite);
  if (fd < 0 && errno == ENOENT) {
    fd = host.create(path.c_str(), true);
    if (fd < 0 && errno == EEXIST) fd = host.open(path.c_str(), Access::readWrite);
  }
  if (fd < 0) return statusFromErrno(errno);
  if (host.lock(fd) != 0) {
    holder = readHolder(fd);
    holder.held = true;
    host.close(fd);
    return kAccessDenied;
  }
  std::string record = std::to_string(internal::processNumber()) + " " + std::string(doing);
  record.resize(kRecordSize - 2, ' ');
  record += "\r\n";
  // The line is a courtesy to whoever finds the lock taken: the lock holds
  // whether it could be written or not.
  if (host.seek(fd, 0, Origin::start) == 0) host.write(fd, record.data(), record.size());
  lock.handle = fd;
  return kSuccess;
}

void releasePlanLock(PlanLock& lock) {
  if (lock.handle < 0) return;
  fileOperations().close(lock.handle);
  lock.handle = -1;
}

}  // namespace dos
