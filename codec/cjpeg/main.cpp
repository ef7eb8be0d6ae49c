// rascjpeg, called CJPEG in the batch files: compresses an uncompressed
// Targa image into a JPEG file next to it.
//
//   CJPEG [-q N] [-o] [-sm N] [-gr] [-dpi N] [-mark DIGEST] name.TGA      writes name.JPG
//
// -q N: quality 0 to 100 (default 75); -o: optimised Huffman tables; -sm N:
// smoothing 0 to 100 (default 0); -gr: a grey JPEG from a colour image; -dpi
// N: the JFIF density, N dots per inch, so that the image prints at its size;
// -mark: a comment segment that marks the file as the index image of the plan
// with that digest (common/plan_files.h). The
// Targa image must be of the subset the image tools exchange (checked by the
// common header reader). Rows go to libjpeg one at a time as they are read; the
// JPEG file is built beside the destination and takes its name only when
// complete, so a failure leaves an older JPEG file untouched.
//
// Exit codes: 0 written; 20 nothing written (the failure code of the suite's
// own tools, which the batch file tests for); 1 the usage text.
#include "codec/cjpeg/driver.h"
#include "common/common.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  commonStartup();
  dos::addExitHandler(discardUnfinishedJpeg);
  readCommandLine(dos::commandWords(argc, argv));
  openTarga();
  createJpeg();
  encodeRows();
  finishJpeg();
  jpeg_destroy_compress(&encodeRun.cinfo);
  dos::closeFile(encodeRun.targa);
  dos::exitProgram(0);
}
