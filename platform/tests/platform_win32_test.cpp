// The DOS layer over Windows (run under wine by the test command): DOS names
// are the short names the file system keeps, drives are the system's, the
// file services work on files named by them, and a plan's lock holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/internal.h"
#include "platform/internal_win32.h"
#include "platform/plan_lock.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temp folder, removed afterwards.
class WindowsView : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / (std::string("rasview_") + info->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  void hostFile(const std::u8string& name, std::string_view content = "x") {
    std::ofstream(folder / fs::path(name), std::ios::binary) << content;
  }
  // The folder in DOS form ("Z:\TMP\RASVIE~1").
  std::string dosFolder() const {
    return dos::dosPathOfHost(dos::internal::hostPathOf(folder.wstring()));
  }
  // The short name the system gives the entry, upper-cased.
  std::string systemShortName(const std::u8string& name) const {
    const std::wstring path = (folder / fs::path(name)).wstring();
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    const std::string shortPath =
        dos::internal::hostPathOf(std::wstring_view(buffer, length > 0 ? length : 0));
    return dos::upperCase(shortPath.substr(shortPath.rfind('/') + 1));
  }

  fs::path folder;
};

const std::u8string kLongNames[] = {u8"IMG_20240101_120000.jpg", u8"IMG_20240101_130000.jpg",
                                    u8"Caf\u00e9 au lait.jpg", u8"my photo.jpeg"};

TEST_F(WindowsView, NamesLongEntriesByTheShortNamesOfTheFileSystem) {
  for (const auto& name : kLongNames) hostFile(name);
  hostFile(u8"sunset12.jpg");
  std::set<std::string> expected = {"SUNSET12.JPG"};
  for (const auto& name : kLongNames) {
    const std::string dosName = systemShortName(name);
    ASSERT_TRUE(dos::internal::isValidDosName(dosName)) << dosName;
    expected.insert(dosName);
    std::string full;
    ASSERT_EQ(dos::fullPath(dosFolder() + "\\" + reinterpret_cast<const char*>(name.c_str()), full),
              dos::kSuccess);
    EXPECT_EQ(full, dosFolder() + "\\" + dosName);
    std::string host;
    ASSERT_EQ(dos::hostName(full, host), dos::kSuccess);
    EXPECT_EQ(host, reinterpret_cast<const char*>(name.c_str()));
  }
  std::set<std::string> listed;
  dos::FindState state;
  dos::FindEntry entry;
  for (int status = dos::findFirst(dosFolder() + "\\*.JP*", 0, state, entry);
       status == dos::kSuccess; status = dos::findNext(state, entry)) {
    listed.insert(entry.name);
  }
  EXPECT_EQ(listed, expected);
}

TEST_F(WindowsView, TakesTheDrivesOfTheSystem) {
  std::string full;
  const std::string folderName = dosFolder();
  ASSERT_EQ(folderName[1], ':');
  EXPECT_EQ(dos::fullPath(folderName.substr(0, 2) + "\\", full), dos::kSuccess);
  EXPECT_EQ(full, folderName.substr(0, 2) + "\\");
  const DWORD drives = ::GetLogicalDrives();
  char missing = 0;
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) missing = letter;
  }
  ASSERT_NE(missing, 0);
  EXPECT_EQ(dos::fullPath(std::string(1, missing) + ":\\PICS\\A.JPG", full), dos::kInvalidDrive);
  // The current directory is on its own drive (Z: where the test command runs
  // it under wine, the temp folder's is C:).
  const fs::path saved = fs::current_path();
  EXPECT_EQ(dos::currentDirectory(),
            dos::dosPathOfHost(dos::internal::hostPathOf(saved.wstring())) + "\\");
  // A relative name is the current directory's, on its drive.
  fs::current_path(folder);
  EXPECT_EQ(dos::fullPath("NEW.TXT", full), dos::kSuccess);
  EXPECT_EQ(full, folderName + "\\NEW.TXT");
  EXPECT_EQ(dos::currentDirectory(), folderName + "\\");
  fs::current_path(saved);
}

TEST_F(WindowsView, WritesReadsAndReplacesFilesByTheirDosNames) {
  hostFile(u8"IMG_20240101_120000.jpg", "old");
  const std::string target = dosFolder() + "\\" + systemShortName(u8"IMG_20240101_120000.jpg");
  dos::Handle handle = dos::kNoHandle;
  std::string temp;
  ASSERT_EQ(dos::createTempBeside(target, handle, temp), dos::kSuccess);
  // A second temp file beside the same destination while the first is being
  // written takes the next variant of the name: the lock marks the first.
  dos::Handle second = dos::kNoHandle;
  std::string secondTemp;
  ASSERT_EQ(dos::createTempBeside(target, second, secondTemp), dos::kSuccess);
  EXPECT_NE(secondTemp, temp);
  EXPECT_EQ(secondTemp.substr(secondTemp.size() - 4), ".J1$");
  ASSERT_EQ(dos::closeFile(second), dos::kSuccess);
  dos::discardTemp(secondTemp);
  ASSERT_EQ(dos::writeFile(handle, "new content", 11), dos::kSuccess);
  ASSERT_EQ(dos::closeFile(handle), dos::kSuccess);
  ASSERT_EQ(dos::commitTemp(temp, target), dos::kSuccess);
  std::ifstream in(folder / "IMG_20240101_120000.jpg", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "new content");
  std::int64_t size = 0, modified = 0;
  ASSERT_EQ(dos::fileIdentity(target, size, modified), dos::kSuccess);
  EXPECT_EQ(size, 11);
  EXPECT_FALSE(fs::exists(folder / dos::dosPathOfHost(temp)));
}

TEST_F(WindowsView, HonoursTheReadOnlyAttribute) {
  hostFile(u8"KEEP.TXT");
  const std::wstring path = (folder / "KEEP.TXT").wstring();
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string name = dosFolder() + "\\KEEP.TXT";
  std::uint8_t attributes = 0;
  ASSERT_EQ(dos::getAttributes(name, attributes), dos::kSuccess);
  EXPECT_EQ(attributes & dos::kAttrReadOnly, dos::kAttrReadOnly);
  EXPECT_EQ(dos::deleteFile(name), dos::kAccessDenied);
  dos::Handle handle = dos::kNoHandle;
  EXPECT_EQ(dos::openFile(name, dos::Access::write, handle), dos::kAccessDenied);
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dos::deleteFile(name), dos::kSuccess);
}

}  // namespace

namespace {

TEST_F(WindowsView, APlanLockIsHeldUntilItIsLetGo) {
  const std::string name = dosFolder() + "\\INDEX.LCK";
  dos::PlanLock first, second;
  dos::PlanLockHolder holder;
  ASSERT_EQ(dos::takePlanLock(name, "INDEX.BAT", first, holder), dos::kSuccess);
  EXPECT_EQ(dos::takePlanLock(name, "CLEANUP.BAT", second, holder), dos::kAccessDenied);
  EXPECT_TRUE(holder.held);
  EXPECT_EQ(holder.process, static_cast<long>(::GetCurrentProcessId()));
  EXPECT_EQ(holder.doing, "INDEX.BAT");
  dos::releasePlanLock(first);
  EXPECT_EQ(dos::takePlanLock(name, "CLEANUP.BAT", second, holder), dos::kSuccess);
  dos::releasePlanLock(second);
}

}  // namespace
