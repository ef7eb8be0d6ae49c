// The driver routines the programs share: the end of a run on an error (every
// program's fatalError), and for raszoom, raspaste and raslabel the break
// poll, the overwrite question, the completion of a file name and the reading
// of a script (blanks, fields, lines). Each program keeps its own wording and
// passes it in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/common.h"
#include "platform/files.h"

// ---------------------------------------------------------------- ending a run
// The one way a run fails: `prefix`, `message` and `ending` on one line, then
// `advice` on a line of its own when it is not empty, then the end of the run
// with dos::kExitFailure (the exit handlers run first). Each program's
// fatalError passes its own form: "Error" and "!" for the image tools, "Error"
// and a line of advice for rasplan, "DJPEG: " for the decoder. The message
// carries its own separator (": " for a condition, a blank for a failed
// operation).
[[noreturn]] void failRun(std::string_view prefix, std::string_view message,
                          std::string_view ending = {}, std::string_view advice = {});
// The cause of a failed file operation as it follows the message: " (disk
// full)", " (read-only file system)"; empty for success or a status without
// words.
std::string causeOf(int status);
// The prefix of an error in a script line: "Error in scriptfile line ", the
// number and ": ".
std::string scriptLinePrefix(std::uint32_t lineNumber);

// ---------------------------------------------------------------- break
// Chains `exitHandler` into the exit sequence and lets Ctrl-Break (SIGINT)
// only set the break flag, cleared first.
void hookBreak(void (*exitHandler)());
// True after a break or when the waiting key is Ctrl-C (code 3). Takes at most
// one key: any other one is dropped, an extended key with its scan code.
bool userBreakRequested();

// ---------------------------------------------------------------- file names
// When `name` exists: "Output file "name" already exists.", the question
// "Overwrite (y/n)? " and, on N, the end of the run with dos::kExitFailure; on Y
// the line is ended and the run goes on.
void confirmOverwrite(std::string_view name);
// Upper case, the full path on the current drive and directory, `extension`
// added when the last part has no dot, then cut to `length` characters. A
// name the platform cannot expand (another drive) stays as typed; it then
// fails as a missing file or one that cannot be created.
std::string completeName(std::string_view name, std::string_view extension,
                         std::size_t length = kMaxNameLength);

// ---------------------------------------------------------------- scripts
// Leading and trailing blanks removed (character 32 only; a tab is no blank).
std::string trimBlanks(std::string_view text);
// Fills `fields` in order with the blank-separated words of `line`: runs of
// blanks separate, missing fields are empty. Returns what follows the last
// field, without its leading and trailing blanks (inner blanks kept).
std::string takeFields(std::string_view line, std::span<std::string> fields);
// Reads `reader` to its end into `line`, at most `maxLength` characters a
// line. Every line read adds one to `lineNumber`; every line that is not blank
// is trimmed and handed to `handle`. False when a read failed.
bool readScriptLines(dos::TextReader& reader, std::size_t maxLength, std::uint32_t& lineNumber,
                     std::string& line, void (*handle)(std::string_view line));
