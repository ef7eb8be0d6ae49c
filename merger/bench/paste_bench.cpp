// How fast raspaste builds an index image, measured against dd writing the
// same number of bytes in the same run, and how much memory it takes.
//
// 2,000 colour stamps of 40 x 30 are pasted into a 2048 x 2048 colour image
// (the clearing writes of the raster and one write per stamp row). The time is
// the median of several runs of each program, started alternately; the ratio
// is raspaste's median over dd's. The same pastes made from one stamp file in
// a directory of its own show how much of the time goes to finding 2,000 names
// in one directory.
// The peak memory is the largest resident set
// of raspaste, once for the 2048 x 2048 image and once for one four times as
// high, which must take no more.
//
//   merger_bench [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/targa.h"
#include "tests/support/measure_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStamps = 2000;
constexpr int kStampWidth = 40;
constexpr int kStampHeight = 30;
constexpr int kImageWidth = 2048;
constexpr int kImageHeight = 2048;

using testing_support::Measured;
using testing_support::median;

Measured run(const std::vector<std::string>& words, const fs::path& directory) {
  return testing_support::measureRun(words, directory);
}

// MANY: the stamps S0000.TGA ... and the script INDEX.MRG, stamps in rows from
// the top left. ONE: S0000.TGA alone and a script that pastes it at all the
// same places.
void makeStamps(const fs::path& many, const fs::path& single) {
  const TargaBytes header = encodeTargaHeader(newTargaHeader(kStampWidth, kStampHeight, false));
  fs::create_directory(many);
  fs::create_directory(single);
  std::ofstream script(many / "INDEX.MRG", std::ios::binary);
  std::ofstream one(single / "INDEX.MRG", std::ios::binary);
  const int perRow = kImageWidth / kStampWidth;
  for (int i = 0; i < kStamps; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "S%04d.TGA", i);
    std::string raster(std::size_t{kStampWidth} * kStampHeight * 3, '\0');
    for (std::size_t b = 0; b < raster.size(); ++b) raster[b] = static_cast<char>(i + b);
    for (const fs::path& at : {many, single}) {
      if (at == single && i > 0) continue;
      std::ofstream stamp(at / name, std::ios::binary);
      stamp.write(reinterpret_cast<const char*>(header.data()), header.size());
      stamp.write(raster.data(), static_cast<std::streamsize>(raster.size()));
    }
    script << (i % perRow) * kStampWidth << ' ' << (i / perRow) * kStampHeight << ' ' << name
           << "\r\n";
    one << (i % perRow) * kStampWidth << ' ' << (i / perRow) * kStampHeight << " S0000.TGA\r\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char pattern[] = "/tmp/mergebench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path directory = pattern;
  const fs::path many = directory / "MANY";
  const fs::path single = directory / "ONE";
  makeStamps(many, single);
  // The image is made in a directory of its own, as the batch file makes it in
  // the TEMP directory, away from the stamps.
  const fs::path output = directory / "OUT";
  fs::create_directory(output);

  // Everything raspaste writes: header, cleared raster, one row per stamp row.
  const std::uint64_t imageBytes = 18 + std::uint64_t{kImageWidth} * kImageHeight * 3;
  const std::uint64_t pastedBytes = std::uint64_t{kStamps} * kStampHeight * kStampWidth * 3;
  const std::uint64_t totalBytes = imageBytes + pastedBytes;

  const std::vector<std::string> paste = {RASPASTE_PATH,
                                          (output / "INDEX").string(),
                                          std::to_string(kImageWidth),
                                          std::to_string(kImageHeight),
                                          "C",
                                          "INDEX.MRG"};
  const std::vector<std::string> dd = {
      "dd",       "if=/dev/zero",      "of=DD.OUT",
      "bs=65528", "iflag=count_bytes", "count=" + std::to_string(totalBytes)};

  std::vector<std::string> high = paste;
  high[3] = std::to_string(kImageHeight * 4);

  // raspaste must succeed and leave an image of the right size.
  auto timePaste = [&](const std::vector<std::string>& words, const fs::path& at,
                       std::uint64_t bytes) {
    fs::remove(output / "INDEX.TGA");
    const Measured m = run(words, at);
    if (m.exitCode != 0 || fs::file_size(output / "INDEX.TGA") != bytes) {
      std::fprintf(stderr, "raspaste failed (exit code %d)\n", m.exitCode);
      std::exit(1);
    }
    return m;
  };

  std::vector<double> pasteTimes, oneTimes, ddTimes;
  long peakKiB = 0;
  timePaste(paste, many, imageBytes);  // brings the stamps into the page cache
  for (int i = 0; i < runs; ++i) {
    const Measured p = timePaste(paste, many, imageBytes);
    pasteTimes.push_back(p.seconds);
    peakKiB = std::max(peakKiB, p.peakKiB);
    oneTimes.push_back(timePaste(paste, single, imageBytes).seconds);
    fs::remove(directory / "DD.OUT");
    const Measured d = run(dd, directory);
    if (d.exitCode != 0 || fs::file_size(directory / "DD.OUT") != totalBytes) {
      std::fprintf(stderr, "dd failed (exit code %d)\n", d.exitCode);
      return 1;
    }
    ddTimes.push_back(d.seconds);
  }
  const Measured tall =
      timePaste(high, many, 18 + std::uint64_t{kImageWidth} * kImageHeight * 4 * 3);

  const double pasteMedian = median(pasteTimes);
  const double oneMedian = median(oneTimes);
  const double ddMedian = median(ddTimes);
  std::printf("raspaste, %d stamps of %d x %d into %d x %d colour: %.1f ms (median of %d)\n",
              kStamps, kStampWidth, kStampHeight, kImageWidth, kImageHeight, pasteMedian * 1000,
              runs);
  std::printf("raspaste, the same pastes from one stamp file alone in its directory: %.1f ms\n",
              oneMedian * 1000);
  std::printf("dd writing the same %llu bytes (bs=65528): %.1f ms (median of %d)\n",
              static_cast<unsigned long long>(totalBytes), ddMedian * 1000, runs);
  std::printf("time ratio raspaste / dd: %.2f (%.2f from one stamp file)\n", pasteMedian / ddMedian,
              oneMedian / ddMedian);
  std::printf("peak memory (max RSS) of raspaste: %ld KiB at %d x %d, %ld KiB at %d x %d\n",
              peakKiB, kImageWidth, kImageHeight, tall.peakKiB, kImageWidth, kImageHeight * 4);

  std::error_code error;
  fs::remove_all(directory, error);
  return 0;
}
