// The DOS world the programs were written for, given to them over POSIX.
//
// Every program of the suite sees drive C: with DOS full paths ("C:\PICS\A.JPG"),
// 8.3 names, DOS status codes, a BIOS keyboard, a break flag and an exit-handler
// chain. Nothing outside platform/ touches POSIX directly.
//
// The DOS view of the host file system:
// - Drive C: is the host root "/"; other drive letters are invalid (status 15).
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
// - Attributes: directory 10h; a host name beginning with "." hidden (02h); a
//   file that the user cannot write, or that has no write permission at all,
//   read-only (01h); a regular file archive (20h). The file services honour
//   read-only as DOS does: no writing, truncating, replacing or deleting.
//
// Every service checks for a termination request (SIGTERM, SIGHUP, SIGPIPE,
// SIGINT before enableBreakFlag): the run then ends there with exit code 20,
// through the exit handlers.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// ---------------------------------------------------------------- status codes
inline constexpr int kSuccess = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kDiskFull = 39;
inline constexpr int kFileExists = 80;

// Maps a POSIX errno value to the nearest DOS status code.
int statusFromErrno(int error);

// ---------------------------------------------------------------- attributes
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolumeLabel = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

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

// ---------------------------------------------------------------- file services
using Handle = int;
inline constexpr Handle kNoHandle = -1;

enum class Access { read = 0, write = 1, readWrite = 2 };
enum class Origin { start = 0, current = 1, end = 2 };

// Opens an existing file: 2 when it does not exist, 3 when its directory does
// not, 5 for a directory or for writing a read-only file.
int openFile(std::string_view name, Access access, Handle& handle);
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

// A file built beside its destination and put in place only when complete:
// createTempBeside creates a new unique file in the directory of `destination`
// and returns its DOS name in tempName. Until commitTemp or discardTemp, the
// platform removes the file itself on every abnormal end (signals included).
int createTempBeside(std::string_view destination, Handle& handle, std::string& tempName);
// Renames the (closed) temp file over the destination.
int commitTemp(std::string_view tempName, std::string_view destination);
// Deletes the temp file (closing is the caller's job); errors are ignored.
void discardTemp(std::string_view tempName);

// ---------------------------------------------------------------- directory search
struct FindEntry {
  std::string name;  // DOS 8.3 name, no directory
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;
};

// The running state of one search (findFirst / findNext).
struct FindState {
  std::vector<FindEntry> entries;  // matching entries, in sorted host-name order
  std::size_t next = 0;
};

// Searches the directory of `pattern` for names matching its last component
// ("?" and "*" with the DOS rules on the 8.3 name). Normal files are always
// found; hidden, system and directory entries only when `attributes` asks for
// them. Returns 0 with the first entry, 18 when nothing (more) matches, 3 when
// the directory does not exist.
int findFirst(std::string_view pattern, std::uint8_t attributes, FindState& state,
              FindEntry& found);
int findNext(FindState& state, FindEntry& found);

// ---------------------------------------------------------------- text files
// Lines end at CR LF, CR or LF; a Ctrl-Z (26) ends the file.
struct TextReader {
  Handle handle = kNoHandle;
  std::vector<char> buffer;
  std::size_t position = 0;
  std::size_t filled = 0;
  bool ended = false;
  bool pendingCarriageReturn = false;
};

int openTextFile(std::string_view name, TextReader& reader);
// Reads the next line without its line end; keeps its first maxLength
// characters and skips the rest. Returns false at the end of the file (status
// 0) or on a read error (status set).
bool readTextLine(TextReader& reader, std::string& line, std::size_t maxLength, int& status);
int closeTextFile(TextReader& reader);

// ---------------------------------------------------------------- numbers
// The standard whole-number reader: leading blanks skipped, optional "+" or "-",
// decimal digits or "$" and hexadecimal digits, the whole text consumed. False
// for anything else, an empty text, or a value beyond 32 bits.
bool readWholeNumber(std::string_view text, std::int64_t& value);

// ---------------------------------------------------------------- program start and end
// The program's command-line words in DOS form (argv[1] onwards): a word that
// begins with "/" and either contains a further "/" or names an existing host
// entry from the root is a host path and is handed over as its DOS full path;
// every other word stays exactly as typed.
std::vector<std::string> commandWords(int argc, char** argv);

// The value of an environment variable, empty when unset.
std::string environmentValue(std::string_view name);

// Size in bytes of the largest block the program may take from its heap.
std::uint32_t largestFreeBlock();

using ExitHandler = void (*)();
// Puts a handler in front of the exit chain. Handlers run once each, newest
// first, at every end of the program: exitProgram, a fatal error, a return from
// main, and the termination signals. A signal only notes the request; the run
// ends (exit code 20) at the next service of this layer, so the handlers run in
// the program's own context. A program that calls no service for 3 seconds
// after the request, or a second request, is ended from the signal handler:
// pending temp files removed and the terminal restored, but no exit handlers.
void addExitHandler(ExitHandler handler);
// Changes the exit code of an end in progress (used by exit handlers).
void setExitCode(int code);
// Runs the exit chain, removes pending temp files, restores the keyboard and
// ends the program with the exit code (as changed by the handlers). A return
// from main runs the same end (a code set by a handler then wins).
[[noreturn]] void exitProgram(int code);

// ---------------------------------------------------------------- break
// Standing in for the Ctrl-Break interrupt: once enabled, SIGINT only sets the
// break flag. Before that, SIGINT ends the program like SIGTERM.
void enableBreakFlag();
bool breakRequested();
void clearBreakFlag();

// ---------------------------------------------------------------- console
// Standard output is written at once (nothing waits in a buffer), so
// flushConsole has nothing left to do; it stays for the programs that call it.
void writeText(std::string_view text);
// The text followed by CR LF.
void writeLine(std::string_view text = {});
void flushConsole();

// ---------------------------------------------------------------- keyboard
// Standing in for the BIOS keyboard service; standard input is the keyboard.
// On a terminal it is switched to unbuffered input without echo for the run,
// from the start when the output is a terminal too, else from the first key
// (Ctrl-C still raises SIGINT; restored at every end and while stopped by
// Ctrl-Z); arrow and function keys arrive as character 0 with their PC scan
// code, Enter as 13, Backspace as 8. From a pipe or a file its bytes are the
// keys, and a 0 byte with the byte after it makes one key without character
// code ("\0\x48" is the Up key).

// Service 01h: true when a key is waiting (does not remove it).
bool biosKeyReady();
// Service 00h: waits for a key and returns scan code * 256 + character code;
// returns -1 when the input has ended and no key will ever come.
int biosReadKey();
// True when standard input has ended (a pipe or file read to its end).
bool keyboardAtEnd();
// True when standard input is a terminal, where a person types the keys; false
// for a pipe or a file, whose bytes are a script of keys.
bool keyboardIsTerminal();

// A second keyboard beside standard input, such as the preview's window. While
// one is attached, the three routines above take its keys as well, and the
// keyboard has not ended until both have.
struct KeySource {
  bool (*ready)();  // a key is waiting (may wait a few milliseconds for one)
  int (*read)();    // takes a key as biosReadKey returns it; -1 when none will come
  bool (*ended)();  // no key will come from it any more
};
void attachKeySource(const KeySource* source);  // nullptr detaches it

// ---------------------------------------------------------------- video
// Standing in for the BIOS video service (interrupt 10h): 02h sets and 03h
// reads the text cursor of page 0 (DH row, DL column, 0-based), 1000h sets
// palette register BL to BH, 1010h sets colour register BX to DH, CH, CL
// (red, green, blue, 0..63). The graphics of the preview reads the state.
struct BiosRegisters {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void biosVideoService(BiosRegisters& registers);

struct VideoState {
  std::uint8_t cursorColumn = 0;  // 0-based
  std::uint8_t cursorRow = 0;
  std::uint8_t paletteRegister[16] = {};
  std::uint8_t colourRegister[256][3] = {};
};
const VideoState& videoState();

}  // namespace dos
