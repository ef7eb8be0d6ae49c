// The upright writer on its own: rows of random bytes through every
// orientation, in bands much smaller than the image (the last one short),
// against the same move done pixel by pixel.
#include "codec/orientation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "codec/tests/photo.h"
#include "platform/files.h"
#include "tests/support/run_program.h"

namespace {

// The stored picture  a b c  as each orientation shows it upright (a quarter
//                     d e f  turn clockwise: the camera was turned clockwise,
//                            so is the picture).
TEST(OrientedImage, ShowsTheStoredPictureAsTheCameraSawIt) {
  // Indexed by the orientation number itself. Entry 6, for example, is two wide and three high:
  // its first row "da" is the stored left column read from the bottom up, then "eb" and "fc".
  const char* const upright[9] = {"",       "abcdef", "cbafed", "fedcba", "defabc",
                                  "adbecf", "daebfc", "fcebda", "cfbead"};
  testing_support::TempDir dir;
  const std::string stored = "abcdef";
  for (int orientation = kUpright; orientation <= kQuarterTurnAnticlockwise; ++orientation) {
    const std::string name = (dir.path() / "OUT.TGA").string();
    BlockWriter writer;
    ASSERT_EQ(dos::createFile(dos::dosPathOfHost(name), writer.handle), dos::kSuccess);
    OrientedImage image;
    // With one channel each letter is one pixel, and a raster offset of 0 means the file holds
    // nothing but the picture, so its contents compare directly with the table.
    startOrientedImage(image, orientation, 3, 2, 1, writer, 0, dos::dosPathOfHost(name));
    for (int y = 0; y < 2; ++y) {
      writeOrientedRow(image, reinterpret_cast<const std::uint8_t*>(stored.data()) + 3 * y);
    }
    finishOrientedImage(image);
    ASSERT_EQ(dos::closeFile(writer.handle), dos::kSuccess);
    EXPECT_EQ(dir.read("OUT.TGA"), upright[orientation]) << "orientation " << orientation;
  }
}

TEST(OrientedImage, PutsEveryPixelWhereItsOrientationSaysInAnyBandSize) {
  testing_support::TempDir dir;
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(14);
  const std::string header = "HEAD!";  // what the writer holds before the raster
  for (const int channels : {1, 3}) {
    photos::Image stored;
    stored.width = 13;
    stored.height = 11;
    stored.channels = channels;
    for (int i = 0; i < 13 * 11 * channels; ++i) {
      stored.pixels.push_back(static_cast<std::uint8_t>(random()));
    }
    const std::size_t rowBytes = 13u * static_cast<std::size_t>(channels);
    // Against 11 stored rows, 1 is the smallest band, 4 leaves a short one (4 + 4 + 3), 11 takes
    // the whole picture at once and 50 is more than there is.
    for (const std::size_t bandRows : {1u, 4u, 11u, 50u}) {
      for (int orientation = kUpright; orientation <= kQuarterTurnAnticlockwise; ++orientation) {
        SCOPED_TRACE(std::to_string(channels) + " channels, bands of " + std::to_string(bandRows) +
                     " rows, orientation " + std::to_string(orientation));
        const std::string name = (dir.path() / "OUT.TGA").string();
        BlockWriter writer;
        ASSERT_EQ(dos::createFile(dos::dosPathOfHost(name), writer.handle), dos::kSuccess);
        // The header goes into the writer before the image starts, so the raster begins at byte 5;
        // startOrientedImage is told that offset.
        writeBytes(writer, header.data(), header.size());
        OrientedImage image;
        startOrientedImage(image, orientation, 13, 11, static_cast<std::size_t>(channels), writer,
                           static_cast<std::int64_t>(header.size()), dos::dosPathOfHost(name),
                           bandRows * rowBytes);
        for (int y = 0; y < 11; ++y) {
          writeOrientedRow(image, stored.pixels.data() + static_cast<std::size_t>(y) * rowBytes);
        }
        // The order matters: the image hands over its last rows, the writer is flushed, its
        // failure flag is read, and only then is the handle closed and the file read back.
        finishOrientedImage(image);
        flushBlocks(writer);
        EXPECT_FALSE(writer.failed);
        ASSERT_EQ(dos::closeFile(writer.handle), dos::kSuccess);
        // From kTransposed upwards the axes change places, so 13 by 11 becomes 11 by 13.
        EXPECT_EQ(uprightWidth(orientation, 13, 11), orientation >= kTransposed ? 11u : 13u);
        EXPECT_EQ(uprightHeight(orientation, 13, 11), orientation >= kTransposed ? 13u : 11u);

        const photos::Image upright = photos::orient(stored, orientation);
        const std::string written = dir.read("OUT.TGA");
        EXPECT_EQ(dir.files().size(), 1u) << "nothing left beside the image";
        EXPECT_EQ(written.substr(0, header.size()), header);
        // Comparing whole strings also catches a wrong length. EXPECT_TRUE keeps a mismatch from
        // printing up to 429 raw bytes.
        EXPECT_TRUE(written.substr(header.size()) ==
                    std::string(upright.pixels.begin(), upright.pixels.end()));
      }
    }
  }
}

}  // namespace
