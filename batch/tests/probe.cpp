// rasprobe: an outside program for the interpreter's tests.
//   rasprobe exit N [words]   prints "probe:[word]..." and ends with N
//   rasprobe wait             creates PROBE.RUN, waits for an interrupt, then
//                             prints "probe: break" and ends with 20 (after
//                             30 seconds without one: "probe: no break", 1)
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
volatile sig_atomic_t interrupted = 0;
extern "C" void onInterrupt(int) {
  interrupted = 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "wait") == 0) {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    if (std::FILE* marker = std::fopen("PROBE.RUN", "w")) std::fclose(marker);
    for (int i = 0; i < 3000 && !interrupted; ++i) usleep(10000);
    std::printf(interrupted ? "probe: break\n" : "probe: no break\n");
    return interrupted ? 20 : 1;
  }
  std::printf("probe:");
  for (int i = 3; i < argc; ++i) std::printf("[%s]", argv[i]);
  std::printf("\n");
  return argc >= 3 ? std::atoi(argv[2]) : 0;
}
