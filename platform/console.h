// The console: standard output, written at once (nothing waits in a buffer),
// as on DOS: the text is out before a question waits, before another program
// starts, and whatever ends the run. Lines end in CR LF.
#pragma once

#include <string_view>

namespace dos {

void writeText(std::string_view text);
// The text followed by CR LF.
void writeLine(std::string_view text = {});
// Ends the line when text stands on it since the last line end or carriage
// return, so that what follows (an error) starts a line of its own.
void endPartialLine();
// True when standard output is a terminal (a person watches the console).
bool consoleIsTerminal();
// The width of that terminal in characters; 80 when it is no terminal or
// does not say.
int consoleColumns();
// Nothing is held back, so there is nothing left to do; it stays for the
// programs that call it.
void flushConsole();

}  // namespace dos
