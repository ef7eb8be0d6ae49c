// What the DOS view takes from Windows: the drives are the system's own
// ("D:" is the root "D:/"), and the short names are those the file system
// keeps (GetShortPathNameW), where the volume keeps them.
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/internal_win32.h"

namespace dos::internal {

bool hostRootOfDrive(char drive, std::string& root) {
  if (drive < 'A' || drive > 'Z') return false;
  const wchar_t path[] = {static_cast<wchar_t>(drive), L':', L'\\', 0};
  if (::GetDriveTypeW(path) == DRIVE_NO_ROOT_DIR) return false;
  root = std::string(1, drive) + ":/";
  return true;
}

char driveOfHostRoot(std::string_view root) {
  if (root.empty()) return kFirstDrive;
  const char drive = root[0];
  return drive >= 'a' && drive <= 'z' ? static_cast<char>(drive - 'a' + 'A') : drive;
}

std::size_t hostRootLength(std::string_view hostPath) {
  const bool letter = !hostPath.empty() && ((hostPath[0] >= 'A' && hostPath[0] <= 'Z') ||
                                            (hostPath[0] >= 'a' && hostPath[0] <= 'z'));
  if (letter && hostPath.size() >= 3 && hostPath[1] == ':' &&
      (hostPath[2] == '/' || hostPath[2] == '\\')) {
    return 3;
  }
  return 0;
}

std::vector<std::string> systemShortNames(const std::string& hostDirectory,
                                          const std::vector<std::string>& names) {
  std::vector<std::string> shortNames(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::wstring path = wideOf(joinHost(hostDirectory, names[i]));
    wchar_t buffer[MAX_PATH];
    const DWORD length = ::GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) continue;
    const std::string shortPath = hostPathOf(std::wstring_view(buffer, length));
    const std::size_t slash = shortPath.rfind('/');
    shortNames[i] = slash == std::string::npos ? shortPath : shortPath.substr(slash + 1);
  }
  return shortNames;
}

}  // namespace dos::internal
