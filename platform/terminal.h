// The terminal behind the keyboard, as the keyboard and the run time need it.
#pragma once

namespace dos::terminal {

// Once per run: notes whether standard input is a terminal and, when it is one
// and this process is in its foreground, switches it to unbuffered input
// without echo (signals from the keys stay on) until restore.
void setUp();
// Puts the terminal's settings of before back. Async-signal-safe.
void restore();
// After the final restore: nothing switches the terminal again.
void forget();
// Whether standard input is a terminal (known once setUp has run).
bool inputIsTerminal();
// True when the keys arrive as a terminal sends them (escape sequences for
// the arrow and function keys); false when they arrive as the bytes of a
// pipe or file do, a key without character code as 0 and its scan code (the
// Windows console gives its keys so too).
bool sendsEscapeSequences();
// One byte of standard input, waiting up to timeoutMs (-1: as long as it
// takes). 1: a byte; 0: none yet (or a signal came); -1: the input has ended.
int readInputByte(unsigned char& byte, int timeoutMs);

}  // namespace dos::terminal
