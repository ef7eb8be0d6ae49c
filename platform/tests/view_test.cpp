// The DOS view of a real directory tree: DOS names and aliases, how DOS names
// resolve to host entries, full-path expansion and the per-process cache of
// directory views.
#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <set>
#include <vector>

#include "platform/file_operations.h"
#include "platform/internal.h"
#include "platform/tests/fixture.h"

namespace {

constexpr std::uint8_t kEverything = 0x3F;

std::vector<std::string> listing(const std::string& pattern,
                                 std::uint8_t attributes = kEverything) {
  std::vector<std::string> names;
  dos::FindState state;
  dos::FindEntry entry;
  for (int status = dos::findFirst(pattern, attributes, state, entry); status == dos::kSuccess;
       status = dos::findNext(state, entry)) {
    names.push_back(entry.name);
  }
  return names;
}

using DosView = InTempDir;

struct NameCase {
  const char* host;
  const char* dos;
};

// Sorted by host name, which is also the order of the listing.
const NameCase kNames[] = {
    {".bashrc", "BASHRC~1"},                      // hidden; leading dots start no extension
    {"100% & more.txt", "100__M~1.TXT"},          // blanks dropped, % and & become _
    {"IMG_20240101_120000.jpg", "IMG_20~1.JPG"},  // too long
    {"IMG_20240101_130000.jpg", "IMG_20~2.JPG"},  // numbered in sorted host-name order
    {"PHOTO.JPG", "PHOTO.JPG"},                   // sorts first of its case twins: keeps the name
    {"README", "README"},
    {"a.b.c", "AB~1.C"},  // several dots: the last extension counts
    {"brack[et]", "BRACK_~1"},
    {"my photo.jpeg", "MYPHOT~1.JPE"},
    {"na\xc3\xafve.txt", "NA__VE~1.TXT"},  // bytes above 127
    {"noext.", "NOEXT"},                   // a closing dot: no extension
    {"photo.jpg", "PHOTO~1.JPG"},          // the second twin of PHOTO.JPG
    {"readme.txt", "README.TXT"},
    {"x.jpeg", "X~1.JPE"},
};

TEST_F(DosView, GivesEveryHostNameItsDosNameInSortedOrder) {
  for (const NameCase& c : kNames) hostFile(c.host);
  std::vector<std::string> expected;
  for (const NameCase& c : kNames) expected.push_back(c.dos);
  EXPECT_EQ(listing("*.*"), expected);
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(readThroughLayer(c.dos), c.host);  // the DOS name opens that very entry
  }
  // The expansion of a host name is its DOS name, except where a DOS name
  // matches first (photo.jpg is the DOS name of PHOTO.JPG) or "NAME." asks for
  // a name without extension.
  const NameCase expansions[] = {{"my photo.jpeg", "MYPHOT~1.JPE"},
                                 {".bashrc", "BASHRC~1"},
                                 {"photo.jpg", "PHOTO.JPG"},
                                 {"noext.", "NOEXT."},
                                 {"IMG_20240101_130000.jpg", "IMG_20~2.JPG"}};
  for (const NameCase& c : expansions) {
    std::string full;
    ASSERT_EQ(dos::fullPath(c.host, full), dos::kSuccess);
    EXPECT_EQ(full, base_ + c.dos);
  }
}

TEST_F(DosView, GivesTheHostNameBackForADosPath) {
  for (const NameCase& c : kNames) hostFile("photos/" + std::string(c.host));
  for (const NameCase& c : kNames) {
    std::string host;
    EXPECT_EQ(dos::hostName(base_ + "PHOTOS\\" + c.dos, host), dos::kSuccess) << c.dos;
    EXPECT_EQ(host, c.host);
  }
  struct Missing {
    std::string name;
    int status;
  };
  const Missing missing[] = {{base_ + "PHOTOS\\NONE.JPG", dos::kFileNotFound},
                             {base_ + "NONE\\A.JPG", dos::kPathNotFound},
                             {"D:\\A.JPG", dos::kInvalidDrive}};
  for (const Missing& m : missing) {
    std::string host = "left over";
    EXPECT_EQ(dos::hostName(m.name, host), m.status) << m.name;
    EXPECT_EQ(host, "");
  }
}

TEST_F(DosView, AnAliasSkipsNamesThatEntriesOwn) {
  hostFile("IMG_20240101_120000.jpg");
  hostFile("img_20~1.jpg");  // upper-cased it is a valid name, and it owns it
  EXPECT_EQ(listing("*.*"), (std::vector<std::string>{"IMG_20~2.JPG", "IMG_20~1.JPG"}));
  EXPECT_EQ(readThroughLayer("IMG_20~1.JPG"), "img_20~1.jpg");
  EXPECT_EQ(readThroughLayer("IMG_20~2.JPG"), "IMG_20240101_120000.jpg");
}

TEST_F(DosView, ResolvesDosNamesBeforeHostNamesAndExactHostNamesBeforeCaseBlindOnes) {
  hostFile("PHOTO.JPG", "upper");
  hostFile("photo.jpg", "lower");
  hostFile("My Photos/f", "first");
  hostFile("my photos/f", "second");
  const NameCase cases[] = {
      {"photo.jpg", "upper"},      // the DOS name PHOTO.JPG, letter case ignored
      {"PHOTO~1.JPG", "lower"},    // the twin by its alias
      {"my photos\\f", "second"},  // exact host name
      {"My Photos/f", "first"},    // exact host name, "/" as separator
      {"MY PHOTOS\\F", "first"},   // case-blind: the first in sorted order
      {"MYPHOT~2\\F", "second"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(readThroughLayer(c.host), c.dos);
  }
}

TEST_F(DosView, ReachesNamesWithBlanksAndOddBytesByHostNameAndAlias) {
  const std::vector<std::string> names = {"a b", "tab\there", "\xff\xfe.bin", "semi;colon=plus+",
                                          "back\\slash"};
  for (const std::string& name : names) hostFile(name);
  for (const std::string& name : names) {
    if (name.find('\\') != std::string::npos) continue;  // "\" separates DOS components
    EXPECT_EQ(readThroughLayer(name), name);             // as a Linux shell hands the name over
  }
  const std::vector<std::string> aliases = listing("*.*");
  ASSERT_EQ(aliases.size(), names.size());
  std::set<std::string> reached;
  for (const std::string& alias : aliases) {
    EXPECT_TRUE(dos::internal::isValidDosName(alias)) << alias;
    reached.insert(readThroughLayer(alias));
  }
  EXPECT_EQ(reached, std::set<std::string>(names.begin(), names.end()));
}

// ---------------------------------------------------------------- full paths

TEST_F(DosView, ExpandsNamesToFullDosPaths) {
  hostFile("My Photos/IMG_20240101_120000.jpg");
  hostFile("sub/a.txt");
  hostFile("plain");
  const NameCase cases[] = {
      {"a.txt", "A.TXT"},         // missing: as typed, upper case
      {"my photos", "MYPHOT~1"},  // host name to DOS name
      {"My Photos/IMG_20240101_120000.jpg", "MYPHOT~1\\IMG_20~1.JPG"},
      {"MY PHOTOS\\*.JPG", "MYPHOT~1\\*.JPG"},  // wildcards stay as typed
      {"sub\\..\\sub\\.\\A.TXT", "SUB\\A.TXT"},
      {"sub\\", "SUB\\"},  // a closing separator stays
      {"nodir\\x.jpg", "NODIR\\X.JPG"},
      {"C:sub", "SUB"},      // drive-relative
      {"plain.", "PLAIN."},  // NAME. is NAME without extension
      {"", ""},
      {".", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.host);
    std::string full;
    ASSERT_EQ(dos::fullPath(c.host, full), dos::kSuccess);
    std::string expected = base_ + c.dos;
    if (std::string(c.dos).empty()) expected.pop_back();  // the directory itself: no "\"
    EXPECT_EQ(full, expected);
  }
  std::string full;
  EXPECT_EQ(dos::fullPath("C:", full), dos::kSuccess);
  EXPECT_EQ(full, base_);
  EXPECT_EQ(dos::fullPath("c:\\", full), dos::kSuccess);
  EXPECT_EQ(full, "C:\\");
  EXPECT_EQ(dos::fullPath("\\..\\..", full), dos::kSuccess);
  EXPECT_EQ(full, "C:\\");
  EXPECT_EQ(dos::fullPath("D:\\X", full), dos::kInvalidDrive);
  EXPECT_EQ(dos::fullPath("a:", full), dos::kInvalidDrive);
}

TEST_F(DosView, TheCurrentDirectoryInDosFormLeadsBackToTheHostDirectory) {
  ASSERT_EQ(base_.substr(0, 3), "C:\\");
  ASSERT_EQ(base_.back(), '\\');
  std::string host;
  ASSERT_EQ(dos::hostPath(base_, host), dos::kSuccess);
  EXPECT_EQ(std::filesystem::path(host), std::filesystem::canonical(dir_.path()));
  EXPECT_EQ(dos::dosPathOfHost(std::filesystem::canonical(dir_.path()).string() + "/"), base_);
  hostDirectory("My Photos");
  EXPECT_EQ(dos::dosPathOfHost((dir_.path() / "My Photos" / "new one.jpg").string()),
            base_ + "MYPHOT~1\\NEW ONE.JPG");
  EXPECT_EQ(dos::dosPathOfHost("/"), "C:\\");
}

TEST_F(DosView, NewNamesReachTheHostAsWritten) {
  hostDirectory("My Photos");
  const NameCase cases[] = {
      {"INDEX.BAT", "INDEX.BAT"},
      {"new file.txt", "new file.txt"},
      {"MYPHOT~1\\STAMP.TGS", "My Photos/STAMP.TGS"},
      {"plain.", "plain."},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.host);
    std::string host;
    ASSERT_EQ(dos::hostPath(c.host, host), dos::kSuccess);
    EXPECT_EQ(std::filesystem::path(host), std::filesystem::canonical(dir_.path()) / c.dos);
  }
}

// ---------------------------------------------------------------- scale and cache

// The directory's times are moved into the past, as for a directory that
// nobody has changed for a while.
void settle(const std::filesystem::path& directory) {
  timespec times[2];
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
}

TEST_F(DosView, TenThousandEntriesGetDistinctAliasesAndAreListedOnce) {
  hostDirectory("big");
  for (int i = 0; i < 10000; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "big/photo_%05d_long.jpg", i);
    hostFile(name, std::to_string(i));
  }
  settle(dir_.path() / "big");
  const std::string big = std::filesystem::canonical(dir_.path() / "big").string();

  const std::vector<std::string> names = listing("big\\*.JPG");
  ASSERT_EQ(names.size(), 10000u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 10000u);
  // "~N" shortens the name part as N grows.
  EXPECT_EQ(names[0], "PHOTO_~1.JPG");
  EXPECT_EQ(names[8], "PHOTO_~9.JPG");
  EXPECT_EQ(names[9], "PHOTO~10.JPG");
  EXPECT_EQ(names[99], "PHOT~100.JPG");
  EXPECT_EQ(names[999], "PHO~1000.JPG");
  EXPECT_EQ(names[9999], "PH~10000.JPG");

  // Many names resolved in the unchanged directory: it is not listed again.
  EXPECT_EQ(dos::internal::listingsBuilt(big), 1u);
  for (int i = 0; i < 10000; i += 7) {
    EXPECT_EQ(readThroughLayer("big\\" + names[static_cast<std::size_t>(i)]), std::to_string(i));
  }
  std::uint8_t attributes = 0;
  for (int i = 0; i < 10000; i += 7) {
    char name[40];
    std::snprintf(name, sizeof name, "big\\photo_%05d_long.jpg", i);
    ASSERT_EQ(dos::getAttributes(name, attributes), dos::kSuccess);
  }
  EXPECT_EQ(dos::internal::listingsBuilt(big), 1u);

  // A file that another process makes is seen at the next lookup.
  hostFile("big/later one.jpg");
  EXPECT_EQ(readThroughLayer("big\\LATERO~1.JPG"), "big/later one.jpg");
  EXPECT_EQ(dos::internal::listingsBuilt(big), 2u);
}

TEST_F(DosView, SeesAFileMadeRightAfterTheDirectoryWasListed) {
  // Within the file system's time granularity the directory's times may not
  // move; the view must not trust them then.
  for (int i = 0; i < 20; ++i) {
    const std::string directory = "d" + std::to_string(i);
    hostDirectory(directory);
    hostFile(directory + "/first");
    EXPECT_EQ(readThroughLayer(directory + "\\FIRST"), directory + "/first");
    hostFile(directory + "/second");
    EXPECT_EQ(readThroughLayer(directory + "\\SECOND"), directory + "/second");
  }
}

// A file system whose times move in coarse steps: a directory keeps, as the
// view is told, the times it had at its first look, though it changes after.
class CoarseTimes : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    firstLooks().clear();
    dos::FileOperations table = dos::hostFileOperations();
    table.directoryStatus = firstTimes;
    dos::setFileOperations(table);
  }
  void TearDown() override {
    dos::setFileOperations(dos::hostFileOperations());
    InTempDir::TearDown();
  }

  static std::map<std::string, dos::FileStatus>& firstLooks() {
    static std::map<std::string, dos::FileStatus> looks;
    return looks;
  }
  static int firstTimes(const char* path, dos::FileStatus& status) {
    if (dos::hostFileOperations().directoryStatus(path, status) != 0) return -1;
    const dos::FileStatus& first = firstLooks().emplace(path, status).first->second;
    status.modified = first.modified;
    status.modifiedNanoseconds = first.modifiedNanoseconds;
    status.changed = first.changed;
    status.changedNanoseconds = first.changedNanoseconds;
    return 0;
  }
};

// A listing made within the settle time of the directory's last change is not
// trusted: its names are read again at the next look, so a file made in the
// same tick of the clock is seen; the view is built anew only when they
// differ.
TEST_F(CoarseTimes, AListingMadeRightAfterAChangeIsReadAgainAtTheNextLook) {
  hostDirectory("d");
  hostFile("d/first");
  const std::string directory = std::filesystem::canonical(dir_.path() / "d").string();
  EXPECT_EQ(readThroughLayer("d\\FIRST"), "d/first");
  EXPECT_EQ(dos::internal::listingsBuilt(directory), 1u);
  EXPECT_EQ(readThroughLayer("d\\FIRST"), "d/first");
  EXPECT_EQ(dos::internal::listingsBuilt(directory), 1u);
  hostFile("d/second");
  EXPECT_EQ(readThroughLayer("d\\SECOND"), "d/second");
  EXPECT_EQ(dos::internal::listingsBuilt(directory), 2u);
}

// ---------------------------------------------------------------- rules in isolation

TEST(DosNames, ValidNamesAreEightDotThreeOfTheAllowedCharacters) {
  for (const char* valid :
       {"A", "README", "A.TXT", "12345678.123", "!#$'()@{.}~-", "IMG_20~1.JPG"}) {
    EXPECT_TRUE(dos::internal::isValidDosName(valid)) << valid;
  }
  for (const char* invalid : {"", "123456789", "A.TEXT", "A.B.C", ".A", "A.", "A B", "A+B", "A%",
                              "A&B", "A^", "A`", "A=", "A;", "A,", "A[", "a.txt", "\xc3\xa9"}) {
    EXPECT_FALSE(dos::internal::isValidDosName(invalid)) << invalid;
  }
}

// Where the file system keeps short names (Windows), they are the entries'
// DOS names; the view's own rule names the rest around them.
TEST(DosNames, ShortNamesOfTheFileSystemComeFirst) {
  const std::vector<std::string> hosts = {"IMG_20240101_120000.jpg", "IMG_20240101_130000.jpg",
                                          "Readme.txt", "my photo.jpeg", "x"};
  const std::vector<std::string> system = {"", "img_20~1.jpg", "README.TXT", "my photo.jpeg",
                                           "readme.txt"};
  // An alias skips the names the system gave; a system "name" that is no 8.3
  // name (a volume without short names gives the long name) counts for nothing;
  // two entries never share a name, the earlier keeps it.
  const std::vector<std::string> expected = {"IMG_20~2.JPG", "IMG_20~1.JPG", "README.TXT",
                                             "MYPHOT~1.JPE", "X"};
  EXPECT_EQ(dos::internal::assignDosNames(hosts, system), expected);
  EXPECT_EQ(dos::internal::assignDosNames(hosts, {}),
            (std::vector<std::string>{"IMG_20~1.JPG", "IMG_20~2.JPG", "README.TXT", "MYPHOT~1.JPE",
                                      "X"}));
}

TEST(DosNames, WildcardsFollowTheDosRules) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "A", true},
      {"*.*", "A.TXT", true},
      {"*", "A", true},
      {"*", "A.TXT", false},  // no "." in the mask: names without extension
      {"*.", "A", true},
      {"*.", "A.TXT", false},
      {"A?", "A", true},
      {"A?", "AB", true},
      {"A?", "ABC", false},
      {"?B", "B", false},
      {"A?C", "AC", false},
      {"A*B.TXT", "AXYZ.TXT", true},  // "*" fills the rest
      {"*.TX?", "A.TX", true},
      {"*.TX?", "A.TXT", true},
      {"*.JPG", "IMG_20~1.JPG", true},
      {"img*.jpg", "IMG_20~1.JPG", true},
      {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true},
      {"????????.???", "ABCDEFGH.TXT", true},
      {"?.JPG", "AB.JPG", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::internal::wildcardMatches(c.mask, c.name), c.matches)
        << c.mask << " against " << c.name;
  }
}

// A mask whose DOS reading drops characters matches host names only.
TEST(DosFormMask, TakesEveryCharacterOrLeavesTheMaskToTheHostRule) {
  struct Case {
    const char* mask;
    bool dosForm;
  };
  const Case cases[] = {
      {"*.*", true},
      {"*.JPG", true},
      {"IMG_20~?.JPG", true},
      {"ABCDEFGH.TXT", true},
      {"A*", true},
      {"*", true},
      {"*_120003.JPG", false},
      {"A*B.TXT", false},
      {"ABCDEFGHI.TXT", false},
      {"IMG_2024*", false},
      {"A.JPEG", false},
      {"A.T*X", false},
      {"A.B.C", false},
      {"IMG_2024*.JPG", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::internal::isDosFormMask(c.mask), c.dosForm) << c.mask;
  }
}

}  // namespace
