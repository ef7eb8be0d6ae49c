// raslabel: writes text into an existing uncompressed Targa image with the
// built-in 8 x 8 font or the 16-pixel font.
#include "common/common.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "writer/draw_text.h"
#include "writer/driver.h"

int main(int argc, char** argv) {
  commonStartup();
  dos::writeLine();
  dos::writeLine("RASLABEL 1.1 - writes text into a Targa image with an 8 x 8 font");
  dos::writeLine();

  readLabelCommandLine(dos::commandWords(argc, argv));
  openLabelTarget();
  if (labelRun.scriptMode) {
    runLabelScript();
  } else {
    drawText(labelRun.commandText);
  }
  closeLabelFiles();

  dos::writeLine("Ok. ");
  dos::exitProgram(0);
}
