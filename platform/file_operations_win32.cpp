// The host operations of the table on Windows; see file_operations.h. Open
// files are the C run time's descriptors over Windows handles; paths are the
// layer's UTF-8 "/" paths, handed to the wide-character API.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/file_operations.h"
#include "platform/internal_win32.h"

namespace dos {

namespace {

using internal::failWithLastError;
using internal::wideOf;

// Files are opened with every kind of sharing, deletion and renaming
// included, as POSIX files are: a temp file whose lock is held by a second
// handle is renamed onto its destination all the same.
int openShared(const char* path, DWORD access, DWORD disposition, int flags) {
  const HANDLE file = ::CreateFileW(wideOf(path).c_str(), access,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A directory, or a file being deleted, is denied as on POSIX.
    errno = error == ERROR_ACCESS_DENIED ? EACCES : internal::errnoOfWindowsError(error);
    return -1;
  }
  const int handle = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
  if (handle < 0) {
    ::CloseHandle(file);
    errno = EMFILE;
  }
  return handle;
}

int hostOpen(const char* path, Access access) {
  const DWORD rights = access == Access::read    ? GENERIC_READ
                       : access == Access::write ? GENERIC_WRITE
                                                 : GENERIC_READ | GENERIC_WRITE;
  const int flags = access == Access::read    ? _O_RDONLY
                    : access == Access::write ? _O_WRONLY
                                              : _O_RDWR;
  return openShared(path, rights, OPEN_EXISTING, flags);
}

int hostCreate(const char* path, bool exclusive) {
  return openShared(path, GENERIC_READ | GENERIC_WRITE, exclusive ? CREATE_NEW : CREATE_ALWAYS,
                    _O_RDWR);
}

unsigned int chunk(std::size_t count) {
  return count > INT_MAX ? INT_MAX : static_cast<unsigned int>(count);
}

std::int64_t hostRead(int handle, void* buffer, std::size_t count) {
  return ::_read(handle, buffer, chunk(count));
}

std::int64_t hostWrite(int handle, const void* buffer, std::size_t count) {
  return ::_write(handle, buffer, chunk(count));
}

std::int64_t hostSeek(int handle, std::int64_t offset, Origin origin) {
  const int whence = origin == Origin::start     ? SEEK_SET
                     : origin == Origin::current ? SEEK_CUR
                                                 : SEEK_END;
  return ::_lseeki64(handle, offset, whence);
}

std::int64_t hostSize(int handle) {
  return ::_filelengthi64(handle);
}

int hostClose(int handle) {
  return ::_close(handle);
}

int hostRemove(const char* path) {
  return ::DeleteFileW(wideOf(path).c_str()) ? 0 : failWithLastError();
}

int hostRename(const char* from, const char* to) {
  return ::MoveFileExW(wideOf(from).c_str(), wideOf(to).c_str(), MOVEFILE_REPLACE_EXISTING)
             ? 0
             : failWithLastError();
}

// 100-nanosecond ticks since 1601 as seconds and nanoseconds since 1970.
void unixTime(const FILETIME& time, std::int64_t& seconds, std::int64_t& nanoseconds) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime) -
      116444736000000000LL;
  seconds = ticks / 10000000;
  nanoseconds = ticks % 10000000 * 100;
  if (nanoseconds < 0) {
    --seconds;
    nanoseconds += 1000000000;
  }
}

int statusOfHandle(HANDLE file, FileStatus& status, bool itself);

// What the entry at the path is; with `itself`, a symbolic link (a reparse
// point) is not followed and counts as neither directory nor regular file.
int statusOf(const char* path, FileStatus& status, bool itself) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (itself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const HANDLE file = ::CreateFileW(wideOf(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failWithLastError();
  const int result = statusOfHandle(file, status, itself);
  ::CloseHandle(file);
  return result;
}

int statusOfHandle(HANDLE file, FileStatus& status, bool itself) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return failWithLastError();
  const DWORD type = ::GetFileType(file);
  status = FileStatus{};
  const bool link = itself && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  status.directory = !link && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.regular = !link && !status.directory && type == FILE_TYPE_DISK;
  status.writable = status.regular && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                          info.nFileSizeLow);
  unixTime(info.ftLastWriteTime, status.modified, status.modifiedNanoseconds);
  // Windows keeps no time of the last change of the entry itself; the later
  // of its creation (a file copied or moved in) and its last write stands in.
  std::int64_t created = 0, createdNanoseconds = 0;
  unixTime(info.ftCreationTime, created, createdNanoseconds);
  status.changed = status.modified;
  status.changedNanoseconds = status.modifiedNanoseconds;
  if (created > status.changed ||
      (created == status.changed && createdNanoseconds > status.changedNanoseconds)) {
    status.changed = created;
    status.changedNanoseconds = createdNanoseconds;
  }
  status.device = info.dwVolumeSerialNumber;
  status.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return 0;
}

int hostStat(const char* path, FileStatus& status) {
  return statusOf(path, status, false);
}

int hostLstat(const char* path, FileStatus& status) {
  return statusOf(path, status, true);
}

int hostList(const char* path, std::vector<std::string>& names) {
  std::wstring pattern = wideOf(path);
  if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'/';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return failWithLastError();
  do {
    const wchar_t* name = found.cFileName;
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
    names.push_back(internal::utf8Of(name));
  } while (::FindNextFileW(search, &found));
  const DWORD error = ::GetLastError();
  ::FindClose(search);
  if (error == ERROR_NO_MORE_FILES) return 0;
  errno = internal::errnoOfWindowsError(error);
  return -1;
}

// Every regular file may be started; whether it is a program the start tells.
int hostMayExecute(const char* path) {
  FileStatus status;
  if (hostStat(path, status) != 0) return -1;
  if (status.regular) return 0;
  errno = EACCES;
  return -1;
}

int hostCurrentDirectory(std::string& path) {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return failWithLastError();
  std::wstring buffer(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, buffer.data());
  if (length == 0 || length >= size) return failWithLastError();
  buffer.resize(length);
  path = internal::hostPathOf(buffer);
  if (path.size() > 3 && path.back() == '/') path.pop_back();
  return 0;
}

// The mark of a file in use: a lock on one byte far beyond any content, so
// that it holds nobody off the file's data.
int hostLock(int handle) {
  const auto file = reinterpret_cast<HANDLE>(::_get_osfhandle(handle));
  OVERLAPPED where{};
  where.Offset = 0xFFFFFFFEu;
  where.OffsetHigh = 0x7FFFFFFFu;
  if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    return 0;
  }
  return failWithLastError();
}

// A second descriptor of the same file object, which shares its lock.
int hostDuplicate(int handle) {
  return ::_dup(handle);
}

int hostHandleStatus(int handle, FileStatus& status) {
  const int result =
      statusOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(handle)), status, false);
  status.writable = false;
  return result;
}

// Symbolic links of Windows are not followed by the file services: an output
// named by one replaces the link itself.
int hostReadLink(const char*, std::string&) {
  errno = EINVAL;
  return -1;
}

// A fixed figure: the heap grows on demand, and the programs' plans (how many
// row buffers the scaler keeps, say) must not depend on the machine.
std::uint32_t hostLargestFreeBlock() {
  return 64u << 20;
}

std::int64_t hostFreeSpace(const char* path) {
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(wideOf(path).c_str(), &available, nullptr, nullptr)) {
    return failWithLastError();
  }
  return available.QuadPart > static_cast<ULONGLONG>(INT64_MAX)
             ? INT64_MAX
             : static_cast<std::int64_t>(available.QuadPart);
}

}  // namespace

const FileOperations& hostFileOperations() {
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
