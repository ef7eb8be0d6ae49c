// The DOS file services on a real directory tree: status codes, attributes,
// the read-only attribute, temp files, the directory search and text files.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/tests/fixture.h"

namespace {

using FileServices = InTempDir;

// Mode 0444 has no write bit, which the layer shows as the read-only attribute. The ASSERT ends
// this helper alone; the calling test goes on.
void makeReadOnly(const std::filesystem::path& path) {
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
}

TEST_F(FileServices, CreateWriteSeekReadAndSize) {
  dos::Handle handle = dos::kNoHandle;
  ASSERT_EQ(dos::createFile("NOTES.TXT", handle), dos::kSuccess);
  ASSERT_EQ(dos::writeFile(handle, "hello world", 11), dos::kSuccess);
  std::int64_t position = -1;
  // Five bytes back from the end of 11 is position 6, where "world" begins. The read then asks for
  // 16 bytes and gets 5, which still counts as success.
  ASSERT_EQ(dos::seekFile(handle, -5, dos::Origin::end, &position), dos::kSuccess);
  EXPECT_EQ(position, 6);
  char buffer[16] = {};
  std::size_t done = 0;
  ASSERT_EQ(dos::readFile(handle, buffer, sizeof buffer, done), dos::kSuccess);
  EXPECT_EQ(std::string(buffer, done), "world");
  // Reading at the end of the file is no error: the status is success and the count of 0 tells the
  // caller to stop.
  ASSERT_EQ(dos::readFile(handle, buffer, sizeof buffer, done), dos::kSuccess);
  EXPECT_EQ(done, 0u);  // end of file
  std::int64_t size = 0;
  ASSERT_EQ(dos::fileSize(handle, size), dos::kSuccess);
  EXPECT_EQ(size, 11);
  ASSERT_EQ(dos::closeFile(handle), dos::kSuccess);
  EXPECT_EQ(dos::closeFile(handle), dos::kInvalidHandle);
  EXPECT_EQ(dos::readFile(handle, buffer, 1, done), dos::kInvalidHandle);
  EXPECT_EQ(hostRead("NOTES.TXT"), "hello world");
}

// What tells a file apart from another one put under its name.
TEST_F(FileServices, TheIdentityOfAFileIsItsSizeAndTimeOfLastChange) {
  hostFile("IMG_20240101_120000.jpg", "a photo");
  // The first entry is the time of last access, the second that of the last change. Its fraction
  // is one nanosecond short of a second, so rounding would give 1700000124 where cutting off gives
  // 1700000123.
  struct timespec times[2] = {{1700000000, 0}, {1700000123, 999999999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "IMG_20240101_120000.jpg", times, 0), 0);
  hostDirectory("sub");
  std::int64_t size = -1;
  std::int64_t modified = -1;
  // The short alias leads to the long host name, and the size is that of its 7 bytes.
  ASSERT_EQ(dos::fileIdentity("IMG_20~1.JPG", size, modified), dos::kSuccess);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(modified, 1700000123) << "whole seconds";
  EXPECT_EQ(dos::fileIdentity("MISSING.JPG", size, modified), dos::kFileNotFound);
  EXPECT_EQ(dos::fileIdentity("NODIR\\A.JPG", size, modified), dos::kPathNotFound);
  EXPECT_EQ(dos::fileIdentity("SUB", size, modified), dos::kAccessDenied);
}

// One file under every name it can be reached by, and no other file.
TEST_F(FileServices, TheSameFileIsKnownByAnyOfItsNames) {
  hostFile("index.jpg", "a sheet");
  hostFile("other.jpg", "a sheet");  // the same bytes, another file
  hostDirectory("sub");
  ASSERT_EQ(::link("index.jpg", "sub/hard.jpg"), 0);
  // The target of a symbolic link is resolved from the directory that holds the link, hence the
  // "../" although the test runs one level higher.
  ASSERT_EQ(::symlink("../index.jpg", "sub/soft link.jpg"), 0);
  const std::string here = dos::currentDirectory();
  struct Case {
    const char* first;
    std::string second;
    bool same;
  };
  // The keys follow the file, not its name or content: a hard link and a symbolic link give the
  // same key, while OTHER.JPG with equal bytes does not. A directory has a key as well.
  const std::vector<Case> cases = {
      {"INDEX.JPG", "index.jpg", true},
      {"INDEX.JPG", here + "SUB\\..\\INDEX.JPG", true},
      {"INDEX.JPG", "SUB\\HARD.JPG", true},
      {"INDEX.JPG",
       dos::dosPathOfHost(std::filesystem::current_path().string() + "/sub/soft link.jpg"), true},
      {"INDEX.JPG", "OTHER.JPG", false},
      {"INDEX.JPG", "MISSING.JPG", false},
      {"MISSING.JPG", "MISSING.JPG", false},
      {"SUB", "SUB", true},
  };
  for (const Case& c : cases) {
    dos::FileKey first;
    dos::FileKey second;
    // Both lookups must succeed before the keys are compared. Otherwise two keys that were not
    // filled in could pass as equal, and MISSING.JPG would count as the same file as itself.
    const bool found = dos::fileKey(c.first, first) == dos::kSuccess &&
                       dos::fileKey(c.second, second) == dos::kSuccess;
    EXPECT_EQ(found && first == second, c.same) << c.first << " and " << c.second;
  }
  dos::FileKey key;
  EXPECT_EQ(dos::fileKey("MISSING.JPG", key), dos::kFileNotFound);
  EXPECT_EQ(dos::fileKey("NODIR\\A.JPG", key), dos::kPathNotFound);
}

TEST_F(FileServices, CreatingAnExistingNameUsesThatEntry) {
  hostFile("IMG_20240101_120000.jpg", "old photo");
  dos::Handle handle = dos::kNoHandle;
  // The name is a short alias in small letters. It has to open the existing long-named entry and
  // empty it: 9 old bytes become the 3 new ones, and no second file named IMG_20~1.JPG appears.
  ASSERT_EQ(dos::createFile("img_20~1.jpg", handle), dos::kSuccess);
  ASSERT_EQ(dos::writeFile(handle, "new", 3), dos::kSuccess);
  ASSERT_EQ(dos::closeFile(handle), dos::kSuccess);
  EXPECT_EQ(dir_.files(), (std::map<std::string, std::string>{{"IMG_20240101_120000.jpg", "new"}}));
}

TEST_F(FileServices, ReportDosStatusCodes) {
  hostFile("a.txt");
  hostDirectory("sub");
  struct Case {
    const char* name;
    int open, remove, attributes;
  };
  // A missing last part gives "file not found"; a missing directory, or a file used as one, gives
  // "path not found". These services do not expand wildcards, so "*.txt" finds nothing although
  // a.txt is there. A directory can be asked for its attributes but neither opened nor deleted as
  // a file.
  const Case cases[] = {
      {"missing.txt", dos::kFileNotFound, dos::kFileNotFound, dos::kFileNotFound},
      {"nodir\\a.txt", dos::kPathNotFound, dos::kPathNotFound, dos::kPathNotFound},
      {"a.txt\\b", dos::kPathNotFound, dos::kPathNotFound, dos::kPathNotFound},  // through a file
      {"sub", dos::kAccessDenied, dos::kAccessDenied, dos::kSuccess},            // a directory
      {"D:\\a.txt", dos::kInvalidDrive, dos::kInvalidDrive, dos::kInvalidDrive},
      {"*.txt", dos::kFileNotFound, dos::kFileNotFound, dos::kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dos::Handle handle = dos::kNoHandle;
    EXPECT_EQ(dos::openFile(c.name, dos::Access::read, handle), c.open);
    // A failed open must leave the handle at kNoHandle, so callers can test the handle itself.
    EXPECT_EQ(handle, dos::kNoHandle);
    EXPECT_EQ(dos::deleteFile(c.name), c.remove);
    std::uint8_t attributes = 0;
    EXPECT_EQ(dos::getAttributes(c.name, attributes), c.attributes);
  }
  dos::Handle handle = dos::kNoHandle;
  EXPECT_EQ(dos::createFile("nodir\\x.txt", handle), dos::kPathNotFound);
  EXPECT_EQ(dos::createFile("sub", handle), dos::kAccessDenied);
  EXPECT_EQ(dos::renameFile("missing.txt", "b.txt"), dos::kFileNotFound);
  EXPECT_EQ(dos::renameFile("a.txt", "nodir\\b.txt"), dos::kPathNotFound);
  // Neither the delete of "*.txt" nor the failed rename above may have touched this file.
  EXPECT_TRUE(hostExists("a.txt"));
}

// Only regular files, symbolic links followed, are opened; nothing under a
// photograph's name can make the open wait (a FIFO without a writer).
TEST_F(FileServices, OpenRegularFileTakesOnlyRegularFilesAndNeverWaits) {
  hostFile("PHOTO.JPG", "jpeg");
  hostDirectory("ALBUM.JPG");
  // A plain open for reading on a FIFO blocks until something opens it for writing, so a service
  // that waited would hang this test here.
  ASSERT_EQ(::mkfifo((dir_.path() / "FIFO.JPG").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/null", dir_.path() / "DEVICE.JPG");
  std::filesystem::create_symlink("PHOTO.JPG", dir_.path() / "LINK.JPG");
  struct Case {
    const char* name;
    int status;
    bool regular;
  };
  // Being no regular file is not an error: the status is success, the flag is false and no handle
  // is given. Only the missing name gives a failing status. The link counts as regular because its
  // target is.
  const Case cases[] = {
      {"PHOTO.JPG", dos::kSuccess, true},  {"LINK.JPG", dos::kSuccess, true},
      {"FIFO.JPG", dos::kSuccess, false},  {"DEVICE.JPG", dos::kSuccess, false},
      {"ALBUM.JPG", dos::kSuccess, false}, {"MISSING.JPG", dos::kFileNotFound, false},
  };
  for (const Case& c : cases) {
    dos::Handle handle = dos::kNoHandle;
    // The flag starts at the opposite of what is expected, so a call that forgets to set it fails
    // the check.
    bool regular = !c.regular;
    EXPECT_EQ(dos::openRegularFile(c.name, handle, regular), c.status) << c.name;
    EXPECT_EQ(regular, c.regular) << c.name;
    EXPECT_EQ(handle != dos::kNoHandle, c.regular) << c.name;
    if (handle != dos::kNoHandle) {
      EXPECT_EQ(dos::closeFile(handle), dos::kSuccess);
    }
  }
}

TEST_F(FileServices, MapErrnoToDosCodes) {
  // Several host errors share one DOS code, for example a full disk and an exhausted quota both
  // give 39. EIO is the general 31 here; the read and write services report their own fault codes
  // for it.
  const std::pair<int, int> cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
      {EPERM, 5},   {EROFS, 5},   {EISDIR, 5},       {EBADF, 6},  {ENOMEM, 8}, {EXDEV, 17},
      {ENOSPC, 39}, {EDQUOT, 39}, {EEXIST, 80},      {EIO, 31},
  };
  for (const auto& [error, status] : cases) EXPECT_EQ(dos::statusFromErrno(error), status) << error;
}

TEST_F(FileServices, AttributesOfDirectoriesHiddenAndReadOnlyFiles) {
  hostFile("plain.txt");
  hostFile(".hidden");
  hostDirectory("sub");
  hostDirectory(".cache");
  hostFile("locked.txt");
  makeReadOnly(dir_.path() / "locked.txt");
  // The values are sums of the DOS bits 0x01 read-only, 0x02 hidden, 0x10 directory and 0x20
  // archive. A leading dot on the host makes an entry hidden, so .hidden is 0x20 + 0x02 = 0x22 and
  // .cache is 0x10 + 0x02 = 0x12. The alias HIDDEN~1 gives the same as the host name.
  const std::pair<const char*, int> cases[] = {
      {"plain.txt", 0x20}, {".hidden", 0x22}, {"HIDDEN~1", 0x22},   {"sub", 0x10},
      {"sub\\", 0x10},     {".cache", 0x12},  {"locked.txt", 0x21}, {"C:\\", 0x10},
  };
  for (const auto& [name, expected] : cases) {
    std::uint8_t attributes = 0;
    ASSERT_EQ(dos::getAttributes(name, attributes), dos::kSuccess) << name;
    EXPECT_EQ(attributes, expected) << name;
  }
  std::uint8_t attributes = 0;
  // A backslash at the end asks for a directory, so it is accepted after "sub" and refused after a
  // file.
  EXPECT_EQ(dos::getAttributes("plain.txt\\", attributes), dos::kPathNotFound);
}

TEST_F(FileServices, AReadOnlyFileIsNeitherWrittenNorReplacedNorDeleted) {
  // Also when the tests run as root, who could write it on the host.
  hostFile("locked.txt", "keep");
  hostFile("other.txt", "other");
  makeReadOnly(dir_.path() / "locked.txt");
  dos::Handle handle = dos::kNoHandle;
  EXPECT_EQ(dos::openFile("locked.txt", dos::Access::write, handle), dos::kAccessDenied);
  EXPECT_EQ(dos::openFile("locked.txt", dos::Access::readWrite, handle), dos::kAccessDenied);
  EXPECT_EQ(dos::createFile("LOCKED.TXT", handle), dos::kAccessDenied);
  // On the host, deleting or replacing a file depends on the rights of its directory, not on the
  // file's own mode. The layer therefore has to look at the read-only attribute itself, here and
  // in the rename below.
  EXPECT_EQ(dos::deleteFile("locked.txt"), dos::kAccessDenied);
  EXPECT_EQ(dos::renameFile("other.txt", "locked.txt"), dos::kAccessDenied);
  EXPECT_EQ(readThroughLayer("locked.txt"), "keep");  // reading is allowed
  EXPECT_EQ(hostRead("other.txt"), "other");
}

TEST_F(FileServices, DeleteAndRenameWorkOnAliases) {
  hostFile("my photo.jpeg", "photo");
  hostFile("IMG_20240101_120000.jpg", "long");
  hostFile("TARGET.JPG", "replaced");
  // The alias names the source, and the long host name is gone afterwards. The next rename finds
  // SHORT.JPG and TARGET.JPG in small letters, and the replaced entry keeps its capitals.
  ASSERT_EQ(dos::renameFile("MYPHOT~1.JPE", "SHORT.JPG"), dos::kSuccess);
  ASSERT_EQ(dos::deleteFile("IMG_20~1.JPG"), dos::kSuccess);
  ASSERT_EQ(dos::renameFile("short.jpg", "target.jpg"), dos::kSuccess);  // replaces it
  EXPECT_EQ(dir_.files(), (std::map<std::string, std::string>{{"TARGET.JPG", "photo"}}));
}

// ---------------------------------------------------------------- temp files

TEST_F(FileServices, ATempFileIsMadeBesideItsDestinationAndPutInPlace) {
  hostDirectory("My Photos");
  hostFile("My Photos/OUT.TGA", "old");
  dos::Handle handle = dos::kNoHandle;
  std::string temp;
  ASSERT_EQ(dos::createTempBeside("MYPHOT~1\\OUT.TGA", handle, temp), dos::kSuccess);
  EXPECT_EQ(temp, "MYPHOT~1\\OUT.TA$");
  ASSERT_EQ(dos::writeFile(handle, "new", 3), dos::kSuccess);
  EXPECT_EQ(hostRead("My Photos/OUT.TGA"), "old");  // untouched until complete
  ASSERT_EQ(dos::closeFile(handle), dos::kSuccess);
  ASSERT_EQ(dos::commitTemp(temp, "MYPHOT~1\\OUT.TGA"), dos::kSuccess);
  EXPECT_EQ(dir_.files(), (std::map<std::string, std::string>{{"My Photos/OUT.TGA", "new"}}));

  ASSERT_EQ(dos::createTempBeside("OTHER.TGA", handle, temp), dos::kSuccess);
  dos::closeFile(handle);
  dos::discardTemp(temp);
  EXPECT_EQ(dir_.files().size(), 1u);
  EXPECT_EQ(dos::createTempBeside("nodir\\OUT.TGA", handle, temp), dos::kPathNotFound);
}

TEST_F(FileServices, ATempFileIsNamedAfterItsDestination) {
  hostFile("IMG_20240101_120000.jpg");
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\PIC\\UNSET12.TGS", "C:\\PIC\\UNSET12.TS$"},
      {"C:\\PIC\\UNSET12.TGA", "C:\\PIC\\UNSET12.TA$"},  // not the stamp's
      {"index.bat", "INDEX.BT$"},
      {"OUT", "OUT.$$$"},
      {"A.T", "A.T$$"},
      {"X.TG$", "X.T$_"},                // never the destination's own name
      {"img_20~1.jpg", "IMG_20~1.JG$"},  // an existing entry by its DOS name
      {"IMG_20240101_120000.jpg", "IMG_20~1.JG$"},
  };
  for (const auto& [destination, temp] : cases) {
    EXPECT_EQ(dos::tempNameFor(destination), temp) << destination;
  }
}

// A run killed outright leaves its temp file; the next run of the same step
// removes it before it starts. A temp file that a running program still
// writes is left alone: a second file built beside the same destination at
// the same time takes the next variant of the name, and so does one whose
// name holds something that is no file.
TEST_F(FileServices, ATempFileLeftByAKilledRunIsRemovedByTheNextOne) {
  hostFile("OUT.TA$", "left by a killed run");
  hostFile("OUT.T1$", "left by a killed run too");
  dos::Handle first = dos::kNoHandle;
  std::string temp;
  ASSERT_EQ(dos::createTempBeside("OUT.TGA", first, temp), dos::kSuccess);
  EXPECT_EQ(temp, "OUT.TA$");
  EXPECT_EQ(hostRead("OUT.TA$"), "");
  ASSERT_EQ(dos::writeFile(first, "live", 4), dos::kSuccess);

  dos::Handle second = dos::kNoHandle;
  std::string other;
  ASSERT_EQ(dos::createTempBeside("OUT.TGA", second, other), dos::kSuccess);
  EXPECT_EQ(other, "OUT.T1$");
  EXPECT_EQ(hostRead("OUT.T1$"), "");  // the leftover under the variant went too
  EXPECT_EQ(hostRead("OUT.TA$"), "live");
  ASSERT_EQ(dos::closeFile(second), dos::kSuccess);
  dos::discardTemp(other);

  ASSERT_EQ(dos::closeFile(first), dos::kSuccess);
  ASSERT_EQ(dos::commitTemp(temp, "OUT.TGA"), dos::kSuccess);
  EXPECT_EQ(dir_.files(), (std::map<std::string, std::string>{{"OUT.TGA", "live"}}));

  hostDirectory("OUT.TA$");
  ASSERT_EQ(dos::createTempBeside("OUT.TGA", second, other), dos::kSuccess);
  EXPECT_EQ(other, "OUT.T1$");
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "OUT.TA$"));
  dos::closeFile(second);
  dos::discardTemp(other);
}

// Two runs building beside one destination at once. The first has closed
// its file and not yet renamed it; the second must take it for a live temp
// file, not for a leftover to remove and build again under the same name,
// which the first run's rename would then put in place half-written.
TEST_F(FileServices, ATempFileStaysLockedUntilItIsInPlace) {
  dos::Handle handle = dos::kNoHandle;
  std::string temp;
  int created = -1;
  testing_support::RunOptions options;
  options.directory = dir_.path();
  options.whileRunning = [&](int) {
    for (int k = 0; k < 2000 && !hostExists("READY"); ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    created = dos::createTempBeside("OUT.TGA", handle, temp);
    if (created == dos::kSuccess) dos::writeFile(handle, "half", 4);
    hostFile("GO", "");
  };
  const auto run = testing_support::runProgram(
      DOS_PROBE, {"temp", "OUT.TGA", "close", "ready", "wait-for", "GO", "commit", "OUT.TGA"},
      options);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(created, dos::kSuccess);
  EXPECT_EQ(temp, "OUT.T1$");
  EXPECT_EQ(hostRead("OUT.TGA"), "partial");  // the first run's whole file
  EXPECT_EQ(hostRead("OUT.T1$"), "half");
  dos::closeFile(handle);
  dos::discardTemp(temp);
  EXPECT_FALSE(hostExists("OUT.T1$"));
}

// The moment between a temp file's creation and its lock: another run may
// take the file for a leftover, remove it and make its own under the name.
// That file is neither put in place nor removed by the first run.
TEST_F(FileServices, ATempFileReplacedUnderItsNameIsNeverPutInPlace) {
  hostFile("OUT.TGA", "old");
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "discard");
    dos::Handle handle = dos::kNoHandle;
    std::string temp;
    ASSERT_EQ(dos::createTempBeside("OUT.TGA", handle, temp), dos::kSuccess);
    ASSERT_EQ(dos::writeFile(handle, "mine", 4), dos::kSuccess);
    ASSERT_EQ(dos::closeFile(handle), dos::kSuccess);
    ASSERT_EQ(::unlink(temp.c_str()), 0);
    hostFile(temp, "another run's, half-written");
    if (commit) {
      EXPECT_EQ(dos::commitTemp(temp, "OUT.TGA"), dos::kFileNotFound);
    } else {
      dos::discardTemp(temp);
    }
    EXPECT_EQ(hostRead("OUT.TGA"), "old");
    EXPECT_EQ(hostRead(temp), "another run's, half-written");
    std::filesystem::remove(dir_.path() / temp);
  }
}

// A symbolic link as the destination: the file it points to (through a
// chain of links, relative or not, or missing yet) is built beside that file
// and replaced, and the link stays as it was.
TEST_F(FileServices, ASymbolicLinkDestinationIsKeptAndItsFileReplaced) {
  hostDirectory("real");
  hostFile("real/SHEET.TGA", "old");
  ASSERT_EQ(::symlink("real/SHEET.TGA", "OUT.TGA"), 0);
  ASSERT_EQ(::symlink("OUT.TGA", "CHAIN.TGA"), 0);
  ASSERT_EQ(::symlink((dir_.path() / "real/NEW.TGA").c_str(), "NEW.TGA"), 0);
  struct Case {
    const char* destination;
    const char* file;  // the host file that gets the bytes
  };
  const Case cases[] = {
      {"OUT.TGA", "real/SHEET.TGA"},
      {"CHAIN.TGA", "real/SHEET.TGA"},
      {"NEW.TGA", "real/NEW.TGA"},  // a dangling link: its file is made
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    dos::Handle handle = dos::kNoHandle;
    std::string temp;
    ASSERT_EQ(dos::createTempBeside(c.destination, handle, temp), dos::kSuccess);
    EXPECT_EQ(temp, dos::tempNameFor(c.destination));
    EXPECT_NE(temp.find("\\REAL\\"), std::string::npos) << temp;
    ASSERT_EQ(dos::writeFile(handle, c.destination, std::strlen(c.destination)), dos::kSuccess);
    ASSERT_EQ(dos::closeFile(handle), dos::kSuccess);
    ASSERT_EQ(dos::commitTemp(temp, c.destination), dos::kSuccess);
    EXPECT_EQ(hostRead(c.file), c.destination);
  }
  EXPECT_EQ(std::filesystem::read_symlink("OUT.TGA"), "real/SHEET.TGA");
  EXPECT_EQ(std::filesystem::read_symlink("CHAIN.TGA"), "OUT.TGA");
  EXPECT_TRUE(std::filesystem::is_symlink("NEW.TGA"));
  EXPECT_EQ(dir_.files(), (std::map<std::string, std::string>{{"real/SHEET.TGA", "CHAIN.TGA"},
                                                              {"real/NEW.TGA", "NEW.TGA"}}));
}

// What an output is written to directly: a device, a FIFO, also through a
// link; never a regular file, a directory or a name that is free.
TEST_F(FileServices, ADeviceOrAFifoIsASpecialFile) {
  hostFile("PLAIN.TGA");
  hostDirectory("SUB");
  ASSERT_EQ(::mkfifo("PIPE.TGA", 0666), 0);
  ASSERT_EQ(::symlink("PIPE.TGA", "LINK.TGA"), 0);
  const bool device = ::mknod("NUL.TGA", S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    const char* name;
    bool special;
    int status;
  };
  std::vector<Case> cases = {
      {"PLAIN.TGA", false, dos::kSuccess}, {"SUB", false, dos::kSuccess},
      {"FREE.TGA", false, dos::kSuccess},  {"PIPE.TGA", true, dos::kSuccess},
      {"LINK.TGA", true, dos::kSuccess},   {"NODIR\\A.TGA", false, dos::kPathNotFound},
  };
  if (device) cases.push_back({"NUL.TGA", true, dos::kSuccess});
  for (const Case& c : cases) {
    bool special = !c.special;
    EXPECT_EQ(dos::isSpecialFile(c.name, special), c.status) << c.name;
    EXPECT_EQ(special, c.special) << c.name;
  }
  if (!device) GTEST_SKIP() << "mknod needs root: the device case was left out";
}

TEST_F(FileServices, ATempFileDoesNotReplaceAReadOnlyDestination) {
  hostFile("OUT.TGA", "keep");
  makeReadOnly(dir_.path() / "OUT.TGA");
  dos::Handle handle = dos::kNoHandle;
  std::string temp;
  ASSERT_EQ(dos::createTempBeside("OUT.TGA", handle, temp), dos::kSuccess);
  dos::closeFile(handle);
  // The refusal comes only at the commit, after the temp file has been made. A failed commit
  // leaves that file on the disk, so the caller still has to discard it.
  EXPECT_EQ(dos::commitTemp(temp, "OUT.TGA"), dos::kAccessDenied);
  dos::discardTemp(temp);
  EXPECT_EQ(dir_.files(), (std::map<std::string, std::string>{{"OUT.TGA", "keep"}}));
}

// ---------------------------------------------------------------- directory search

struct Found {
  std::vector<std::string> names;
  int status = 0;  // the status that ended the search
};

// Runs a whole search and collects the DOS names. The state carries the place in the search from
// findFirst to findNext, and any status but success ends the loop, so the caller can tell a normal
// end (kNoMoreFiles) from a bad path or drive.
Found search(const std::string& pattern, std::uint8_t attributes) {
  Found result;
  dos::FindState state;
  dos::FindEntry entry;
  int status = dos::findFirst(pattern, attributes, state, entry);
  for (; status == dos::kSuccess; status = dos::findNext(state, entry)) {
    result.names.push_back(entry.name);
  }
  result.status = status;
  return result;
}

TEST_F(FileServices, DirectorySearchWithWildcardsAndAttributeFilter) {
  for (const char* name :
       {"A", "AB", "A.TXT", "ABC.TXT", "AB.TX", "LONGNAME.JPG", "x.jpeg", ".hidden.txt"}) {
    hostFile(name);
  }
  hostDirectory("SUB");
  hostDirectory("pics.old");
  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    std::uint8_t attributes;
    Names expected;
  };
  const Case cases[] = {
      {"*.*", 0, {"A", "A.TXT", "AB", "AB.TX", "ABC.TXT", "LONGNAME.JPG", "X~1.JPE"}},
      {"*", 0, {"A", "A.TXT", "AB", "AB.TX", "ABC.TXT", "LONGNAME.JPG", "X~1.JPE"}},  // host names
      {"*.", 0, {"A", "AB"}},
      {"A?", 0, {"A", "AB"}},
      {"?B", 0, {"AB"}},
      {"A?.TXT", 0, {"A.TXT"}},
      {"*.TX?", 0, {"A.TXT", "AB.TX", "ABC.TXT"}},
      // the DOS reading would drop the "b": host names only, which have none
      {"a*b.txt", 0, {}},
      {"a*c.txt", 0, {"ABC.TXT"}},
      {"*.JPE", 0, {"X~1.JPE"}},
      {"x.jpeg", 0, {"X~1.JPE"}},  // a plain host name finds its entry
      {"*.*",
       0x10,
       {"A", "A.TXT", "AB", "AB.TX", "ABC.TXT", "LONGNAME.JPG", "SUB", "PICS.OLD", "X~1.JPE"}},
      {"*.*",
       0x02,
       {"HIDDEN~1.TXT", "A", "A.TXT", "AB", "AB.TX", "ABC.TXT", "LONGNAME.JPG", "X~1.JPE"}},
      {"*.*", 0x01 | 0x20, {"A", "A.TXT", "AB", "AB.TX", "ABC.TXT", "LONGNAME.JPG", "X~1.JPE"}},
      {"SUB\\*.*", 0x3F, {}},
  };
  const std::string prefixes[] = {"", base_, "C:"};
  for (const std::string& prefix : prefixes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(prefix + c.pattern);
      const Found found = search(prefix + c.pattern, c.attributes);
      EXPECT_EQ(found.names, c.expected);
      EXPECT_EQ(found.status, dos::kNoMoreFiles);
    }
  }
  EXPECT_EQ(search("*.ZZZ", 0).status, dos::kNoMoreFiles);
  EXPECT_EQ(search("nodir\\*.*", 0).status, dos::kPathNotFound);
  EXPECT_EQ(search("A.TXT\\*.*", 0).status, dos::kPathNotFound);
  EXPECT_EQ(search("E:\\*.*", 0).status, dos::kInvalidDrive);
}

// Windows' rule: a mask matches the 8.3 name with the DOS semantics or the
// host name with the ordinary ones; an entry matched both ways comes once.
TEST_F(FileServices, DirectorySearchMatchesHostNamesAsWellAndListsEachEntryOnce) {
  for (const char* name : {"IMG_20240101_120000.jpg", "IMG_20240101_130000.jpg",
                           "IMG_20231231_235959.jpeg", "IMG_2.JPG", "notes.txt"}) {
    hostFile(name);
  }
  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    Names expected;
    const char* note;
  };
  // The two .jpg files share the alias stem IMG_20 and get ~1 and ~2. The .jpeg file has the short
  // extension JPE, so its ~1 is still free. "IMG_2024*" cannot fit IMG_20~1 and matches by the
  // host name alone, while "IMG_2*" fits both names of an entry, which is still listed once.
  // IMG_2.JPG comes first because "." sorts before "0".
  const Case cases[] = {
      {"IMG_2024*.jpg", {"IMG_20~1.JPG", "IMG_20~2.JPG"}, "long names only"},
      {"img_2024????_1?0000.JPG", {"IMG_20~1.JPG", "IMG_20~2.JPG"}, "\"?\" is one character"},
      {"IMG_2023*.jpeg", {"IMG_20~1.JPE"}, "\"*\" takes any run"},
      {"IMG_20~?.JP?", {"IMG_20~1.JPE", "IMG_20~1.JPG", "IMG_20~2.JPG"}, "short names only"},
      {"IMG_2*.JPG", {"IMG_2.JPG", "IMG_20~1.JPG", "IMG_20~2.JPG"}, "both: each once"},
      {"*.jpeg", {"IMG_20~1.JPE"}, "the extension beyond three letters"},
      {"IMG_2023*", {"IMG_20~1.JPE"}, "\"*\" takes the dots of a host name"},
      {"IMG_2024", {}, "no wildcard: a name, not a prefix"},
  };
  for (const Case& c : cases) {
    const Found found = search(c.pattern, 0);
    EXPECT_EQ(found.names, c.expected) << c.pattern << ": " << c.note;
    EXPECT_EQ(found.status, dos::kNoMoreFiles) << c.pattern;
  }
  // Without a wildcard a name finds the one entry it names, not its twin.
  hostFile("twin.jpg");
  // The host keeps these as two files, but DOS names ignore case. The one in capitals already has
  // a valid DOS name and keeps it, so twin.jpg becomes TWIN~1.JPG and the plain name "twin.jpg"
  // leads to TWIN.JPG.
  hostFile("TWIN.JPG");
  EXPECT_EQ(search("twin.jpg", 0).names, Names{"TWIN.JPG"});
  EXPECT_EQ(search("twin*.jpg", 0).names, (Names{"TWIN.JPG", "TWIN~1.JPG"}));

  dos::FindState state;
  dos::FindEntry entry;
  ASSERT_EQ(dos::findFirst("*.JPE", 0, state, entry), dos::kSuccess);
  EXPECT_EQ(entry.name, "IMG_20~1.JPE");
  // The entry carries the real host name beside the alias, so a caller can show or open the file
  // by it.
  EXPECT_EQ(entry.hostName, "IMG_20231231_235959.jpeg");
}

TEST_F(FileServices, DirectorySearchReportsAttributesAndSize) {
  hostFile("DATA.BIN", std::string(1234, 'x'));
  hostDirectory("SUB");
  dos::FindState state;
  dos::FindEntry entry;
  ASSERT_EQ(dos::findFirst("*.*", 0x10, state, entry), dos::kSuccess);
  EXPECT_EQ(entry.name, "DATA.BIN");
  EXPECT_EQ(entry.attributes, 0x20);
  EXPECT_EQ(entry.size, 1234u);
  ASSERT_EQ(dos::findNext(state, entry), dos::kSuccess);
  EXPECT_EQ(entry.name, "SUB");
  EXPECT_EQ(entry.attributes, 0x10);
  EXPECT_EQ(dos::findNext(state, entry), dos::kNoMoreFiles);
  // Asking again after the end gives the same answer; a finished search does not start over.
  EXPECT_EQ(dos::findNext(state, entry), dos::kNoMoreFiles);
}

// ---------------------------------------------------------------- text files

TEST_F(FileServices, TextLinesEndAtCrLfCrOrLfAndTheFileAtCtrlZ) {
  struct Case {
    std::string bytes;
    std::size_t maxLength;
    std::vector<std::string> lines;
  };
  // A line end closes a line and does not open another: the final CR LF after B adds nothing, a
  // lone LF is one empty line, and an empty file has none. The literal is split after \x1a because
  // "B" is a hex digit and would be taken into the escape. In the last row the CR is byte 65536
  // and its LF begins the next 64 KiB.
  const Case cases[] = {
      {"A\r\nB\rC\nD", 255, {"A", "B", "C", "D"}},
      {"A\r\n\r\nB\r\n", 255, {"A", "", "B"}},
      {"A\r\n\x1a"
       "B\r\n",
       255,
       {"A"}},
      {"AB\x1a", 255, {"AB"}},
      {"\x1a", 255, {}},
      {"", 255, {}},
      {"\n", 255, {""}},
      {"ABCDEFGHIJ\r\nK", 4, {"ABCD", "K"}},  // the rest of a long line is skipped
      {std::string(65535, 'x') + "\r\ny",
       255,
       {std::string(255, 'x'), "y"}},  // CR LF split by a refill
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(number);
    const std::string name = "T" + std::to_string(number++) + ".TXT";
    hostFile(name, c.bytes);
    dos::TextReader reader;
    ASSERT_EQ(dos::openTextFile(name, reader), dos::kSuccess);
    std::vector<std::string> lines;
    std::string line;
    int status = 0;
    while (dos::readTextLine(reader, line, c.maxLength, status)) lines.push_back(line);
    // The loop ends on false both at the end of the text and on a read error; the status is what
    // tells them apart.
    EXPECT_EQ(status, dos::kSuccess);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(dos::closeTextFile(reader), dos::kSuccess);
  }
  dos::TextReader reader;
  EXPECT_EQ(dos::openTextFile("missing.txt", reader), dos::kFileNotFound);
}

TEST_F(FileServices, ATextReaderStartedWhereAnotherStoppedReadsTheNextLine) {
  // Each line read by a reader of its own, in blocks of 3 bytes, so that every
  // kind of line end falls across a block boundary somewhere.
  hostFile("LINES.TXT", "AB\r\nC\rDEFG\n\r\nH\x1aI");
  struct Step {
    std::string line;
    std::int64_t consumed;
    bool lineEnded;
  };
  // Offsets count from the start of the file. "AB" and its CR LF take bytes 0 to 3, giving 4; "C"
  // and its CR give 6. To see whether a LF follows that CR the reader has to look at "D", which
  // must not be counted. "H" is byte 13 and the Ctrl-Z at 14 is left unconsumed, so the line
  // counts as not ended.
  const Step steps[] = {
      {"AB", 4, true}, {"C", 6, true}, {"DEFG", 11, true}, {"", 13, true}, {"H", 14, false}};
  std::int64_t position = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    dos::Handle handle = dos::kNoHandle;
    ASSERT_EQ(dos::openFile("LINES.TXT", dos::Access::read, handle), dos::kSuccess);
    // The handle is moved first and the reader then told the same position, because consumed goes
    // on from that number while the bytes come from wherever the handle stands.
    ASSERT_EQ(dos::seekFile(handle, position, dos::Origin::start), dos::kSuccess);
    dos::TextReader reader;
    dos::startTextReader(reader, handle, position, 3);
    std::string line;
    int status = -1;
    ASSERT_TRUE(dos::readTextLine(reader, line, 255, status));
    EXPECT_EQ(line, step.line);
    EXPECT_EQ(reader.consumed, step.consumed);
    EXPECT_EQ(reader.lineEnded, step.lineEnded);
    // If a LF after a CR were left out of this count, the next reader would begin on it and return
    // an empty line that is not in the text.
    position = reader.consumed;
    EXPECT_EQ(dos::closeFile(handle), dos::kSuccess);
  }
}

}  // namespace
