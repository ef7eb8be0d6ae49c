// raspaste: creates a new black Targa image of the given size and type and
// pastes into it every source that the merge script names, at its position.
//
//   raspaste <destination> <w> <h> <type> <scriptfile>
#include "common/common.h"
#include "merger/compose.h"
#include "merger/driver.h"
#include "platform/console.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  commonStartup();
  installBreakHandling();  // from here on every end of the run passes exitCleanup
  printBanner();
  readMergeCommandLine(dos::commandWords(argc, argv));
  createDestination();  // header and black raster, in a file beside the name
  openScript();
  pasteScriptLines();  // one source per line that is not blank
  closeDestination();
  closeScript();
  commitDestination();  // only a complete image takes the name
  mergeRun.completed = true;
  dos::writeLine("Ok.");
  dos::exitProgram(0);
}
