// rasplan: reads the JPEG headers of the photographs named on its command
// line, plans one index image of all of them (or several, a group of them
// on each) and writes the batch file that builds them.
#include "common/common.h"
#include "planner/command_line.h"
#include "planner/image_list.h"
#include "planner/labels.h"
#include "planner/layout.h"
#include "planner/planner.h"
#include "planner/preview.h"
#include "planner/scripts.h"
#include "planner/search.h"
#include "planner/sheets.h"
#include "planner/size_hint.h"
#include "platform/console.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  commonStartup();
  dos::writeLine();
  dos::writeLine("RASPLAN " RAS_SUITE_VERSION);
  dos::writeLine();
  commandArguments = dos::commandWords(argc, argv);

  readCommandLine();      // options, then the files: the image list
  probeImages();          // frame headers, colour mode, summary
  choosePlanFont();       // the 8 x 8 font, or 16 pixels when a name needs it
  planSheets();           // how many index images (/P, /M), and which photographs on each
  searchScalingFactor();  // the ratio, the final arrangement, the disk estimate
  for (std::size_t sheet = 0; sheet < sheetCount(); ++sheet) {
    selectSheet(sheet);
    applyVerticalShift();  // once more on the final arrangement: it stays as it is
  }
  selectSheet(0);
  writeScripts();          // INDEX.BAT, CLEANUP.BAT, INDEX.MRG, INDEX.WRT
  warnOfLikeLabels();      // labels that read alike, and the size that tells them apart
  checkFrontEndsOnPath();  // Windows: the DJPEG and CJPEG that INDEX.BAT will start
  if (options.showArrangement) previewArrangement();

  dos::writeLine("Ok.");
  dos::exitProgram(0);
}
