// What the DOS view takes from a POSIX host: drive C: is the root "/", and the
// file system keeps no short names (every alias is the view's own).
#include <string>
#include <vector>

#include "platform/internal.h"

namespace dos::internal {

bool hostRootOfDrive(char drive, std::string& root) {
  if (drive != kFirstDrive) return false;
  root = "/";
  return true;
}

char driveOfHostRoot(std::string_view) {
  return kFirstDrive;
}

std::size_t hostRootLength(std::string_view hostPath) {
  return !hostPath.empty() && hostPath[0] == '/' ? 1 : 0;
}

std::vector<std::string> systemShortNames(const std::string&, const std::vector<std::string>&) {
  return {};
}

}  // namespace dos::internal
