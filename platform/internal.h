// What the pieces of the DOS layer share among themselves (not for programs).
//
// - view_posix.cpp, view_win32.cpp: what the DOS view takes from the host:
//   the roots of its drives and the short names its file system keeps.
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
// sorted order (std::string order): the short name the file system keeps for
// it (systemNames, where one is given and is a valid 8.3 name), else the
// upper-cased name when it is a valid 8.3 name not taken by an earlier entry
// (a closing "." dropped: "out." is OUT), else a "~N" alias.
std::vector<std::string> assignDosNames(const std::vector<std::string>& sortedHostNames,
                                        const std::vector<std::string>& systemNames = {});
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

// ---------------------------------------------------------------- host paths
// Host paths have "/" between their components on every host. A path from a
// root begins with the root: "/" on POSIX, the drive ("D:/") on Windows.

// The drive that the root of a path stands for when nothing else tells.
inline constexpr char kFirstDrive = 'C';
// The host root of a drive letter (upper case): POSIX has only C:, which is
// "/". False for a drive the host does not have.
bool hostRootOfDrive(char drive, std::string& root);
// The drive letter of a host root ("/" is C:).
char driveOfHostRoot(std::string_view root);
// How many leading characters of the path are its root; 0 for a relative path.
std::size_t hostRootLength(std::string_view hostPath);
// The directory and a name in it; the root of a path is its own parent.
std::string joinHost(const std::string& directory, std::string_view name);
std::string hostParentOf(const std::string& hostPath);
// The short names the file system keeps for the entries of a directory, one
// per name (empty where it keeps none); empty where the host has no short
// names at all.
std::vector<std::string> systemShortNames(const std::string& hostDirectory,
                                          const std::vector<std::string>& names);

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
// `unlisted`, when given, tells whether a component was not found because the
// directory could not be listed (a folder this user may pass but not read).
bool findComponent(const std::string& hostDirectory, std::string_view component, ViewEntry& found,
                   bool* unlisted = nullptr);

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
  char drive = kFirstDrive;     // the DOS drive letter
  std::string root = "/";       // its host root
  std::vector<PathPart> parts;  // from the root; empty for the root itself
  std::size_t existing = 0;     // how many leading parts exist
  bool trailingSeparator = false;
  // The first missing part's directory could not be listed: the part may be
  // there all the same, under a DOS name no listing gave.
  bool unlisted = false;

  bool complete() const { return existing == parts.size(); }
  // Only the last part is missing: a new entry in an existing directory.
  bool parentExists() const { return existing + 1 >= parts.size(); }
  std::string hostPath() const;       // "/home/me/x" ("D:/home/me/x" on Windows)
  std::string hostDirectory() const;  // the host path of the parent ("/" for the root)
  std::string dosPath() const;        // "C:\HOME\ME\X"
};

// Resolves a DOS name ("C:\PICS\A.JPG", "photos/x.jpg", "C:") component by
// component. Returns a DOS status: 15 for a drive the host does not have.
int resolvePath(std::string_view dosName, ResolvedPath& resolved);

// The host's current directory (the first drive's root when it cannot be read).
std::string hostCurrentDirectory();

// ---------------------------------------------------------------- run time
// What the run takes from the host (runtime_posix.cpp, runtime_win32.cpp):
// the handling of termination requests, installed once at start-up, which
// calls noteEndRequest for every request and graceEnded when the program has
// not reached a service kGraceSeconds after the first; the removal of a temp
// file from a handler (async-signal-safe); whether standard output is a
// terminal.
inline constexpr unsigned kGraceSeconds = 3;
void installTerminationHandling();
// Removes a temp file that this run made, when the name still holds that
// file (device and inode as its FileStatus gave them), and closes the handle
// that holds its lock (-1: none).
void removeTempAtOnce(const char* hostPath, std::uint64_t device, std::uint64_t inode,
                      int lockHandle);
bool outputIsTerminal();
// This process's number, as the system shows it.
long processNumber();
// Writes to standard output at once (console_posix.cpp, console_win32.cpp);
// on a console that is gone the text is dropped.
void writeConsole(const char* data, std::size_t size);
// Notes a termination request (an interrupt: Ctrl-C, which only sets the break
// flag once it is enabled). True for the first request, whose grace time the
// caller starts; a second one ends the program at once. Async-signal-safe.
bool noteEndRequest(bool interrupt);
void graceEnded();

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
