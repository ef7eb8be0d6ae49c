#include "fuzz/fuzz_support.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/file_operations.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace fuzz_support {

namespace {

namespace fs = std::filesystem;

// A run may open this many files; a batch file that jumps back for ever
// reopens itself at every line and so ends by a failed open.
constexpr int kOpensPerRun = 600;

std::string scratch;        // host path of the scratch directory
std::set<int> openHandles;  // opened in the current run, not yet closed
int opensLeft = kOpensPerRun;

struct EndOfRun {
  int code;
};

[[noreturn]] void throwEndOfRun(int code) {
  throw EndOfRun{code};
}

bool inScratch(const char* path) {
  const std::string text = path;
  return text.rfind(scratch + "/", 0) == 0 && text.find("/../") == std::string::npos;
}

// Fails the call as the host would refuse it.
int refuse(int error) {
  errno = error;
  return -1;
}

int confinedOpen(const char* path, dos::Access access) {
  if (!inScratch(path)) return refuse(EACCES);
  if (--opensLeft < 0) return refuse(EMFILE);
  const int handle = dos::hostFileOperations().open(path, access);
  if (handle >= 0) openHandles.insert(handle);
  return handle;
}

int confinedCreate(const char* path, bool exclusive) {
  if (!inScratch(path)) return refuse(EACCES);
  if (--opensLeft < 0) return refuse(EMFILE);
  const int handle = dos::hostFileOperations().create(path, exclusive);
  if (handle >= 0) openHandles.insert(handle);
  return handle;
}

int confinedClose(int handle) {
  openHandles.erase(handle);
  return dos::hostFileOperations().close(handle);
}

int confinedRemove(const char* path) {
  return inScratch(path) ? dos::hostFileOperations().remove(path) : refuse(EACCES);
}

int confinedRename(const char* from, const char* to) {
  return inScratch(from) && inScratch(to) ? dos::hostFileOperations().rename(from, to)
                                          : refuse(EACCES);
}

}  // namespace

void setUp() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = tmp != nullptr && *tmp != 0 ? fs::path(tmp) : fs::path("/tmp");
  // An 8.3 name, so that the DOS view shows it as it is.
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate =
        base / ("FZ" + std::to_string(100000 + (std::rand() + attempt) % 900000));
    if (fs::create_directory(candidate)) {
      scratch = fs::canonical(candidate).string();
      break;
    }
  }
  fs::current_path(scratch);
  // No key ever comes: a question (DEL *.*, say) is answered as at the end of
  // its input, never waited for.
  if (std::freopen("/dev/null", "r", stdin) == nullptr) std::abort();
  dos::FileOperations confined = dos::hostFileOperations();
  confined.open = confinedOpen;
  confined.create = confinedCreate;
  confined.close = confinedClose;
  confined.remove = confinedRemove;
  confined.rename = confinedRename;
  dos::setFileOperations(confined);
  dos::setEndOfRun(throwEndOfRun);
}

std::string dosNameOf(const std::string& name) {
  return dos::dosPathOfHost(scratch) + "\\" + name;
}

void writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(scratch + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void removeScratchFile(const std::string& name) {
  std::error_code error;
  fs::remove(scratch + "/" + name, error);
}

int runAsProgram(const std::function<void()>& routines) {
  opensLeft = kOpensPerRun;
  int code = -1;
  try {
    routines();
  } catch (const EndOfRun& end) {
    code = end.code;
  }
  for (const int handle : openHandles) dos::hostFileOperations().close(handle);
  openHandles.clear();
  return code;
}

}  // namespace fuzz_support
