// The table of host operations behind the file services.
//
// The file services (openFile, readFile, writeFile, ...), the DOS view of the
// directories (their listings, the looks at their entries, the current
// directory), the search for programs to start, the memory check
// (largestFreeBlock) and the free space of a file system reach the host only through this table of
// plain function pointers, so that a test can make any one of them fail: a failed open, read,
// write, seek or close, a full disk, a file that cannot be deleted, a folder
// that cannot be listed, a heap with little room. The table's operations work
// on host paths and handles;
// they know nothing of DOS names, attributes or status codes, which stay with
// the services above them. A failure returns -1 and sets errno, which the
// services turn into their DOS status (ENOSPC is kDiskFull, EIO a read or
// write fault, and so on).
//
// Two ways in:
// - In process (unit tests): setFileOperations puts a table of the test's own
//   in place, usually a copy of hostFileOperations with one entry replaced; or
//   injectFaults puts the fault rules below over the host table.
// - In a program started by a test: the environment variable RAS_FAULT, read
//   once at start-up, holds the same rules. A value that cannot be read ends
//   the program at once with exit code 125 and a line on standard error, so a
//   mistyped rule never passes for a run without faults. The programs that a
//   program starts (rasbat's) inherit the variable, and each counts its calls
//   from 1 on its own.
//
// The rules:
//   rules     = rule { "," rule }
//   rule      = operation ":" count [ "+" ] ":" error [ ":" path ]
//   operation = open | create | read | write | seek | size | close | delete
//               | rename | stat | lstat | dirstat | list | execute | cwd
//               | memory | free
//   count     = which call fails, counted from 1 among the calls of that
//               operation that the rule's path matches; with "+" that call and
//               every later one (a disk once full stays full)
//   error     = an errno name: EACCES EBADF EBUSY EDQUOT EEXIST EFBIG EINVAL EIO
//               EISDIR EMFILE ENFILE ENOENT ENOMEM ENOSPC ENOTDIR EPERM EROFS
//               EXDEV; for memory and free, a number of bytes: the free memory
//               or the free space on disk that the matching checks report
//   path      = the rule counts only calls on a host path that contains this
//               text, letter case ignored (read, write, seek, size and close:
//               the path the handle was opened or created with; rename: either
//               name); without it every call counts
// Examples:
//   RAS_FAULT=write:3:ENOSPC         the 3rd write fails, the disk full
//   RAS_FAULT=write:1+:ENOSPC:.TS$   every write to a stamp being built fails
//   RAS_FAULT=open:1:EIO:photos.txt  the first open of PHOTOS.TXT fails
//   RAS_FAULT=memory:1+:1000         every memory check finds 1000 bytes free
//   RAS_FAULT=free:1+:20000000:/tmp  20 MB free on the disk that holds /tmp
//   RAS_FAULT=list:1+:EACCES:/photos a folder PHOTOS that cannot be listed
// Operations: create is the creation of a file (createFile, createTempBeside),
// size the size of an open file (fileSize), delete the removal of a file
// (deleteFile, discardTemp), stat the look at a named entry that every service
// taking a name makes to see what it is, lstat the look at an entry itself
// (a symbolic link not followed) where a folder cannot be listed and where a
// command-line word is tried as a host path, dirstat the look at a directory
// that the DOS view makes before it uses its listing, list the reading of a
// directory's names, execute the check that a program may be started, cwd
// the reading of the current directory (without a path; when it fails, the
// current directory is the root), free the free space of the file system
// that holds a path (the path asked about; memory and free only report, they
// never fail).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// How a file is opened, and where a seek counts from (the DOS services' modes).
enum class Access { read = 0, write = 1, readWrite = 2 };
enum class Origin { start = 0, current = 1, end = 2 };

// What the file services need to know of a host entry.
struct FileStatus {
  bool directory = false;
  bool regular = false;   // a regular file (not a device, pipe or socket)
  bool writable = false;  // a file this user may write that somebody may write at all
  std::int64_t size = 0;
  std::int64_t modified = 0;  // time of the last change, seconds since 1970-01-01 00:00 UTC
  std::int64_t modifiedNanoseconds = 0;  // within that second
  // Time of the last change of the entry itself (content, links, permissions;
  // for a directory, its names too), as modified.
  std::int64_t changed = 0;
  std::int64_t changedNanoseconds = 0;
  // Which file it is: two names of one file (links, aliases) give the same pair.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

struct FileOperations {
  // An existing file opened for `access`; the handle, or -1.
  int (*open)(const char* path, Access access);
  // A file opened for reading and writing, made empty, created when missing;
  // with `exclusive`, a path that exists fails with EEXIST. The handle, or -1.
  int (*create)(const char* path, bool exclusive);
  // Up to count bytes: how many came (0 at the end of the file), or -1.
  std::int64_t (*read)(int handle, void* buffer, std::size_t count);
  // Up to count bytes: how many were written (fewer when the disk is full), or -1.
  std::int64_t (*write)(int handle, const void* buffer, std::size_t count);
  // The new position, or -1.
  std::int64_t (*seek)(int handle, std::int64_t offset, Origin origin);
  // The size of an open file, or -1.
  std::int64_t (*size)(int handle);
  // 0, or -1 (the handle is closed all the same).
  int (*close)(int handle);
  // Removes a file; 0 or -1.
  int (*remove)(const char* path);
  // Renames, replacing `to` when it exists; 0 or -1.
  int (*rename)(const char* from, const char* to);
  // What the entry at the path is, symbolic links followed; 0 or -1.
  int (*stat)(const char* path, FileStatus& status);
  // The same for the entry itself: a symbolic link is not followed (and is
  // neither directory nor regular file); 0 or -1.
  int (*lstat)(const char* path, FileStatus& status);
  // What the directory at the path is, as stat, for the DOS view, which
  // keeps a listing while the directory's identity and times stay; a call of
  // its own, so that the rules for stat count only the services' looks.
  int (*directoryStatus)(const char* path, FileStatus& status);
  // The names of the directory at the path, without "." and "..", in the
  // order the host gives them; 0, or -1 when it cannot be opened or read to
  // its end (the names read until then are kept).
  int (*list)(const char* path, std::vector<std::string>& names);
  // 0 when this user may execute the file at the path, else -1.
  int (*mayExecute)(const char* path);
  // The host path of the current directory; 0 or -1.
  int (*currentDirectory)(std::string& path);
  // Size in bytes of the largest block the program may take from its heap.
  std::uint32_t (*largestFreeBlock)();
  // Takes the lock that marks a file in use, without waiting; it holds until
  // the handle and every duplicate of it are closed. 0, or -1 when another
  // open of the file holds it.
  int (*lock)(int handle);
  // A second handle on the same open file (its position and lock shared); the
  // handle, or -1.
  int (*duplicate)(int handle);
  // What the open file is, as stat tells of a named entry (`writable` left
  // false); 0 or -1.
  int (*handleStatus)(int handle, FileStatus& status);
  // The text of the symbolic link at the path; 0, or -1 (EINVAL for an entry
  // that is no symbolic link).
  int (*readLink)(const char* path, std::string& target);
  // The bytes this user may still write on the file system that holds the
  // entry at the path, or -1.
  std::int64_t (*freeSpace)(const char* path);
};

// The operations of the host itself (POSIX). A replacement entry calls these
// for everything it does not make fail.
const FileOperations& hostFileOperations();

// The table the services use now.
const FileOperations& fileOperations();

// Puts `operations` in place of the table in use and returns the one it
// replaced, for the test to put back.
FileOperations setFileOperations(const FileOperations& operations);

// Puts the fault rules (the grammar above) over the host operations, with
// every count starting again; an empty text takes them away. A rule with a
// path knows the handles opened from then on. False, and nothing changed, when
// the text is not made of rules.
bool injectFaults(std::string_view rules);

}  // namespace dos
