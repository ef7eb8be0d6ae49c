// raszoom: scales one uncompressed Targa image by a whole-number ratio per
// axis with a box filter into a new Targa file.
#include "common/common.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "scaler/driver.h"
#include "scaler/scale_engine.h"

int main(int argc, char** argv) {
  commonStartup();
  installBreakHandling();
  const std::vector<std::string> words = dos::commandWords(argc, argv);
  for (const std::string& word : words) {
    if (upperCase(word) == "/Q") scalerOptions.quiet = true;
  }
  if (!scalerOptions.quiet) {
    dos::writeLine();
    dos::writeLine("RASZOOM 1.3f  Targa image scaler: box filter, exact overlap weights");
    dos::writeLine();
  }
  readScalerCommandLine(words);
  prepareScaleJob();

  openScaleJob();
  scaleImage();
  closeScaleJob();
  completed = true;

  if (!scalerOptions.quiet) dos::writeLine("Ok. ");
  dos::exitProgram(0);
}
