// rasdosname HOSTPATH...: prints the DOS full name of each host path, one a
// line, so that the pipeline tests can find the photographs the planner names.
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) dos::writeLine(dos::dosPathOfHost(argv[i]));
  dos::exitProgram(0);
}
