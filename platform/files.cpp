// The DOS file services over POSIX: open / create / read / write / seek /
// close / delete / rename, attributes, the temp files that are put in
// place when complete, the directory search and text files.
//
// Names are resolved through the DOS view (view.cpp). The read-only attribute
// is honoured as DOS honours it: such a file is not opened for writing,
// truncated, replaced or deleted, also where the host would allow it (root).
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/file_operations.h"
#include "platform/internal.h"

namespace dos {

namespace {

using internal::ResolvedPath;

const FileOperations& host() {
  return fileOperations();
}

std::uint8_t attributesOf(std::string_view hostName, const FileStatus& st) {
  std::uint8_t attributes = 0;
  if (st.directory) {
    attributes |= kAttrDirectory;
  } else {
    if (st.regular) attributes |= kAttrArchive;
    if (!st.writable) attributes |= kAttrReadOnly;
  }
  if (!hostName.empty() && hostName[0] == '.') attributes |= kAttrHidden;
  return attributes;
}

bool isReadOnlyFile(const FileStatus& st) {
  return !st.directory && !st.writable;
}

// The status for a name that did not resolve to an existing entry: 2 when its
// directory exists, 3 when it does not.
int missingStatus(const ResolvedPath& resolved) {
  // Not found where nothing could be looked for: the folder is not readable.
  if (resolved.unlisted) return kAccessDenied;
  if (!resolved.parentExists()) return kPathNotFound;
  FileStatus st;
  if (host().stat(resolved.hostDirectory().c_str(), st) != 0 || !st.directory) {
    return kPathNotFound;
  }
  return kFileNotFound;
}

// Resolves a name that must stand for an existing entry other than the root.
int resolveExisting(std::string_view name, ResolvedPath& resolved, FileStatus& st) {
  if (const int status = internal::resolvePath(name, resolved); status != kSuccess) return status;
  if (resolved.parts.empty()) return kAccessDenied;  // the root directory
  if (resolved.trailingSeparator) return kPathNotFound;
  if (!resolved.complete()) return missingStatus(resolved);
  if (host().stat(resolved.hostPath().c_str(), st) != 0) {
    return errno == ENOENT ? missingStatus(resolved) : statusFromErrno(errno);
  }
  return kSuccess;
}

// Resolves a name that a file is to be created under or moved to: its
// directory must exist; an entry that exists must be a file that may be
// replaced. `exists` tells whether it does.
int resolveTarget(std::string_view name, ResolvedPath& resolved, bool& exists) {
  if (const int status = internal::resolvePath(name, resolved); status != kSuccess) return status;
  if (resolved.parts.empty()) return kAccessDenied;
  if (resolved.trailingSeparator || !resolved.parentExists()) return kPathNotFound;
  exists = resolved.complete();
  if (!exists) {
    return hasWildcards(resolved.parts.back().host) ? kPathNotFound : kSuccess;
  }
  FileStatus st;
  if (host().stat(resolved.hostPath().c_str(), st) != 0) {
    exists = false;
    return errno == ENOENT ? kSuccess : statusFromErrno(errno);
  }
  if (st.directory || isReadOnlyFile(st)) return kAccessDenied;
  return kSuccess;
}

int openStatus(int error) {
  return error == ENOENT ? kPathNotFound : statusFromErrno(error);
}

}  // namespace

// ---------------------------------------------------------------- file services

int openFile(std::string_view name, Access access, Handle& handle) {
  internal::checkTermination();
  handle = kNoHandle;
  ResolvedPath resolved;
  FileStatus st;
  if (const int status = resolveExisting(name, resolved, st); status != kSuccess) return status;
  if (st.directory) return kAccessDenied;
  if (access != Access::read && isReadOnlyFile(st)) return kAccessDenied;
  const int fd = host().open(resolved.hostPath().c_str(), access);
  if (fd < 0) return statusFromErrno(errno);
  handle = fd;
  return kSuccess;
}

int openRegularFile(std::string_view name, Handle& handle, bool& regular) {
  internal::checkTermination();
  handle = kNoHandle;
  regular = false;
  ResolvedPath resolved;
  FileStatus st;
  if (const int status = resolveExisting(name, resolved, st); status != kSuccess) return status;
  // A FIFO is never opened, so nothing waits for its writer. (Only a name
  // swapped for one between this look and the open could still hold it up.)
  if (!st.regular) return kSuccess;
  const int fd = host().open(resolved.hostPath().c_str(), Access::read);
  if (fd < 0) return statusFromErrno(errno);
  regular = true;
  handle = fd;
  return kSuccess;
}

int createFile(std::string_view name, Handle& handle) {
  internal::checkTermination();
  handle = kNoHandle;
  ResolvedPath resolved;
  bool exists = false;
  if (const int status = resolveTarget(name, resolved, exists); status != kSuccess) return status;
  const int fd = host().create(resolved.hostPath().c_str(), false);
  if (fd < 0) return openStatus(errno);
  if (!exists) internal::forgetDirectory(resolved.hostDirectory());
  handle = fd;
  return kSuccess;
}

int readFile(Handle handle, void* buffer, std::size_t count, std::size_t& done) {
  internal::checkTermination();
  done = 0;
  while (done < count) {
    const std::int64_t n = host().read(handle, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        internal::checkTermination();
        continue;
      }
      return errno == EIO ? kReadFault : statusFromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return kSuccess;
}

int writeFile(Handle handle, const void* buffer, std::size_t count) {
  internal::checkTermination();
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t n =
        host().write(handle, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        internal::checkTermination();
        continue;
      }
      return errno == EIO ? kWriteFault : statusFromErrno(errno);
    }
    if (n == 0) return kDiskFull;
    done += static_cast<std::size_t>(n);
  }
  return kSuccess;
}

int seekFile(Handle handle, std::int64_t offset, Origin origin, std::int64_t* position) {
  internal::checkTermination();
  const std::int64_t result = host().seek(handle, offset, origin);
  if (result < 0) return statusFromErrno(errno);
  if (position != nullptr) *position = result;
  return kSuccess;
}

int fileSize(Handle handle, std::int64_t& size) {
  internal::checkTermination();
  const std::int64_t result = host().size(handle);
  if (result < 0) return statusFromErrno(errno);
  size = result;
  return kSuccess;
}

int closeFile(Handle handle) {
  internal::checkTermination();
  if (host().close(handle) != 0 &&
      errno != EINTR) {  // after EINTR the handle is closed all the same
    return errno == EIO ? kWriteFault : statusFromErrno(errno);
  }
  return kSuccess;
}

int deleteFile(std::string_view name) {
  internal::checkTermination();
  ResolvedPath resolved;
  FileStatus st;
  if (const int status = resolveExisting(name, resolved, st); status != kSuccess) return status;
  if (st.directory || isReadOnlyFile(st)) return kAccessDenied;
  if (host().remove(resolved.hostPath().c_str()) != 0) return statusFromErrno(errno);
  internal::forgetDirectory(resolved.hostDirectory());
  return kSuccess;
}

int renameFile(std::string_view from, std::string_view to) {
  internal::checkTermination();
  ResolvedPath source, target;
  FileStatus st;
  if (const int status = resolveExisting(from, source, st); status != kSuccess) return status;
  bool exists = false;
  if (const int status = resolveTarget(to, target, exists); status != kSuccess) return status;
  if (host().rename(source.hostPath().c_str(), target.hostPath().c_str()) != 0) {
    return openStatus(errno);
  }
  internal::forgetDirectory(source.hostDirectory());
  internal::forgetDirectory(target.hostDirectory());
  return kSuccess;
}

int getAttributes(std::string_view name, std::uint8_t& attributes) {
  internal::checkTermination();
  ResolvedPath resolved;
  if (const int status = internal::resolvePath(name, resolved); status != kSuccess) return status;
  if (resolved.parts.empty()) {
    attributes = kAttrDirectory;
    return kSuccess;
  }
  if (!resolved.complete()) return missingStatus(resolved);
  FileStatus st;
  if (host().stat(resolved.hostPath().c_str(), st) != 0) {
    return errno == ENOENT ? missingStatus(resolved) : statusFromErrno(errno);
  }
  if (resolved.trailingSeparator && !st.directory) return kPathNotFound;
  attributes = attributesOf(resolved.parts.back().host, st);
  return kSuccess;
}

int fileIdentity(std::string_view name, std::int64_t& size, std::int64_t& modified) {
  internal::checkTermination();
  ResolvedPath resolved;
  FileStatus st;
  if (const int status = resolveExisting(name, resolved, st); status != kSuccess) return status;
  if (st.directory) return kAccessDenied;
  size = st.size;
  modified = st.modified;
  return kSuccess;
}

int fileKey(std::string_view name, FileKey& key) {
  internal::checkTermination();
  ResolvedPath resolved;
  FileStatus st;
  if (const int status = resolveExisting(name, resolved, st); status != kSuccess) return status;
  key.device = st.device;
  key.inode = st.inode;
  return kSuccess;
}

int freeSpace(std::string_view name, std::uint64_t& bytes, std::uint64_t& disk) {
  internal::checkTermination();
  bytes = 0;
  disk = 0;
  ResolvedPath resolved;
  if (const int status = internal::resolvePath(name, resolved); status != kSuccess) return status;
  if (!resolved.complete()) return missingStatus(resolved);
  const std::string path = resolved.hostPath();
  FileStatus st;
  if (host().stat(path.c_str(), st) != 0) return statusFromErrno(errno);
  const std::int64_t free = host().freeSpace(path.c_str());
  if (free < 0) return statusFromErrno(errno);
  bytes = static_cast<std::uint64_t>(free);
  disk = st.device;
  return kSuccess;
}

// ---------------------------------------------------------------- temp files

namespace {

// The temp names of a destination's last component (its DOS name): the
// extension's first and last characters, then "$" (OUT.TGA gives OUT.TA$,
// OUT.TGS OUT.TS$, INDEX.BAT INDEX.BT$, OUT OUT.$$$), the base cut to 8. The
// decoded image and the stamp of one photograph (A.TGA, A.TGS) so have temp
// files of their own. An extension that ends in "$" ends in "_" instead, so
// that a temp file never has its destination's name. Variant 1 to 9, for a
// second file built beside the same destination at the same time, has that
// digit as the extension's second character (OUT.T1$).
constexpr int kTempVariants = 10;

std::string tempNameOf(std::string_view destinationName, int variant) {
  const std::size_t dot = destinationName.rfind('.');
  const std::string_view base = destinationName.substr(0, dot).substr(0, 8);
  const std::string extension =
      dot == std::string_view::npos ? std::string() : std::string(destinationName.substr(dot + 1));
  const bool endsInDollar = extension.size() >= 3 && extension[2] == '$';
  const std::string padded = (extension + "$$$").substr(0, 3);
  std::string temp = {padded[0], padded[2], endsInDollar ? '_' : '$'};
  if (variant > 0) temp[1] = static_cast<char>('0' + variant);
  return std::string(base) + "." + temp;
}

// The directory part of a name, with its closing separator ("" for none).
std::string_view directoryOf(std::string_view name) {
  const std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1);
}

// The DOS name of a destination's last component: an existing destination's
// own (an alias, say), else the name as written, upper-cased.
std::string lastComponentOf(std::string_view destination) {
  ResolvedPath resolved;
  if (internal::resolvePath(destination, resolved) == kSuccess && !resolved.parts.empty() &&
      resolved.complete() && !resolved.trailingSeparator) {
    return resolved.parts.back().dos;
  }
  return upperCase(destination.substr(directoryOf(destination).size()));
}

// The name a destination's file is built under and renamed onto: the
// destination itself, or for a symbolic link the file it points to in the
// end (links followed up to 40 deep, a missing file taken as it would be
// made), so that the rename replaces that file and the link stays.
std::string fileBehind(std::string_view destination) {
  ResolvedPath resolved;
  if (internal::resolvePath(destination, resolved) != kSuccess || resolved.parts.empty() ||
      !resolved.complete() || resolved.trailingSeparator) {
    return std::string(destination);
  }
  std::string path = resolved.hostPath();
  bool followed = false;
  for (int depth = 0; depth < 40; ++depth) {
    std::string target;
    if (host().readLink(path.c_str(), target) != 0 || target.empty()) break;
    if (internal::hostRootLength(target) == 0) {
      target = internal::joinHost(internal::hostParentOf(path), target);
    }
    path = std::move(target);
    followed = true;
  }
  return followed ? dosPathOfHost(path) : std::string(destination);
}

// Whether the temp file's name still holds the file this run created: a
// name that another run took over (after removing the file, in the moment
// before this run locked it) is never renamed or removed.
bool stillOurs(const internal::TempFile& file) {
  FileStatus st;
  return host().stat(file.hostPath.c_str(), st) == 0 && st.device == file.device &&
         st.inode == file.inode;
}

// Removes the temp file an earlier run of the same step left behind (killed
// outright, it had no chance to). A program that is still writing it holds a
// lock on it until the file is renamed or removed, so a live temp file is
// never taken for a leftover: it, and anything that is not a file that may be
// deleted, gives kAccessDenied. Only the file locked here is removed: one
// that took its name meanwhile stays.
int removeLeftoverTemp(const std::string& path) {
  FileStatus st;
  if (host().stat(path.c_str(), st) != 0) {
    return errno == ENOENT ? kSuccess : statusFromErrno(errno);
  }
  if (!st.regular || isReadOnlyFile(st)) return kAccessDenied;
  const int fd = host().open(path.c_str(), Access::read);
  if (fd < 0) return errno == ENOENT ? kSuccess : statusFromErrno(errno);
  int status = kSuccess;
  FileStatus locked, named;
  if (host().lock(fd) != 0 || host().handleStatus(fd, locked) != 0) {
    status = kAccessDenied;
  } else if (host().stat(path.c_str(), named) != 0 || named.device != locked.device ||
             named.inode != locked.inode) {
    status = kAccessDenied;  // gone, or somebody's new file: try the next name
  } else if (host().remove(path.c_str()) != 0 && errno != ENOENT) {
    status = statusFromErrno(errno);
  }
  host().close(fd);
  return status;
}

void forgetDirectoryOf(const std::string& hostPath) {
  internal::forgetDirectory(internal::hostParentOf(hostPath));
}

}  // namespace

std::string tempNameFor(std::string_view destination) {
  const std::string file = fileBehind(destination);
  return std::string(directoryOf(file)) + tempNameOf(lastComponentOf(file), 0);
}

int createTempBeside(std::string_view destination, Handle& handle, std::string& tempName) {
  internal::checkTermination();
  handle = kNoHandle;
  const std::string file = fileBehind(destination);
  const std::string last = lastComponentOf(file);
  std::string candidate, hostName;
  int fd = -1;
  // The first name that is free, or held by a leftover that can be removed;
  // a name that a running program's temp file holds goes to the next variant.
  for (int variant = 0; variant < kTempVariants && fd < 0; ++variant) {
    candidate = std::string(directoryOf(file)) + tempNameOf(last, variant);
    ResolvedPath resolved;
    if (const int status = internal::resolvePath(candidate, resolved); status != kSuccess) {
      return status;
    }
    if (resolved.parts.empty() || resolved.trailingSeparator || !resolved.parentExists()) {
      return kPathNotFound;
    }
    hostName = resolved.hostPath();
    fd = host().create(hostName.c_str(), true);
    if (fd >= 0) break;
    if (errno != EEXIST) return openStatus(errno);
    if (removeLeftoverTemp(hostName) == kSuccess) {
      fd = host().create(hostName.c_str(), true);
      if (fd < 0 && errno != EEXIST) return openStatus(errno);
    }
  }
  if (fd < 0) return kAccessDenied;
  // The lock, the mark of a temp file in use, is held by a handle of its own,
  // so that it lasts past the close of the caller's handle until the file is
  // renamed or removed.
  internal::TempFile temp;
  temp.hostPath = hostName;
  temp.lockHandle = host().duplicate(fd);
  FileStatus st;
  if (temp.lockHandle < 0 || host().handleStatus(fd, st) != 0) {
    if (temp.lockHandle >= 0) host().close(temp.lockHandle);
    host().close(fd);
    host().remove(hostName.c_str());
    return kTooManyOpenFiles;
  }
  host().lock(temp.lockHandle);
  temp.device = st.device;
  temp.inode = st.inode;
  if (!internal::registerTemp(candidate, temp)) {
    host().close(temp.lockHandle);
    host().close(fd);
    host().remove(hostName.c_str());
    return kTooManyOpenFiles;
  }
  forgetDirectoryOf(hostName);
  handle = fd;
  tempName = candidate;
  return kSuccess;
}

int commitTemp(std::string_view tempName, std::string_view destination) {
  internal::checkTermination();
  internal::TempFile temp;
  if (!internal::registeredTemp(tempName, temp)) return renameFile(tempName, destination);
  ResolvedPath target;
  bool exists = false;
  if (const int status = resolveTarget(fileBehind(destination), target, exists);
      status != kSuccess) {
    return status;
  }
  if (!stillOurs(temp)) {
    internal::forgetTemp(tempName);
    return kFileNotFound;
  }
  if (host().rename(temp.hostPath.c_str(), target.hostPath().c_str()) != 0) {
    return openStatus(errno);
  }
  internal::forgetTemp(tempName);
  internal::forgetDirectory(target.hostDirectory());
  forgetDirectoryOf(temp.hostPath);
  return kSuccess;
}

void discardTemp(std::string_view tempName) {
  internal::TempFile temp;
  if (!internal::registeredTemp(tempName, temp)) return;
  // A temp file that cannot be removed now stays registered, so that the end
  // of the run tries again.
  if (stillOurs(temp) && host().remove(temp.hostPath.c_str()) != 0) return;
  internal::forgetTemp(tempName);
  forgetDirectoryOf(temp.hostPath);
}

int isSpecialFile(std::string_view name, bool& special) {
  internal::checkTermination();
  special = false;
  ResolvedPath resolved;
  FileStatus st;
  const int status = resolveExisting(name, resolved, st);
  if (status == kFileNotFound) return kSuccess;
  if (status != kSuccess) return status;
  special = !st.regular && !st.directory;
  return kSuccess;
}

// ---------------------------------------------------------------- directory search

int findFirst(std::string_view pattern, std::uint8_t attributes, FindState& state,
              FindEntry& found) {
  internal::checkTermination();
  state = FindState{};
  const std::size_t cut = pattern.find_last_of("\\/:");
  const std::string_view directory =
      cut == std::string_view::npos ? std::string_view(".") : pattern.substr(0, cut + 1);
  const std::string_view mask = cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);

  ResolvedPath resolved;
  if (const int status = internal::resolvePath(directory, resolved); status != kSuccess) {
    return status;
  }
  if (!resolved.complete()) return kPathNotFound;
  const std::string hostDirectory = resolved.hostPath();
  // A mask without wildcards also finds the entry it names by its host name,
  // the way a path names it.
  const bool wild = hasWildcards(mask);
  internal::ViewEntry named;
  const bool plain = !mask.empty() && !wild && internal::findComponent(hostDirectory, mask, named);
  const std::vector<internal::ViewEntry>* entries = internal::directoryEntries(hostDirectory);
  if (entries == nullptr) return errno == EACCES ? kAccessDenied : kPathNotFound;
  if (!mask.empty()) {
    const bool dosForm = internal::isDosFormMask(mask);
    for (const internal::ViewEntry& entry : *entries) {
      // Windows' rule: a mask with wildcards matches the DOS name or the host
      // name, and an entry matched either way is listed once, under its DOS
      // name; a mask that the DOS reading would cut short matches host names
      // only. A plain name finds the one entry it names, as a path does (of
      // twins differing in letter case, not both).
      if (!((dosForm && internal::wildcardMatches(mask, entry.dos)) ||
            (wild && internal::hostWildcardMatches(mask, entry.host)) ||
            (plain && entry.host == named.host))) {
        continue;
      }
      const std::string entryHost = internal::joinHost(hostDirectory, entry.host);
      FileStatus st;
      if (host().stat(entryHost.c_str(), st) != 0) continue;  // gone, or a dangling link
      const std::uint8_t entryAttributes = attributesOf(entry.host, st);
      if ((entryAttributes & (kAttrHidden | kAttrSystem | kAttrDirectory) & ~attributes) != 0) {
        continue;
      }
      state.entries.push_back({entry.dos, entry.host, entryAttributes,
                               st.directory ? 0 : static_cast<std::uint64_t>(st.size)});
    }
  }
  return findNext(state, found);
}

int findNext(FindState& state, FindEntry& found) {
  internal::checkTermination();
  if (state.next >= state.entries.size()) return kNoMoreFiles;
  found = state.entries[state.next++];
  return kSuccess;
}

// ---------------------------------------------------------------- text files

int openTextFile(std::string_view name, TextReader& reader) {
  reader = TextReader{};
  reader.buffer.resize(kTextBlockSize);
  return openFile(name, Access::read, reader.handle);
}

void startTextReader(TextReader& reader, Handle handle, std::int64_t position,
                     std::size_t blockSize) {
  reader = TextReader{};
  reader.buffer.resize(blockSize);
  reader.handle = handle;
  reader.consumed = position;
}

namespace {

// The next byte of the file without taking it: -1 at the end of the file (or
// at a Ctrl-Z), -2 on a read error (status set).
int peekText(TextReader& reader, int& status) {
  if (reader.ended) return -1;
  if (reader.position == reader.filled) {
    std::size_t done = 0;
    status = readFile(reader.handle, reader.buffer.data(), reader.buffer.size(), done);
    if (status != kSuccess) return -2;
    reader.position = 0;
    reader.filled = done;
    if (done == 0) {
      reader.ended = true;
      return -1;
    }
  }
  const unsigned char c = static_cast<unsigned char>(reader.buffer[reader.position]);
  if (c == 26) {
    reader.ended = true;
    return -1;
  }
  return c;
}

void takeText(TextReader& reader) {
  ++reader.position;
  ++reader.consumed;
}

}  // namespace

bool readTextLine(TextReader& reader, std::string& line, std::size_t maxLength, int& status) {
  line.clear();
  status = kSuccess;
  reader.lineEnded = false;
  int c = peekText(reader, status);
  if (c < 0) return false;  // no line begins here
  for (;;) {
    if (c == -2) return false;
    if (c == -1) return true;  // the last line, without a line end
    // The rest of the line within the buffer, up to a line end or Ctrl-Z.
    const char* start = reader.buffer.data() + reader.position;
    const char* end = reader.buffer.data() + reader.filled;
    const char* stop = start;
    while (stop != end && *stop != '\n' && *stop != '\r' && *stop != 26) ++stop;
    const std::size_t length = static_cast<std::size_t>(stop - start);
    if (line.size() < maxLength) line.append(start, std::min(length, maxLength - line.size()));
    reader.position += length;
    reader.consumed += static_cast<std::int64_t>(length);
    c = peekText(reader, status);
    if (c == '\n' || c == '\r') {
      takeText(reader);
      reader.lineEnded = true;
      // A failed look for the line feed of a CR LF is left to the next line.
      int lookStatus = kSuccess;
      if (c == '\r' && peekText(reader, lookStatus) == '\n') takeText(reader);
      return true;
    }
  }
}

int closeTextFile(TextReader& reader) {
  const int status = closeFile(reader.handle);
  reader.handle = kNoHandle;
  return status;
}

}  // namespace dos
