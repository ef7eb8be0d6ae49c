// rasdjpeg, called DJPEG in the batch files: decodes a JPEG photograph into
// an uncompressed Targa image next to it.
//
//   DJPEG -t [-gr] [-scale M/8] [-outfile out.TGA] [-identity SIZE TIME [DEV:INODE]] name.JPG
//   DJPEG -check [-gr] [-stamp S.TGS W H C|G] -identity SIZE TIME [DEV:INODE] name.JPG
//   DJPEG -check -mark DIGEST sheet.JPG
//
// writes name.TGA, or out.TGA when named; with -scale, at M/8 of the
// photograph's size (M = 1 to 16, ceil(s * M / 8) pixels for a side of s),
// scaled by libjpeg in the inverse DCT, which at 1/8 gives each 8 x 8 block's
// average. With -identity, the photograph must
// still be the one that was planned: SIZE bytes long, last changed at TIME
// (whole seconds since 1970-01-01 00:00 UTC) and, with DEV:INODE, that very
// file; a photograph that differs, or that is gone, is refused with the
// advice to plan again. With -check, only that test is made: nothing is
// decoded, the batch file's way of making sure that a stamp made earlier is
// still the photograph's; with -stamp it also deletes the stamp S.TGS unless
// it is whole (18 header bytes and W x H pixels), W x H and colour (C) or
// grey (G), so that the batch makes it again. With -mark instead, the file
// is a sheet made earlier: it is deleted unless it carries the mark of the
// plan of that digest (common/plan_files.h), so that the batch makes it again
// and takes one that does as it is.
//
// The Targa image is of the subset the image tools read: top row first
// (descriptor 32), 24 bits in blue-green-red order (type 2) or 8 bits of grey
// (type 3). Grey photographs, and any photograph with -gr, give grey images;
// CMYK and YCCK photographs are turned into colour. The image is written row
// by row as libjpeg delivers it, into a file beside the destination that takes
// the destination's name only when complete: a photograph that cannot be
// decoded leaves no Targa file. A photograph whose Exif orientation says it
// was held on its side (or mirrored) is written upright (codec/orientation.h),
// with the same reading of the tag as the planner's, which planned its stamp
// upright.
//
// Exit codes: 0 decoded; 2 decoded, but the data had faults (a warning was
// shown, damaged parts are grey); 20 nothing written, the failure code of the
// suite's own tools, which the batch file tests for ("IF ERRORLEVEL 20", so
// that a decode with warnings goes on); 1 the usage text. With -check: 0 the
// photograph is the planned one, 20 it is not (or cannot be looked at); with
// -mark, 0 the sheet is this plan's or is gone now, 20 it cannot be deleted.
#include "codec/djpeg/driver.h"
#include "common/common.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  commonStartup();
  dos::addExitHandler(discardUnfinishedTarga);
  readCommandLine(dos::commandWords(argc, argv));
  checkIdentity();
  checkStamp();
  checkMark();
  if (decodeRun.checkOnly) dos::exitProgram(0);
  openPhotograph();
  decodeRows();
  finishTarga();
  jpeg_destroy_decompress(&decodeRun.cinfo);
  dos::closeFile(decodeRun.source);
  dos::exitProgram(decodeRun.errors.num_warnings > 0 ? 2 : 0);
}
