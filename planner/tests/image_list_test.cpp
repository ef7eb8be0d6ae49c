// The image list in memory: insertion order, the order by height, the removal
// of entries that are not JPEG files.
#include "planner/image_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "planner/planner.h"

namespace {

void resetList() {
  head = nullptr;
  cursor = nullptr;
  options = PlannerOptions{};
  maxWidth = 0;
  maxHeight = 0;
}

// The names from head to the end, after checking that the backward links agree.
std::vector<std::string> listNames() {
  std::vector<std::string> names;
  const ImageEntry* previous = nullptr;
  for (const ImageEntry* e = head; e != nullptr; e = e->next) {
    EXPECT_EQ(e->prev, previous) << "at " << e->name;
    names.push_back(e->name);
    previous = e;
  }
  return names;
}

// A list made directly from names and heights, in that order.
void buildList(const std::vector<std::pair<std::string, int>>& entries) {
  resetList();
  options.sortByName = false;
  for (const auto& [name, height] : entries) {
    addImage(name);
    cursor->height = static_cast<std::uint16_t>(height);
  }
}

}  // namespace

TEST(AddImage, KeepsTheOrderOfWholePathsOrOfCollection) {
  struct Case {
    bool sortByName;
    std::vector<std::string> collected;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {true, {"C:\\B.JPG", "C:\\A.JPG", "C:\\C.JPG"}, {"C:\\A.JPG", "C:\\B.JPG", "C:\\C.JPG"}},
      {true, {"C:\\Y\\A.JPG", "C:\\X\\Z.JPG"}, {"C:\\X\\Z.JPG", "C:\\Y\\A.JPG"}},
      {true,
       {"C:\\A.JPG", "C:\\D.JPG", "C:\\B.JPG", "C:\\C.JPG"},
       {"C:\\A.JPG", "C:\\B.JPG", "C:\\C.JPG", "C:\\D.JPG"}},
      {true, {"C:\\B.JPG", "C:\\A.JPG", "C:\\B.JPG"}, {"C:\\A.JPG", "C:\\B.JPG", "C:\\B.JPG"}},
      // A prefix comes first; bytes compare as unsigned values.
      {true,
       {"C:\\AB", "C:\\A", "C:\\\xC9.JPG", "C:\\Z.JPG"},
       {"C:\\A", "C:\\AB", "C:\\Z.JPG", "C:\\\xC9.JPG"}},
      {false, {"C:\\B.JPG", "C:\\A.JPG", "C:\\C.JPG"}, {"C:\\B.JPG", "C:\\A.JPG", "C:\\C.JPG"}},
  };
  for (const Case& c : cases) {
    resetList();
    options.sortByName = c.sortByName;
    for (const std::string& name : c.collected) addImage(name);
    EXPECT_EQ(listNames(), c.expected) << "first collected: " << c.collected.front();
    EXPECT_EQ(cursor->next, nullptr);
  }
}

// A cut name would stand for another file, or none.
TEST(AddImage, KeepsNamesUpTo255CharactersAndLeavesOutLongerOnes) {
  resetList();
  const std::string longest = "C:\\" + std::string(252, 'A');
  testing::internal::CaptureStdout();
  addImage(longest);
  addImage(longest + "B");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: name longer than 255 characters, left out: " + longest + "B\r\n");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->name, longest);
  EXPECT_EQ(head->next, nullptr);
}

TEST(OrderByHeight, SortsByFallingHeightAndKeepsEqualHeightsInTheirOrder) {
  struct Case {
    std::vector<int> heights;
    std::vector<std::string> expected;  // names are a, b, c, ... in list order
  };
  const std::vector<Case> cases = {
      {{480, 600, 480}, {"b", "a", "c"}},
      {{100, 200, 300, 400}, {"d", "c", "b", "a"}},
      {{300, 100, 200, 400, 200}, {"d", "a", "c", "e", "b"}},
      {{50, 50, 50}, {"a", "b", "c"}},
      {{7}, {"a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, int>> entries;
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
      entries.emplace_back(std::string(1, static_cast<char>('a' + i)), c.heights[i]);
    }
    buildList(entries);
    orderByHeight();
    EXPECT_EQ(listNames(), c.expected) << "first height " << c.heights.front();
  }
  resetList();
  orderByHeight();  // an empty list stays empty
  EXPECT_EQ(head, nullptr);
}

TEST(DropNonJpegEntries, UnlinksThemWithALineEach) {
  buildList({{"C:\\P\\A.JPG", 1}, {"C:\\P\\B.JPG", 1}, {"C:\\P\\C.TXT", 1}, {"C:\\P\\D.JPG", 1}});
  const std::vector<std::uint8_t> components = {0, 3, 0, 1};
  std::size_t i = 0;
  for (ImageEntry* e = head; e != nullptr; e = e->next) e->components = components[i++];
  testing::internal::CaptureStdout();
  dropNonJpegEntries();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "C:\\P\\A.JPG        is not a JPEG file\r\n"
            "C:\\P\\C.TXT        is not a JPEG file\r\n");
  EXPECT_EQ(listNames(), (std::vector<std::string>{"C:\\P\\B.JPG", "C:\\P\\D.JPG"}));
}
