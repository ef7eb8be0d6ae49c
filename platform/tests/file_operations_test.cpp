// The table of host operations under the file services: a replaced entry and
// the fault rules reach the services' status codes, the rules count and match
// as they say, and RAS_FAULT brings them into a program started as a process.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/file_operations.h"
#include "platform/process.h"
#include "platform/runtime.h"
#include "platform/tests/fixture.h"

namespace {

using testing_support::crlf;
using testing_support::RunOptions;
using testing_support::runProgram;
using testing_support::RunResult;

// The table belongs to the process, not to one test, and TearDown runs even after a failed ASSERT.
// Putting the host's table back here keeps a replaced entry from serving the next test.
class FileOperationsTable : public InTempDir {
 protected:
  void TearDown() override {
    dos::setFileOperations(dos::hostFileOperations());
    InTempDir::TearDown();
  }
};

// Creates NAME, writes TEXT and closes it: the first status that is not 0, or 0.
int save(const std::string& name, std::string_view text) {
  dos::Handle handle = dos::kNoHandle;
  if (const int status = dos::createFile(name, handle); status != dos::kSuccess) return status;
  const int written = dos::writeFile(handle, text.data(), text.size());
  // The file is closed even when the write failed, so no handle stays open; the write's status
  // then wins over the close's.
  const int closed = dos::closeFile(handle);
  return written != dos::kSuccess ? written : closed;
}

int writes = 0;
// Goes to the host's table by name: the write entry of the current table is this function, so
// calling through that would recurse.
std::int64_t shortWrite(int handle, const void* buffer, std::size_t count) {
  ++writes;
  // Half of what was asked, then nothing: a disk that fills up mid-write.
  return writes == 1 ? dos::hostFileOperations().write(handle, buffer, count / 2) : 0;
}

TEST_F(FileOperationsTable, AReplacedEntryServesUntilTheTableIsPutBack) {
  // The change is made in a copy of the current table, so create and close go on working as
  // before.
  dos::FileOperations table = dos::fileOperations();
  table.write = shortWrite;
  writes = 0;
  const dos::FileOperations previous = dos::setFileOperations(table);
  EXPECT_EQ(save("FULL.TXT", "abcdefgh"), dos::kDiskFull);
  // A short write makes the service ask again: of 8 bytes the first call takes 4, the second takes
  // 0, and that 0 is reported as a full disk.
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(hostRead("FULL.TXT"), "abcd");
  dos::setFileOperations(previous);
  EXPECT_EQ(save("FULL.TXT", "abcdefgh"), dos::kSuccess);
  EXPECT_EQ(hostRead("FULL.TXT"), "abcdefgh");
}

TEST_F(FileOperationsTable, EachInjectedFailureReachesItsServiceAsADosStatus) {
  hostFile("IN.TXT", "input");
  struct Case {
    const char* rules;
    int (*service)();
    int expected;
  };
  const Case cases[] = {
      {"create:1:ENOSPC", [] { return save("OUT.TXT", "x"); }, dos::kDiskFull},
      {"write:1:ENOSPC", [] { return save("OUT.TXT", "x"); }, dos::kDiskFull},
      {"write:1:EIO", [] { return save("OUT.TXT", "x"); }, dos::kWriteFault},
      {"close:1:EIO", [] { return save("OUT.TXT", "x"); }, dos::kWriteFault},
      {"open:1:EACCES",
       [] {
         dos::Handle handle = dos::kNoHandle;
         return dos::openFile("IN.TXT", dos::Access::read, handle);
       },
       dos::kAccessDenied},
      {"read:1:EIO",
       [] {
         dos::Handle handle = dos::kNoHandle;
         dos::openFile("IN.TXT", dos::Access::read, handle);
         char buffer[8];
         std::size_t done = 0;
         // The status is kept while the file is closed, so a failed read leaves no open handle to
         // the next case. The rule counts read calls alone, which lets the open before it pass.
         const int status = dos::readFile(handle, buffer, sizeof buffer, done);
         dos::closeFile(handle);
         return status;
       },
       dos::kReadFault},
      {"stat:1:EIO", [] { return dos::deleteFile("IN.TXT"); }, dos::kGeneralFailure},
      {"delete:1:EBUSY", [] { return dos::deleteFile("IN.TXT"); }, dos::kAccessDenied},
      {"rename:1:EXDEV", [] { return dos::renameFile("IN.TXT", "MOVED.TXT"); },
       dos::kNotSameDevice},
      {"seek:1:EINVAL",
       [] {
         dos::Handle handle = dos::kNoHandle;
         dos::openFile("IN.TXT", dos::Access::read, handle);
         const int status = dos::seekFile(handle, 2, dos::Origin::start);
         dos::closeFile(handle);
         return status;
       },
       dos::kInvalidFunction},
      {"size:1:EIO",
       [] {
         dos::Handle handle = dos::kNoHandle;
         dos::openFile("IN.TXT", dos::Access::read, handle);
         std::int64_t size = 0;
         const int status = dos::fileSize(handle, size);
         dos::closeFile(handle);
         return status;
       },
       dos::kGeneralFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    // Counting starts afresh with each set of rules, so "1" means the first such call of this
    // case.
    ASSERT_TRUE(dos::injectFaults(c.rules));
    EXPECT_EQ(c.service(), c.expected);
    ASSERT_TRUE(dos::injectFaults(""));
    EXPECT_EQ(hostRead("IN.TXT"), "input");  // nothing was lost on the way
  }
}

// What a search of the pattern finds first, or "#" and its status.
std::string firstFound(const char* pattern) {
  dos::FindState state;
  dos::FindEntry entry;
  const int status = dos::findFirst(pattern, 0, state, entry);
  return status == dos::kSuccess ? entry.name : "#" + std::to_string(status);
}

// The attributes of the entry, or "#" and the status.
std::string attributesOf(const char* name) {
  std::uint8_t attributes = 0;
  const int status = dos::getAttributes(name, attributes);
  return status == dos::kSuccess ? std::to_string(attributes) : "#" + std::to_string(status);
}

// The program PROG as the program search finds it in BIN, or "none".
std::string programInBin() {
  std::string host;
  return dos::findExecutable("BIN", "PROG", host) ? host : "none";
}

// The looks of the DOS view and of the program search reach the host through
// the table too: a folder whose listing fails may still be passed through by
// the names of its entries, but not searched. A failed listing leaves no view
// behind, so each row lists the folder afresh.
TEST_F(FileOperationsTable, FailedListingsAndLooksReachTheViewAndTheProgramSearch) {
  hostFile("SHUT/A.TXT");
  hostFile("BIN/prog", "#!");
  std::filesystem::permissions(dir_.path() / "BIN/prog", std::filesystem::perms::owner_all);
  struct Case {
    const char* rules;
    std::string (*outcome)();
    std::string expected;
  };
  const Case cases[] = {
      {"list:1+:EACCES:/SHUT", [] { return firstFound("SHUT\\*.TXT"); }, "#5"},
      {"list:1+:EACCES:/SHUT", [] { return attributesOf("SHUT\\A.TXT"); }, "32"},
      // Not there under its host name; it may be under another spelling that
      // only a listing would show: access denied, not "file not found".
      {"list:1+:EACCES:/SHUT,lstat:1+:ENOENT", [] { return attributesOf("SHUT\\A.TXT"); }, "#5"},
      {"list:1+:EACCES:/SHUT,lstat:1+:ENOENT", [] { return attributesOf("NONE\\A.TXT"); }, "#3"},
      {"list:1+:EIO:/SHUT", [] { return firstFound("SHUT\\*.TXT"); }, "#3"},
      {"dirstat:1+:EIO:/SHUT", [] { return firstFound("SHUT\\*.TXT"); }, "#3"},
      {"cwd:1+:EIO", [] { return dos::currentDirectory(); }, "C:\\"},
      {"", programInBin, "BIN/prog"},
      {"execute:1+:EACCES", programInBin, "none"},
      {"list:1+:EIO:BIN", programInBin, "none"},
      // Last: a view listed now would be kept while the folder stays unchanged.
      {"", [] { return firstFound("SHUT\\*.TXT"); }, "A.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    ASSERT_TRUE(dos::injectFaults(c.rules));
    EXPECT_EQ(c.outcome(), c.expected);
  }
}

TEST_F(FileOperationsTable, RulesCountTheCallsOfTheirPathAndAPlusKeepsFailing) {
  struct Case {
    const char* rules;
    std::vector<std::string> names;  // one save each, in order
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"write:2:ENOSPC", {"A.TXT", "B.TXT", "C.TXT"}, {0, 39, 0}},
      {"write:2+:ENOSPC", {"A.TXT", "B.TXT", "C.TXT"}, {0, 39, 39}},
      {"write:1:ENOSPC:/b.txt", {"A.TXT", "B.TXT", "B.TXT"}, {0, 39, 0}},
      {"write:2:ENOSPC:/B.TXT", {"B.TXT", "A.TXT", "B.TXT"}, {0, 0, 39}},
      {"create:1+:EACCES:/A.TXT,write:3:EIO", {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}, {5, 0, 0, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    ASSERT_TRUE(dos::injectFaults(c.rules));
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(save(c.names[i], "text"), c.expected[i]) << i;
    }
  }
  // A rename matches by either name.
  ASSERT_TRUE(dos::injectFaults("rename:1:EIO:/TARGET"));
  hostFile("SOURCE.TXT");
  EXPECT_EQ(dos::renameFile("SOURCE.TXT", "TARGET.TXT"), dos::kGeneralFailure);
  EXPECT_TRUE(hostExists("SOURCE.TXT"));
  // The memory checks report what the rule says from its call on.
  ASSERT_TRUE(dos::injectFaults("memory:2+:1000"));
  EXPECT_EQ(dos::largestFreeBlock(), 64u << 20);
  EXPECT_EQ(dos::largestFreeBlock(), 1000u);
  EXPECT_EQ(dos::largestFreeBlock(), 1000u);
  // So do the looks at a disk's free space, on the paths the rule names; a
  // name of nothing has no disk to ask.
  ASSERT_TRUE(dos::injectFaults("free:1+:5000000000:/SUB"));
  std::filesystem::create_directory("sub");
  std::uint64_t free = 0, disk = 0, subDisk = 0;
  ASSERT_EQ(dos::freeSpace("SUB\\", free, subDisk), dos::kSuccess);
  EXPECT_EQ(free, 5000000000u);
  ASSERT_EQ(dos::freeSpace(dos::currentDirectory(), free, disk), dos::kSuccess);
  EXPECT_NE(free, 5000000000u);
  EXPECT_EQ(disk, subDisk);
  EXPECT_EQ(dos::freeSpace("NONE\\", free, disk), dos::kFileNotFound);
}

TEST_F(FileOperationsTable, TextThatIsNotMadeOfRulesIsRefusedAndChangesNothing) {
  ASSERT_TRUE(dos::injectFaults("write:1+:ENOSPC"));
  for (const char* text :
       {"wrte:1:EIO", "write", "write:1", "write:0:EIO", "write:x:EIO", "write:+:EIO",
        "write:1:EFOO", "write:1:eio", "write:1:EIO:", "write:1:EIO,", ",write:1:EIO",
        "memory:1:lots", "memory:1:4294967296", "free:1:ENOSPC"}) {
    EXPECT_FALSE(dos::injectFaults(text)) << text;
  }
  EXPECT_EQ(save("A.TXT", "x"), dos::kDiskFull);  // the rules of before still hold
}

TEST_F(FileOperationsTable, ATempFileThatCannotBeDeletedStaysForTheEndOfTheRun) {
  // The rule is spent on the first discard, so that one fails and the second reaches the host.
  ASSERT_TRUE(dos::injectFaults("delete:1:EACCES"));
  dos::Handle handle = dos::kNoHandle;
  std::string tempName;
  ASSERT_EQ(dos::createTempBeside("OUT.TGA", handle, tempName), dos::kSuccess);
  dos::closeFile(handle);
  dos::discardTemp(tempName);
  std::uint8_t attributes = 0;
  ASSERT_EQ(dos::getAttributes(tempName, attributes), dos::kSuccess);
  dos::discardTemp(tempName);  // still known, so a second try removes it
  EXPECT_EQ(dos::getAttributes(tempName, attributes), dos::kFileNotFound);
}

// ---------------------------------------------------------------- RAS_FAULT in a program

TEST(FaultVariable, BringsTheRulesIntoAProgram) {
  testing_support::TempDir dir;
  struct Case {
    std::string rules;
    std::vector<std::string> steps;
    int exitCode;
    std::string output;
    std::map<std::string, std::string> files;
  };
  // A failed write leaves B.TXT in place but empty, because its create had succeeded. After a
  // failed create the probe skips the write and the close and prints -1 for both.
  const Case cases[] = {
      {"write:2:ENOSPC",
       {"save", "A.TXT", "one", "save", "B.TXT", "two"},
       0,
       "create 0 write 0 close 0\ncreate 0 write 39 close 0\n",
       {{"A.TXT", "one"}, {"B.TXT", ""}}},
      {"create:1:EACCES:/b.txt",
       {"save", "A.TXT", "one", "save", "B.TXT", "two"},
       0,
       "create 0 write 0 close 0\ncreate 5 write -1 close -1\n",
       {{"A.TXT", "one"}}},
      // The temp file that a failed delete leaves goes at the end of the run.
      {"delete:1:EACCES", {"temp", "OUT.TGA", "discard", "print", "end"}, 0, "end\n", {}},
      {"", {"save", "A.TXT", "one"}, 0, "create 0 write 0 close 0\n", {{"A.TXT", "one"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    // A new directory per case, so that the files compared below come from this run alone.
    testing_support::TempDir runDir;
    RunOptions options;
    options.directory = runDir.path();
    options.environment["RAS_FAULT"] = c.rules;
    const RunResult run = runProgram(DOS_PROBE, c.steps, options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // The expected text is written with bare line feeds and gets the program's CR LF line ends
    // here.
    EXPECT_EQ(run.output, crlf(c.output));
    EXPECT_EQ(run.files, c.files);
  }
  // A value that holds no rules ends the program before it does anything.
  RunOptions options;
  options.directory = dir.path();
  options.environment["RAS_FAULT"] = "write:1:ENOSPACE";
  const RunResult run = runProgram(DOS_PROBE, {"save", "A.TXT", "one"}, options);
  EXPECT_EQ(run.exitCode, 125);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "RAS_FAULT: no rules in \"write:1:ENOSPACE\"\n");
  EXPECT_TRUE(run.files.empty());
}

}  // namespace
