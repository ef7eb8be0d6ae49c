// The host operations of the table on POSIX systems; see file_operations.h.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_operations.h"

namespace dos {

namespace {

// Wraps POSIX file calls in small functions and hands them out as one constant table through
// hostFileOperations. The wrappers keep no state between calls: an open file is a bare descriptor,
// which the caller owns and must close. Those that can fail return a negative value with the
// reason in errno, so a caller has to read errno before its next call. Path and handle lookups
// both go through fillStatus, which makes their results comparable field by field.
int hostOpen(const char* path, Access access) {
  const int flags = access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
  return ::open(path, flags | O_CLOEXEC | O_NOCTTY);
}

int hostCreate(const char* path, bool exclusive) {
  // With O_EXCL an existing name fails with EEXIST, which createTempBeside takes as the sign of a
  // held temp name; without it the old content is cut to nothing.
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | (exclusive ? O_EXCL : O_TRUNC);
  return ::open(path, flags, 0666);
}

// May return fewer bytes than asked for, or fail with EINTR; readFile loops over both.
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
  // Device and inode together identify a file whatever its name; stillOurs and removeLeftoverTemp
  // compare the pair.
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
  // readdir returns null both at the end and on an error, and only errno tells them apart, so it
  // must be zero before the loop.
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    names.emplace_back(name);
  }
  // Saved because closedir may overwrite it.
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
    // Only a buffer that is too small is worth another try; doubling from 4096 ends after a try
    // with 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return -1;
    buffer.resize(buffer.size() * 2);
  }
}

// The lock belongs to the open file, not the descriptor: duplicates share it, and it lasts until
// the last of them is closed. A lock held elsewhere fails at once instead of waiting.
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
    // readlink cuts a long target without an error, so a full buffer may be incomplete: 256 bytes
    // returned into 256 leads to a retry with 512.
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

std::int64_t hostFreeSpace(const char* path) {
  struct statvfs fs {};
  if (::statvfs(path, &fs) != 0) return -1;
  // Widened before multiplying: 2,000,000 blocks of 4096 bytes are 8,192,000,000, too many for 32
  // bits.
  const auto bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
  return bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX
                                                            : static_cast<std::int64_t>(bytes);
}

}  // namespace

const FileOperations& hostFileOperations() {
  // Entries are matched by position, so their order must follow the members of FileOperations;
  // swapping two of the same signature, such as hostStat and hostLstat, would still compile.
  static constexpr FileOperations kHostOperations = {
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
      hostFreeSpace,
  };
  return kHostOperations;
}

}  // namespace dos
