#include "planner/free_space.h"

#include <string>

#include "common/common.h"
#include "common/host_text.h"
#include "planner/messages.h"
#include "planner/planner.h"
#include "planner/scripts.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

// "the plan needs about 44 MB of temporary space, 20 MB are free": the need
// rounded up and the free space down, so that the two figures never meet.
std::string shortage(const char* what, std::uint64_t needed, std::uint64_t free) {
  return std::string(what) + std::to_string((needed + kMegabyte - 1) / kMegabyte) +
         msg::mbOfTemporarySpace + std::to_string(free / kMegabyte) + msg::mbAreFree;
}

// The folder the merged image is made in: the prefix itself when it ends in
// "\", else the folder of its last component (a prefix that names no folder
// is the start of the image's file name).
std::string folderOfPrefix(const std::string& prefix) {
  if (prefix.back() == '\\') return prefix;
  const std::size_t separator = prefix.rfind('\\');
  return separator == std::string::npos ? std::string() : prefix.substr(0, separator + 1);
}

}  // namespace

void warnOfTemporarySpace(std::uint64_t estimateBytes, std::uint64_t imageBytes) {
  std::uint64_t hereFree = 0;
  std::uint64_t hereDisk = 0;
  bool hereShort = false;
  if (dos::freeSpace(dos::currentDirectory(), hereFree, hereDisk) == dos::kSuccess &&
      hereFree < estimateBytes) {
    warning(shortage(msg::planNeeds, estimateBytes, hereFree) + msg::freeHere);
    hereShort = true;
  }

  const std::string prefix = tempPrefixOfEnvironment();
  if (prefix.empty() || !tempPrefixFits(prefix)) return;  // the merged image is made here
  const std::string folder = folderOfPrefix(prefix);
  std::uint64_t tempFree = 0;
  std::uint64_t tempDisk = 0;
  if (folder.empty() || dos::freeSpace(folder, tempFree, tempDisk) != dos::kSuccess) return;
  if (hereShort && tempDisk == hereDisk) return;
  if (tempFree >= imageBytes) return;
  std::string hostFolder;
  if (dos::hostPath(folder, hostFolder) != dos::kSuccess) hostFolder = folder;
  warning(shortage(msg::indexImageNeeds, imageBytes, tempFree) + msg::freeIn +
          consoleText(hostFolder) +
          (dos::environmentValue("TEMP").empty() ? msg::inTmp : msg::inTemp));
}
