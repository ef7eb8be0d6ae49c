// The text script reader on any bytes, as raslabel reads INDEX.WRT: every
// line's position, direction and text, drawn into a small image in place.
#include <cstdint>
#include <vector>

#include "common/targa.h"
#include "fuzz/fuzz_support.h"
#include "writer/draw_text.h"
#include "writer/driver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A fresh image each time, grey or colour.
  const bool grey = size > 0 && data[0] % 2 == 1;
  const TargaBytes header = encodeTargaHeader(newTargaHeader(37, 21, grey));
  std::vector<std::uint8_t> image(header.begin(), header.end());
  image.resize(image.size() + 37 * 21 * (grey ? 1 : 3), 0);
  fuzz_support::writeScratchFile("INDEX.TGA", image.data(), image.size());
  fuzz_support::writeScratchFile("INDEX.WRT", data, size);
  fuzz_support::runAsProgram([&] {
    labelRun = LabelRun{};
    readLabelCommandLine({"INDEX", "@INDEX.WRT"});
    openLabelTarget();
    runLabelScript();
    closeLabelFiles();
  });
  return 0;
}
