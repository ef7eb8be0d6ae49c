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

}  // namespace dos::terminal
