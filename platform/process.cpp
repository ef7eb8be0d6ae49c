// Starting programs: what the POSIX and the Windows forms (process_posix.cpp,
// process_win32.cpp) share; see process.h.
#include "platform/process.h"

#include "platform/internal.h"

namespace dos {

std::string programDirectory() {
  const std::string path = programPath();
  return path.find('/') == std::string::npos ? "." : internal::hostParentOf(path);
}

bool findExecutableAt(const std::string& hostPath, std::string& found) {
  const std::size_t cut = hostPath.rfind('/');
  if (cut == std::string::npos) return findExecutable(".", hostPath, found);
  return findExecutable(internal::hostParentOf(hostPath), hostPath.substr(cut + 1), found);
}

}  // namespace dos
