// Several index images ("sheets") from one plan: the photographs, in the
// list's order, cut into consecutive groups as equal in size as possible
// (103 at most 35 a sheet give 35, 34, 34), each group laid out on a sheet of
// its own by the layout engine. All sheets have the index size asked for
// (none is cropped, so the pages match) and one ratio (or with /E one stamp
// side): the largest at which every group fits its sheet.
//
// The groups are cut apart in the image list itself: every sheet is a list of
// its own, and `head` is the first entry of the sheet being worked on
// (selectSheet). With one sheet nothing is cut: `sheets` is empty and `head`
// is the whole list, as a plan of one index image always was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "planner/image_list.h"

struct Sheet {
  ImageEntry* first = nullptr;
  std::uint16_t count = 0;
};

// Empty for a plan of one sheet; otherwise every sheet in order.
extern std::vector<Sheet> sheets;

// The most sheets a plan makes: their names have at most three digits.
inline constexpr std::size_t kMostSheets = 999;

// The sizes of `groups` consecutive groups of `count` photographs, as equal
// as possible, the larger ones first.
std::vector<std::uint16_t> groupSizes(std::size_t count, std::size_t groups);
// The fewest sheets of at most `perSheet` photographs each.
std::size_t sheetsForAtMost(std::size_t count, std::size_t perSheet);

// Number of sheets of the plan (1 when `sheets` is empty).
std::size_t sheetCount();
// head := the first entry of sheet `index` (nothing with one sheet).
void selectSheet(std::size_t index);
// Cuts the whole list into `count` groups (1: one list, `sheets` empty). With
// /N* the groups are cut in name order and each is then ordered by height.
void cutIntoSheets(std::size_t count);
// Links the sheets into one list again, head its first entry.
void joinSheets();
// The entries of every sheet, in order.
std::vector<ImageEntry*> allEntries();
// The pixels of the sheet with the most (the whole list's with one sheet).
std::uint32_t largestSheetPixels();

// Rows kept free at the bottom of every sheet of several for its footer line:
// a text line and the stamp spacing above it; 0 with one sheet.
std::int32_t footerRoom();

// The base name of sheet `index`'s files: INDEX with one sheet; INDEX01,
// INDEX02 ... with several, three digits from 100 sheets on.
std::string sheetName(std::size_t index);
// True for a name of a sheet's files: INDEX and two or three digits.
bool isSheetName(std::string_view baseName);

// The footer of sheet `index` in font codes: "3 / 12   IMG_0071 - IMG_0105",
// its names shortened to fit `cells` character cells, or the number alone.
std::string footerText(std::size_t index, std::size_t cells);
