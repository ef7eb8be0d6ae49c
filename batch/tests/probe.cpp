// rasprobe: an outside program for the interpreter's tests.
//   rasprobe exit N [words]   prints "probe:[word]..." and ends with N
//   rasprobe wait             creates PROBE.RUN holding its pid, waits for an
//                             interrupt, then
//                             prints "probe: break" and ends with 20 (after
//                             30 seconds without one: "probe: no break", 1)
// Copied as rasdjpeg and raszoom beside a copy of rasbat, it plays the
// decoder and the scaler of the planner's per-entry blocks:
//   rasdjpeg ... -outfile L.TGA ...   writes L.TGA and adds to L.LOG a line
//                                     "L:" with the other .TGA files there,
//                                     then fails (20) once for each L.BAD,
//                                     which it deletes; with an L.WAIT
//                                     there it first writes its pid into
//                                     L.RUN and waits 30 seconds
//   raszoom /Q L.TGA L.TGS ...        writes L.TGS
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {
volatile sig_atomic_t interrupted = 0;
extern "C" void onInterrupt(int) {
  interrupted = 1;
}

namespace fs = std::filesystem;

int decode(int argc, char** argv) {
  std::string outfile;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-outfile") == 0) outfile = argv[i + 1];
  }
  if (outfile.empty()) return 1;
  const std::string stem = fs::path(outfile).stem().string();
  if (fs::exists(stem + ".WAIT")) {
    std::ofstream(stem + ".RUN") << getpid();
    for (int i = 0; i < 3000; ++i) usleep(10000);
  }
  std::ofstream(outfile) << "decoded";
  const std::string label = fs::path(outfile).stem().string();
  std::set<std::string> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".TGA" && name != outfile) others.insert(name);
  }
  std::string line = label + ":";
  for (const std::string& name : others) line += " " + name;
  std::ofstream(label + ".LOG", std::ios::app) << line << "\n";
  return fs::remove(label + ".BAD") ? 20 : 0;
}

int scale(int argc, char** argv) {
  if (argc < 4) return 1;
  std::ofstream(argv[3]) << "stamp";
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string name = fs::path(argv[0]).filename().string();
  if (name == "rasdjpeg") return decode(argc, argv);
  if (name == "raszoom") return scale(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "wait") == 0) {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    std::ofstream("PROBE.RUN") << getpid();
    for (int i = 0; i < 3000 && !interrupted; ++i) usleep(10000);
    std::printf(interrupted ? "probe: break\n" : "probe: no break\n");
    return interrupted ? 20 : 1;
  }
  std::printf("probe:");
  for (int i = 3; i < argc; ++i) std::printf("[%s]", argv[i]);
  std::printf("\n");
  return argc >= 3 ? std::atoi(argv[2]) : 0;
}
