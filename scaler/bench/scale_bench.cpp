// How fast raszoom scales a 24-megapixel colour photo, measured in the same run
// against reading the same file once from the page cache (cat to /dev/null)
// and against ImageMagick's box filter doing the same job, once limited to one
// thread and once with all its threads; and how much memory raszoom takes.
//
// The source is 6000 x 4000 pixels (a 24-megapixel photo), scaled by 1/8 and
// by 3/4. Every
// program is started directly with its output thrown away, the programs of one
// round alternately; each time is the median of the rounds. The peak memory is
// raszoom's largest resident set, for this source and for one four times as
// high, which must take no more.
//
//   scaler_bench [rounds]      (ImageMagick's convert: RAS_CONVERT, else
//                               /usr/bin/convert)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/targa.h"
#include "tests/support/measure_run.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kWidth = 6000;
constexpr std::uint16_t kHeight = 4000;

using testing_support::Measured;
using testing_support::median;

// Runs the program and stops the benchmark when it fails.
Measured run(const std::vector<std::string>& words, const fs::path& directory) {
  const Measured m = testing_support::measureRun(words, directory);
  if (m.exitCode != 0) {
    std::fprintf(stderr, "%s ended with exit code %d\n", words[0].c_str(), m.exitCode);
    std::exit(1);
  }
  return m;
}

// A colour image of photo-like noise: smooth gradients with random grain.
void writeSource(const fs::path& file, std::uint16_t width, std::uint16_t height) {
  const TargaBytes header = encodeTargaHeader(newTargaHeader(width, height, false));
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  std::mt19937 random(1);
  std::string row(std::size_t{width} * 3, '\0');
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t grain = random() % 32;
      row[3 * x] = static_cast<char>((x / 16 + grain) & 0xFF);
      row[3 * x + 1] = static_cast<char>((y / 24 + grain) & 0xFF);
      row[3 * x + 2] = static_cast<char>(((x + y) / 40 + grain) & 0xFF);
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
}

struct Job {
  const char* name;
  std::vector<std::string> operations;  // raszoom's
  std::string geometry;                 // ImageMagick's
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const char* convertEnv = std::getenv("RAS_CONVERT");
  const std::string convert = convertEnv != nullptr ? convertEnv : "/usr/bin/convert";
  char pattern[] = "/tmp/zoombench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path directory = pattern;
  writeSource(directory / "PHOTO.TGA", kWidth, kHeight);
  writeSource(directory / "TALL.TGA", kWidth, kHeight * 4);
  ::sync();  // no write-back of the new files while the programs are timed
  run({"cat", "PHOTO.TGA", "TALL.TGA"}, directory);  // into the page cache

  const std::vector<Job> jobs = {
      {"1/8", {"X/8", "Y/8"}, std::to_string(kWidth / 8) + "x" + std::to_string(kHeight / 8) + "!"},
      {"3/4",
       {"X*3", "Y*3", "X/4", "Y/4"},
       std::to_string(kWidth * 3 / 4) + "x" + std::to_string(kHeight * 3 / 4) + "!"},
  };
  std::printf("raszoom on a %u x %u colour Targa (%.1f MB), median of %d rounds\n\n", kWidth,
              kHeight, (18.0 + 3.0 * kWidth * kHeight) / 1e6, rounds);
  std::printf("%-5s %9s %9s %9s %9s   %9s %11s %11s   %s\n", "ratio", "raszoom", "cat", "IM 1 thr",
              "IM all", "/ cat", "IM 1 thr /", "IM all /", "peak memory (6000 / 24000 rows)");
  for (const Job& job : jobs) {
    std::vector<std::string> zoom = {RASZOOM_PATH, "/Q", "PHOTO", "STAMP.TGS"};
    zoom.insert(zoom.end(), job.operations.begin(), job.operations.end());
    std::vector<std::string> zoomTall = {RASZOOM_PATH, "/Q", "TALL", "STAMP.TGS"};
    zoomTall.insert(zoomTall.end(), job.operations.begin(), job.operations.end());
    const std::vector<std::string> cat = {"cat", "PHOTO.TGA"};
    const std::vector<std::string> imOne = {convert,      "-limit",  "thread", "1",
                                            "PHOTO.TGA",  "-filter", "box",    "-resize",
                                            job.geometry, "IM.TGA"};
    const std::vector<std::string> imAll = {convert,   "PHOTO.TGA",  "-filter", "box",
                                            "-resize", job.geometry, "IM.TGA"};

    std::vector<double> zoomTimes, catTimes, imOneTimes, imAllTimes;
    long peak = 0;
    for (int r = 0; r < rounds; ++r) {
      fs::remove(directory / "STAMP.TGS");
      const Measured m = run(zoom, directory);
      zoomTimes.push_back(m.seconds);
      peak = std::max(peak, m.peakKiB);
      catTimes.push_back(run(cat, directory).seconds);
      imOneTimes.push_back(run(imOne, directory).seconds);
      imAllTimes.push_back(run(imAll, directory).seconds);
    }
    fs::remove(directory / "STAMP.TGS");
    const long tallPeak = run(zoomTall, directory).peakKiB;

    const double z = median(zoomTimes), c = median(catTimes);
    const double one = median(imOneTimes), all = median(imAllTimes);
    std::printf("%-5s %7.1fms %7.1fms %7.1fms %7.1fms   %8.2fx %10.1fx %10.1fx   %.1f / %.1f MiB\n",
                job.name, z * 1e3, c * 1e3, one * 1e3, all * 1e3, z / c, one / z, all / z,
                peak / 1024.0, tallPeak / 1024.0);
  }
  std::printf(
      "\n/ cat: raszoom's time over the read-once time (goal at 1/8: at most 3)\n"
      "IM 1 thr / and IM all /: ImageMagick's time over raszoom's (goal at 1/8: at\n"
      "least 5 with one thread, above 1 with all); peak memory goal: under 16 MiB\n");
  fs::remove_all(directory);
  return 0;
}
