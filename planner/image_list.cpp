#include "planner/image_list.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/host_text.h"
#include "planner/jpeg_probe.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

ImageEntry* head = nullptr;
ImageEntry* cursor = nullptr;
std::uint16_t imageCount = 0;
std::uint32_t totalPixels = 0;

namespace {
// The file the index image is written over, when there is one yet.
bool indexImageExists = false;
dos::FileKey indexImageKey;
}  // namespace

void findIndexImage() {
  indexImageExists = dos::fileKey("INDEX.JPG", indexImageKey) == dos::kSuccess;
}

bool isPlannedIndexImage(std::string_view name) {
  dos::FileKey key;
  return indexImageExists && dos::fileKey(name, key) == dos::kSuccess && key == indexImageKey;
}

void addImage(std::string_view name) {
  // A cut name would stand for another file, or none: such a photograph is
  // left out, and said so.
  if (name.size() > kMaxNameLength) {
    warning(msg::nameLongerThan + std::to_string(kMaxNameLength) + msg::leftOut +
            std::string(name));
    return;
  }
  // The batch file writes the index image over INDEX.JPG here: a photograph
  // that is that file, by whatever name or link, would be decoded from what
  // the run destroys, and the next run would find it changed.
  if (isPlannedIndexImage(name)) {
    warning(std::string(name) + msg::isIndexImage);
    return;
  }
  if (dos::largestFreeBlock() < sizeof(ImageEntry)) fatalError(msg::noMemory);
  auto* entry = new ImageEntry;
  entry->name = std::string(name);
  // The label shows the host's name; a name that does not resolve (it cannot
  // be probed either) keeps its DOS name.
  if (dos::hostName(entry->name, entry->hostName) != dos::kSuccess) {
    entry->hostName = nameWithExtension(entry->name);
  }
  if (options.sortByName) {
    if (cursor == nullptr) {
      head = entry;
      cursor = entry;
    } else if (entry->name <= head->name) {
      entry->next = head;
      head->prev = entry;
      head = entry;
    } else if (entry->name >= cursor->name) {
      cursor->next = entry;
      entry->prev = cursor;
      cursor = entry;
    } else {
      // Between the first and the last entry: before the first one that is not smaller.
      ImageEntry* place = head->next;
      while (entry->name > place->name) place = place->next;
      entry->prev = place->prev;
      entry->next = place;
      place->prev->next = entry;
      place->prev = entry;
    }
  } else {
    if (cursor == nullptr) {
      head = entry;
    } else {
      cursor->next = entry;
      entry->prev = cursor;
    }
    cursor = entry;
  }
}

void probeImages() {
  imageCount = 0;
  totalPixels = 0;
  maxWidth = 0;
  maxHeight = 0;
  for (cursor = head; cursor != nullptr; cursor = cursor->next) {
    ImageEntry& entry = *cursor;
    probeJpegHeader(entry.name, entry.width, entry.height, entry.components, entry.timeTaken);
    if (entry.components == 0) entry.refusal = probeRefusal;
    if (entry.components != 0) {
      recordIoError(dos::fileIdentity(entry.name, entry.fileSize, entry.fileTime));
      checkIo(msg::readingFile + entry.name);
      dos::FileKey key;
      recordIoError(dos::fileKey(entry.name, key));
      checkIo(msg::readingFile + entry.name);
      entry.fileDevice = key.device;
      entry.fileInode = key.inode;
      ++imageCount;
      totalPixels += static_cast<std::uint32_t>(entry.width) * entry.height;
      if (entry.components != 1 && options.colourMode == '-') options.colourMode = 'C';
    }
  }
  if (options.colourMode == '-') options.colourMode = 'G';

  dropNonJpegEntries();
  if (options.optimizeOrder) orderByHeight();
  if (options.sortByDate) orderByTimeTaken();

  for (cursor = head; cursor != nullptr; cursor = cursor->next) {
    const ImageEntry& entry = *cursor;
    dos::writeLine(summaryLine(entry));
  }
  dos::writeLine(msg::totalLine + wordToText(imageCount) + msg::indexWillBe +
                 (options.colourMode == 'G' ? msg::greyscale : msg::trueColour));
  if (imageCount < 2) fatalError(msg::tooFewFiles);
}

std::string summaryLine(const ImageEntry& entry) {
  std::string line = padFileName(entry.name) + alignRight(wordToText(entry.width), 7) + "*" +
                     padText(wordToText(entry.height), 5) +
                     (entry.components == 1 ? msg::greyscale : msg::trueColour);
  // INDEX.BAT speaks of the DOS name; the host name beside it lets the user
  // find the file (the colour word padded so that the names line up). A name
  // that is its DOS name but for letter case ("b.jpg") needs no key.
  if (!entry.hostName.empty() && upperCase(entry.hostName) != nameWithExtension(entry.name)) {
    if (entry.components == 1) line += "  ";
    line += "  " + consoleText(entry.hostName);
  }
  return line;
}

void dropNonJpegEntries() {
  for (ImageEntry* entry = head; entry != nullptr; entry = entry->next) {
    if (entry->components != 0) continue;
    dos::writeLine(padFileName(entry->name) +
                   (entry->refusal.empty() ? msg::notJpeg : entry->refusal));
    if (entry == head) head = entry->next;
    if (entry->prev != nullptr) entry->prev->next = entry->next;
    if (entry->next != nullptr) entry->next->prev = entry->prev;
  }
}

void moveEntryBefore(ImageEntry* entry, ImageEntry* before) {
  if (before == head) head = entry;
  ImageEntry* predecessor = before->prev;
  if (entry->prev != nullptr) entry->prev->next = entry->next;
  if (entry->next != nullptr) entry->next->prev = entry->prev;
  if (predecessor != nullptr) predecessor->next = entry;
  entry->prev = predecessor;
  entry->next = before;
  before->prev = entry;
}

void orderByHeight() {
  if (head == nullptr) return;
  ImageEntry* p = head->next;
  while (p != nullptr) {
    if (p->prev->height < p->height) {
      ImageEntry* q = p->prev;
      while (q->prev != nullptr && q->prev->height < p->height) q = q->prev;
      moveEntryBefore(p, q);
      p = q->next;
    } else {
      p = p->next;
    }
  }
}

namespace {

// Relinks the list in the order of a stable sort by `before`.
template <typename Before>
void sortList(Before before) {
  std::vector<ImageEntry*> entries;
  for (ImageEntry* p = head; p != nullptr; p = p->next) entries.push_back(p);
  std::stable_sort(entries.begin(), entries.end(), before);
  ImageEntry* previous = nullptr;
  for (ImageEntry* p : entries) {
    p->prev = previous;
    if (previous != nullptr) previous->next = p;
    previous = p;
  }
  if (previous != nullptr) previous->next = nullptr;
  head = entries.empty() ? nullptr : entries.front();
}

}  // namespace

std::int64_t sortingTime(const ImageEntry& entry) {
  return entry.timeTaken != kNoTimeTaken ? entry.timeTaken : entry.fileTime * 1000;
}

void orderByTimeTaken() {
  sortList(
      [](const ImageEntry* a, const ImageEntry* b) { return sortingTime(*a) < sortingTime(*b); });
}

void orderByName() {
  sortList([](const ImageEntry* a, const ImageEntry* b) { return a->name < b->name; });
}
