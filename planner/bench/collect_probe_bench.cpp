// Collecting and probing a directory of 10,000 JPEG files: rasplan's file
// pass and header probe, next to the bare cost of the same files to the host
// (a directory listing with a stat of every file, and a listing with one read
// of every file's first 4 KB). The ratios are printed at the end.
//
// Run: build-<dir>/bin/planner_collect_bench   (console output to stderr)
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "planner/command_line.h"
#include "planner/image_list.h"
#include "planner/planner.h"
#include "planner/tests/planner_fixtures.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kFiles = 10000;

struct Photographs {
  testing_support::TempDir directory;
  std::string dosDirectory;

  Photographs() {
    planner_test::JpegRecipe recipe;
    recipe.width = 64;
    recipe.height = 48;
    recipe.exifBytes = 2000;  // as cameras write them, ahead of the tables
    const std::string bytes = planner_test::makeJpeg(recipe);
    char name[32];
    for (int i = 0; i < kFiles; ++i) {
      std::snprintf(name, sizeof name, "P%07d.JPG", i);
      directory.write(name, bytes);
    }
    dosDirectory = planner_test::dosName(directory.path());
    // The DOS view trusts its listing of a directory only once the directory
    // has been left alone for a while (it lists a fresh one again at every
    // look-up); photographs have usually lain there for longer than this.
    std::this_thread::sleep_for(std::chrono::seconds(3));
  }
};

Photographs& photographs() {
  static Photographs set;
  return set;
}

void forgetList() {
  while (head != nullptr) {
    ImageEntry* next = head->next;
    delete head;
    head = next;
  }
  cursor = nullptr;
}

void BM_CollectAndProbe(benchmark::State& state) {
  const std::string directory = photographs().dosDirectory;
  for (auto _ : state) {
    options = PlannerOptions{};
    commandArguments = {"/D-", directory};
    readCommandLine();
    probeImages();
    if (imageCount != kFiles) state.SkipWithError("not every file was collected");
    state.PauseTiming();
    forgetList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

template <typename EachFile>
void listDirectory(const std::string& host, EachFile each) {
  DIR* dir = ::opendir(host.c_str());
  while (dirent* e = ::readdir(dir)) {
    if (e->d_name[0] != '.') each(host + "/" + e->d_name);
  }
  ::closedir(dir);
}

void BM_ReferenceListAndStat(benchmark::State& state) {
  const std::string host = photographs().directory.path().string();
  for (auto _ : state) {
    int count = 0;
    listDirectory(host, [&](const std::string& path) {
      struct stat st {};
      count += ::stat(path.c_str(), &st) == 0;
    });
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_ReferenceListAndRead(benchmark::State& state) {
  const std::string host = photographs().directory.path().string();
  char buffer[4096];
  for (auto _ : state) {
    long bytes = 0;
    listDirectory(host, [&](const std::string& path) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      bytes += ::read(fd, buffer, sizeof buffer);
      ::close(fd);
    });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

BENCHMARK(BM_CollectAndProbe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceListAndStat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceListAndRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console report on stderr (the planner writes its summary to stdout, which
// goes to /dev/null here), with the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double probe = seconds_["BM_CollectAndProbe/real_time"];
    const double stat = seconds_["BM_ReferenceListAndStat/real_time"];
    const double read = seconds_["BM_ReferenceListAndRead/real_time"];
    if (stat > 0 && read > 0) {
      std::cerr << "collect and probe " << kFiles << " files: " << probe << " ms, " << probe / stat
                << " x list+stat, " << probe / read << " x list+read\n";
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  photographs();
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  RatioReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
