// The ImageList: one ImageEntry per collected file, what the header probe read
// of it and where the layout put its stamp; the insertion while files are
// collected, the removal of files that are not JPEG files, the order by height
// for /N*, the colour decision and the summary printed before the layout
// starts. Reading one file's frame header is jpeg_probe.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "planner/jpeg_probe.h"

struct ImageEntry {
  ImageEntry* next = nullptr;
  ImageEntry* prev = nullptr;
  std::string name;  // full upper-case DOS path, at most kMaxNameLength characters
  // The file's own name on the host, as a file manager shows it
  // ("IMG_20240101_120000.jpg" for C:\PICS\IMG_20~1.JPG): the label under
  // its stamp is made of it.
  std::string hostName;
  std::uint16_t width = 0;  // upright: an Exif orientation of 5 to 8 swaps the two
  std::uint16_t height = 0;
  std::uint16_t stampWidth = 0;
  std::uint16_t stampHeight = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t savedX = 0;
  std::uint16_t savedY = 0;
  std::uint16_t row = 0;
  std::uint16_t savedRow = 0;
  std::uint8_t components = 0;  // 0: not a JPEG file (or not probed yet)
  std::string refusal;          // components 0: why, after the name (probeRefusal)
  // The photograph as the probe saw it; the batch's decoder refuses another.
  std::int64_t fileSize = 0;
  std::int64_t fileTime = 0;     // seconds since 1970-01-01 00:00 UTC
  std::uint64_t fileDevice = 0;  // which file it is, so that a neighbour that
  std::uint64_t fileInode = 0;   // takes over its DOS name is refused
  // When it was taken (Exif, in milliseconds), or kNoTimeTaken.
  std::int64_t timeTaken = kNoTimeTaken;
  // The photograph's own ratio under /E (equal stamps); 0 when the plan's
  // one ratio (scaleMultiplier/scaleDivisor) applies.
  std::uint16_t multiplier = 0;
  std::uint16_t divisor = 0;
};

// The ImageList is a doubly linked list of entries, each a block of its own
// that lives until the program ends. `head` is the first entry; `cursor` the
// walking link shared by all phases (the last entry while files are collected,
// so the list is empty exactly when it is null).
extern ImageEntry* head;
extern ImageEntry* cursor;

// What the probe found: the JPEG files and their pixels; the largest sizes
// are the probe's own (maxWidth, maxHeight in jpeg_probe.h).
extern std::uint16_t imageCount;
extern std::uint32_t totalPixels;

// Looks up the file that the plan's index image will be written over
// (INDEX.JPG in the current directory), before files are collected.
void findIndexImage();
// True when the name is that file (by whatever name or link).
bool isPlannedIndexImage(std::string_view name);
// Creates an entry for the name and links it in: in name order while
// sortByName is set, at the end otherwise. A name too long to hold, and the
// file that findIndexImage found under any name, are left out with a warning.
void addImage(std::string_view name);
// Probes every entry, decides the colour mode, drops the non-JPEG entries,
// orders by height under /N*, prints the summary; fewer than two JPEG files
// end the program.
void probeImages();
// The entry's line of the summary: DOS name, size, colour, and the host name
// at the end when it is not the DOS name.
std::string summaryLine(const ImageEntry& entry);
// Unlinks every entry whose component count is 0, with a line for each.
void dropNonJpegEntries();
// Moves entry to the place directly in front of before (which stands earlier).
void moveEntryBefore(ImageEntry* entry, ImageEntry* before);
// Stable reorder by falling height.
void orderByHeight();
// Stable reorder by the time taken: the Exif time, else the file's time.
void orderByTimeTaken();
// Stable reorder by name.
void orderByName();
// The time orderByTimeTaken sorts the entry by, in milliseconds.
std::int64_t sortingTime(const ImageEntry& entry);
