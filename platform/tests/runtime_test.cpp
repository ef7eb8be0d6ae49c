// The run time of a program, seen from outside: command-line words, the
// console, the exit chain, termination signals, the
// break flag and the keyboard (from a pipe and on a terminal). The probe
// program (dos_probe.cpp) carries out the steps given as its words.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "platform/tests/fixture.h"

namespace {

using testing_support::crlf;
using testing_support::RunOptions;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::TerminalRun;

const std::string kProbe = DOS_PROBE;

RunResult probe(const TempDir& dir, const std::vector<std::string>& steps,
                const std::string& input = "") {
  RunOptions options;
  options.directory = dir.path();
  options.input = input;
  return runProgram(kProbe, steps, options);
}

// Waits until the probe has made its READY file, then sends the signals.
std::function<void(int)> signalWhenReady(const TempDir& dir, std::vector<int> signals) {
  const std::filesystem::path ready = dir.path() / "READY";
  return [ready, signals](int pid) {
    // A loaded machine may take long to start the probe: wait up to a minute
    // (the run's own limit is longer), and send nothing to a probe not ready.
    for (int i = 0; i < 12000 && !std::filesystem::exists(ready); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!std::filesystem::exists(ready)) {
      ADD_FAILURE() << "the probe did not get ready";
      ::kill(pid, SIGKILL);
      return;
    }
    for (int s : signals) {
      ::kill(pid, s);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // one at a time
    }
  };
}

// ---------------------------------------------------------------- command-line words

using CommandWords = InTempDir;

TEST_F(CommandWords, HostPathsBecomeDosPathsAndEverythingElseStaysAsTyped) {
  hostFile("75");
  hostFile("Hello");
  hostDirectory("My Photos");
  const std::string photos = std::filesystem::canonical(dir_.path()).string() + "/My Photos/";
  struct Case {
    std::string word, expected;
  };
  const Case cases[] = {
      {"/W1024", "/W1024"},
      {"/Q", "/Q"},
      {"/", "/"},
      {"75", "75"},  // a file of that name does not change the word
      {"Hello", "Hello"},
      {"photos/x.jpg", "photos/x.jpg"},
      {"/tmp", "C:\\TMP"},  // an entry of the root
      {"/no-such-entry-ras", "/no-such-entry-ras"},
      {"/no-such-entry-ras/a.jpg", "C:\\NO-SUCH-ENTRY-RAS\\A.JPG"},  // a further "/"
      {"/tmp/*.jpg", "C:\\TMP\\*.JPG"},
      {photos, base_ + "MYPHOT~1\\"},
      {photos + "img 1.jpg", base_ + "MYPHOT~1\\IMG 1.JPG"},
  };
  std::vector<std::string> text{"program"};
  for (const Case& c : cases) text.push_back(c.word);
  std::vector<char*> argv;
  for (auto& word : text) argv.push_back(word.data());
  const std::vector<std::string> words =
      dos::commandWords(static_cast<int>(argv.size()), argv.data());
  ASSERT_EQ(words.size(), std::size(cases));
  for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(words[i], cases[i].expected);
}

// ---------------------------------------------------------------- console and exit chain

TEST(ExitChain, RunsNewestFirstAndHandlersMayChangeTheCode) {
  TempDir dir;
  RunResult run = probe(dir, {"on-exit", "on-exit-code", "write", "a", "print", "b", "exit", "3"});
  EXPECT_EQ(run.output, crlf("ab\nseven\none\n"));
  EXPECT_EQ(run.exitCode, 7);

  run = probe(dir, {"on-exit", "on-exit-fatal", "exit", "0"});  // the rest of the chain runs
  EXPECT_EQ(run.output, crlf("nine\none\n"));
  EXPECT_EQ(run.exitCode, 9);

  run = probe(dir, {"on-exit", "print", "x", "exit", "5"});
  EXPECT_EQ(run.output, crlf("x\none\n"));
  EXPECT_EQ(run.exitCode, 5);
}

TEST(ExitChain, RunsWhenMainReturns) {
  TempDir dir;
  RunResult run = probe(dir, {"on-exit", "return", "4"});
  EXPECT_EQ(run.output, crlf("one\n"));
  EXPECT_EQ(run.exitCode, 4);
  run = probe(dir, {"on-exit-code", "return", "0"});
  EXPECT_EQ(run.exitCode, 7);
}

TEST(ExitChain, AnUnfinishedTempFileIsRemovedAtTheEnd) {
  TempDir dir;
  dir.write("OUT.TGA", "old");
  RunResult run = probe(dir, {"temp", "OUT.TGA", "exit", "0"});
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.TGA", "old"}}));
  run = probe(dir, {"temp", "OUT.TGA", "commit", "OUT.TGA", "return", "0"});
  EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.TGA", "partial"}}));
}

// ---------------------------------------------------------------- signals

TEST(Signals, TerminationEndsTheRunThroughTheExitHandlersWithCode20) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.write("OUT.TGA", "old");
    RunOptions options;
    options.directory = dir.path();
    options.whileRunning = signalWhenReady(dir, {signal});
    // SIGINT ends the run as long as the program has not asked for the break flag.
    const RunResult run =
        runProgram(kProbe, {"on-exit", "temp", "OUT.TGA", "ready", "spin"}, options);
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output, crlf("one\n"));
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"OUT.TGA", "old"}, {"READY", ""}}));
  }
}

TEST(Signals, AProgramThatCallsNoServiceStillEnds) {
  // After a grace time, or at a second request, the handler ends the run
  // itself: the temp file goes, the exit handlers cannot run.
  for (bool twice : {true, false}) {
    SCOPED_TRACE(twice);
    TempDir dir;
    RunOptions options;
    options.directory = dir.path();
    options.whileRunning = signalWhenReady(
        dir, twice ? std::vector<int>{SIGTERM, SIGTERM} : std::vector<int>{SIGTERM});
    const RunResult run =
        runProgram(kProbe, {"on-exit", "temp", "OUT.TGA", "ready", "busy"}, options);
    EXPECT_EQ(run.exitCode, 20);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.files, (std::map<std::string, std::string>{{"READY", ""}}));
  }
}

TEST(Signals, SigintSetsTheBreakFlagOnceEnabled) {
  TempDir dir;
  RunOptions options;
  options.directory = dir.path();
  options.whileRunning = signalWhenReady(dir, {SIGINT});
  const RunResult run =
      runProgram(kProbe, {"on-exit", "break-on", "ready", "spin", "print", "after"}, options);
  EXPECT_EQ(run.output, crlf("break\nafter\none\n"));
  EXPECT_EQ(run.exitCode, 0);
}

// ---------------------------------------------------------------- keyboard from a pipe

TEST(PipedKeyboard, EveryByteIsAKeyAndAZeroByteStartsAnExtendedKey) {
  TempDir dir;
  const RunResult run = probe(dir, {"keys", "print", "end"}, std::string("aN\r\x1b\0\x48\xe4", 7));
  EXPECT_EQ(run.output, crlf("1E61\n314E\n1C0D\n011B\n4800\n00E4\nend\n"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(probe(dir, {"keys", "print", "end"}, "").output, crlf("end\n"));
}

// ---------------------------------------------------------------- keyboard on a terminal

TEST(TerminalKeyboard, DecodesKeysWithoutEchoAndRestoresTheTerminal) {
  TempDir dir;
  TerminalRun run(kProbe, {"print", "go", "keys-until", "q"}, dir.path());
  ASSERT_TRUE(run.waitFor("go"));
  // The layer set the terminal up at start (its output is a terminal too).
  EXPECT_FALSE(run.canonical());
  EXPECT_FALSE(run.echoing());
  EXPECT_TRUE(run.signalsFromKeys());
  run.type(
      "\x1b[A"
      "\x1b[B"
      "\x1b[D"
      "\x1b[C"
      "\x1bOP"
      "\x1b[15~"
      "\x1b[24~"
      "\x1b[1;5H"
      "\x1b[3~"
      "\x7f"
      "\r"
      "x");
  ASSERT_TRUE(run.waitFor("2D78"));
  run.type("\x1b");  // Escape alone: nothing follows it
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run.type("q");
  EXPECT_EQ(run.finish(), 0);
  const std::string expected =
      "go\r\n4800\r\n5000\r\n4B00\r\n4D00\r\n3B00\r\n3F00\r\n8600\r\n4700\r\n"
      "5300\r\n0E08\r\n1C0D\r\n2D78\r\n011B\r\n1071\r\n";
  std::string output = run.output();
  // The terminal turns each LF into CR LF on output.
  std::string cooked;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output.compare(i, 3, "\r\r\n") == 0) {
      cooked += "\r\n";
      i += 2;
    } else {
      cooked += output[i];
    }
  }
  EXPECT_EQ(cooked, expected);  // nothing typed was echoed
  EXPECT_TRUE(run.canonical());
  EXPECT_TRUE(run.echoing());
}

TEST(TerminalKeyboard, CtrlCRaisesTheBreakOrEndsTheRun) {
  TempDir dir;
  {
    TerminalRun run(kProbe, {"break-on", "print", "go", "spin", "print", "after"}, dir.path());
    ASSERT_TRUE(run.waitFor("go"));
    run.type("\x03");
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(run.output().find("break"), std::string::npos);
    EXPECT_NE(run.output().find("after"), std::string::npos);
  }
  {
    TerminalRun run(kProbe, {"on-exit", "print", "go", "keys"}, dir.path());
    ASSERT_TRUE(run.waitFor("go"));
    run.type("\x03");  // while waiting for a key
    EXPECT_EQ(run.finish(), 20);
    EXPECT_NE(run.output().find("one"), std::string::npos);
    EXPECT_TRUE(run.echoing());
  }
}

}  // namespace
