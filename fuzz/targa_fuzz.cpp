// The Targa header checks on any bytes, as raszoom makes them on its source:
// the input's first four bytes choose the ratios (1 to 255), the rest is the
// source file. A source that passes every check is scaled, so the sizes the
// checks let through meet the scaling engine. Besides: a header decodes and
// encodes back to its own bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/targa.h"
#include "fuzz/fuzz_support.h"
#include "scaler/driver.h"
#include "scaler/scale_engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 4 + kTargaHeaderSize) {
    TargaBytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = data[4 + i];
    if (encodeTargaHeader(decodeTargaHeader(bytes)) != bytes) std::abort();
  }
  if (size < 4) return 0;
  std::vector<std::string> words = {"/Q", "SOURCE.TGA", "OUT.TGS"};
  const char* operations[] = {"X*", "X/", "Y*", "Y/"};
  for (int i = 0; i < 4; ++i) {
    words.push_back(operations[i] + std::to_string(data[i] % 255 + 1));
  }
  fuzz_support::writeScratchFile("SOURCE.TGA", data + 4, size - 4);
  fuzz_support::removeScratchFile("OUT.TGS");
  fuzz_support::runAsProgram([&] {
    scalerOptions = ScalerOptions{};
    scaleJob = ScaleJob{};
    readScalerCommandLine(words);
    prepareScaleJob();
    openScaleJob();
    scaleImage();
    closeScaleJob();
  });
  return 0;
}
