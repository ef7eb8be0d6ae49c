// Plans of several index images: the groups and their one ratio, the number
// of sheets /M chooses, the scripts and names of the sheets, the footers, the
// order the photographs were taken in, and equal stamps for mixed cameras.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "planner/sheets.h"
#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

using namespace planner_test;

namespace {

namespace fs = std::filesystem;

// A frame header is all the planner reads of a photograph.
std::string jpegHeader(int width, int height) {
  return startOfImage() + frameHeader(0xC0, width, height, 1) + scanData();
}

using testing_support::lines;
using testing_support::words;

// The photographs of INDEX.BAT's decoder lines, in order, with the ratio of
// the scaler line that follows each.
struct PlannedPhoto {
  std::string name;  // base name
  int m = 0, n = 0;
};

std::vector<PlannedPhoto> plannedPhotos(const std::string& batch) {
  std::vector<PlannedPhoto> photos;
  for (const std::string& line : lines(batch)) {
    const std::vector<std::string> w = words(line);
    if (w.size() >= 3 && w[0] == "DJPEG" && w[1] == "-t") {
      const std::string& path = w.back();
      photos.push_back({path.substr(path.rfind('\\') + 1), 0, 0});
    } else if (w.size() == 8 && w[0] == "RASZOOM" && !photos.empty()) {
      photos.back().m = std::stoi(w[4].substr(2));
      photos.back().n = std::stoi(w[6].substr(2));
    }
  }
  return photos;
}

int scaled(int size, int m, int n) {
  return (size * m - 1) / n + 1;
}

std::string numbered(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

}  // namespace

TEST(Sheets, GroupsAreAsEqualAsPossibleLargerFirst) {
  EXPECT_EQ(groupSizes(103, 3), (std::vector<std::uint16_t>{35, 34, 34}));
  EXPECT_EQ(groupSizes(300, 8), (std::vector<std::uint16_t>{38, 38, 38, 38, 37, 37, 37, 37}));
  EXPECT_EQ(groupSizes(4, 4), (std::vector<std::uint16_t>{1, 1, 1, 1}));
  for (const auto& [count, most, expected] :
       {std::tuple{103, 35, 3}, {105, 35, 3}, {106, 35, 4}, {1, 1, 1}, {7, 1, 7}, {7, 0, 1}}) {
    EXPECT_EQ(sheetsForAtMost(count, most), static_cast<std::size_t>(expected))
        << count << " at most " << most;
  }
  for (const auto& [name, sheet] : {std::pair{"INDEX01", true},
                                    {"INDEX999", true},
                                    {"INDEX", false},
                                    {"INDEX1", false},
                                    {"INDEX01A", false},
                                    {"NDEX001", false}}) {
    EXPECT_EQ(isSheetName(name), sheet) << name;
  }
}

TEST(Sheets, CutsAHundredAndThreePhotographsIntoThreeSheetsOfOneRatio) {
  testing_support::TempDir directory;
  for (int i = 1; i <= 103; ++i) {
    // Three cameras' sizes, so that a ratio of its own per sheet would differ.
    const int kind = i % 3;
    directory.write(numbered("P%03d.JPG", i), kind == 0   ? jpegHeader(4000, 3000)
                                              : kind == 1 ? jpegHeader(3000, 4000)
                                                          : jpegHeader(6000, 4000));
  }
  const auto result = runPlanner(directory, {"/P35", "/D-", "*.JPG"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  EXPECT_NE(result.output.find("------ 103 files, index image will be greyscale\r\n"
                               "------ 3 sheets: 1 of 35 and 2 of 34 photographs\r\n"),
            std::string::npos)
      << result.output;

  const std::string batch = directory.read("INDEX.BAT");
  const std::vector<PlannedPhoto> photos = plannedPhotos(batch);
  ASSERT_EQ(photos.size(), 103u);
  for (const PlannedPhoto& photo : photos) {
    EXPECT_EQ(photo.m, photos.front().m) << photo.name;
    EXPECT_EQ(photo.n, photos.front().n) << photo.name;
  }
  // Every sheet at the size asked for, one after the other, from its own
  // scripts to its own JPEG.
  std::vector<std::string> pastes, compressions;
  for (const std::string& line : lines(batch)) {
    if (line.starts_with("RASPASTE ")) pastes.push_back(line);
    if (line.starts_with("CJPEG ")) compressions.push_back(line);
  }
  EXPECT_EQ(pastes, (std::vector<std::string>{"RASPASTE INDEX01 800 600 G INDEX01.MRG",
                                              "RASPASTE INDEX02 800 600 G INDEX02.MRG",
                                              "RASPASTE INDEX03 800 600 G INDEX03.MRG"}));
  ASSERT_EQ(compressions.size(), 3u);
  // Each sheet carries a mark of its own.
  EXPECT_TRUE(compressions[2].starts_with("CJPEG -q 75 -o -sm 10 -gr -mark ") &&
              compressions[2].ends_with(" INDEX03.TGA"))
      << compressions[2];
  EXPECT_NE(compressions[0].substr(0, compressions[0].size() - 12),
            compressions[2].substr(0, compressions[2].size() - 12));
  EXPECT_FALSE(directory.exists("INDEX.MRG"));
  EXPECT_FALSE(directory.exists("INDEX.WRT"));

  // Each photograph on exactly one sheet, in name order, 35, 34 and 34 of
  // them, and each sheet's last text line its footer below every stamp.
  std::size_t next = 0;
  const std::vector<std::size_t> counts = {35, 34, 34};
  for (int sheet = 1; sheet <= 3; ++sheet) {
    SCOPED_TRACE(sheet);
    const std::vector<std::string> merge = lines(directory.read(numbered("INDEX%02d.MRG", sheet)));
    const std::vector<std::string> text = lines(directory.read(numbered("INDEX%02d.WRT", sheet)));
    ASSERT_EQ(merge.size(), counts[sheet - 1]);
    ASSERT_EQ(text.size(), counts[sheet - 1] + 1);
    int lowest = 0;
    for (std::size_t i = 0; i < merge.size(); ++i, ++next) {
      EXPECT_EQ(words(merge[i])[2], photos[next].name.substr(0, 4) + ".TGS");
      lowest = std::max(lowest, std::stoi(words(text[i])[1]) + 8);
    }
    const std::string first = photos[next - merge.size()].name.substr(0, 4);
    const std::string last = photos[next - 1].name.substr(0, 4);
    const std::string footer = std::to_string(sheet) + " / 3   " + first + " - " + last;
    const std::vector<std::string> footerWords = words(text.back());
    EXPECT_EQ(text.back().substr(text.back().find(" R ") + 3), footer);
    EXPECT_EQ(std::stoi(footerWords[0]), (800 - 8 * static_cast<int>(footer.size())) / 2);
    EXPECT_EQ(std::stoi(footerWords[1]), 592) << "the sheet's last text row";
    EXPECT_LE(lowest + 8, 592) << "the stamps and names keep a spacing above the footer";
  }
  EXPECT_EQ(next, 103u);

  // CLEANUP.BAT names every script of the plan.
  const std::string cleanup = directory.read("CLEANUP.BAT");
  for (const char* name : {"INDEX01.MRG", "INDEX02.WRT", "INDEX03.MRG", "INDEX03.WRT"}) {
    EXPECT_NE(cleanup.find(std::string("IF EXIST ") + name + " DEL " + name + " >NUL\r\n"),
              std::string::npos)
        << name;
  }
}

TEST(Sheets, TheSmallestStampChoosesTheFewestSheets) {
  // 4000 x 3000 at 800 x 600: nine stamps of 238 pixels fit a sheet, ten only
  // below 200. So /M200 takes nine a sheet, and the tenth photograph, the
  // nineteenth and the twenty-eighth each need one sheet more. /P and /M:
  // the stricter wins.
  struct Case {
    int count;
    std::vector<std::string> switches;
    int sheets;
  };
  const std::vector<Case> cases = {
      {9, {"/M200"}, 1},         {10, {"/M200"}, 2},         {18, {"/M200"}, 2},
      {19, {"/M200"}, 3},        {27, {"/M200"}, 3},         {28, {"/M200"}, 4},
      {18, {"/P5", "/M200"}, 4}, {19, {"/M200", "/P10"}, 3}, {2, {"/P1"}, 2},
  };
  testing_support::TempDir directory;
  directory.write("A.JPG", jpegHeader(4000, 3000));
  for (const Case& c : cases) {
    std::vector<std::string> words = c.switches;
    words.push_back("/D-");
    words.insert(words.end(), c.count, "A");
    const auto result = runPlanner(directory, words);
    SCOPED_TRACE(std::to_string(c.count) + " " + c.switches[0]);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    if (c.sheets == 1) {
      EXPECT_EQ(result.output.find(" sheets"), std::string::npos);
      EXPECT_TRUE(directory.exists("INDEX.MRG"));
    } else {
      EXPECT_NE(result.output.find("------ " + std::to_string(c.sheets) + " sheets"),
                std::string::npos)
          << result.output;
      EXPECT_TRUE(directory.exists(numbered("INDEX%02d.MRG", c.sheets)));
      EXPECT_FALSE(directory.exists(numbered("INDEX%02d.MRG", c.sheets + 1)));
    }
    for (const PlannedPhoto& photo : plannedPhotos(directory.read("INDEX.BAT"))) {
      if (c.switches[0] == "/M200") {
        EXPECT_GE(scaled(4000, photo.m, photo.n), 200);
      }
    }
    for (const auto& entry : fs::directory_iterator(directory.path())) {
      if (entry.path().filename() != "A.JPG") fs::remove(entry.path());
    }
  }
}

TEST(Sheets, RefusesWhatNoPlanCanGive) {
  testing_support::TempDir directory;
  directory.write("A.JPG", jpegHeader(4000, 3000));
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  std::vector<std::string> thousand = {"/P1", "/D-"};
  thousand.insert(thousand.end(), 1000, "A");
  const std::vector<Case> cases = {
      // 790 x 593 and its name rows leave no room for the footer of a sheet.
      {{"/M790", "/D-", "A", "A"}, ": no number of index images gives stamps of 790 pixels"},
      {thousand, ": more than 999 index images needed"},
  };
  for (const Case& c : cases) {
    const auto result = runPlanner(directory, c.words);
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_TRUE(result.output.ends_with("Error" + c.error + "\r\n")) << result.output;
    EXPECT_EQ(directory.files().size(), 1u) << "nothing written";
  }
  // A hundred sheets and more have three digits in every name.
  std::vector<std::string> hundred = {"/P1", "/D-"};
  hundred.insert(hundred.end(), 100, "A");
  ASSERT_EQ(runPlanner(directory, hundred).exitCode, 0);
  EXPECT_TRUE(directory.exists("INDEX001.MRG"));
  EXPECT_TRUE(directory.exists("INDEX100.WRT"));
  EXPECT_NE(directory.read("INDEX.BAT").find("RASPASTE INDEX100 800 600 G INDEX100.MRG"),
            std::string::npos);
}

TEST(Sheets, EqualStampsGiveMixedCamerasOneLongerSide) {
  // 24, 12 and 2 megapixels, a panorama and a phone held upright.
  const std::map<std::string, std::pair<int, int>> sizes = {{"A24.JPG", {6000, 4000}},
                                                            {"B12.JPG", {4000, 3000}},
                                                            {"C2.JPG", {1732, 1155}},
                                                            {"DPANO.JPG", {12000, 2000}},
                                                            {"EPHONE.JPG", {3024, 4032}}};
  testing_support::TempDir directory;
  for (const auto& [name, size] : sizes) directory.write(name, jpegHeader(size.first, size.second));
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"/P2"}}) {
    // /F-: each photograph's own ratio stands on its scaler line.
    std::vector<std::string> words = {"/E", "/D-", "/F-", "*.JPG"};
    words.insert(words.end(), extra.begin(), extra.end());
    const auto result = runPlanner(directory, words);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::size_t at = result.output.find("Ok, chose stamp side ");
    ASSERT_NE(at, std::string::npos) << result.output;
    const int side = std::stoi(result.output.substr(at + 21));
    const std::vector<PlannedPhoto> photos = plannedPhotos(directory.read("INDEX.BAT"));
    ASSERT_EQ(photos.size(), sizes.size());
    for (const PlannedPhoto& photo : photos) {
      const auto [width, height] = sizes.at(photo.name);
      const int longer =
          std::max(scaled(width, photo.m, photo.n), scaled(height, photo.m, photo.n));
      EXPECT_LE(longer, side) << photo.name;
      EXPECT_GE(longer, side - 1) << photo.name << " at " << photo.m << "/" << photo.n;
    }
    // The largest side: the panorama's stamp, 800 wide at the most, and the
    // others' rows fill the height.
    EXPECT_GT(side, 100);
  }
}

TEST(Sheets, ShootingOrderTakesTheExifTimeThenTheFileTime) {
  // An Exif segment of a directory with the pointer to the Exif directory,
  // which holds DateTimeOriginal and, when given, SubSecTimeOriginal.
  const auto exif = [](const std::string& date, const std::string& fraction) {
    std::string d = std::string("Exif\0\0II*\0\x08\0\0\0", 14);
    const auto put16 = [&](unsigned v) {
      d += static_cast<char>(v & 0xFF);
      d += static_cast<char>(v >> 8);
    };
    const auto put32 = [&](unsigned v) {
      put16(v & 0xFFFF);
      put16(v >> 16);
    };
    // IFD0 at 8: one entry, the Exif pointer to 26.
    put16(1);
    put16(0x8769);
    put16(4);
    put32(1);
    put32(26);
    put32(0);
    // The Exif directory at 26: two entries, values after it at 26 + 2 + 24 + 4 = 56.
    const unsigned entries = fraction.empty() ? 1 : 2;
    const unsigned values = 26 + 2 + entries * 12 + 4;
    put16(entries);
    put16(0x9003);
    put16(2);
    put32(20);
    put32(values);
    if (!fraction.empty()) {
      put16(0x9291);
      put16(2);
      put32(static_cast<unsigned>(fraction.size() + 1));
      d += fraction;
      d.append(4 - fraction.size(), '\0');
    }
    put32(0);
    d += date;
    d += '\0';
    return d;
  };
  const auto photo = [](const std::string& app1) {
    std::string bytes = startOfImage();
    if (!app1.empty()) bytes += segment(0xE1, app1);
    return bytes + frameHeader(0xC0, 400, 300, 1) + scanData();
  };
  testing_support::TempDir directory;
  // Shot in the order Z, DSC_2, IMG_1, B, IMG_3 (B and IMG_3 by their file
  // times; IMG_3's date is damaged, a blank date as a camera without a clock
  // writes); A and C at the same second, told apart by the fraction.
  directory.write("IMG_1.JPG", photo(exif("2024:06:01 10:00:05", "")));
  directory.write("DSC_2.JPG", photo(exif("2024:06:01 10:00:01", "")));
  directory.write("Z.JPG", photo(exif("2024:06:01 09:59:59", "")));
  directory.write("C.JPG", photo(exif("2024:06:01 10:00:02", "7")));
  directory.write("A.JPG", photo(exif("2024:06:01 10:00:02", "25")));
  directory.write("B.JPG", photo(""));
  directory.write("IMG_3.JPG", photo(exif("    :  :     :  :  ", "")));
  const auto at = [](int seconds) {
    // 2024-06-01 10:00:00 UTC and some seconds, as a file time.
    return fs::file_time_type::clock::from_sys(std::chrono::sys_seconds{} +
                                               std::chrono::seconds(1717236000 + seconds));
  };
  fs::last_write_time(directory.path() / "B.JPG", at(8));
  fs::last_write_time(directory.path() / "IMG_3.JPG", at(30));
  for (const char* name : {"IMG_1.JPG", "DSC_2.JPG", "Z.JPG", "C.JPG", "A.JPG"}) {
    fs::last_write_time(directory.path() / name, at(-7200));  // the file times do not count
  }
  const auto result = runPlanner(directory, {"/N*", "/ND", "/D-", "*.JPG"});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  std::vector<std::string> order;
  for (const PlannedPhoto& p : plannedPhotos(directory.read("INDEX.BAT"))) order.push_back(p.name);
  EXPECT_EQ(order, (std::vector<std::string>{"Z.JPG", "DSC_2.JPG", "A.JPG", "C.JPG", "IMG_1.JPG",
                                             "B.JPG", "IMG_3.JPG"}));
}
