// The merge script reader on any bytes, as raspaste reads INDEX.MRG: every
// line's fields and numbers, and the pastes the lines ask for, into a small
// image. The sources a script can name are the two Targa images of the
// scratch directory (or anything else there).
#include <cstdint>

#include "common/targa.h"
#include "fuzz/fuzz_support.h"
#include "merger/compose.h"
#include "merger/driver.h"

namespace {

void writeTarga(const char* name, std::uint16_t width, std::uint16_t height, bool grey) {
  const TargaBytes header = encodeTargaHeader(newTargaHeader(width, height, grey));
  std::vector<std::uint8_t> file(header.begin(), header.end());
  for (std::size_t i = 0; i < std::size_t{width} * height * (grey ? 1 : 3); ++i) {
    file.push_back(static_cast<std::uint8_t>(i * 37));
  }
  fuzz_support::writeScratchFile(name, file.data(), file.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::setUp();
  writeTarga("A.TGA", 7, 5, false);
  writeTarga("G.TGA", 4, 9, true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::writeScratchFile("INDEX.MRG", data, size);
  fuzz_support::removeScratchFile("OUT.TGA");
  const bool grey = size > 0 && data[0] % 2 == 1;
  fuzz_support::runAsProgram([&] {
    mergeRun = MergeRun{};
    readMergeCommandLine({"OUT", "40", "30", grey ? "G" : "C", "INDEX.MRG"});
    createDestination();
    openScript();
    pasteScriptLines();
    closeDestination();
    closeScript();
    commitDestination();
  });
  return 0;
}
