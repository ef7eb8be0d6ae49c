// rasplan given a folder that cannot be listed (the listing fails as the
// fault rules say; the tests run as root, for whom no folder is unreadable):
// the folder or a pattern in it stops the file pass with the status of the
// failed search and the argument's place, and no plan is written; a
// photograph named in it is reached all the same, as DOS passes through such
// a folder.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

using namespace planner_test;

namespace {

const std::map<std::string, std::string> kUnreadablePhotos = {
    {"RAS_FAULT", "list:1+:EACCES:/PHOTOS"}};

TEST(UnreadableFolder, StopsTheFilePassWithAccessDeniedAtItsArgument) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"/D-", "B", "PHOTOS"}, "Error #5@1/3 (access denied)"},
      {{"/D-", "PHOTOS\\*.JPG", "B"}, "Error #5@1/2 (access denied)"},
  };
  const std::string photo = makeJpeg(JpegRecipe{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[1]);
    testing_support::TempDir directory;
    directory.write("PHOTOS/A.JPG", photo);
    directory.write("B.JPG", photo);
    const auto result = runPlanner(directory, c.words, kUnreadablePhotos);
    EXPECT_EQ(result.exitCode, 20);
    EXPECT_EQ(result.output, kBanner + c.message + "\r\n");
    const std::map<std::string, std::string> untouched = {{"B.JPG", photo},
                                                          {"PHOTOS/A.JPG", photo}};
    EXPECT_EQ(result.files, untouched);
  }
}

TEST(UnreadableFolder, APhotographNamedInItIsPlannedAllTheSame) {
  testing_support::TempDir directory;
  directory.write("PHOTOS/A.JPG", makeJpeg(JpegRecipe{}));
  directory.write("B.JPG", makeJpeg(JpegRecipe{}));
  const auto result = runPlanner(directory, {"/D-", "PHOTOS\\A.JPG", "B"}, kUnreadablePhotos);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_TRUE(result.output.ends_with("\r\nOk.\r\n")) << result.output;
  EXPECT_NE(result.files.at("INDEX.BAT").find("\\PHOTOS\\A.JPG"), std::string::npos);
}

}  // namespace
