// The whole chain on real and generated photographs: rasplan writes the batch
// files, rasbat runs them with the real programs, and the index image is
// checked against the photographs themselves.
//
// The real photographs are the JPEG files of Debian's python3-skimage
// package, which scripts/setup.sh fetches once into a cache beside the sources
// (never committed). Without them the tests say so and use generated
// photographs only.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codec/tests/photo.h"
#include "font/font.h"
#include "font/wide_text.h"
#include "tests/support/exif_segment.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using photos::Image;
using testing_support::readFile;
using testing_support::RunOptions;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::writeFile;

// ---------------------------------------------------------------- the work directory

// The run's directory: see ShortNameDir.
class WorkDir : public testing_support::ShortNameDir {
 public:
  WorkDir() : ShortNameDir("RASPIPE", 'P') {}
};

RunResult run(const fs::path& directory, const std::string& program,
              const std::vector<std::string>& words,
              std::map<std::string, std::string> environment = {}, const std::string& input = "",
              std::function<void(int)> whileRunning = nullptr) {
  RunOptions options;
  options.directory = directory;
  options.environment = std::move(environment);
  options.input = input;
  options.timeoutSeconds = 600;
  options.whileRunning = std::move(whileRunning);
  return runProgram(program, words, options);
}

// ---------------------------------------------------------------- the photographs

// The JPEG photographs of python3-skimage that scripts/setup.sh keeps in the
// cache; without them (set-up not run, or the package could not be had) the
// tests say so and use generated photographs only. Nothing is fetched here.
std::vector<fs::path> skimagePhotographs() {
  static std::vector<fs::path> found;
  static bool looked = false;
  if (looked) return found;
  looked = true;
  const fs::path cache = fs::path(RAS_PHOTO_CACHE);
  for (const char* name : {"hubble_deep_field.jpg", "retina.jpg", "rocket.jpg"}) {
    if (fs::exists(cache / name)) found.push_back(cache / name);
  }
  if (found.empty()) {
    std::cout << "NOTE: no photographs of python3-skimage in " << cache.string()
              << " (scripts/setup.sh puts them there); generated photographs only.\n";
  }
  return found;
}

struct Photo {
  std::string name;  // host name
  photos::PhotoRecipe recipe;
};

photos::PhotoRecipe recipe(int width, int height, unsigned seed) {
  photos::PhotoRecipe s;
  s.width = width;
  s.height = height;
  s.seed = seed;
  return s;
}

void makePhotos(const fs::path& directory, const std::vector<Photo>& list) {
  fs::create_directories(directory);
  for (const Photo& photo : list) {
    std::string error;
    ASSERT_TRUE(photos::writePhoto(directory / photo.name, photo.recipe, &error)) << error;
  }
}

// ---------------------------------------------------------------- the plan

struct PlannedStamp {
  std::string dosName;
  fs::path host;
  int eighths = 8;                     // the decoder's scale (-scale M/8)
  int xm = 0, xd = 0, ym = 0, yd = 0;  // raszoom's operations from there
  int x = 0, y = 0;
  int textX = 0, textY = 0;
  std::string label;
  bool wideFont = false;  // the direction RW: UTF-8 in the 16-pixel font
};

// The label's characters in its font: one per byte in the 8 x 8 font.
std::vector<WideCharacter> charactersOf(const PlannedStamp& s) {
  if (s.wideFont) return wideCharacters(s.label);
  std::vector<WideCharacter> characters;
  for (const char c : s.label) characters.push_back({static_cast<unsigned char>(c), {}, 1});
  return characters;
}

struct Plan {
  int width = 0, height = 0;
  char type = '?';
  bool white = false;  // the type's "W": a white sheet with black names
  int scale = 1;       // the size in the direction field of the names
  std::vector<PlannedStamp> stamps;
};

// The direction field of a name as the planner writes it: "R", the size when
// it is more than 1, "K" on a white sheet, "W" for the 16-pixel font. False
// for any other field.
bool readDirectionField(const std::string& field, int& scale, bool& dark, bool& wide) {
  if (field.empty() || field[0] != 'R') return false;
  std::size_t i = 1;
  scale = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    scale = scale * 10 + (field[i] - '0');
  }
  if (i == 1) {
    scale = 1;
  } else if (scale < 2 || field[1] == '0') {
    return false;
  }
  dark = i < field.size() && field[i] == 'K';
  if (dark) ++i;
  wide = i < field.size() && field[i] == 'W';
  return i + (wide ? 1 : 0) == field.size();
}

using testing_support::lines;
using testing_support::words;

// A line of the text script: x, y, direction, and the text, which is the
// rest of the line byte for byte (blanks included, possibly empty).
std::vector<std::string> textLineFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t blank = line.find(' ', start);
    if (blank == std::string::npos) return fields;
    fields.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// What the planner wrote, with each DOS name tied to its host file.
Plan readPlan(const fs::path& work, const std::vector<fs::path>& sources) {
  std::vector<std::string> hostWords;
  for (const fs::path& source : sources) hostWords.push_back(source.string());
  const std::vector<std::string> dosNames = lines(run(work, RAS_DOSNAME, hostWords).output);
  std::map<std::string, fs::path> hostOf;
  for (std::size_t i = 0; i < sources.size() && i < dosNames.size(); ++i) {
    hostOf[dosNames[i]] = sources[i];
  }
  Plan plan;
  for (const std::string& line : lines(readFile(work / "INDEX.BAT"))) {
    const std::vector<std::string> w = words(line);
    if (w.size() >= 3 && w[0] == "DJPEG" && w[1] == "-t") {  // not the stamp's check
      PlannedStamp stamp;
      stamp.dosName = w.back();
      stamp.host = hostOf[stamp.dosName];
      for (std::size_t i = 2; i + 1 < w.size(); ++i) {
        if (w[i] == "-scale") stamp.eighths = std::stoi(w[i + 1]);
      }
      plan.stamps.push_back(stamp);
    } else if (w.size() == 8 && w[0] == "RASZOOM" && !plan.stamps.empty()) {
      // X*a Y*c X/b Y/d, of the block's own decoded image
      PlannedStamp& stamp = plan.stamps.back();
      stamp.xm = std::stoi(w[4].substr(2));
      stamp.ym = std::stoi(w[5].substr(2));
      stamp.xd = std::stoi(w[6].substr(2));
      stamp.yd = std::stoi(w[7].substr(2));
    } else if (w.size() == 6 && w[0] == "RASPASTE") {
      plan.width = std::stoi(w[2]);
      plan.height = std::stoi(w[3]);
      plan.type = w[4][0];
      plan.white = w[4].size() == 2 && w[4][1] == 'W';
    }
  }
  const std::vector<std::string> merge = lines(readFile(work / "INDEX.MRG"));
  const std::vector<std::string> text = lines(readFile(work / "INDEX.WRT"));
  EXPECT_EQ(merge.size(), plan.stamps.size());
  EXPECT_EQ(text.size(), plan.stamps.size());
  for (std::size_t i = 0; i < plan.stamps.size() && i < merge.size() && i < text.size(); ++i) {
    const std::vector<std::string> mw = words(merge[i]), tw = textLineFields(text[i]);
    int scale = 0;
    bool dark = false;
    bool wide = false;
    if (mw.size() != 3 || tw.size() != 4 || !readDirectionField(tw[2], scale, dark, wide)) {
      ADD_FAILURE() << "unexpected script lines: " << merge[i] << " / " << text[i];
      continue;
    }
    if (i == 0) plan.scale = scale;
    EXPECT_EQ(scale, plan.scale) << "every name at one size: " << text[i];
    EXPECT_EQ(dark, plan.white) << "black names on a white sheet only: " << text[i];
    PlannedStamp& stamp = plan.stamps[i];
    stamp.x = std::stoi(mw[0]);
    stamp.y = std::stoi(mw[1]);
    stamp.textX = std::stoi(tw[0]);
    stamp.textY = std::stoi(tw[1]);
    stamp.label = tw[3];
    stamp.wideFont = wide;
    EXPECT_FALSE(stamp.host.empty()) << "no photograph has the DOS name " << stamp.dosName;
  }
  return plan;
}

// ---------------------------------------------------------------- the checks

struct Box {
  int x0, y0, x1, y1;  // x1, y1 exclusive
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

bool overlaps(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

Box textBox(const PlannedStamp& s, int scale) {
  const int cell = 8 * scale;
  return {s.textX, s.textY, s.textX + cell * wideCells(charactersOf(s)),
          s.textY + (s.wideFont ? 2 * cell : cell)};
}

int brightness(const Image& image, int x, int y) {
  if (image.channels == 1) return image.at(x, y, 0);
  return std::min({image.at(x, y, 0), image.at(x, y, 1), image.at(x, y, 2)});
}

// INDEX.TGA (the uncompressed index image) holds every stamp exactly as the
// box filter makes it from the photograph as its block decodes it (libjpeg's
// image at the block's scale, or at full size with /F-), and every name in
// white 8 x 8 cells on black (at the plan's size k, 8k x 8k cells of k x k
// blocks; on a white sheet black on white); INDEX.JPG is that image after JPEG
// compression.
// `orientations` gives the Exif orientation of the photographs (by host file
// name) that were not taken upright.
void checkIndexImage(const fs::path& work, const Plan& plan, int channels,
                     const std::map<std::string, int>& orientations = {}) {
  ASSERT_FALSE(plan.stamps.empty());
  EXPECT_EQ(plan.type, channels == 1 ? 'G' : 'C');
  const Image index = photos::readTarga(work / "INDEX.TGA");
  const Image jpeg = photos::decodeJpeg(work / "INDEX.JPG");
  ASSERT_EQ(jpeg.width, plan.width) << "INDEX.JPG has the size on the RASPASTE line";
  ASSERT_EQ(jpeg.height, plan.height);
  EXPECT_EQ(photos::jpegComponents(work / "INDEX.JPG"), channels);
  ASSERT_EQ(index.width, plan.width);
  ASSERT_EQ(index.height, plan.height);
  ASSERT_EQ(index.channels, channels);

  std::vector<Box> stampBoxes, textBoxes;
  std::vector<Image> references;
  for (const PlannedStamp& stamp : plan.stamps) {
    ASSERT_GT(stamp.xm * stamp.xd * stamp.ym * stamp.yd, 0) << stamp.dosName;
    Image source = photos::decodeJpeg(stamp.host, plan.type == 'G', stamp.eighths);
    if (const auto turned = orientations.find(stamp.host.filename().string());
        turned != orientations.end()) {
      source = photos::orient(source, turned->second);  // what DJPEG must make of it
    }
    Image reference = photos::boxFilter(source, stamp.xm, stamp.xd, stamp.ym, stamp.yd);
    if (channels == 3) reference = photos::toColour(reference);
    stampBoxes.push_back({stamp.x, stamp.y, stamp.x + reference.width, stamp.y + reference.height});
    textBoxes.push_back(textBox(stamp, plan.scale));
    references.push_back(std::move(reference));
  }

  for (std::size_t i = 0; i < plan.stamps.size(); ++i) {
    const PlannedStamp& stamp = plan.stamps[i];
    const Image& reference = references[i];
    SCOPED_TRACE(stamp.dosName + " at " + std::to_string(stamp.x) + "," + std::to_string(stamp.y));
    EXPECT_EQ(stamp.textY, stamp.y + reference.height + 2 * plan.scale)
        << "the name lies 2k rows below the stamp";
    ASSERT_LE(stamp.x + reference.width, index.width);
    ASSERT_LE(stamp.y + reference.height, index.height);
    long wrong = 0, jpegError = 0, count = 0;
    int worst = 0;
    for (int y = 0; y < reference.height; ++y) {
      for (int x = 0; x < reference.width; ++x) {
        const int ix = stamp.x + x, iy = stamp.y + y;
        bool underText = false;
        for (const Box& box : textBoxes) underText = underText || box.contains(ix, iy);
        if (underText) continue;
        for (int k = 0; k < channels; ++k) {
          const int expected = reference.at(x, y, k);
          const int difference = std::abs(index.at(ix, iy, k) - expected);
          worst = std::max(worst, difference);
          if (difference != 0) ++wrong;
          jpegError += std::abs(jpeg.at(ix, iy, k) - expected);
          ++count;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "values differing from the box-filtered photograph (largest difference "
                        << worst << ")";
    ASSERT_GT(count, 0);
    // Small stamps of grainy photographs keep their grain, which the JPEG
    // compression (quality 75, smoothing 10) loses most: about 3 on large
    // stamps, up to 10 on the smallest. A wrong stamp differs by tens.
    EXPECT_LE(static_cast<double>(jpegError) / count, 12.0) << "mean difference in INDEX.JPG";

    // The name: every cell is its glyph, white on black (black on white),
    // exactly; INDEX.JPG keeps the strokes bright (dark).
    const Box box = textBoxes[i];
    const int cell = 8 * plan.scale;
    const std::vector<WideCharacter> characters = charactersOf(stamp);
    int left = box.x0;
    for (std::size_t c = 0; c < characters.size(); ++c) {
      // The rows of the glyph, bit 15 leftmost, in either font.
      std::array<std::uint16_t, 16> rows{};
      if (stamp.wideFont) {
        rows = composedRows(characters[c]);
      } else {
        const std::uint8_t* glyph = builtinFont[characters[c].codePoint];
        for (int y = 0; y < 8; ++y) rows[y] = static_cast<std::uint16_t>(glyph[y] << 8);
      }
      const int cellLeft = left;
      left += cell * characters[c].cells;
      int wrongPixels = 0, jpegStroke = 0;
      bool ink = false;
      for (int y = 0; y < box.y1 - box.y0; ++y) {
        for (int x = 0; x < cell * characters[c].cells; ++x) {
          const int ix = cellLeft + x, iy = box.y0 + y;
          ASSERT_TRUE(ix >= 0 && iy >= 0 && ix < index.width && iy < index.height);
          const bool on = (rows[y / plan.scale] >> (15 - x / plan.scale) & 1) != 0;
          ink = ink || on;
          const int value = on != plan.white ? 255 : 0;
          for (int k = 0; k < channels; ++k) wrongPixels += index.at(ix, iy, k) != value;
          const int seen = brightness(jpeg, ix, iy);
          if (on) jpegStroke = std::max(jpegStroke, plan.white ? 255 - seen : seen);
        }
      }
      EXPECT_EQ(wrongPixels, 0) << "character " << c << " of " << stamp.label;
      if (ink) {
        EXPECT_GE(jpegStroke, 160) << "character " << c << " of " << stamp.label << " in INDEX.JPG";
      }
    }
  }
  // No name lies over another or over a stamp.
  for (std::size_t i = 0; i < textBoxes.size(); ++i) {
    if (plan.stamps[i].label.empty()) continue;
    for (std::size_t j = 0; j < textBoxes.size(); ++j) {
      EXPECT_FALSE(overlaps(textBoxes[i], stampBoxes[j]))
          << plan.stamps[i].dosName << "'s name lies over the stamp of " << plan.stamps[j].dosName;
      if (j != i && !plan.stamps[j].label.empty()) {
        EXPECT_FALSE(overlaps(textBoxes[i], textBoxes[j]))
            << "the names of " << plan.stamps[i].dosName << " and " << plan.stamps[j].dosName;
      }
    }
  }
}

std::vector<std::string> filesBelow(const fs::path& root) {
  std::vector<std::string> result;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      result.push_back(fs::relative(entry.path(), root).generic_string());
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<fs::path> jpegFilesIn(const fs::path& directory) {
  std::vector<fs::path> result;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".jpg" || entry.path().extension() == ".JPG") {
      result.push_back(entry.path());
    }
  }
  std::sort(result.begin(), result.end());
  return result;
}

constexpr std::string_view kReady = "*** Ready, index image successfully built ***\r\n";
constexpr std::string_view kErrorBlock =
    "**********************************************************\r\n"
    "An error occured during processing, keeping intact stamps.\r\n"
    "Please fix the problem, then run INDEX again to build the\r\n"
    "remaining stamps and the index image.\r\n"
    "If you want to start from the beginning, run CLEANUP\r\n"
    "and plan again.\r\n";

// ---------------------------------------------------------------- the tests

TEST(Pipeline, MakesTheIndexImageOfRealAndGeneratedPhotographs) {
  WorkDir work;
  const fs::path pictures = work.path() / "Holiday Photos";
  using photos::Coding;
  using photos::Colour;
  std::vector<Photo> list = {
      {"P1000123.JPG", recipe(4000, 3000, 11)},
      {"portrait.jpg", recipe(480, 640, 12)},
      {"Evening at the lake.jpg", recipe(800, 533, 13)},
      {"a very long file name of a summer holiday photograph.jpg", recipe(600, 400, 14)},
      {"GREY.JPG", recipe(640, 480, 15)},
      {"PROGRESS.JPG", recipe(500, 500, 16)},
      {"CMYK.JPG", recipe(480, 360, 17)},
      {"YCCK.JPG", recipe(360, 480, 18)},
      {"ARITH.JPG", recipe(400, 300, 19)},
      {"EXTENDED.JPG", recipe(320, 240, 20)},
  };
  list[0].recipe.exif = true;
  list[0].recipe.comment = "camera comment";
  list[3].recipe.comment = "a comment";
  list[4].recipe.colour = Colour::grey;
  list[5].recipe.coding = Coding::progressive;
  list[6].recipe.colour = Colour::cmyk;
  list[7].recipe.colour = Colour::ycck;
  list[7].recipe.coding = Coding::progressive;
  list[8].recipe.coding = Coding::arithmetic;
  list[9].recipe.coding = Coding::extended;
  makePhotos(pictures, list);
  for (const fs::path& real : skimagePhotographs()) fs::copy_file(real, pictures / real.filename());
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  std::map<std::string, std::string> before;
  for (const fs::path& source : sources) before[source.filename().string()] = readFile(source);

  // TEMP as Linux sets it, a host path: the plan makes the merged image there
  // and brings it here before it is compressed.
  const fs::path temp = work.path() / "TEMP";
  fs::create_directory(temp);
  const std::map<std::string, std::string> environment = {{"TEMP", temp.string()}};
  const RunResult plan = run(work.path(), "rasplan", {"/D-", pictures.string()}, environment);
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  // The merged image has a name of this plan's own there.
  const std::string tempDos = lines(run(work.path(), RAS_DOSNAME, {temp.string()}).output)[0];
  const std::string batch = readFile(work.path() / "INDEX.BAT");
  const std::size_t paste = batch.find("\r\nRASPASTE " + tempDos + "\\I");
  ASSERT_NE(paste, std::string::npos) << batch;
  const std::string merged = batch.substr(paste + 11, tempDos.size() + 9);
  for (const std::string& line :
       {"\r\nIF EXIST " + merged + ".TGA DEL " + merged + ".TGA >NUL\r\nRASPASTE " + merged + " ",
        "\r\nRASLABEL " + merged + " @INDEX.WRT\r\n",
        "\r\nCOPY " + merged + ".TGA INDEX.TGA >NUL\r\nDEL " + merged + ".TGA >NUL\r\n"}) {
    EXPECT_NE(batch.find(line), std::string::npos) << line << " in\n" << batch;
  }
  const RunResult index = run(work.path(), "rasbat", {"INDEX"}, environment);
  ASSERT_EQ(index.exitCode, 0) << index.output;
  EXPECT_TRUE(index.output.ends_with(kReady)) << index.output;
  EXPECT_TRUE(fs::is_empty(temp)) << "the index image was made in TEMP and moved";

  const Plan planned = readPlan(work.path(), sources);
  EXPECT_EQ(planned.stamps.size(), sources.size());
  checkIndexImage(work.path(), planned, 3);
  EXPECT_EQ(
      run(work.path(), "/usr/bin/cjpeg", {"-targa", "-outfile", "/dev/null", "INDEX.TGA"}).exitCode,
      0)
      << "libjpeg-turbo's cjpeg takes the index image";

  // /F-: every photograph decoded at full size, every stamp the box filter of
  // it by the one planned ratio, at the same places.
  const RunResult fullPlan =
      run(work.path(), "rasplan", {"/D-", "/F-", pictures.string()}, environment);
  ASSERT_EQ(fullPlan.exitCode, 0) << fullPlan.output;
  ASSERT_EQ(run(work.path(), "rasbat", {"INDEX"}, environment).exitCode, 0);
  const Plan full = readPlan(work.path(), sources);
  ASSERT_EQ(full.stamps.size(), planned.stamps.size());
  for (std::size_t i = 0; i < full.stamps.size(); ++i) {
    const PlannedStamp &f = full.stamps[i], &fast = planned.stamps[i];
    EXPECT_EQ(f.eighths, 8) << f.dosName;
    EXPECT_EQ(std::vector<int>({f.xm, f.xd, f.ym, f.yd}),
              std::vector<int>(
                  {full.stamps[0].xm, full.stamps[0].xd, full.stamps[0].xm, full.stamps[0].xd}))
        << f.dosName << ": one ratio for all, on both axes";
    EXPECT_EQ(std::vector<int>({f.x, f.y, f.textX, f.textY}),
              std::vector<int>({fast.x, fast.y, fast.textX, fast.textY}))
        << f.dosName << ": the layout does not change";
  }
  checkIndexImage(work.path(), full, 3);

  const RunResult cleanup = run(work.path(), "rasbat", {"CLEANUP"});
  EXPECT_EQ(cleanup.exitCode, 0);
  EXPECT_EQ(cleanup.output, "*** Deleting unnecessary files ***\r\n");
  std::vector<std::string> expected{"INDEX.JPG"};
  for (const auto& [name, bytes] : before) expected.push_back("Holiday Photos/" + name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesBelow(work.path()), expected);
  for (const auto& [name, bytes] : before) {
    EXPECT_TRUE(readFile(pictures / name) == bytes) << name << " is unchanged";
  }
}

// Large photographs on a small sheet: each is decoded at 1/8 (by default),
// the one held upright turned after the decoder scaled it, and each stamp is
// that image box-filtered per axis, exactly.
TEST(Pipeline, DecodesLargePhotographsAtAnEighthForSmallStamps) {
  WorkDir work;
  const fs::path pictures = work.path() / "LARGE";
  std::vector<Photo> list = {
      {"BASELINE.JPG", recipe(3200, 2400, 41)},
      {"UPRIGHT.JPG", recipe(3200, 2400, 42)},
      {"PROGRESS.JPG", recipe(3200, 2400, 43)},
      {"ODD.JPG", recipe(3203, 2397, 44)},
  };
  list[1].recipe.exif = true;
  list[1].recipe.orientation = 6;
  list[2].recipe.coding = photos::Coding::progressive;
  makePhotos(pictures, list);
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  const RunResult plan = run(work.path(), "rasplan", {"/D-", "/W180", "/H150", "LARGE"});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  ASSERT_EQ(index.exitCode, 0) << index.output;
  const Plan planned = readPlan(work.path(), sources);
  ASSERT_EQ(planned.stamps.size(), sources.size());
  for (const PlannedStamp& stamp : planned.stamps) EXPECT_EQ(stamp.eighths, 1) << stamp.dosName;
  checkIndexImage(work.path(), planned, 3, {{"UPRIGHT.JPG", 6}});
}

// A sheet on A5 paper at the default 300 dpi: the paper's pixels, not
// cropped, white, the used area at the top inside the 5 mm margin, the names
// black in 24-pixel cells read back glyph by glyph, the density in INDEX.JPG;
// made into a PDF as the README says, its page is A5 within half a pixel and
// holds the JPEG data as it is.
TEST(Pipeline, MakesASheetThatPrintsAtThePapersSize) {
  WorkDir work;
  const fs::path pictures = work.path() / "PRINT";
  std::vector<Photo> list;
  for (int i = 0; i < 6; ++i) {
    list.push_back({"IMG_00" + std::to_string(10 + i) + ".JPG",
                    i % 3 == 2 ? recipe(900, 1200, 40 + i) : recipe(1200, 900, 40 + i)});
  }
  makePhotos(pictures, list);
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  const RunResult plan = run(work.path(), "rasplan", {"/D-", "/ZA5", pictures.string()});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  const std::string batch = readFile(work.path() / "INDEX.BAT");
  EXPECT_NE(batch.find("\r\nRASPASTE INDEX 1748 2480 CW INDEX.MRG\r\n"), std::string::npos)
      << batch;
  EXPECT_NE(batch.find("\r\nCJPEG -q 75 -o -sm 10 -dpi 300 -mark "), std::string::npos);
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  ASSERT_EQ(index.exitCode, 0) << index.output;
  EXPECT_TRUE(index.output.ends_with(kReady)) << index.output;

  const Plan planned = readPlan(work.path(), sources);
  EXPECT_EQ(planned.width, 1748);
  EXPECT_EQ(planned.height, 2480);
  EXPECT_TRUE(planned.white);
  EXPECT_EQ(planned.scale, 3);
  checkIndexImage(work.path(), planned, 3);

  const photos::JpegDensity density = photos::jpegDensity(work.path() / "INDEX.JPG");
  EXPECT_TRUE(density.jfif);
  EXPECT_EQ(density.unit, 1);
  EXPECT_EQ(density.x, 300);
  EXPECT_EQ(density.y, 300);
  // The margin (5 mm: 59 pixels) is white all round; the stamps begin at its
  // inner edge.
  const Image sheet = photos::readTarga(work.path() / "INDEX.TGA");
  ASSERT_EQ(sheet.width, 1748);
  int wrongMargin = 0;
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      if (x >= 59 && x < sheet.width - 59 && y >= 59 && y < sheet.height - 59) continue;
      for (int k = 0; k < 3; ++k) wrongMargin += sheet.at(x, y, k) != 255;
    }
  }
  EXPECT_EQ(wrongMargin, 0);
  int top = sheet.height;
  for (const PlannedStamp& stamp : planned.stamps) top = std::min(top, stamp.y);
  EXPECT_EQ(top, 59);

  const RunResult pdf = run(work.path(), "/usr/bin/img2pdf", {"INDEX.JPG", "-o", "proofs.pdf"});
  ASSERT_EQ(pdf.exitCode, 0) << pdf.output << " (scripts/setup.sh installs img2pdf)";
  const RunResult info = run(work.path(), "/usr/bin/pdfinfo", {"proofs.pdf"});
  ASSERT_EQ(info.exitCode, 0) << info.output << " (scripts/setup.sh installs poppler-utils)";
  double pageWidth = 0, pageHeight = 0;
  int pages = 0;
  std::istringstream infoLines(info.output);
  for (std::string line; std::getline(infoLines, line);) {
    std::sscanf(line.c_str(), "Page size: %lf x %lf", &pageWidth, &pageHeight);
    std::sscanf(line.c_str(), "Pages: %d", &pages);
  }
  // A5 is 148 x 210 mm, 419.53 x 595.28 points; half a pixel at 300 dpi is
  // 0.12 points.
  EXPECT_NEAR(pageWidth, 148 / 25.4 * 72, 0.12) << info.output;
  EXPECT_NEAR(pageHeight, 210 / 25.4 * 72, 0.12) << info.output;
  EXPECT_EQ(pages, 1) << info.output;
  EXPECT_NE(readFile(work.path() / "proofs.pdf").find(readFile(work.path() / "INDEX.JPG")),
            std::string::npos)
      << "the PDF holds the JPEG data as it is";
}

// The name a sheet must show for a photograph whose name (without its
// extension) is `codes` in the font's code page, in `cells` cells: whole, or
// its beginning, the marker 175 and its end, the end keeping at least four
// characters and the beginning at most (cells - 2) / 2.
std::string expectedLabel(const std::string& codes, std::size_t cells,
                          const std::string& marker = "\xAF") {
  if (codes.size() <= cells) return codes;
  if (cells == 0) return "";
  const std::size_t kept = cells - 1;
  std::size_t beginning = kept == 0 ? 0 : (kept - 1) / 2;
  if (kept < 4 + beginning) beginning = kept > 4 ? kept - 4 : 0;
  return codes.substr(0, beginning) + marker + codes.substr(codes.size() - (kept - beginning));
}

std::string cameraName(int second) {
  char name[32];
  std::snprintf(name, sizeof name, "IMG_20240101_%02d%02d%02d", 12 + second / 3600,
                second / 60 % 60, second % 60);
  return name;
}

// Photographs as a camera names them, some held upright (Exif 6 and 8) or
// upside down (3), and names in other alphabets (Chinese, Cyrillic, Greek,
// Latin with marks): the names are drawn in the 16-pixel font, every stamp
// is upright, every name is the file's own (read back glyph by glyph from
// INDEX.TGA before the clean-up), shortened by the rule where it must be, and
// no name lies over another or over a stamp.
TEST(Pipeline, ShowsEveryPhotographUprightWithItsOwnName) {
  WorkDir work;
  const fs::path pictures = work.path() / "DCIM";
  std::vector<Photo> list;
  std::map<std::string, std::string> codesOf;  // host name -> the label's full text
  std::map<std::string, int> orientations;
  for (int i = 0; i <= 16; ++i) {
    Photo photo{cameraName(i) + ".jpg", recipe(400, 300, 60 + i)};
    const int orientation = i % 4 == 3 ? 6 : i == 9 ? 8 : i == 5 ? 3 : 1;
    if (orientation != 1) {
      photo.recipe.exif = true;
      photo.recipe.orientation = orientation;
      orientations[photo.name] = orientation;
    }
    codesOf[photo.name] = cameraName(i);
    list.push_back(photo);
  }
  // In the 16-pixel font every name is its own UTF-8.
  const char* const others[] = {
      "\xE5\x8C\x97\xE4\xBA\xAC",                          // 北京
      "\xE4\xB8\x8A\xE6\xB5\xB7",                          // 上海
      "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",  // Москва
      "\xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2",                  // Київ
      "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",          // Αθήνα
      "Z\xC3\xBCrich",                                     // Zürich
      "K\xC3\xB8"
      "benhavn",  // København
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA",  // Łódź
      "Caf\xC3\xA9 au lait",
  };
  for (const char* stem : others) {
    const std::string host = std::string(stem) + ".jpg";
    list.push_back({host, recipe(300, 400, static_cast<unsigned>(90 + list.size()))});
    codesOf[host] = stem;
  }
  makePhotos(pictures, list);
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  ASSERT_EQ(sources.size(), list.size());

  const RunResult plan = run(work.path(), "rasplan", {"/D-", "DCIM"});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  // The summary keys each alias to its host name.
  EXPECT_NE(plan.output.find("IMG_20~1.JPG    400*300  true colour  IMG_20240101_120000.jpg\r\n"),
            std::string::npos)
      << plan.output;
  EXPECT_NE(plan.output.find("   300*400  true colour  IMG_20240101_120003.jpg\r\n"),
            std::string::npos)
      << "held upright: " << plan.output;
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  ASSERT_EQ(index.exitCode, 0) << index.output;

  const Plan planned = readPlan(work.path(), sources);
  checkIndexImage(work.path(), planned, 3, orientations);
  std::set<std::string> shown;
  for (const PlannedStamp& stamp : planned.stamps) {
    const std::string host = stamp.host.filename().string();
    SCOPED_TRACE(host);
    ASSERT_TRUE(codesOf.contains(host));
    EXPECT_FALSE(stamp.label.empty());
    EXPECT_TRUE(stamp.wideFont);
    const std::string& codes = codesOf[host];
    if (std::all_of(codes.begin(), codes.end(), [](char c) { return c > 0; })) {
      EXPECT_EQ(stamp.label, expectedLabel(codes, wideCells(charactersOf(stamp)), "\xC2\xBB"));
    } else {
      EXPECT_EQ(stamp.label, codes) << "a short name is drawn whole";
    }
    shown.insert(stamp.label);
  }
  EXPECT_EQ(shown.size(), planned.stamps.size()) << "every name tells its photograph apart";
}

// 300 small photographs taken a second apart on the default 800 x 600 sheet:
// the stamps leave too little room for names a cell apart that tell them
// apart, so rasplan warns with a larger size; at that size the names are
// shortened to the cells each stamp has, dropping what all of them share at
// the start and keeping their ends, and no name lies over another or reads
// like another.
TEST(Pipeline, NamesThreeHundredPhotographsByTheRule) {
  WorkDir work;
  const fs::path pictures = work.path() / "DCIM";
  std::vector<Photo> list;
  for (int i = 0; i < 300; ++i) {
    list.push_back({cameraName(i) + ".jpg", recipe(64, 48, static_cast<unsigned>(200 + i))});
  }
  makePhotos(pictures, list);
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  const RunResult first = run(work.path(), "rasplan", {"/D-", "DCIM"});
  ASSERT_EQ(first.exitCode, 0);
  const std::string warning = "Warning: at this size ";
  const std::size_t at = first.output.find(warning);
  ASSERT_NE(at, std::string::npos) << first.output;
  const std::size_t hint = first.output.find("labels are not distinct; try ", at);
  ASSERT_NE(hint, std::string::npos) << first.output;
  const std::vector<std::string> size =
      words(first.output.substr(hint + 29, first.output.find("\r\n", hint) - hint - 29));
  ASSERT_EQ(size.size(), 2u) << first.output;
  const RunResult second = run(work.path(), "rasplan", {"/D-", size[0], size[1], "DCIM"});
  ASSERT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.output.find(warning), std::string::npos) << second.output;
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  ASSERT_EQ(index.exitCode, 0) << index.output;

  const Plan planned = readPlan(work.path(), sources);
  ASSERT_EQ(planned.stamps.size(), 300u);
  checkIndexImage(work.path(), planned, 3);
  std::set<std::string> shown;
  for (const PlannedStamp& stamp : planned.stamps) {
    const std::string host = stamp.host.filename().string();
    const std::string full = host.substr(0, host.size() - 4);
    // All names begin with IMG_20240101_120: a shortened one is the marker
    // and the end.
    if (stamp.label != full) {
      ASSERT_FALSE(stamp.label.empty()) << host;
      EXPECT_EQ(stamp.label, "\xAF" + full.substr(full.size() - (stamp.label.size() - 1))) << host;
    }
    shown.insert(stamp.label);
  }
  EXPECT_EQ(shown.size(), planned.stamps.size()) << "every name tells its photograph apart";
}

// The stamps of the plan, made in the directory of INDEX.BAT.
std::vector<std::string> stampsIn(const fs::path& directory) {
  std::vector<std::string> result;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.path().extension() == ".TGS") result.push_back(entry.path().filename().string());
  }
  std::sort(result.begin(), result.end());
  return result;
}

// A photograph broken when it was planned: the batch stops at it. Mending it
// rewrites the file, so the decoder asks for a new plan rather than trust it,
// and the new plan makes the right sheet.
TEST(Pipeline, StopsAtABrokenPhotographAndAsksForANewPlanOnceItIsMended) {
  WorkDir work;
  const fs::path pictures = work.path() / "PICS";
  makePhotos(pictures, {{"A1.JPG", recipe(320, 240, 31)},
                        {"A2.JPG", recipe(240, 320, 32)},
                        {"A3.JPG", recipe(400, 300, 33)},
                        {"A4.JPG", recipe(300, 300, 34)}});
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  const std::string good = readFile(pictures / "A3.JPG");
  // Its headers without the scan: the planner reads it, the decoder cannot.
  writeFile(pictures / "A3.JPG", good.substr(0, good.find("\xFF\xDA")));
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "PICS"}).exitCode, 0);

  // One block after the other: a serial run stops at the broken photograph
  // (jobs also keep the stamps of the blocks that ran beside it; jobs_test).
  const RunResult failed = run(work.path(), "rasbat", {"/J1", "INDEX"});
  EXPECT_EQ(failed.exitCode, 20);
  EXPECT_NE(failed.output.find("DJPEG: "), std::string::npos) << failed.output;
  EXPECT_EQ(failed.output.find("RASZOOM"), std::string::npos) << "the batch stops at the decoder";
  EXPECT_TRUE(failed.output.ends_with(kErrorBlock)) << failed.output;
  EXPECT_EQ(stampsIn(work.path()), (std::vector<std::string>{"A1.TGS", "A2.TGS"}));
  EXPECT_FALSE(fs::exists(work.path() / "A3.TGA"));
  EXPECT_FALSE(fs::exists(work.path() / "INDEX.JPG"));
  EXPECT_EQ(filesBelow(pictures),
            (std::vector<std::string>{"A1.JPG", "A2.JPG", "A3.JPG", "A4.JPG"}))
      << "nothing is written beside the photographs";
  EXPECT_EQ(
      run(work.path(), "/usr/bin/cjpeg", {"-targa", "-outfile", "/dev/null", "A1.TGS"}).exitCode, 0)
      << "libjpeg-turbo's cjpeg takes a stamp";

  writeFile(pictures / "A3.JPG", good);
  const std::string a3 = (pictures / "A3.JPG").string();
  const RunResult refused = run(work.path(), "rasbat", {"/J1", "INDEX"});
  EXPECT_EQ(refused.exitCode, 20);
  EXPECT_NE(refused.output.find("A1.TGS already exists\r\nA2.TGS already exists\r\nDJPEG: " + a3 +
                                " has changed since it was planned; run RASPLAN again\r\n"),
            std::string::npos)
      << refused.output;
  EXPECT_TRUE(refused.output.ends_with(kErrorBlock)) << refused.output;

  const RunResult plan = run(work.path(), "rasplan", {"/D-", "PICS"});
  EXPECT_NE(plan.output.find("Removed 2 work files of an earlier plan.\r\nOk.\r\n"),
            std::string::npos)
      << plan.output;
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(index.exitCode, 0) << index.output;
  EXPECT_TRUE(index.output.ends_with(kReady));
  checkIndexImage(work.path(), readPlan(work.path(), sources), 3);
}

// Removing a photograph gives its neighbours other DOS names: the name the
// plan gave the second photograph now stands for the third. The decoder
// notices; once the photograph is back the batch finishes from its stamps.
TEST(Pipeline, NoticesARemovedPhotographAndFinishesOnceItIsBack) {
  struct Case {
    const char* note;
    int removed;          // 1 to 4
    const char* message;  // for the DOS name of the removed photograph
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"a neighbour takes over its name",
       2,
       " is not the file that was planned; run RASPLAN again",
       {"HOTON~1.TGS"}},
      {"the last one",
       4,
       " no longer exists; run RASPLAN again",
       {"HOTON~1.TGS", "HOTON~2.TGS", "HOTON~3.TGS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    WorkDir work;
    const fs::path pictures = work.path() / "PICS";
    std::vector<Photo> list;
    for (int i = 1; i <= 4; ++i) {
      list.push_back({"photo number " + std::to_string(i) + ".jpg",
                      recipe(200 + 40 * i, 300 - 20 * i, 60 + static_cast<unsigned>(i))});
    }
    makePhotos(pictures, list);
    const std::vector<fs::path> sources = jpegFilesIn(pictures);
    ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "PICS"}).exitCode, 0);
    const fs::path removed = sources[static_cast<std::size_t>(c.removed - 1)];
    const std::string dosName = lines(run(work.path(), RAS_DOSNAME, {removed.string()}).output)[0];
    fs::rename(removed, work.path() / "aside");
    // The photograph is named by the host path of the file under its DOS name
    // now (the neighbour's), or of its folder and that name when none has it.
    const std::string shown =
        c.removed < 4 ? sources[static_cast<std::size_t>(c.removed)].string() + " (" + dosName + ")"
                      : (pictures / dosName.substr(dosName.rfind('\\') + 1)).string();

    const RunResult failed = run(work.path(), "rasbat", {"INDEX"});
    EXPECT_EQ(failed.exitCode, 20);
    EXPECT_NE(failed.output.find("DJPEG: " + shown + c.message + "\r\n"), std::string::npos)
        << failed.output;
    EXPECT_TRUE(failed.output.ends_with(kErrorBlock)) << failed.output;
    EXPECT_EQ(stampsIn(work.path()), c.kept);
    EXPECT_FALSE(fs::exists(work.path() / "INDEX.JPG"));

    fs::rename(work.path() / "aside", removed);  // put back as it was
    const RunResult resumed = run(work.path(), "rasbat", {"INDEX"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.output;
    std::string skipped = "*** Decompressing and scaling JPEG images ***\r\n";
    for (const std::string& stamp : c.kept) skipped += stamp + " already exists\r\n";
    EXPECT_EQ(resumed.output.rfind(skipped, 0), 0u) << resumed.output;
    EXPECT_TRUE(resumed.output.ends_with(kReady));
    checkIndexImage(work.path(), readPlan(work.path(), sources), 3);
  }
}

// Three photographs of one size in bytes and one time, different pictures:
// with the first removed, the second takes over its DOS name and the third
// the second's, so size and time alone would take each for the one before it
// and make its stamp from the wrong picture. Which file it is tells them
// apart: the run is refused and makes no stamp; with the first back, the
// sheet shows every photograph's own picture.
TEST(Pipeline, RefusesANeighbourOfTheSameSizeAndTimeUnderAShiftedName) {
  WorkDir work;
  const fs::path pictures = work.path() / "PICS";
  std::vector<Photo> list;
  for (int i = 1; i <= 3; ++i) {
    list.push_back({"photo number " + std::to_string(i) + ".jpg",
                    recipe(240, 180, 120 + static_cast<unsigned>(i))});
  }
  makePhotos(pictures, list);
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  // Bytes after the end of the image, which no decoder reads, make the sizes
  // equal; one time for all.
  std::size_t largest = 0;
  for (const fs::path& source : sources) largest = std::max(largest, fs::file_size(source));
  const fs::file_time_type taken = fs::last_write_time(sources[0]);
  for (const fs::path& source : sources) {
    const std::string bytes = readFile(source);
    writeFile(source, bytes + std::string(largest - bytes.size(), '\0'));
    fs::last_write_time(source, taken);
  }
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "PICS"}).exitCode, 0);
  std::vector<std::string> planned;
  for (const fs::path& source : sources) {
    planned.push_back(lines(run(work.path(), RAS_DOSNAME, {source.string()}).output)[0]);
  }

  fs::rename(sources[0], work.path() / "aside");
  for (std::size_t i = 1; i < 3; ++i) {
    ASSERT_EQ(lines(run(work.path(), RAS_DOSNAME, {sources[i].string()}).output)[0], planned[i - 1])
        << "the names have shifted";
  }
  const RunResult refused = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(refused.exitCode, 20);
  // The photograph named by the file under its DOS name now, the second.
  EXPECT_NE(refused.output.find("DJPEG: " + sources[1].string() + " (" + planned[0] +
                                ") is not the file that was planned; run RASPLAN again\r\n"),
            std::string::npos)
      << refused.output;
  EXPECT_TRUE(refused.output.ends_with(kErrorBlock)) << refused.output;
  EXPECT_TRUE(stampsIn(work.path()).empty()) << "no stamp of a wrong picture";
  EXPECT_FALSE(fs::exists(work.path() / "INDEX.JPG"));

  fs::rename(work.path() / "aside", sources[0]);
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(index.exitCode, 0) << index.output;
  EXPECT_EQ(index.output.find("already exists"), std::string::npos) << index.output;
  EXPECT_TRUE(index.output.ends_with(kReady)) << index.output;
  checkIndexImage(work.path(), readPlan(work.path(), sources), 3);
}

// A photograph replaced after its stamp was made, while a failed run waits to
// be resumed: the stamp shows the old picture, so the batch must not take it.
// Every skipped block checks its photograph first; serially and with jobs the
// run ends in the error block at the replaced photograph, and a new plan makes
// the sheet of the new picture.
TEST(Pipeline, RefusesTheStampOfAPhotographReplacedAfterItWasMade) {
  for (const char* jobs : {"/J1", "/J8"}) {
    SCOPED_TRACE(jobs);
    WorkDir work;
    const fs::path pictures = work.path() / "PHOTOS";
    const fs::path here = work.path() / "RUN";
    makePhotos(pictures, {{"P1.JPG", recipe(320, 240, 81)},
                          {"P2.JPG", recipe(240, 320, 82)},
                          {"P3.JPG", recipe(400, 300, 83)},
                          {"P4.JPG", recipe(300, 300, 84)}});
    fs::create_directories(here);
    ASSERT_EQ(run(here, "rasplan", {"/D-", "../PHOTOS"}).exitCode, 0);
    fs::rename(pictures / "P3.JPG", work.path() / "aside");
    ASSERT_EQ(run(here, "rasbat", {jobs, "INDEX"}).exitCode, 20);
    ASSERT_TRUE(fs::exists(here / "P1.TGS") && fs::exists(here / "P2.TGS"));

    // Another picture under the old name, later than the planned one.
    const fs::file_time_type planned = fs::last_write_time(pictures / "P2.JPG");
    makePhotos(pictures, {{"P2.JPG", recipe(330, 250, 85)}});
    fs::last_write_time(pictures / "P2.JPG", planned + std::chrono::seconds(10));
    fs::rename(work.path() / "aside", pictures / "P3.JPG");
    const std::string p2 = (pictures / "P2.JPG").string();
    const std::string oldStamp = readFile(here / "P2.TGS");

    const RunResult refused = run(here, "rasbat", {jobs, "INDEX"});
    EXPECT_EQ(refused.exitCode, 20);
    EXPECT_EQ(refused.output,
              "*** Decompressing and scaling JPEG images ***\r\n"
              "P1.TGS already exists\r\n"
              "DJPEG: " +
                  p2 + " has changed since it was planned; run RASPLAN again\r\n" +
                  std::string(kErrorBlock));
    EXPECT_FALSE(fs::exists(here / "INDEX.JPG"));
    EXPECT_FALSE(fs::exists(here / "INDEX.TGA"));
    EXPECT_TRUE(readFile(here / "P2.TGS") == oldStamp) << "the stamps are kept";

    const RunResult plan = run(here, "rasplan", {"/D-", "../PHOTOS"});
    ASSERT_EQ(plan.exitCode, 0) << plan.output;
    const RunResult index = run(here, "rasbat", {jobs, "INDEX"});
    EXPECT_EQ(index.exitCode, 0) << index.output;
    checkIndexImage(here, readPlan(here, jpegFilesIn(pictures)), 3);
  }
}

// Planned in the photographs' own folder, with a photograph named INDEX.JPG:
// the sheet would be written over it, so the plan is refused and nothing is
// written. Once INDEX.JPG is a sheet of the suite (a run made it), it is left
// out of a plan that names it, and the sheet shows the others (with their
// labels apart from the work files').
TEST(Pipeline, NeverWritesTheSheetOverAPhotographNamedIndexJpg) {
  WorkDir work;
  makePhotos(work.path(), {{"INDEX.JPG", recipe(320, 240, 91)},
                           {"CLEANUP.JPG", recipe(240, 320, 92)},
                           {"INDEX2.JPG", recipe(400, 300, 93)}});
  const std::string photograph = readFile(work.path() / "INDEX.JPG");
  const RunResult refused = run(work.path(), "rasplan", {"/D-", "."});
  EXPECT_EQ(refused.exitCode, 20) << refused.output;
  EXPECT_TRUE(refused.output.ends_with(
      "\r\nError: INDEX.JPG in this folder is not an index image of this suite; move it or plan "
      "in another folder\r\n"))
      << refused.output;
  EXPECT_EQ(refused.files.size(), 3u) << "nothing written";
  EXPECT_EQ(readFile(work.path() / "INDEX.JPG"), photograph);

  fs::rename(work.path() / "INDEX.JPG", work.path() / "MOVED.JPG");
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "CLEANUP.JPG", "INDEX2.JPG"}).exitCode, 0);
  ASSERT_EQ(run(work.path(), "rasbat", {"INDEX"}).exitCode, 0);
  const RunResult plan =
      run(work.path(), "rasplan", {"/D-", "INDEX.JPG", "CLEANUP.JPG", "INDEX2.JPG"});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  const std::string index = lines(run(work.path(), RAS_DOSNAME, {"INDEX.JPG"}).output)[0];
  EXPECT_NE(plan.output.find("\r\nWarning: " + index +
                             " is the index image this plan writes, left out\r\n"),
            std::string::npos)
      << plan.output;
  EXPECT_EQ(readFile(work.path() / "INDEX.BAT").find(index), std::string::npos);

  const RunResult made = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(made.exitCode, 0) << made.output;
  EXPECT_TRUE(made.output.ends_with(kReady)) << made.output;
  checkIndexImage(work.path(),
                  readPlan(work.path(), {work.path() / "CLEANUP.JPG", work.path() / "INDEX2.JPG"}),
                  3);
}

// A new plan of other sizes after a failed run: the stamps of the earlier
// plan, of the wrong size, must not end up in the new index image.
TEST(Pipeline, ANewPlanMakesItsOwnStamps) {
  WorkDir work;
  makePhotos(work.path(), {{"B1.JPG", recipe(320, 240, 71)},
                           {"B2.JPG", recipe(240, 320, 72)},
                           {"B3.JPG", recipe(400, 300, 73)}});
  const std::vector<fs::path> sources = jpegFilesIn(work.path());
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "."}).exitCode, 0);
  fs::rename(work.path() / "B3.JPG", work.path() / "aside");
  ASSERT_EQ(run(work.path(), "rasbat", {"INDEX"}).exitCode, 20);
  EXPECT_EQ(stampsIn(work.path()), (std::vector<std::string>{"B1.TGS", "B2.TGS"}));
  fs::rename(work.path() / "aside", work.path() / "B3.JPG");

  const RunResult plan = run(work.path(), "rasplan", {"/D-", "/W400", "/H300", "."});
  ASSERT_EQ(plan.exitCode, 0);
  EXPECT_NE(plan.output.find("Removed 2 work files of an earlier plan.\r\nOk.\r\n"),
            std::string::npos)
      << plan.output;
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(index.exitCode, 0) << index.output;
  EXPECT_EQ(index.output.find("already exists"), std::string::npos) << index.output;
  checkIndexImage(work.path(), readPlan(work.path(), sources), 3);
}

// A failure after the paste ends in the error block with every stamp kept;
// once mended, a rerun only pastes, labels and compresses again.
TEST(Pipeline, KeepsTheStampsWhenLabellingOrCompressingFails) {
  struct Case {
    const char* note;
    std::function<void(const fs::path&)> breakIt, mendIt;
    const char* message;
    std::map<std::string, std::string> environment;  // of the failing run
    int exitCode = 20;                               // the ERRORLEVEL at the end
  };
  auto nothing = [](const fs::path&) {};
  const Case cases[] = {
      {"the text script is damaged",
       [](const fs::path& work) {
         fs::rename(work / "INDEX.WRT", work / "GOOD.WRT");
         writeFile(work / "INDEX.WRT", "twelve 12 R NAME\r\n");
       },
       [](const fs::path& work) { fs::rename(work / "GOOD.WRT", work / "INDEX.WRT"); },
       "Error in scriptfile line 1: ",
       {}},
      {"INDEX.JPG cannot be written",
       [](const fs::path& work) { fs::create_directory(work / "INDEX.JPG"); },
       [](const fs::path& work) { fs::remove(work / "INDEX.JPG"); },
       "CJPEG: cannot create INDEX.JPG (access denied)\r\n",
       {}},
      // An encoder line edited by hand that fails below 20 (the usage text,
      // 1): the sheet of an earlier run is gone and none is made, which the
      // batch notices; rasbat ends with the encoder's ERRORLEVEL.
      {"a hand-edited encoder line fails with 1",
       [](const fs::path& work) {
         writeFile(work / "INDEX.JPG", "the sheet of an earlier run");
         const std::string batch = readFile(work / "INDEX.BAT");
         const std::size_t at = batch.find("\r\nCJPEG -q 75 ");
         ASSERT_NE(at, std::string::npos) << batch;
         writeFile(work / "GOOD.BAT", batch);
         writeFile(work / "INDEX.BAT",
                   batch.substr(0, at) + "\r\nCJPEG -q 999 " +
                       batch.substr(at + std::string_view("\r\nCJPEG -q 75 ").size()));
       },
       [](const fs::path& work) { fs::rename(work / "GOOD.BAT", work / "INDEX.BAT"); },
       "*** Compressing index image ***\r\nUsage: CJPEG ",
       {},
       1},
      // Only the compression's file is hit; the fault ends with the run.
      {"the disk is full when INDEX.JPG is put in place",
       nothing,
       nothing,
       "CJPEG: cannot create INDEX.JPG (disk full)\r\n",
       {{"RAS_FAULT", "rename:1+:ENOSPC:INDEX.JPG"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    WorkDir work;
    makePhotos(work.path(), {{"C1.JPG", recipe(320, 240, 81)}, {"C2.JPG", recipe(240, 320, 82)}});
    const std::vector<fs::path> sources = jpegFilesIn(work.path());
    ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "."}).exitCode, 0);
    c.breakIt(work.path());
    const RunResult failed = run(work.path(), "rasbat", {"INDEX"}, c.environment);
    EXPECT_EQ(failed.exitCode, c.exitCode);
    EXPECT_NE(failed.output.find(c.message), std::string::npos) << failed.output;
    EXPECT_EQ(failed.output.find("Ready"), std::string::npos) << failed.output;
    EXPECT_TRUE(failed.output.ends_with(kErrorBlock)) << failed.output;
    EXPECT_EQ(stampsIn(work.path()), (std::vector<std::string>{"C1.TGS", "C2.TGS"}));
    EXPECT_FALSE(fs::is_regular_file(work.path() / "INDEX.JPG"));

    c.mendIt(work.path());
    const RunResult resumed = run(work.path(), "rasbat", {"INDEX"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.output;
    EXPECT_EQ(resumed.output.rfind("*** Decompressing and scaling JPEG images ***\r\n"
                                   "C1.TGS already exists\r\n"
                                   "C2.TGS already exists\r\n"
                                   "*** Merging scaled images ***\r\n",
                                   0),
              0u)
        << resumed.output;
    EXPECT_TRUE(
        resumed.output.ends_with("*** Compressing index image ***\r\n"
                                 "*** Cleaning up ***\r\n" +
                                 std::string(kReady)))
        << resumed.output;
    checkIndexImage(work.path(), readPlan(work.path(), sources), 3);
    EXPECT_TRUE(stampsIn(work.path()).empty()) << "the stamps go once INDEX.JPG is there";
  }
}

// A program of the suite that cannot be found fails the step it is in, as
// any failing program does: the batch goes to its error block with every
// stamp it made kept and no sheet, never to the ready line. The programs are
// copies beside one another in a folder (rasbat finds its siblings so), all
// but one; the search path holds none of them. Once the program is back the
// run finishes from the stamps.
TEST(Pipeline, EndsInTheErrorBlockWithTheStampsKeptWhenAProgramIsMissing) {
  WorkDir work;
  makePhotos(work.path(), {{"M1.JPG", recipe(320, 240, 111)}, {"M2.JPG", recipe(240, 320, 112)}});
  const std::vector<fs::path> sources = jpegFilesIn(work.path());
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "M1.JPG", "M2.JPG"}).exitCode, 0);
  const fs::path nowhere = work.path() / "NOWHERE";
  fs::create_directory(nowhere);
  const std::map<std::string, std::string> environment = {{"PATH", nowhere.string()}};
  const std::vector<std::string> stamps = {"M1.TGS", "M2.TGS"};
  struct Case {
    const char* missing;
    const char* step;  // the console line before the failure
  };
  const Case cases[] = {
      {"rascjpeg", "*** Compressing index image ***\r\n"},
      // The stamps of the first run are there: the decoder's check of them
      // is what cannot start.
      {"rasdjpeg", "*** Decompressing and scaling JPEG images ***\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    const fs::path programs = work.path() / (std::string("BIN_") + c.missing);
    fs::create_directory(programs);
    for (const char* name :
         {"rasplan", "rasbat", "raszoom", "raspaste", "raslabel", "rasdjpeg", "rascjpeg"}) {
      if (name != std::string(c.missing)) {
        fs::copy_file(testing_support::programPath(name), programs / name);
      }
    }
    const RunResult failed =
        run(work.path(), (programs / "rasbat").string(), {"INDEX"}, environment);
    EXPECT_EQ(failed.exitCode, 20);
    EXPECT_NE(failed.output.find(std::string(c.step) + "Bad command or file name\r\n" +
                                 std::string(kErrorBlock)),
              std::string::npos)
        << failed.output;
    EXPECT_TRUE(failed.output.ends_with(kErrorBlock)) << failed.output;
    EXPECT_EQ(failed.output.find("Ready"), std::string::npos) << failed.output;
    EXPECT_EQ(stampsIn(work.path()), stamps) << "every stamp is kept";
    EXPECT_FALSE(fs::exists(work.path() / "INDEX.JPG"));
    fs::remove_all(programs);
  }
  const RunResult resumed = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(resumed.exitCode, 0) << resumed.output;
  EXPECT_EQ(resumed.output.rfind("*** Decompressing and scaling JPEG images ***\r\n"
                                 "M1.TGS already exists\r\n"
                                 "M2.TGS already exists\r\n",
                                 0),
            0u)
      << resumed.output;
  EXPECT_TRUE(resumed.output.ends_with(kReady)) << resumed.output;
  checkIndexImage(work.path(), readPlan(work.path(), sources), 3);
}

// Photographs on a share or a mounted backup are only read. As root every
// folder is writable, so the chain runs as an unprivileged user then.
TEST(Pipeline, MakesTheSheetOfAReadOnlyFolder) {
  WorkDir work;
  const fs::path pictures = work.path() / "ARCHIVE";
  makePhotos(pictures, {{"R1.JPG", recipe(320, 240, 91)}, {"R2.JPG", recipe(240, 320, 92)}});
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  for (const fs::path& source : sources) fs::permissions(source, fs::perms(0444));
  fs::permissions(pictures, fs::perms(0555));
  fs::permissions(work.path(), fs::perms(0777));
  // The user runs copies of the programs beside one another (rasbat finds
  // its siblings so), because the build folder may lie below one that only
  // its owner may enter, as a fresh temporary folder does.
  const fs::path programs = work.path() / "BIN";
  if (::geteuid() == 0) {
    fs::create_directory(programs);
    for (const char* name :
         {"rasplan", "rasbat", "raszoom", "raspaste", "raslabel", "rasdjpeg", "rascjpeg"}) {
      fs::copy_file(testing_support::programPath(name), programs / name);
    }
  }
  auto asUser = [&](const std::string& program, const std::vector<std::string>& words) {
    if (::geteuid() != 0) return run(work.path(), program, words);
    std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    (programs / program).string()};
    all.insert(all.end(), words.begin(), words.end());
    return run(work.path(), "/usr/bin/setpriv", all);
  };
  const RunResult plan = asUser("rasplan", {"/D-", "ARCHIVE"});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  const RunResult index = asUser("rasbat", {"INDEX"});
  EXPECT_EQ(index.exitCode, 0) << index.output;
  EXPECT_TRUE(index.output.ends_with(kReady)) << index.output;
  checkIndexImage(work.path(), readPlan(work.path(), sources), 3);
  EXPECT_EQ(filesBelow(pictures), (std::vector<std::string>{"R1.JPG", "R2.JPG"}));
  fs::permissions(pictures, fs::perms(0755));
}

// DOS names of 120 characters and more: no program cuts them. The batch runs
// in a folder of a long name too, so that every work file's full name is
// long; a photograph whose name would be longer than any program holds is
// left out with a warning.
TEST(Pipeline, TakesNamesUpTo255Characters) {
  WorkDir work;
  const std::size_t rootLength = 2 + work.path().string().size();  // "C:" and 8.3 components
  auto deepFolder = [&](const std::string& first, std::size_t length) {
    fs::path folder = work.path() / first;
    std::size_t dosLength = rootLength + 1 + first.size();
    while (dosLength + 9 <= length) {
      folder /= "ABCDEFGH";
      dosLength += 9;
    }
    if (dosLength + 1 < length) folder /= std::string(length - dosLength - 1, 'Z');
    fs::create_directories(folder);
    return folder;
  };
  const fs::path pictures = deepFolder("PICS", 120 - 7);  // "\P1.JPG" makes 120
  const fs::path here = deepFolder("HERE", 230);
  const fs::path tooDeep = deepFolder("DEEP", 250);
  makePhotos(pictures, {{"P1.JPG", recipe(320, 240, 95)}, {"P2.JPG", recipe(240, 320, 96)}});
  makePhotos(tooDeep, {{"P3.JPG", recipe(300, 300, 97)}});
  const std::vector<fs::path> sources = jpegFilesIn(pictures);
  const std::string p1 = lines(run(here, RAS_DOSNAME, {sources[0].string()}).output)[0];
  const std::string p3 = lines(run(here, RAS_DOSNAME, {(tooDeep / "P3.JPG").string()}).output)[0];
  ASSERT_EQ(p1.size(), 120u) << p1;
  ASSERT_GT(p3.size(), 255u);

  const RunResult plan = run(here, "rasplan", {"/D-", pictures.string(), tooDeep.string()});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  EXPECT_NE(plan.output.find("Warning: name longer than 255 characters, left out: " + p3 + "\r\n"),
            std::string::npos)
      << plan.output;
  const RunResult index = run(here, "rasbat", {"INDEX"});
  EXPECT_EQ(index.exitCode, 0) << index.output;
  EXPECT_TRUE(index.output.ends_with(kReady)) << index.output;
  const Plan planned = readPlan(here, sources);
  EXPECT_EQ(planned.stamps.size(), 2u);
  checkIndexImage(here, planned, 3);
}

TEST(Pipeline, MakesAGreyIndexFromGreyPhotographsAndWhenAsked) {
  struct Case {
    const char* note;
    photos::Colour sources;
    const char* option;  // empty: none
    int channels;
  };
  const Case cases[] = {
      {"grey photographs give a grey index", photos::Colour::grey, "", 1},
      {"/C forces colour", photos::Colour::grey, "/C", 3},
      {"/G forces grey", photos::Colour::rgb, "/G", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    WorkDir work;
    std::vector<Photo> list = {{"G1.JPG", recipe(320, 240, 41)},
                               {"G2.JPG", recipe(240, 320, 42)},
                               {"G3.JPG", recipe(330, 250, 43)}};
    for (Photo& photo : list) photo.recipe.colour = c.sources;
    makePhotos(work.path(), list);
    const std::vector<fs::path> sources = jpegFilesIn(work.path());
    std::vector<std::string> words{"/D-"};
    if (*c.option) words.push_back(c.option);
    words.push_back(".");
    ASSERT_EQ(run(work.path(), "rasplan", words).exitCode, 0);
    const RunResult index = run(work.path(), "rasbat", {"INDEX"});
    ASSERT_EQ(index.exitCode, 0) << index.output;
    checkIndexImage(work.path(), readPlan(work.path(), sources), c.channels);
  }
}

// Ctrl-C while the scaler runs: the scaler stops as a user break and removes
// its unfinished stamp; rasbat asks, and as no key follows, ends the batch
// with the scaler's exit code. (The scaler reads the keyboard while it runs,
// so keys typed ahead are its own; the answer N is tested with a stand-in.)
TEST(Pipeline, StopsTheScalerOnCtrlC) {
  WorkDir work;
  makePhotos(work.path(),
             {{"BIG.JPG", recipe(4000, 3000, 51)}, {"SMALL.JPG", recipe(320, 240, 52)}});
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "."}).exitCode, 0);
  bool sent = false;
  // One block after the other, so that the scaler is rasbat's own child.
  const RunResult result = run(work.path(), "rasbat", {"/J1", "INDEX"}, {}, "", [&](int pid) {
    const std::string children =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    for (int i = 0; i < 60000 && !sent; ++i) {
      std::istringstream list(readFile(children));
      for (std::string child; list >> child;) {
        if (readFile("/proc/" + child + "/comm").rfind("raszoom", 0) != 0) continue;
        // Once it has its output file open (a file of the directory beside its
        // input) the scaler takes Ctrl-C as a user break.
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/" + child + "/fd", error)) {
          const fs::path target = fs::read_symlink(fd.path(), error);
          if (!sent && target.parent_path() == work.path() && target.filename() != "BIG.TGA") {
            ::kill(pid, SIGINT);
            sent = true;
          }
        }
      }
      if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(sent);
  EXPECT_EQ(result.exitCode, 20) << result.output;
  EXPECT_NE(result.output.find("user break"), std::string::npos) << result.output;
  EXPECT_TRUE(result.output.ends_with("Terminate batch job (Y/N)? Y\r\n")) << result.output;
  EXPECT_FALSE(fs::exists(work.path() / "BIG.TGS")) << "the scaler removed its unfinished stamp";
}

}  // namespace

// ---------------------------------------------------------------- safe in any folder

// Planned, run and cleaned up in the photographs' own folder: the user's
// files of names like the work files' (a Targa scan, a file ending in "$", a
// stamp-like name) are there byte for byte at the end; a stamp cut short or of
// another size, left under a stamp's name, is made again, never pasted.
TEST(Pipeline, TouchesOnlyThePlansOwnFilesAndRemakesAWrongStamp) {
  WorkDir work;
  makePhotos(work.path(), {{"A1.JPG", recipe(320, 240, 41)}, {"A2.JPG", recipe(240, 320, 42)}});
  const std::map<std::string, std::string> users = {{"scan of negative.tga", "a scan"},
                                                    {"budget.TG$", "numbers"},
                                                    {"OTHER.TGS", "not a stamp of this plan"}};
  for (const auto& [name, bytes] : users) writeFile(work.path() / name, bytes);
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "A1.JPG", "A2.JPG"}).exitCode, 0);
  ASSERT_EQ(run(work.path(), "rasbat", {"INDEX"}).exitCode, 0);
  const std::string sheet = readFile(work.path() / "INDEX.JPG");

  // Stamps left wrong: one cut short, one of another plan's size.
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "A1.JPG", "A2.JPG"}).exitCode, 0);
  ASSERT_EQ(run(work.path(), "rasbat", {"INDEX"}).exitCode, 0);  // leaves no stamps
  const std::string batch = readFile(work.path() / "INDEX.BAT");
  ASSERT_NE(batch.find("\r\nRASZOOM /Q A1.TGA A1.TGS "), std::string::npos) << batch;
  writeFile(work.path() / "INDEX.JPG", sheet);
  // Make the stamps, then spoil them.
  std::string stampsOnly = batch.substr(0, batch.find("ECHO *** Merging"));
  writeFile(work.path() / "STAMPS.BAT", stampsOnly);
  ASSERT_EQ(run(work.path(), "rasbat", {"STAMPS"}).exitCode, 0);
  const std::string a1 = readFile(work.path() / "A1.TGS");
  writeFile(work.path() / "A1.TGS", a1.substr(0, a1.size() / 2));
  writeFile(work.path() / "A2.TGS", a1);  // the size of A1's stamp, not A2's
  fs::remove(work.path() / "STAMPS.BAT");
  const RunResult remade = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(remade.exitCode, 0) << remade.output;
  for (const char* stamp : {"A1.TGS", "A2.TGS"}) {
    EXPECT_NE(remade.output.find(std::string("DJPEG: ") + stamp +
                                 " is not a whole stamp of the planned size; it is made again\r\n"),
              std::string::npos)
        << remade.output;
  }
  EXPECT_EQ(remade.output.find("already exists"), std::string::npos) << remade.output;
  EXPECT_TRUE(readFile(work.path() / "INDEX.JPG") == sheet) << "the sheet of the good stamps";

  const RunResult cleanup = run(work.path(), "rasbat", {"CLEANUP"});
  EXPECT_EQ(cleanup.exitCode, 0) << cleanup.output;
  std::vector<std::string> left;
  for (const auto& [name, bytes] : cleanup.files) left.push_back(name);
  EXPECT_EQ(left, (std::vector<std::string>{"A1.JPG", "A2.JPG", "INDEX.JPG", "OTHER.TGS",
                                            "budget.TG$", "scan of negative.tga"}));
  for (const auto& [name, bytes] : users) EXPECT_EQ(cleanup.files.at(name), bytes) << name;
}

// Two plans in two folders with one TEMP, run at once, again and again: each
// makes the sheet its own run alone makes (the merged images in TEMP are
// the plans' own, and none is left there).
TEST(Pipeline, TwoPlansWithOneTempRunAtOnce) {
  WorkDir first, second;
  const fs::path temp = first.path() / "TEMP";
  fs::create_directories(temp);
  const std::map<std::string, std::string> environment = {{"TEMP", temp.string()}};
  makePhotos(first.path(), {{"A1.JPG", recipe(320, 240, 51)}, {"A2.JPG", recipe(200, 300, 52)}});
  makePhotos(second.path(), {{"B1.JPG", recipe(300, 200, 53)},
                             {"B2.JPG", recipe(240, 240, 54)},
                             {"B3.JPG", recipe(160, 320, 55)}});
  std::string solo[2];
  const fs::path folders[2] = {first.path(), second.path()};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(run(folders[i], "rasplan", {"/D-", "*.JPG"}, environment).exitCode, 0);
    ASSERT_EQ(run(folders[i], "rasbat", {"INDEX"}, environment).exitCode, 0);
    solo[i] = readFile(folders[i] / "INDEX.JPG");
  }
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    RunResult results[2];
    std::thread other([&] { results[1] = run(folders[1], "rasbat", {"INDEX"}, environment); });
    results[0] = run(folders[0], "rasbat", {"INDEX"}, environment);
    other.join();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(results[i].exitCode, 0) << results[i].output;
      EXPECT_TRUE(readFile(folders[i] / "INDEX.JPG") == solo[i]) << "sheet " << i;
    }
  }
  EXPECT_TRUE(fs::is_empty(temp));
}

// Two rasbat INDEX at once in one folder, again and again: each either makes
// the sheet of a solo run or is refused whole by the plan's lock, touching
// nothing; a later run completes.
TEST(Pipeline, TwoRunsOfOnePlanAtOnceNeverMakeAWrongSheet) {
  WorkDir work;
  makePhotos(work.path(), {{"C1.JPG", recipe(320, 240, 61)}, {"C2.JPG", recipe(200, 300, 62)}});
  ASSERT_EQ(run(work.path(), "rasplan", {"/D-", "C1.JPG", "C2.JPG"}).exitCode, 0);
  ASSERT_EQ(run(work.path(), "rasbat", {"INDEX"}).exitCode, 0);
  const std::string solo = readFile(work.path() / "INDEX.JPG");
  int refusals = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    RunResult results[2];
    std::thread other([&] { results[1] = run(work.path(), "rasbat", {"INDEX"}); });
    results[0] = run(work.path(), "rasbat", {"INDEX"});
    other.join();
    for (const RunResult& result : results) {
      if (result.exitCode == 20) {
        ++refusals;
        EXPECT_TRUE(result.output.starts_with("INDEX.BAT is already being run (process ") &&
                    result.output.ends_with("); wait for it or stop it\r\n"))
            << result.output;
      } else {
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_TRUE(result.output.ends_with(kReady)) << result.output;
      }
    }
    EXPECT_TRUE(readFile(work.path() / "INDEX.JPG") == solo);
  }
  std::cout << "NOTE: " << refusals << " of 40 runs found the other running\n";
  const RunResult later = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(later.exitCode, 0) << later.output;
  EXPECT_TRUE(readFile(work.path() / "INDEX.JPG") == solo);
}

// ---------------------------------------------------------------- several sheets

namespace {

// Reads the text of `cells` 8 x 8 cells from a decoded JPEG at (x, y) (of 8k
// x 8k pixels at the size k = `scale`, each glyph pixel a k x k block read by
// its mean): each cell must be nearest, in pixels bright or dark (dark on a
// white sheet), to the glyph of its character, and within a few pixels of it
// (the compression blurs edges).
void expectTextAt(const Image& image, int x, int y, const std::string& text, int scale = 1,
                  bool dark = false) {
  const int cell = 8 * scale;
  for (std::size_t c = 0; c < text.size(); ++c) {
    const int cellX = x + cell * static_cast<int>(c);
    ASSERT_TRUE(cellX >= 0 && y >= 0 && cellX + cell <= image.width && y + cell <= image.height);
    bool ink[8][8];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        int sum = 0;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            sum += brightness(image, cellX + col * scale + dx, y + row * scale + dy);
          }
        }
        ink[row][col] = (sum >= 128 * scale * scale) != dark;
      }
    }
    const auto mismatches = [&](const std::uint8_t* glyph) {
      int wrong = 0;
      for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
          const bool on = (glyph[row] >> (7 - col) & 1) != 0;
          wrong += ink[row][col] != on;
        }
      }
      return wrong;
    };
    const std::uint8_t* expected = builtinFont[static_cast<unsigned char>(text[c])];
    const int own = mismatches(expected);
    EXPECT_LE(own, 4) << "character " << c << " of " << text;
    for (int code = 0; code < 256; ++code) {
      const std::uint8_t* other = builtinFont[code];
      if (std::equal(other, other + 8, expected)) continue;
      EXPECT_GT(mismatches(other), own)
          << "character " << c << " of " << text << " reads as " << code;
    }
  }
}

std::vector<std::string> textLines(const fs::path& file) {
  return lines(readFile(file));
}

// The photographs of INDEX.BAT's decoder lines, in order.
std::vector<std::string> decodedPhotographs(const fs::path& work) {
  std::vector<std::string> result;
  for (const std::string& line : lines(readFile(work / "INDEX.BAT"))) {
    const std::vector<std::string> w = words(line);
    if (w.size() >= 3 && w[0] == "DJPEG" && w[1] == "-t") result.push_back(w.back());
  }
  return result;
}

}  // namespace

// Nine photographs on three sheets: every sheet's names and its footer read
// back from its JPEG; a run that fails at the second sheet keeps the stamps,
// and the next run makes the same three sheets; CLEANUP.BAT leaves the
// photographs' folder as it was and the sheets.
TEST(Pipeline, MakesThreeSheetsResumesAFailedRunAndCleansUp) {
  WorkDir work;
  const fs::path shoot = work.path() / "SHOOT";
  std::vector<Photo> list;
  for (int i = 1; i <= 9; ++i) {
    list.push_back(
        {"IMG_000" + std::to_string(i) + ".JPG", recipe(i % 2 ? 320 : 240, 240, 300 + i)});
  }
  makePhotos(shoot, list);
  const std::vector<std::string> before = filesBelow(shoot);
  std::map<std::string, std::string> bytesBefore;
  for (const std::string& name : before) bytesBefore[name] = readFile(shoot / name);

  const RunResult plan = run(work.path(), "rasplan", {"/P3", "/D-", "/W480", "/H360", "SHOOT"});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  EXPECT_NE(plan.output.find("------ 3 sheets of 3 photographs\r\n"), std::string::npos)
      << plan.output;

  fs::create_directory(work.path() / "INDEX02.JPG");  // the encoder cannot write the second
  const RunResult failed = run(work.path(), "rasbat", {"INDEX"});
  EXPECT_EQ(failed.exitCode, 20);
  EXPECT_TRUE(failed.output.ends_with(kErrorBlock)) << failed.output;
  EXPECT_TRUE(fs::is_regular_file(work.path() / "INDEX01.JPG"));
  EXPECT_FALSE(fs::exists(work.path() / "INDEX03.JPG"));
  EXPECT_EQ(stampsIn(work.path()).size(), 9u) << "every finished stamp stays";
  const std::string firstSheet = readFile(work.path() / "INDEX01.JPG");
  // Made an hour ago, as far as its time tells: made again, it would be now.
  const fs::file_time_type firstTime =
      fs::last_write_time(work.path() / "INDEX01.JPG") - std::chrono::hours(1);
  fs::last_write_time(work.path() / "INDEX01.JPG", firstTime);
  // A sheet under the third's name that carries the first's mark, not its own.
  fs::copy_file(work.path() / "INDEX01.JPG", work.path() / "INDEX03.JPG");

  fs::remove(work.path() / "INDEX02.JPG");
  const RunResult resumed = run(work.path(), "rasbat", {"INDEX"});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.output;
  std::string console = resumed.output;
  const std::string remade =
      "DJPEG: INDEX03.JPG is not an index image of this plan; it is made again\r\n";
  const std::size_t at = console.find(remade);
  ASSERT_NE(at, std::string::npos) << console;
  console.erase(at, remade.size());
  EXPECT_EQ(console.find("DJPEG"), std::string::npos) << "every stamp is taken as it is";
  EXPECT_NE(console.find("MG_0009.TGS already exists"), std::string::npos) << console;
  EXPECT_NE(console.find("\r\nINDEX01.JPG already exists\r\n*** Merging scaled images (2 of 3)"),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find("(1 of 3)"), std::string::npos) << console;
  EXPECT_NE(console.find("(3 of 3)"), std::string::npos) << console;
  EXPECT_EQ(readFile(work.path() / "INDEX01.JPG"), firstSheet);
  EXPECT_EQ(fs::last_write_time(work.path() / "INDEX01.JPG"), firstTime) << "not made again";
  EXPECT_TRUE(stampsIn(work.path()).empty());

  // A run from the start, elsewhere, makes the same three sheets.
  WorkDir fresh;
  makePhotos(fresh.path() / "SHOOT", list);
  ASSERT_EQ(run(fresh.path(), "rasplan", {"/P3", "/D-", "/W480", "/H360", "SHOOT"}).exitCode, 0);
  ASSERT_EQ(run(fresh.path(), "rasbat", {"INDEX"}).exitCode, 0);

  const std::vector<std::string> photographs = decodedPhotographs(work.path());
  ASSERT_EQ(photographs.size(), 9u);
  for (int sheet = 1; sheet <= 3; ++sheet) {
    const std::string name = "INDEX0" + std::to_string(sheet);
    SCOPED_TRACE(name);
    const Image image = photos::decodeJpeg(work.path() / (name + ".JPG"));
    ASSERT_EQ(image.width, 480) << "every sheet at the size asked for";
    ASSERT_EQ(image.height, 360);
    const std::vector<std::string> text = textLines(work.path() / (name + ".WRT"));
    ASSERT_EQ(text.size(), 4u);
    for (const std::string& line : text) {
      const std::vector<std::string> fields = textLineFields(line);
      ASSERT_EQ(fields.size(), 4u);
      expectTextAt(image, std::stoi(fields[0]), std::stoi(fields[1]), fields[3]);
    }
    const std::string footer = std::to_string(sheet) + " / 3   IMG_000" +
                               std::to_string(3 * sheet - 2) + " - IMG_000" +
                               std::to_string(3 * sheet);
    EXPECT_EQ(textLineFields(text.back())[3], footer);
    EXPECT_EQ(std::stoi(textLineFields(text.back())[1]), 352);
    // The marks name each folder's own plan; the pictures are the same.
    EXPECT_EQ(image.pixels, photos::decodeJpeg(fresh.path() / (name + ".JPG")).pixels)
        << "the resumed run's sheet is the fresh run's";
  }

  const RunResult cleanup = run(work.path(), "rasbat", {"CLEANUP"});
  EXPECT_EQ(cleanup.exitCode, 0) << cleanup.output;
  std::vector<std::string> expected;
  for (const std::string& name : before) expected.push_back("SHOOT/" + name);
  for (const char* sheet : {"INDEX01.JPG", "INDEX02.JPG", "INDEX03.JPG"}) expected.push_back(sheet);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesBelow(work.path()), expected);
  for (const std::string& name : before) EXPECT_EQ(readFile(shoot / name), bytesBefore[name]);

  // A new plan of the folder takes the photographs, not the sheets.
  const RunResult again = run(work.path(), "rasplan", {"/P3", "/D-", "."});
  EXPECT_EQ(again.exitCode, 20) << again.output;
  EXPECT_NE(again.output.find("no files"), std::string::npos) << again.output;
}

// 300 photographs of two cameras (IMG_ and DSC_ names, taken in turn) in the
// order they were taken, 40 a sheet: 8 sheets, each photograph on exactly one
// of them, in shooting order, every name read back from the sheet.
TEST(Pipeline, MakesTheSheetsOfAShootInShootingOrder) {
  WorkDir work;
  const fs::path shoot = work.path() / "DCIM";
  std::vector<Photo> list;
  std::vector<std::string> shotOrder;  // host names
  for (int i = 0; i < 300; ++i) {
    const bool first = i % 3 != 0;  // two shots of camera A to one of B
    char name[32], taken[32];
    std::snprintf(name, sizeof name, "%s_%04d.JPG", first ? "IMG" : "DSC", 1000 + i);
    std::snprintf(taken, sizeof taken, "2024:06:01 %02d:%02d:%02d", 10 + i / 3600, i / 60 % 60,
                  i % 60);
    Photo photo{name, recipe(96, 72, static_cast<unsigned>(500 + i))};
    photo.recipe.exif = true;
    photo.recipe.taken = taken;
    list.push_back(photo);
    shotOrder.push_back(name);
  }
  // Camera B's clock runs an hour behind: its photographs were still taken
  // in turn with A's, so its names sort apart from A's but not its times.
  makePhotos(shoot, list);
  const RunResult plan = run(work.path(), "rasplan", {"/ND", "/P40", "/D-", "DCIM"});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  EXPECT_NE(plan.output.find("------ 8 sheets: 4 of 38 and 4 of 37 photographs\r\n"),
            std::string::npos)
      << plan.output;
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  ASSERT_EQ(index.exitCode, 0) << index.output;

  const std::vector<std::string> photographs = decodedPhotographs(work.path());
  ASSERT_EQ(photographs.size(), 300u);
  for (std::size_t i = 0; i < photographs.size(); ++i) {
    EXPECT_TRUE(photographs[i].ends_with("\\" + shotOrder[i])) << i << ": " << photographs[i];
  }
  std::size_t stamps = 0;
  for (int sheet = 1; sheet <= 8; ++sheet) {
    const std::string name = "INDEX0" + std::to_string(sheet);
    SCOPED_TRACE(name);
    const Image image = photos::decodeJpeg(work.path() / (name + ".JPG"));
    ASSERT_EQ(image.width, 800);
    const std::vector<std::string> merge = textLines(work.path() / (name + ".MRG"));
    const std::vector<std::string> text = textLines(work.path() / (name + ".WRT"));
    ASSERT_EQ(merge.size(), sheet <= 4 ? 38u : 37u);
    ASSERT_EQ(text.size(), merge.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::vector<std::string> fields = textLineFields(text[i]);
      ASSERT_EQ(fields.size(), 4u);
      if (i < merge.size()) {
        // The name under the stamp is its photograph's.
        const std::string host = shotOrder[stamps + i];
        EXPECT_EQ(fields[3], expectedLabel(host.substr(0, host.size() - 4), fields[3].size()));
      }
      expectTextAt(image, std::stoi(fields[0]), std::stoi(fields[1]), fields[3]);
    }
    stamps += merge.size();
  }
  EXPECT_EQ(stamps, 300u);
}

// A shoot printed: 60 photographs on A4 portrait at the default 300 dpi, 20 a
// sheet. Three sheets of A4's pixels with the density in each, every sheet's
// used area at the top inside the 5 mm margin (59 pixels) and centred across,
// the names and the footer black in 24-pixel cells read back from the JPEG,
// the footer inside the margin and clear of every stamp and name; the PDF
// made as the README says has three A4 pages.
TEST(Pipeline, PrintsAShootOnA4Sheets) {
  WorkDir work;
  const fs::path shoot = work.path() / "SHOOT";
  std::vector<Photo> list;
  for (int i = 0; i < 60; ++i) {
    // Small photographs: the sheets are large, the stamps what costs.
    list.push_back({"IMG_" + std::to_string(1000 + i) + ".JPG",
                    i % 4 == 3 ? recipe(90, 120, 700 + i) : recipe(160, 120, 700 + i)});
  }
  makePhotos(shoot, list);
  const RunResult plan = run(work.path(), "rasplan", {"/D-", "/ZA4", "/P20", "SHOOT"});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  EXPECT_NE(plan.output.find("------ 3 sheets of 20 photographs\r\n"), std::string::npos)
      << plan.output;
  const RunResult index = run(work.path(), "rasbat", {"INDEX"});
  ASSERT_EQ(index.exitCode, 0) << index.output;
  EXPECT_TRUE(index.output.ends_with(kReady)) << index.output;

  // The stamps' sizes from the ratio of the scaler's lines (one for all).
  int m = 0, n = 0;
  for (const std::string& line : lines(readFile(work.path() / "INDEX.BAT"))) {
    const std::vector<std::string> w = words(line);
    if (w.size() == 8 && w[0] == "RASZOOM") {
      if (m == 0) {
        m = std::stoi(w[4].substr(2));
        n = std::stoi(w[6].substr(2));
      }
      EXPECT_EQ(w[4] + w[6], "X*" + std::to_string(m) + "X/" + std::to_string(n)) << line;
    }
  }
  ASSERT_GT(m, 0);
  const auto scaled = [&](int side) { return (side * m + n - 1) / n; };

  const int width = 2480, height = 3508, margin = 59, cell = 24;
  std::size_t photograph = 0;
  for (int sheet = 1; sheet <= 3; ++sheet) {
    const std::string name = "INDEX0" + std::to_string(sheet);
    SCOPED_TRACE(name);
    const Image image = photos::decodeJpeg(work.path() / (name + ".JPG"));
    ASSERT_EQ(image.width, width) << "A4 at 300 dpi";
    ASSERT_EQ(image.height, height);
    const photos::JpegDensity density = photos::jpegDensity(work.path() / (name + ".JPG"));
    EXPECT_TRUE(density.jfif);
    EXPECT_EQ(density.unit, 1);
    EXPECT_EQ(density.x, 300);
    EXPECT_EQ(density.y, 300);

    const std::vector<std::string> merge = textLines(work.path() / (name + ".MRG"));
    const std::vector<std::string> text = textLines(work.path() / (name + ".WRT"));
    ASSERT_EQ(merge.size(), 20u);
    ASSERT_EQ(text.size(), 21u) << "a name per stamp and the footer";
    std::vector<Box> boxes;  // the stamps' and the names'
    int left = width, right = 0, top = height;
    for (std::size_t i = 0; i < merge.size(); ++i, ++photograph) {
      const std::vector<std::string> w = words(merge[i]);
      ASSERT_EQ(w.size(), 3u);
      const bool upright = photograph % 4 == 3;
      const Box stamp{std::stoi(w[0]), std::stoi(w[1]),
                      std::stoi(w[0]) + scaled(upright ? 90 : 160), std::stoi(w[1]) + scaled(120)};
      left = std::min(left, stamp.x0);
      right = std::max(right, stamp.x1);
      top = std::min(top, stamp.y0);
      boxes.push_back(stamp);
    }
    EXPECT_EQ(top, margin) << "the used area at the top of the page";
    EXPECT_LE(std::abs((width - right) - left), 1) << "centred across: " << left << " to " << right;
    EXPECT_GE(left, margin);

    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::vector<std::string> fields = textLineFields(text[i]);
      ASSERT_EQ(fields.size(), 4u);
      int scale = 0;
      bool dark = false, wide = false;
      ASSERT_TRUE(readDirectionField(fields[2], scale, dark, wide)) << text[i];
      EXPECT_FALSE(wide) << "names of the 8 x 8 font: " << text[i];
      EXPECT_EQ(scale, 3) << text[i];
      EXPECT_TRUE(dark) << "black names on white paper: " << text[i];
      const int x = std::stoi(fields[0]), y = std::stoi(fields[1]);
      expectTextAt(image, x, y, fields[3], 3, true);
      const Box box{x, y, x + cell * static_cast<int>(fields[3].size()), y + cell};
      if (i + 1 < text.size()) {
        const std::string host = list[photograph - 20 + i].name;
        EXPECT_EQ(fields[3], expectedLabel(host.substr(0, host.size() - 4), fields[3].size()));
        boxes.push_back(box);
        continue;
      }
      // The footer: the sheet's number and range, inside the margin, below
      // and apart from every stamp and name.
      EXPECT_EQ(fields[3], std::to_string(sheet) + " / 3   IMG_" +
                               std::to_string(1000 + 20 * (sheet - 1)) + " - IMG_" +
                               std::to_string(1019 + 20 * (sheet - 1)));
      EXPECT_GE(box.x0, margin);
      EXPECT_LE(box.x1, width - margin);
      EXPECT_LE(box.y1, height - margin);
      for (const Box& other : boxes) EXPECT_FALSE(overlaps(box, other)) << "the footer overlaps";
    }
    // The margin is white on every side, but for the compression's blur in
    // the blocks of 16 x 16 pixels that reach over its inner edge.
    const int blur = 16;
    int darkPixels = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (x >= margin - blur && x < width - margin + blur && y >= margin - blur &&
            y < height - margin + blur) {
          continue;
        }
        darkPixels += brightness(image, x, y) < 240;
      }
    }
    EXPECT_EQ(darkPixels, 0);
  }

  const RunResult pdf = run(work.path(), "/usr/bin/img2pdf",
                            {"INDEX01.JPG", "INDEX02.JPG", "INDEX03.JPG", "-o", "proofs.pdf"});
  ASSERT_EQ(pdf.exitCode, 0) << pdf.output << " (scripts/setup.sh installs img2pdf)";
  const RunResult info = run(work.path(), "/usr/bin/pdfinfo", {"-f", "1", "-l", "3", "proofs.pdf"});
  ASSERT_EQ(info.exitCode, 0) << info.output << " (scripts/setup.sh installs poppler-utils)";
  int pages = 0, a4Pages = 0;
  std::istringstream infoLines(info.output);
  for (std::string line; std::getline(infoLines, line);) {
    std::sscanf(line.c_str(), "Pages: %d", &pages);
    int page = 0;
    double pageWidth = 0, pageHeight = 0;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &pageWidth, &pageHeight) == 3) {
      // A4 is 210 x 297 mm, 595.28 x 841.89 points; half a pixel at 300 dpi
      // is 0.12 points.
      EXPECT_NEAR(pageWidth, 210 / 25.4 * 72, 0.12) << line;
      EXPECT_NEAR(pageHeight, 297 / 25.4 * 72, 0.12) << line;
      ++a4Pages;
    }
  }
  EXPECT_EQ(pages, 3) << info.output;
  EXPECT_EQ(a4Pages, 3) << info.output;
}
