// How long the scaling factor search takes over 10,000 stamps, against two
// references measured in the same run: one layout pass (arrangeStamps at the
// chosen factor) and a plain stable sort of the same 10,000 entries by height.
// And how long the advice after a failed search takes for the same stamps in
// an 800 x 600 index, against one search at the size it advises.
//
//   cmake -S . -B build-bench -DRAS_BENCHMARKS=ON && cmake --build build-bench
//   build-bench/bin/layout_benchmark
//
// The search prints its progress lines; they go to /dev/null, the benchmark
// report to standard error, and the ratios at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "planner/layout.h"
#include "planner/planner.h"
#include "planner/search.h"
#include "planner/size_hint.h"

namespace {

constexpr int kStamps = 10000;

std::deque<ImageEntry> entries;

enum Mode { plain = 0, optimized = 1, singleStamps = 2, towers = 3 };
const char* const kModeNames[] = {"/N+", "/N*", "/N+ /A+", "towers /A+"};

// Pictures of the sizes of small photographs and screen shots, both
// orientations, some panoramas, in random order (or by falling height for
// /N*). 10,000 of them fit a 2048 x 2048 index only as stamps of a few pixels.
// "towers": one picture in ten a tall strip, the others small, so that stamps
// of the rows below keep moving up beside the strips.
void buildList(Mode mode) {
  static const std::pair<int, int> kSizes[] = {{320, 240}, {400, 300}, {256, 192}, {480, 360},
                                               {640, 480}, {200, 150}, {720, 240}, {300, 300}};
  std::mt19937 random(4711);
  std::uniform_int_distribution<int> pick(0, 7), flip(0, 2);
  std::vector<std::pair<int, int>> sizes;
  for (int i = 0; i < kStamps; ++i) {
    auto [w, h] = kSizes[pick(random)];
    if (flip(random) == 0) std::swap(w, h);
    if (mode == towers) {
      w = 40 + static_cast<int>(random() % 60);
      h = random() % 10 == 0 ? 1500 + static_cast<int>(random() % 500)
                             : 20 + static_cast<int>(random() % 50);
    }
    sizes.emplace_back(w, h);
  }
  if (mode == optimized) {
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
  }
  entries.clear();
  head = nullptr;
  ImageEntry* last = nullptr;
  totalPixels = 0;
  maxWidth = maxHeight = 0;
  for (const auto& [w, h] : sizes) {
    ImageEntry& e = entries.emplace_back();
    e.width = static_cast<std::uint16_t>(w);
    e.height = static_cast<std::uint16_t>(h);
    e.components = 3;
    e.prev = last;
    if (last != nullptr) last->next = &e;
    if (head == nullptr) head = &e;
    last = &e;
    totalPixels += static_cast<std::uint32_t>(w * h);
    maxWidth = std::max<std::uint16_t>(maxWidth, e.width);
    maxHeight = std::max<std::uint16_t>(maxHeight, e.height);
  }
  cursor = last;
}

void setOptions(Mode mode) {
  options = PlannerOptions{};
  options.indexWidth = 2048;
  options.indexHeight = 2048;
  options.colourMode = 'C';
  options.optimizeOrder = mode == optimized;
  options.shiftVertically = mode != plain;
  indexArea = std::uint32_t{options.indexWidth} * options.indexHeight;
}

void searchOver10000Stamps(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  buildList(mode);
  for (auto _ : state) {
    setOptions(mode);  // the search crops the index size
    searchScalingFactor();
  }
  state.SetLabel(kModeNames[mode]);
}

void oneLayoutPass(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  buildList(mode);
  setOptions(mode);
  searchScalingFactor();
  const double factor = static_cast<double>(scaleMultiplier) / scaleDivisor;
  setOptions(mode);
  for (auto _ : state) {
    triedMultiplier = 0;  // never a repeated ratio
    benchmark::DoNotOptimize(arrangeStamps(factor));
  }
  state.SetLabel(kModeNames[mode]);
}

void stableSortByHeight(benchmark::State& state) {
  buildList(plain);
  std::vector<ImageEntry*> order;
  for (ImageEntry* e = head; e != nullptr; e = e->next) order.push_back(e);
  const std::vector<ImageEntry*> original = order;
  for (auto _ : state) {
    order = original;
    std::stable_sort(order.begin(), order.end(), [](const ImageEntry* a, const ImageEntry* b) {
      return a->height > b->height;
    });
    benchmark::DoNotOptimize(order.data());
  }
}

// The advice for an 800 x 600 index, which none of the lists fits.
void adviceOver10000Stamps(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  buildList(mode);
  IndexSize advised;
  for (auto _ : state) {
    setOptions(mode);
    options.indexWidth = 800;
    options.indexHeight = 600;
    indexArea = 800 * 600;
    advised = smallestFittingSize({800, 600});
  }
  state.SetLabel(std::string(kModeNames[mode]) + " advises " + std::to_string(advised.width) +
                 " x " + std::to_string(advised.height));
}

// The search that a user then runs at the advised size.
void searchAtTheAdvisedSize(benchmark::State& state) {
  const Mode mode = static_cast<Mode>(state.range(0));
  buildList(mode);
  setOptions(mode);
  const IndexSize advised = smallestFittingSize({800, 600});
  for (auto _ : state) {
    setOptions(mode);
    options.indexWidth = advised.width;
    options.indexHeight = advised.height;
    indexArea = std::uint32_t{advised.width} * advised.height;
    searchScalingFactor();
  }
  state.SetLabel(kModeNames[mode]);
}

BENCHMARK(searchOver10000Stamps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(adviceOver10000Stamps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(searchAtTheAdvisedSize)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(oneLayoutPass)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(stableSortByHeight)->Unit(benchmark::kMillisecond);

// The console report, and the times kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      seconds[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  RatioReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double sort = reporter.seconds["stableSortByHeight"];
  std::cerr << "\nSearch over " << kStamps << " stamps, 2048 x 2048 index:\n";
  for (int mode = 0; mode < 4; ++mode) {
    std::string search = "searchOver10000Stamps/", pass = "oneLayoutPass/";
    search += std::to_string(mode);
    pass += std::to_string(mode);
    const double searchTime = reporter.seconds[search];
    const double passTime = reporter.seconds[pass];
    if (searchTime == 0 || passTime == 0 || sort == 0) continue;
    std::fprintf(stderr, "  %-10s %8.2f ms = %6.1f layout passes = %6.1f stable sorts by height\n",
                 kModeNames[mode], searchTime * 1e3, searchTime / passTime, searchTime / sort);
  }
  std::cerr << "\nAdvice for an 800 x 600 index, against one search at the advised size:\n";
  for (int mode = 0; mode < 4; ++mode) {
    const std::string suffix = "/" + std::to_string(mode);
    const double advice = reporter.seconds["adviceOver10000Stamps" + suffix];
    const double search = reporter.seconds["searchAtTheAdvisedSize" + suffix];
    if (advice == 0 || search == 0) continue;
    std::fprintf(stderr, "  %-10s %8.2f ms = %6.1f searches\n", kModeNames[mode], advice * 1e3,
                 advice / search);
  }
  benchmark::Shutdown();
}
