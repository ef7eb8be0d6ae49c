// The DOS view of the host file system: names and paths.
//
// Every program of the suite sees drive C: with DOS full paths ("C:\PICS\A.JPG"),
// 8.3 names and DOS status codes:
// - Drive C: is the host root "/"; other drive letters are invalid (status 15).
//   On Windows the drives are the system's, and the DOS name of a long name is
//   the short name the file system keeps for it, where it keeps one.
// - A host entry's DOS name is its name upper-cased when that is a valid 8.3
//   name of A-Z 0-9 _ - ~ ! # $ ' ( ) @ { } (a closing "." dropped) and no
//   earlier entry in sorted host-name order has it; every other entry gets a
//   unique alias: up to 6 characters of the name, "~N" and up to 3 of the last
//   extension (IMG_20240101_120000.jpg is IMG_20~1.JPG, "my photo.jpeg" is
//   MYPHOT~1.JPE), N counting in sorted host-name order. Listings come in that
//   order too, so every process sees the same names.
// - A DOS path component matches the entry whose DOS name equals it (letter case
//   ignored), else the entry whose host name equals it (exact before case-blind),
//   so the names a Linux shell hands over resolve as typed.
// - A name created that matches no entry is created on the host as written.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// ---------------------------------------------------------------- names
// a..z turned into A..Z, every other byte kept (national letters too), as DOS
// upper-cases names.
std::string upperCase(std::string_view text);
// True when the text holds a wildcard ("?" or "*").
bool hasWildcards(std::string_view text);

// ---------------------------------------------------------------- paths
// Full-path expansion: "C:", the current directory for a relative name, "." and
// ".." resolved, "/" turned into "\", upper case, and every component naming an
// existing host entry written as that entry's DOS name. Missing components and
// components with "?" or "*" stay as typed (upper-cased). A bare "C:" is the
// current directory with a closing "\". Returns a status (15 for another drive).
int fullPath(std::string_view name, std::string& result);

// The current directory in DOS form, with a closing "\" ("C:\HOME\ME\").
std::string currentDirectory();

// The host path that a DOS name stands for. Components that exist resolve to
// their host entries; the first missing component and all after it are taken
// as written (that is how a new file gets the DOS name it was created with).
// Returns a status (15 for another drive).
int hostPath(std::string_view dosName, std::string& result);

// The name on the host of the existing entry a DOS path names: its last
// component as a file manager shows it ("C:\PICS\IMG_20~1.JPG" gives
// "IMG_20240101_120000.jpg"). Returns 2 when the entry does not exist, 3 when
// its directory does not (15 for another drive); result is then empty.
int hostName(std::string_view dosName, std::string& result);

// The DOS form of a host path ("/home/me/My Photos" -> "C:\HOME\ME\MYPHOT~1").
std::string dosPathOfHost(std::string_view hostPath);

}  // namespace dos
