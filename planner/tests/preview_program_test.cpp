// rasplan with its preview, run as a process: without a display it warns and
// goes on; on a virtual X display (Xvfb) its window shows the memory screen
// scaled up, stays until a key arrives in it, and the planner then ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/common.h"
#include "font/font.h"
#include "planner/image_list.h"
#include "planner/planner.h"
#include "planner/preview.h"
#include "planner/scripts.h"
#include "platform/vga.h"
#include "tests/support/run_program.h"

// Runs rasplan as a child process on JPEG files that hold only a header and judges it by its
// output, exit code and written files. The window test goes further: it starts an X server, lets a
// callback work on the planner while it runs, and asserts on what the callback recorded once the
// run has ended. The expected picture comes from the planner's own scripts, drawn by
// drawArrangement into this process's memory screen and compared pixel by pixel with a window
// dump. That drawing uses the globals options, head, cursor and preview, so the callback resets
// them after use.
extern char** environ;

namespace {

using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

// A start-of-image marker and a baseline frame header: all the planner reads.
std::string jpegHeader(int width, int height, int components) {
  // The frame header's length of 17 counts itself (2), the precision (1), height and width (4),
  // the component count (1) and 3 bytes for each of three components. It therefore fits only
  // components = 3, the value writeSources passes.
  std::string bytes = {'\xFF', '\xD8', '\xFF', '\xC0', 0, 17, 8};
  // Height comes before width, each with its high byte first: 1024 x 768 gives 03 00 04 00.
  bytes += static_cast<char>(height >> 8);
  bytes += static_cast<char>(height & 0xFF);
  bytes += static_cast<char>(width >> 8);
  bytes += static_cast<char>(width & 0xFF);
  bytes += static_cast<char>(components);
  // Nine zero bytes stand in the place of the three component entries and bring the segment to its
  // stated length.
  bytes += std::string(9, '\0');
  return bytes;
}

// Pixel sizes of the unscaled source; they go into the JPEG header and are used again to work out
// the expected stamp sizes.
struct Source {
  const char* file;
  int width, height;
};

// Names of up to eight characters, among them one long enough that its label
// is wider than its stamp.
const Source kSources[] = {
    {"SUNSET12.JPG", 1024, 768}, {"PORTRAIT.JPG", 600, 800}, {"WIDE.JPG", 1600, 400},
    {"HARBOUR.JPG", 800, 600},   {"TALLNARW.JPG", 120, 900},
};

void writeSources(const TempDir& dir) {
  for (const Source& s : kSources) dir.write(s.file, jpegHeader(s.width, s.height, 3));
}

std::vector<std::string> sourceWords() {
  std::vector<std::string> words;
  for (const Source& s : kSources) words.emplace_back(s.file);
  return words;
}

bool endsWith(const std::string& text, const std::string& tail) {
  // The length test must come first: with a text shorter than the tail, the unsigned subtraction
  // would wrap round and compare would throw.
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Expects the planner's scripts whether or not a preview was shown.
void expectFourFiles(const RunResult& result) {
  for (const char* name : {"INDEX.BAT", "CLEANUP.BAT", "INDEX.MRG", "INDEX.WRT"}) {
    EXPECT_EQ(result.files.count(name), 1u) << name;
  }
}

TEST(PreviewProgram, WarnsAndGoesOnWhenNoWindowCanBeShown) {
  struct Case {
    const char* note;
    std::map<std::string, std::string> environment;
  };
  const Case cases[] = {
      {"nothing set: SDL would fall back to a driver that shows nothing", {}},
      {"the X11 driver asked for, but no X server", {{"SDL_VIDEODRIVER", "x11"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    TempDir dir;
    writeSources(dir);
    RunOptions run;
    run.directory = dir.path();
    run.environment = c.environment;
    run.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
    // Only the case without a driver of its own removes the variable; the other case sets it, so
    // it must not stand in both lists.
    if (c.environment.empty()) run.unset.push_back("SDL_VIDEODRIVER");
    run.timeoutSeconds = 30;
    const RunResult result = testing_support::runProgram("rasplan", sourceWords(), run);
    EXPECT_EQ(result.exitCode, 0);
    // Matching the end of the output also fixes the order: the warning comes just before the final
    // Ok, and nothing follows it.
    EXPECT_TRUE(endsWith(result.output, "\r\nWarning: no VGA detected\r\nOk.\r\n"))
        << result.output;
    expectFourFiles(result);
  }
}

TEST(PreviewProgram, ShowsNothingWithTheOptionDMinus) {
  TempDir dir;
  writeSources(dir);
  RunOptions run;
  run.directory = dir.path();
  // The same surroundings that bring the warning in the test above, so its absence here shows that
  // /D- keeps the planner from trying to open a preview.
  run.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "SDL_VIDEODRIVER"};
  std::vector<std::string> words = sourceWords();
  words.push_back("/D-");
  const RunResult result = testing_support::runProgram("rasplan", words, run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(endsWith(result.output, "\r\nOk.\r\n")) << result.output;
  EXPECT_EQ(result.output.find("Warning"), std::string::npos) << result.output;
  expectFourFiles(result);
}

// A driver that shows nothing counts when the user asks for it by name; as no
// key can come from it, the keys come from standard input alone.
TEST(PreviewProgram, UsesAnInvisibleDriverWhenAskedForItByName) {
  TempDir dir;
  writeSources(dir);
  RunOptions run;
  run.directory = dir.path();
  run.environment = {{"SDL_VIDEODRIVER", "dummy"}};
  run.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"};
  run.input = "x";
  run.timeoutSeconds = 30;
  const RunResult result = testing_support::runProgram("rasplan", sourceWords(), run);
  EXPECT_EQ(result.exitCode, 0);
  // While it waits, the terminal says for what, and how to plan without it.
  EXPECT_TRUE(endsWith(result.output,
                       "\r\nPress a key in the preview window to go on (rasplan /D- plans "
                       "without it)\r\nOk.\r\n"))
      << result.output;
  EXPECT_EQ(result.output.find("Warning"), std::string::npos) << result.output;
}

// ---------------------------------------------------------------- on a virtual display

std::string findProgram(const std::string& name) {
  // Searches the PATH directories in order and returns the first match. The caller needs a full
  // path because posix_spawn, unlike posix_spawnp, doesn't search PATH.
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path == nullptr ? "/usr/bin:/bin" : path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  // An empty string means not found; the window test then skips itself.
  return {};
}

// An Xvfb server on a free display number of its own choosing.
class VirtualDisplay {
 public:
  // Starts the server and waits until it reports its display number through a pipe. On failure
  // name() stays empty, which the test checks before it uses the display.
  explicit VirtualDisplay(const std::string& xvfb) {
    int report[2];
    if (::pipe(report) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child keeps only the writing end, whose number it gets as the argument of -displayfd.
    posix_spawn_file_actions_addclose(&actions, report[0]);
    const std::string fd = std::to_string(report[1]);
    std::vector<std::string> words = {xvfb, "-displayfd",   fd,          "-screen",
                                      "0",  "1280x1024x24", "-nolisten", "tcp"};
    // argv points into the strings of words, so words must stay unchanged until the spawn is done.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // After a failed spawn the value of pid_ is unspecified. Zero tells the destructor that there
    // is no child; kill with pid 0 would signal the test's own process group.
    if (::posix_spawn(&pid_, xvfb.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    // The parent must close its copy of the writing end too; otherwise a server that dies early
    // would never bring end of file, and the loop below would wait for its timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    std::string number;
    pollfd p{report[0], POLLIN, 0};
    // Reads one byte at a time up to the newline, waiting at most 10 seconds for each. "7" and a
    // newline give the name ":7"; end of file or a timeout ends the loop as well.
    while (pid_ != 0 && ::poll(&p, 1, 10000) > 0) {
      char c;
      if (::read(report[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(report[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  // Waits for the server after the signal, so that no zombie process is left behind.
  ~VirtualDisplay() {
    if (pid_ != 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB per pixel, row by row
};

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
  // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the higher
  // bits. The caller must make sure that four bytes are there.
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16. An empty mask gives 0
// instead of looping for ever.
int maskShift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Reads the window dump of xwd: a big-endian header of 25 words, the window
// name, the colour map, then the pixels (true colour, 32 bits per pixel).
bool readWindowDump(const std::string& bytes, Screenshot& shot) {
  // 25 words of 4 bytes make 100; a shorter dump, such as the output of a failed xwd, is refused
  // before any field is read.
  if (bytes.size() < 100) return false;
  auto field = [&](int i) { return bigEndian32(bytes, static_cast<std::size_t>(4 * i)); };
  const std::uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5),
                      byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                      red = field(14), green = field(15), blue = field(16), colours = field(19);
  // Format 2 is ZPixmap, in which each pixel's bits lie together; the loop below relies on that
  // and on 4 bytes per pixel.
  if (format != 2 || bitsPerPixel != 32) return false;
  // The header size already includes the window name; each colour map entry takes 12 bytes.
  const std::size_t start = headerSize + 12 * static_cast<std::size_t>(colours);
  // Checks the whole pixel area once, so the loops can index without further tests. Rows are
  // bytesPerLine apart, which may be more than 4 * width.
  if (bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return false;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.rgb.assign(static_cast<std::size_t>(width) * height, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + 4 * x;
      std::uint32_t value = 0;
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t b = static_cast<unsigned char>(bytes[at + i]);
        // Byte order 0 means lowest byte first: FF 7D 00 00 becomes 0x00007DFF, which the usual
        // masks split into red 00, green 7D and blue FF.
        value |= byteOrder == 0 ? b << (8 * i) : b << (8 * (3 - i));
      }
      const std::uint32_t r = (value & red) >> maskShift(red);
      const std::uint32_t g = (value & green) >> maskShift(green);
      const std::uint32_t b = (value & blue) >> maskShift(blue);
      shot.rgb[static_cast<std::size_t>(y) * width + x] = r << 16 | g << 8 | b;
    }
  }
  return true;
}

// The colours of the drawing, as the window must show them.
std::uint32_t expectedColour(std::uint8_t index) {
  // The palette has 6 bits per channel: 63 becomes 0xFF, and 31 becomes 31 * 255 / 63 = 125, or
  // 0x7D.
  switch (index) {
    case 0:
      return 0x000000;
    case 11:
      return 0x7D7D7D;
    case 12:
      return 0x007DFF;
    case 13:
      return 0x7DFF7D;
    case 14:
      return 0xFF7D00;
    case 15:
      return 0xFFFFFF;
    default:
      return 0xDEADBE;  // the drawing uses no other colour
  }
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Empty lines are kept, but a closing CR LF adds no extra one. Last text without a line end
  // still counts as a line.
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The arrangement as the planner wrote it into its scripts, drawn into the
// memory screen of this process: the ratio from a RASZOOM line (of a plan
// made with /F-), the index size
// from the RASPASTE line, every corner from INDEX.MRG, each stamp sized by the
// rule the scaler follows (the source size times m / n, rounded up).
bool drawPlannedArrangement(const std::string& batch, const std::string& merge,
                            std::deque<ImageEntry>& entries, std::string& problem) {
  // Zero means not found yet. The check after the loop refuses it, which also keeps n from being a
  // zero divisor further down.
  long m = 0, n = 0, width = 0, height = 0;
  for (const std::string& line : splitLines(batch)) {
    const std::vector<std::string> w = splitWords(line);
    // The word count and the prefix pick out the scaler lines; substr(2) drops the two characters
    // before the number, so "X*3" gives 3.
    if (w.size() == 8 && w[0] == "RASZOOM" && w[4].rfind("X*", 0) == 0) {
      m = std::stol(w[4].substr(2));
      n = std::stol(w[6].substr(2));
    }
    if (w.size() == 6 && w[0] == "RASPASTE") {
      width = std::stol(w[2]);
      height = std::stol(w[3]);
    }
  }
  if (m == 0 || n == 0 || width == 0 || height == 0) {
    problem = "no ratio or index size in INDEX.BAT:\n" + batch;
    return false;
  }
  options = PlannerOptions{};
  options.indexWidth = static_cast<std::uint16_t>(width);
  options.indexHeight = static_cast<std::uint16_t>(height);
  // A deque leaves its elements in place when it grows at the end, so head, prev and next stay
  // valid. The list points into the caller's entries, which must outlive its use.
  entries.clear();
  head = nullptr;
  ImageEntry* last = nullptr;
  for (const std::string& line : splitLines(merge)) {
    const std::vector<std::string> w = splitWords(line);
    if (w.size() != 3) continue;
    // The stamps are named after the entries' labels.
    const std::string base = baseName(w[2]);
    const Source* source = nullptr;
    for (const Source& s : kSources) {
      // Compares labels instead of file names, since the script names the stamps and not the
      // sources.
      if (batchLabel(s.file) == base) source = &s;
    }
    if (source == nullptr) {
      problem = "unknown stamp in INDEX.MRG: " + line;
      return false;
    }
    ImageEntry& e = entries.emplace_back();
    e.name = source->file;
    e.hostName = source->file;  // the sources have upper-case 8.3 names
    e.x = static_cast<std::uint16_t>(std::stol(w[0]));
    e.y = static_cast<std::uint16_t>(std::stol(w[1]));
    // Adding n - 1 before dividing rounds up: 600 * 1 / 7 is (600 + 6) / 7 = 86, not 85.
    e.stampWidth = static_cast<std::uint16_t>((source->width * m + n - 1) / n);
    e.stampHeight = static_cast<std::uint16_t>((source->height * m + n - 1) / n);
    e.prev = last;
    (last == nullptr ? head : last->next) = &e;
    last = &e;
  }
  if (entries.size() != std::size(kSources)) {
    problem = "INDEX.MRG does not list every source:\n" + merge;
    return false;
  }
  // The screen size, the font and a blank screen must be in place before drawArrangement, which
  // draws with them.
  preview.screenWidth = vga::kScreenWidth;
  preview.screenHeight = vga::kScreenHeight;
  vga::setBitmapFont(&builtinFont);
  vga::clearScreen();
  drawArrangement();
  return true;
}

// Pixels of the screenshot that differ from the memory screen scaled by k.
long mismatches(const Screenshot& shot, int k) {
  // Integer division maps each k x k block of the window to one memory pixel; with k = 2, columns
  // 0 and 1 both read column 0. The shot must be exactly k times the memory screen, or pixelAt
  // would be asked for points outside it.
  long wrong = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.rgb[static_cast<std::size_t>(y) * shot.width + x] !=
          expectedColour(vga::pixelAt(x / k, y / k))) {
        ++wrong;
      }
    }
  }
  return wrong;
}

// A process that has ended but hasn't been waited for still has its entry in /proc, in state Z, so
// that counts as ended. A missing entry gives an empty line and false.
bool stillRunning(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all;
  std::getline(stat, all);
  // The state letter stands two characters after the bracket that closes the program name. The
  // search runs from the end because the name may itself contain brackets.
  const std::size_t close = all.rfind(')');
  return close != std::string::npos && close + 2 < all.size() && all[close + 2] != 'Z';
}

TEST(PreviewProgram, ShowsTheArrangementInAWindowUntilAKeyIsPressed) {
  const std::string xvfb = findProgram("Xvfb");
  const std::string xdotool = findProgram("xdotool");
  const std::string xwd = findProgram("xwd");
  if (xvfb.empty() || xdotool.empty() || xwd.empty()) {
    GTEST_SKIP() << "needs Xvfb, xdotool and xwd (scripts/setup.sh installs them)";
  }
  VirtualDisplay display(xvfb);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

  TempDir dir;
  writeSources(dir);
  TempDir scratch;  // working directory of the X tools
  RunOptions tools;
  tools.directory = scratch.path();
  tools.environment = {{"DISPLAY", display.name()}};
  tools.timeoutSeconds = 20;

  std::string windowId;
  bool filesBeforePreview = false;
  std::string drawProblem;
  // -1 means that no dump of a fitting size was ever compared, which the final check for 0 also
  // catches.
  long lastMismatches = -1;
  Screenshot shot;
  bool waitedForTheKey = false;

  RunOptions run;
  run.directory = dir.path();
  run.environment = {{"DISPLAY", display.name()}};
  run.unset = {"SDL_VIDEODRIVER", "XAUTHORITY"};
  run.timeoutSeconds = 90;
  run.whileRunning = [&](int pid) {
    // One deadline covers both the search for the window and the wait for the right picture. Its
    // 30 seconds leave room within the run's limit of 90.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (windowId.empty() && std::chrono::steady_clock::now() < deadline && stillRunning(pid)) {
      const RunResult found = testing_support::runProgram(
          xdotool, {"search", "--onlyvisible", "--name", "^rasplan: press a key to go on$"}, tools);
      const std::vector<std::string> ids = splitWords(found.output);
      if (!ids.empty())
        windowId = ids.front();
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (windowId.empty()) {
      ::kill(pid, SIGTERM);
      // With the planner told to stop, the run can end early, and the empty windowId fails the
      // test afterwards.
      return;
    }
    // Looked up while the planner still waits in its preview, so the files must have been written
    // before any key was pressed.
    filesBeforePreview = std::filesystem::exists(dir.path() / "INDEX.BAT") &&
                         std::filesystem::exists(dir.path() / "INDEX.MRG") &&
                         std::filesystem::exists(dir.path() / "INDEX.WRT") &&
                         std::filesystem::exists(dir.path() / "CLEANUP.BAT");
    std::deque<ImageEntry> entries;
    if (!drawPlannedArrangement(dir.read("INDEX.BAT"), dir.read("INDEX.MRG"), entries,
                                drawProblem)) {
      ::kill(pid, SIGTERM);
      return;
    }
    // The window may need a moment to show the drawing.
    while (std::chrono::steady_clock::now() < deadline) {
      const RunResult dump = testing_support::runProgram(xwd, {"-silent", "-id", windowId}, tools);
      // A dump counts only at a whole multiple of the memory screen, such as 1280 x 960 for 640 x
      // 480; anything else is tried again.
      if (readWindowDump(dump.output, shot) && shot.width % vga::kScreenWidth == 0 &&
          shot.width / vga::kScreenWidth * vga::kScreenHeight == shot.height) {
        lastMismatches = mismatches(shot, shot.width / vga::kScreenWidth);
        // A window still being painted gives differences, so the dump is repeated; at the deadline
        // the last count stays for the assertion.
        if (lastMismatches == 0) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Gives a planner that wouldn't wait for a key time to end, so that the check after it means
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    waitedForTheKey = stillRunning(pid);
    // The key command below names no window and goes to the one with the focus, so the focus must
    // be set first.
    testing_support::runProgram(xdotool, {"windowfocus", "--sync", windowId}, tools);
    testing_support::runProgram(xdotool, {"key", "space"}, tools);
    // The list points into entries, which ends with this callback, so the globals are cleared
    // before it returns.
    head = cursor = nullptr;
    preview = PreviewState{};
    options = PlannerOptions{};
  };
  // With /F- the planned ratio stands on every scaler line, where the drawing
  // takes it from.
  std::vector<std::string> words = sourceWords();
  words.insert(words.begin(), "/F-");
  const RunResult result = testing_support::runProgram("rasplan", words, run);

  // These two stop the test first, since without a window or a drawing the checks below would only
  // report follow-on failures.
  ASSERT_FALSE(windowId.empty()) << "no window appeared\n" << result.output;
  ASSERT_TRUE(drawProblem.empty()) << drawProblem;
  EXPECT_TRUE(filesBeforePreview);
  // 1280 x 1024 holds the screen twice, not three times.
  EXPECT_EQ(shot.width, 2 * vga::kScreenWidth);
  EXPECT_EQ(shot.height, 2 * vga::kScreenHeight);
  EXPECT_EQ(lastMismatches, 0) << "pixels differing from the drawing";
  EXPECT_TRUE(waitedForTheKey);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(endsWith(result.output, "\r\nOk.\r\n")) << result.output;
  EXPECT_EQ(result.output.find("Warning"), std::string::npos) << result.output;
}

}  // namespace
