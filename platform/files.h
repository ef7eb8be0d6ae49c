// The DOS file services over the host's files: attributes, opening, reading,
// writing and the rest, the temp files put in place when complete, the
// directory search and text files. They take DOS names as the DOS view
// resolves them (platform/view.h) and return DOS status codes
// (platform/status.h); this header brings both.
//
// The host's files are reached through the table of
// platform/file_operations.h, which tests may replace.
//
// Attributes: directory 10h; a host name beginning with "." hidden (02h); a
// file that the user cannot write, or that has no write permission at all,
// read-only (01h); a regular file archive (20h). The file services honour
// read-only as DOS does: no writing, truncating, replacing or deleting.
//
// Every service checks for a termination request first (platform/runtime.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_operations.h"  // Access, Origin
#include "platform/status.h"
#include "platform/view.h"

namespace dos {

// ---------------------------------------------------------------- attributes
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

// ---------------------------------------------------------------- file services
using Handle = int;
inline constexpr Handle kNoHandle = -1;

// Opens an existing file: 2 when it does not exist, 3 when its directory does
// not, 5 for a directory or for writing a read-only file.
int openFile(std::string_view name, Access access, Handle& handle);
// Opens an existing file for reading when it is a regular file, symbolic links
// followed. For anything else under the name (a FIFO, a device, a socket, a
// directory) `regular` is false and nothing is opened, so nothing waits for a
// FIFO's writer; the status is then 0.
int openRegularFile(std::string_view name, Handle& handle, bool& regular);
// Creates a new file or truncates an existing one, opened for reading and writing.
int createFile(std::string_view name, Handle& handle);
// Reads up to count bytes; `done` tells how many arrived (0 at end of file).
int readFile(Handle handle, void* buffer, std::size_t count, std::size_t& done);
// Writes count bytes; a short write (disk full) returns kDiskFull.
int writeFile(Handle handle, const void* buffer, std::size_t count);
int seekFile(Handle handle, std::int64_t offset, Origin origin, std::int64_t* position = nullptr);
int fileSize(Handle handle, std::int64_t& size);
int closeFile(Handle handle);
int deleteFile(std::string_view name);
// Renames `from` to `to`, replacing `to` when it exists (atomic on one file system).
int renameFile(std::string_view from, std::string_view to);
int getAttributes(std::string_view name, std::uint8_t& attributes);
// The size in bytes and the time of the last change (whole seconds since
// 1970-01-01 00:00 UTC) of an existing file: what tells a file apart from one
// put in its place. 5 for a directory.
int fileIdentity(std::string_view name, std::int64_t& size, std::int64_t& modified);
// Which host file an existing entry is: the names of one file, however each is
// spelt (an alias, another letter case, a hard or symbolic link), give equal
// keys, and no two files do. Returns a status as fileIdentity does, but takes
// directories too.
struct FileKey {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileKey&) const = default;
};
int fileKey(std::string_view name, FileKey& key);
// The bytes this user may still write on the disk that holds an existing file
// or directory (a closing "\" allowed), and which disk that is: two names on
// one disk give the same `disk`.
int freeSpace(std::string_view name, std::uint64_t& bytes, std::uint64_t& disk);

// ---------------------------------------------------------------- temp files
// A file built beside its destination and put in place only when complete:
// createTempBeside creates the destination's temp file (tempNameFor) and
// returns its DOS name in tempName. Until commitTemp or discardTemp, the
// platform removes the file itself on every abnormal end (signals included).
// A destination that is a symbolic link stands for the file it points to: the
// temp file is made beside that file and renamed onto it, and the link stays.
//
// A temp file is locked from its creation until it is renamed or removed
// (closing it keeps the lock), and only the file created is ever renamed or
// removed under its name. A temp file of that name left by a run that was
// killed outright (no lock) is removed first. One that a running program
// still builds, such as a second file built beside the same destination, is
// left alone, and the next of nine variants of the name is taken (OUT.T1$,
// OUT.T2$, ...; a leftover under a variant is removed the same way); 5 when
// none is free.
int createTempBeside(std::string_view destination, Handle& handle, std::string& tempName);
// The temp file of a destination, in the directory of the file it stands for:
// its name with the extension's first and last characters and "$" (C:\PIC\A.TGS
// gives C:\PIC\A.TS$, A.TGA A.TA$, INDEX.BAT INDEX.BT$, OUT OUT.$$$), so
// "*.??$" finds every temp file of a folder, the variants too. An extension
// ending in "$" gets "_" there instead.
std::string tempNameFor(std::string_view destination);
// Renames the (closed) temp file over the destination (over the file a
// symbolic link points to). 2 when the name no longer holds the file created.
int commitTemp(std::string_view tempName, std::string_view destination);
// Deletes the temp file (closing is the caller's job); errors are ignored, and
// a file that could not be deleted is removed at the end of the run.
void discardTemp(std::string_view tempName);

// Whether an existing entry is a device, a FIFO or a socket (symbolic links
// followed): an output to it is written directly, since a file renamed onto
// its name would replace it. False, with status 0, when nothing has the name.
int isSpecialFile(std::string_view name, bool& special);

// ---------------------------------------------------------------- directory search
struct FindEntry {
  std::string name;      // DOS 8.3 name, no directory
  std::string hostName;  // the entry's name on the host (its long name)
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;
};

// The running state of one search (findFirst / findNext).
struct FindState {
  std::vector<FindEntry> entries;  // matching entries, in sorted host-name order
  std::size_t next = 0;
};

// Searches the directory of `pattern` for names matching its last component,
// as Windows matches: against the 8.3 name with the DOS rules for "?" and "*",
// or, when it has wildcards, against the host name with the ordinary ones
// (letter case ignored), each entry listed once; a plain name finds the entry
// it names as a path does. Normal files are always
// found; hidden, system and directory entries only when `attributes` asks for
// them. Returns 0 with the first entry, 18 when nothing (more) matches, 3 when
// the directory does not exist.
int findFirst(std::string_view pattern, std::uint8_t attributes, FindState& state,
              FindEntry& found);
int findNext(FindState& state, FindEntry& found);

// ---------------------------------------------------------------- text files
// Lines end at CR LF, CR or LF; a Ctrl-Z (26) ends the file. The reader also
// keeps count of the bytes its lines took, line ends included, so that a
// reader can be started again where an earlier one stopped.
struct TextReader {
  Handle handle = kNoHandle;
  std::vector<char> buffer;
  std::size_t position = 0;
  std::size_t filled = 0;
  bool ended = false;
  std::int64_t consumed = 0;  // the file position after the last line read
  bool lineEnded = false;     // the last line read had a line end
};

inline constexpr std::size_t kTextBlockSize = 65536;

int openTextFile(std::string_view name, TextReader& reader);
// Starts a reader on a file already open, at its current position, which is
// `position` bytes into the file; it reads blocks of `blockSize` bytes.
// Closing the handle stays with the caller.
void startTextReader(TextReader& reader, Handle handle, std::int64_t position,
                     std::size_t blockSize = kTextBlockSize);
// Reads the next line without its line end; keeps its first maxLength
// characters and skips the rest. Returns false at the end of the file (status
// 0) or on a read error (status set).
bool readTextLine(TextReader& reader, std::string& line, std::size_t maxLength, int& status);
int closeTextFile(TextReader& reader);

}  // namespace dos
