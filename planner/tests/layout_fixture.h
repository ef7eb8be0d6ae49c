// What the layout and search tests share: a fresh planner state with an image
// list built straight from source sizes, and the positions the entries hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <ostream>
#include <vector>

#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/planner.h"
#include "planner/sheets.h"

namespace layout_test {

struct Source {
  std::uint16_t width;
  std::uint16_t height;
};

struct Placement {
  int x;
  int y;
  int row;
  bool operator==(const Placement&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << "(x " << p.x << ", y " << p.y << ", row " << p.row << ")";
}

// Every test starts from the options' initial values, no attempt made, and an
// image list of its own.
class LayoutFixture : public ::testing::Test {
 protected:
  void SetUp() override { resetPlanner(); }
  void TearDown() override {
    head = nullptr;
    cursor = nullptr;
  }

  void resetPlanner() {
    options = PlannerOptions{};
    planFont = LabelFont::small;
    triedMultiplier = 0;
    triedDivisor = 0;
    triedFits = false;
    repeatedRatio = false;
    scaleMultiplier = 0;
    scaleDivisor = 0;
    sheets.clear();
    head = nullptr;
    cursor = nullptr;
    entries.clear();
  }

  // The sources in list order, probed as greyscale JPEG files; the planner
  // values of the probe and indexArea follow from them and the options.
  void useSources(const std::vector<Source>& sources) {
    entries.clear();
    head = nullptr;
    ImageEntry* last = nullptr;
    totalPixels = 0;
    maxWidth = 0;
    maxHeight = 0;
    for (const Source& s : sources) {
      ImageEntry& e = entries.emplace_back();
      e.name = "C:\\PICS\\P" + std::to_string(entries.size()) + ".JPG";
      e.width = s.width;
      e.height = s.height;
      e.components = 1;
      e.prev = last;
      if (last != nullptr) last->next = &e;
      if (head == nullptr) head = &e;
      last = &e;
      totalPixels += std::uint32_t{s.width} * s.height;
      if (s.width > maxWidth) maxWidth = s.width;
      if (s.height > maxHeight) maxHeight = s.height;
    }
    cursor = last;
    imageCount = static_cast<std::uint16_t>(sources.size());
    indexArea = std::uint32_t{options.indexWidth} * options.indexHeight;
  }

  static std::vector<Placement> placements() {
    std::vector<Placement> result;
    for (const ImageEntry* e = head; e != nullptr; e = e->next)
      result.push_back({e->x, e->y, e->row});
    return result;
  }

  static std::vector<Placement> savedPlacements() {
    std::vector<Placement> result;
    for (const ImageEntry* e = head; e != nullptr; e = e->next) {
      result.push_back({e->savedX, e->savedY, e->savedRow});
    }
    return result;
  }

  std::deque<ImageEntry> entries;  // stable addresses for the links
};

}  // namespace layout_test
