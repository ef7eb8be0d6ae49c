// The BIOS keyboard service over standard input, which is the keyboard.
//
// On a terminal it is switched to unbuffered input without echo for the run,
// from the start when the output is a terminal too, else from the first key
// (Ctrl-C still raises SIGINT; restored at every end and while stopped by
// Ctrl-Z); arrow and function keys arrive as character 0 with their PC scan
// code, Enter as 13, Backspace as 8. From a pipe or a file its bytes are the
// keys, and a 0 byte with the byte after it makes one key without character
// code ("\0\x48" is the Up key).
#pragma once

namespace dos {

// Service 01h: true when a key is waiting (does not remove it).
bool biosKeyReady();
// Service 00h: waits for a key and returns scan code * 256 + character code;
// returns -1 when the input has ended and no key will ever come.
int biosReadKey();
// True when standard input has ended (a pipe or file read to its end).
bool keyboardAtEnd();
// True when standard input is a terminal, where a person types the keys; false
// for a pipe or a file, whose bytes are a script of keys.
bool keyboardIsTerminal();

// A second keyboard beside standard input, such as the preview's window. While
// one is attached, the three routines above take its keys as well, and the
// keyboard has not ended until both have.
struct KeySource {
  bool (*ready)();  // a key is waiting (may wait a few milliseconds for one)
  int (*read)();    // takes a key as biosReadKey returns it; -1 when none will come
  bool (*ended)();  // no key will come from it any more
};
void attachKeySource(const KeySource* source);  // nullptr detaches it

}  // namespace dos
