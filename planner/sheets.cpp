/*
 * Cuts the photograph list into sheets, joins it again, and makes the sheets' names and footer
 * lines. The cutting happens in the linked list itself: `sheets` keeps the first entry of each
 * piece, while `head` points at the piece being worked on. An empty `sheets` stands for one sheet,
 * whose list is `head` itself. A new cut starts by joining the old one, so callers can try one
 * number of sheets after another.
 */
#include "planner/sheets.h"

#include <algorithm>

#include "common/common.h"
#include "font/font.h"
#include "planner/label_text.h"
#include "planner/planner.h"

std::vector<Sheet> sheets;

std::vector<std::uint16_t> groupSizes(std::size_t count, std::size_t groups) {
  std::vector<std::uint16_t> sizes;
  if (groups == 0) return sizes;
  for (std::size_t i = 0; i < groups; ++i) {
    // The remainder goes one each to the first groups: 103 in 3 groups is 34 each with 1 left
    // over, so 35, 34, 34.
    sizes.push_back(static_cast<std::uint16_t>(count / groups + (i < count % groups ? 1 : 0)));
  }
  return sizes;
}

std::size_t sheetsForAtMost(std::size_t count, std::size_t perSheet) {
  // Rounds up: 103 at 35 gives 137 / 35 = 3. A `perSheet` of 0 sets no limit, and no photographs
  // still make one sheet.
  return perSheet == 0 ? 1 : std::max<std::size_t>(1, (count + perSheet - 1) / perSheet);
}

std::size_t sheetCount() {
  return sheets.empty() ? 1 : sheets.size();
}

void selectSheet(std::size_t index) {
  if (!sheets.empty()) head = sheets[index].first;
}

void joinSheets() {
  if (sheets.empty()) return;
  head = sheets.front().first;
  ImageEntry* last = nullptr;
  for (const Sheet& sheet : sheets) {
    if (last != nullptr) {
      last->next = sheet.first;
      sheet.first->prev = last;
    }
    last = sheet.first;
    while (last->next != nullptr) last = last->next;
  }
  sheets.clear();
}

// `count` must not exceed the number of entries: an empty group would have no entry to end its
// list at.
void cutIntoSheets(std::size_t count) {
  joinSheets();
  if (count <= 1 || head == nullptr) return;
  if (options.optimizeOrder) orderByName();
  std::size_t entries = 0;
  for (const ImageEntry* p = head; p != nullptr; p = p->next) ++entries;
  ImageEntry* p = head;
  for (const std::uint16_t size : groupSizes(entries, count)) {
    Sheet sheet{p, size};
    for (std::uint16_t i = 1; i < size; ++i) p = p->next;
    // Kept before the link is cut, as it is the only way on to the next group.
    ImageEntry* next = p->next;
    p->next = nullptr;
    if (next != nullptr) next->prev = nullptr;
    p = next;
    sheets.push_back(sheet);
  }
  if (options.optimizeOrder) {
    for (Sheet& sheet : sheets) {
      head = sheet.first;
      orderByHeight();
      // Ordering can put another entry first, and joinSheets and selectSheet start from `first`.
      sheet.first = head;
    }
  }
  head = sheets.front().first;
}

std::vector<ImageEntry*> allEntries() {
  std::vector<ImageEntry*> entries;
  // selectSheet moves `head`, so the caller's sheet is put back at the end.
  const ImageEntry* const saved = head;
  for (std::size_t i = 0; i < sheetCount(); ++i) {
    selectSheet(i);
    for (ImageEntry* p = head; p != nullptr; p = p->next) entries.push_back(p);
  }
  head = const_cast<ImageEntry*>(saved);
  return entries;
}

std::uint32_t largestSheetPixels() {
  if (sheets.empty()) return totalPixels;
  std::uint32_t largest = 0;
  for (const Sheet& sheet : sheets) {
    std::uint32_t pixels = 0;
    for (const ImageEntry* p = sheet.first; p != nullptr; p = p->next) {
      pixels += static_cast<std::uint32_t>(p->width) * p->height;
    }
    largest = std::max(largest, pixels);
  }
  return largest;
}

std::int32_t footerRoom() {
  return sheets.empty() ? 0 : kGlyphSize * options.glyphScale + options.stampSpacing;
}

std::string sheetName(std::size_t index) {
  if (sheets.empty()) return "INDEX";
  std::string digits = std::to_string(index + 1);
  // INDEX and three digits fill the 8 characters of a DOS base name.
  const std::size_t width = sheets.size() >= 100 ? 3 : 2;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return "INDEX" + digits;
}

bool isSheetName(std::string_view name) {
  if (name.size() < 7 || name.size() > 8 || name.substr(0, 5) != "INDEX") return false;
  return std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string footerText(std::size_t index, std::size_t cells) {
  const std::string number = std::to_string(index + 1) + " / " + std::to_string(sheetCount());
  const ImageEntry* first = sheets.empty() ? head : sheets[index].first;
  const ImageEntry* last = first;
  while (last != nullptr && last->next != nullptr) last = last->next;
  if (first == nullptr || number.size() > cells) return number.size() > cells ? "" : number;
  const std::string lead = number + "   ";
  const std::string firstName = labelText(first->hostName);
  const std::string lastName = labelText(last->hostName);
  const std::string dash = first == last ? "" : " - ";
  std::string footer = lead + firstName + dash + (first == last ? "" : lastName);
  if (footer.size() <= cells) return footer;
  // Both names shortened alike (label_text.h keeps their ends, which tell
  // photographs apart); with too little room, the number alone.
  const std::size_t room = cells - std::min(cells, lead.size() + dash.size());
  // With 30 cells, a lead of 9 and a dash of 3 leave 18, so 9 for each name; with 20 cells each
  // would get 4, and the number stands alone.
  const std::size_t each = first == last ? room : room / 2;
  if (each < 5) return number;
  footer = lead + shortenLabel(firstName, each);
  if (first != last) footer += dash + shortenLabel(lastName, each);
  return footer;
}
