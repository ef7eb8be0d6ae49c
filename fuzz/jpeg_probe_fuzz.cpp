// The planner's JPEG header probe on any bytes: the file is probed as
// rasplan probes a photograph. It may end the program (a short read is a
// fatal error), never crash, and a frame header it takes has a size.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "planner/jpeg_probe.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::writeScratchFile("PHOTO.JPG", data, size);
  const std::string name = fuzz_support::dosNameOf("PHOTO.JPG");
  fuzz_support::runAsProgram([&] {
    std::uint16_t width = 1, height = 1;
    std::uint8_t components = 1;
    probeJpegHeader(name, width, height, components);
    if (components != 0 && (width == 0 || height == 0)) std::abort();
  });
  return 0;
}
