// A test-only program around the keyboard routines of the common library.
//
//   ask ALLOWED   prints "Overwrite (y/n)? ", asks, then prints "-> " and the answer
//   codes         prints every code of readKeyCode until the input ends, and after a 0
//                 whether keyAvailable sees a code waiting
//   wait          waitForKey, then prints "waited"
//   print TEXT    prints a line
//   sleep MS      waits (keys typed meanwhile wait in the keyboard)
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/common.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  commonStartup();
  const std::vector<std::string> words(argv + 1, argv + argc);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string argument = i + 1 < words.size() ? words[i + 1] : std::string();
    if (words[i] == "ask") {
      dos::writeText("Overwrite (y/n)? ");
      const char answer = askChoice(argument);
      dos::writeLine(std::string("-> ") + answer);
      ++i;
    } else if (words[i] == "codes") {
      for (;;) {
        if (!keyAvailable() && dos::keyboardAtEnd()) break;
        const int code = readKeyCode();
        std::string line = std::to_string(code);
        if (code == 0) line += keyAvailable() ? ", a code waiting" : ", nothing waiting";
        dos::writeLine(line);
      }
    } else if (words[i] == "wait") {
      waitForKey();
      dos::writeLine("waited");
    } else if (words[i] == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argument)));
      ++i;
    } else if (words[i] == "print") {
      dos::writeLine(argument);
      ++i;
    }
  }
  dos::exitProgram(0);
}
