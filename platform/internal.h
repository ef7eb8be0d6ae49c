// What the pieces of the DOS layer share among themselves (not for programs).
//
// - view.cpp: the DOS view of host directories (DOS names and "~N" aliases, a
//   per-process cache of directory listings) and the resolution of DOS paths,
//   for the file services of files.cpp.
// - runtime.cpp: the check for a termination request that every service
//   makes, and the registry of the temp files that files.cpp creates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos::internal {

// ---------------------------------------------------------------- DOS names
// A character that may stand in a DOS name as the suite produces them.
bool isDosNameCharacter(unsigned char c);
// True for a valid 8.3 name of DOS name characters ("README", "A.TXT").
bool isValidDosName(std::string_view name);
// The DOS names of the entries of one directory, given their host names in
// sorted order (std::string order): the upper-cased name when it is a valid
// 8.3 name not taken by an earlier entry (a closing "." dropped: "out." is
// OUT), else a "~N" alias.
std::vector<std::string> assignDosNames(const std::vector<std::string>& sortedHostNames);
// DOS wildcard matching of a search mask against an 8.3 name ("*.JPG",
// "A?.TXT"): both are split into an 8-character name and a 3-character
// extension padded with blanks, "*" fills the rest of its part with "?", and a
// "?" matches any character or a blank.
bool wildcardMatches(std::string_view mask, std::string_view dosName);
// True when the DOS reading of a mask takes every character of it: at most 8
// characters before one dot and 3 after it, and a "*" only at the end of its
// part. Otherwise ("*_120003.JPG", "IMG_20240101*") the DOS reading would drop
// characters and match more than the mask says: such a mask matches host
// names only.
bool isDosFormMask(std::string_view mask);
// Matching of a search mask against a host name in the ordinary manner: "?"
// stands for one character, "*" for any run of characters (dots included),
// letter case ignored. "IMG_2024*.JPG" matches IMG_20240101_120000.jpg.
bool hostWildcardMatches(std::string_view mask, std::string_view hostName);

// ---------------------------------------------------------------- directory views
struct ViewEntry {
  std::string host;  // the name on the host
  std::string dos;   // its DOS name
};

// The entries of a host directory in sorted host-name order, or nullptr when
// the directory cannot be listed (errno tells why). Cached per process and
// checked against the directory with one stat per call; the pointer is valid
// until the next call.
const std::vector<ViewEntry>* directoryEntries(const std::string& hostDirectory);

// The entry of `hostDirectory` that the DOS path component names: the one whose
// DOS name equals it (letter case ignored; a closing "." of a name without
// extension is dropped, as DOS does), else the one whose host name equals it,
// else one whose host name differs from it in letter case only. False when
// there is none.
bool findComponent(const std::string& hostDirectory, std::string_view component, ViewEntry& found);

// Forgets the cached view of a directory after this process changed it.
void forgetDirectory(const std::string& hostDirectory);

// How many times the process has built the view of a directory (listed it
// and named its entries); a cached view that is still valid adds nothing.
std::uint64_t listingsBuilt(const std::string& hostDirectory);

// ---------------------------------------------------------------- path resolution
struct PathPart {
  std::string host;  // the host name (as written, for a part that does not exist)
  std::string dos;   // the DOS form (upper case)
  bool exists = false;
};

struct ResolvedPath {
  std::vector<PathPart> parts;  // from the root; empty for the root itself
  std::size_t existing = 0;     // how many leading parts exist
  bool trailingSeparator = false;

  bool complete() const { return existing == parts.size(); }
  // Only the last part is missing: a new entry in an existing directory.
  bool parentExists() const { return existing + 1 >= parts.size(); }
  std::string hostPath() const;       // "/home/me/x"
  std::string hostDirectory() const;  // the host path of the parent ("/" for the root)
  std::string dosPath() const;        // "C:\HOME\ME\X"
};

// Resolves a DOS name ("C:\PICS\A.JPG", "photos/x.jpg", "C:") component by
// component. Returns a DOS status: 15 for a drive other than C:.
int resolvePath(std::string_view dosName, ResolvedPath& resolved);

// The host's current directory ("/" when it cannot be read).
std::string hostCurrentDirectory();

// ---------------------------------------------------------------- run time
// Ends the program (exit code 20, through the exit handlers) when a
// termination signal has arrived and the program is not already ending.
// Every service of the layer calls it, so the end comes at a safe point.
void checkTermination();

// The temp files of createTempBeside, removed at every end of the program
// (from a signal handler too). Each is known with the handle that holds its
// lock and with the file it was created as (device and inode): only that file
// is ever removed or renamed under its name, and the lock is released only
// after it is gone. False when no slot is free.
struct TempFile {
  std::string hostPath;
  int lockHandle = -1;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
bool registerTemp(std::string_view dosName, const TempFile& file);
bool registeredTemp(std::string_view dosName, TempFile& file);
// Forgets the temp file and closes the handle of its lock.
void forgetTemp(std::string_view dosName);

}  // namespace dos::internal
