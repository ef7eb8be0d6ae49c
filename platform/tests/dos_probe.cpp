// A test-only program that drives the layer's run time as a real program does:
// it carries out its words as steps, in order.
//
//   print TEXT     writeLine          write TEXT    writeText
//   on-exit        an exit handler that prints "one"
//   on-exit-code   an exit handler that prints "seven" and sets exit code 7
//   on-exit-fatal  an exit handler that prints "nine" and ends with code 9
//   temp NAME      createTempBeside(NAME) and writes "partial" into it
//   close          closes the temp file, which stays pending
//   commit NAME    closes the temp file (unless closed) and puts it in place as NAME
//   discard        closes the temp file and discards it
//   save NAME TEXT createFile, writeFile and closeFile; prints each status
//   ready          creates the file READY (the test may now send signals)
//   wait-for NAME  waits until a file NAME exists (at most 20 seconds)
//   break-on       enableBreakFlag
//   spin           polls breakRequested until it is set, then prints "break"
//   busy           computes forever without calling the layer
//   keys-until C   prints every key as 4 hex digits until the character C
//   keys           the same until the keyboard input ends
//   exit N         exitProgram(N)     return N      returns N from main
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

namespace {

dos::Handle tempHandle = dos::kNoHandle;
std::string tempName;

void printOne() {
  dos::writeLine("one");
}
void setSeven() {
  dos::writeLine("seven");
  dos::setExitCode(7);
}
void endWithNine() {
  dos::writeLine("nine");
  dos::exitProgram(9);
}

std::string hex4(int key) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", key & 0xFFFF);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& step = words[i];
    const std::string argument = i + 1 < words.size() ? words[i + 1] : std::string();
    if (step == "print") {
      dos::writeLine(argument);
      ++i;
    } else if (step == "write") {
      dos::writeText(argument);
      ++i;
    } else if (step == "on-exit") {
      dos::addExitHandler(printOne);
    } else if (step == "on-exit-code") {
      dos::addExitHandler(setSeven);
    } else if (step == "on-exit-fatal") {
      dos::addExitHandler(endWithNine);
    } else if (step == "temp") {
      if (dos::createTempBeside(argument, tempHandle, tempName) != dos::kSuccess) return 30;
      if (dos::writeFile(tempHandle, "partial", 7) != dos::kSuccess) return 31;
      ++i;
    } else if (step == "close") {
      if (dos::closeFile(tempHandle) != dos::kSuccess) return 32;
      tempHandle = dos::kNoHandle;
    } else if (step == "commit") {
      if (tempHandle != dos::kNoHandle && dos::closeFile(tempHandle) != dos::kSuccess) return 32;
      if (dos::commitTemp(tempName, argument) != dos::kSuccess) return 33;
      ++i;
    } else if (step == "discard") {
      dos::closeFile(tempHandle);
      dos::discardTemp(tempName);
    } else if (step == "save") {
      const std::string text = i + 2 < words.size() ? words[i + 2] : std::string();
      dos::Handle handle = dos::kNoHandle;
      const int created = dos::createFile(argument, handle);
      const int written =
          created == dos::kSuccess ? dos::writeFile(handle, text.data(), text.size()) : -1;
      const int closed = created == dos::kSuccess ? dos::closeFile(handle) : -1;
      dos::writeLine("create " + std::to_string(created) + " write " + std::to_string(written) +
                     " close " + std::to_string(closed));
      i += 2;
    } else if (step == "ready") {
      // READY appears by the rename, after the step's last check for a
      // termination request: a signal sent once it is there finds the next
      // step running, never the close of READY.
      dos::Handle ready = dos::kNoHandle;
      if (dos::createFile("READY.NEW", ready) != dos::kSuccess) return 34;
      dos::closeFile(ready);
      if (dos::renameFile("READY.NEW", "READY") != dos::kSuccess) return 34;
    } else if (step == "wait-for") {
      std::uint8_t attributes = 0;
      for (int k = 0; k < 2000 && dos::getAttributes(argument, attributes) != dos::kSuccess; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ++i;
    } else if (step == "break-on") {
      dos::enableBreakFlag();
    } else if (step == "spin") {
      while (!dos::breakRequested()) {
      }
      dos::writeLine("break");
    } else if (step == "busy") {
      volatile unsigned long counter = 0;
      for (;;) counter = counter + 1;
    } else if (step == "keys" || step == "keys-until") {
      const bool untilCharacter = step == "keys-until";
      for (;;) {
        const int key = dos::biosReadKey();
        if (key < 0) break;
        dos::writeLine(hex4(key));
        if (untilCharacter && !argument.empty() && (key & 0xFF) == (argument[0] & 0xFF)) break;
      }
      if (untilCharacter) ++i;
    } else if (step == "exit") {
      dos::exitProgram(std::stoi(argument));
    } else if (step == "return") {
      return std::stoi(argument);
    } else {
      dos::writeLine("unknown step " + step);
      return 40;
    }
  }
  return 0;
}
