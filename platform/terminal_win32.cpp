// The terminal behind the keyboard on Windows: the console's input, or a pipe
// or file given as standard input; see terminal.h. The console gives its keys
// as key events: a character comes as its byte, a key without one (an arrow,
// a function key) as 0 and its scan code, as the bytes of a pipe do.
#include "platform/terminal.h"

#include "platform/internal_win32.h"

namespace dos::terminal {

namespace {

bool checked = false;
bool inputTerminal = false;
bool switched = false;
DWORD savedMode = 0;
int pendingScan = -1;  // the scan code after a 0 already given

HANDLE input() {
  return ::GetStdHandle(STD_INPUT_HANDLE);
}

// The next key event of the console as bytes; false when none is waiting.
bool takeConsoleKey(unsigned char& byte) {
  DWORD count = 0;
  while (::GetNumberOfConsoleInputEvents(input(), &count) && count > 0) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!::ReadConsoleInputW(input(), &record, 1, &read) || read == 0) return false;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    const wchar_t character = key.uChar.UnicodeChar;
    if (character != 0 && character < 256) {
      byte = static_cast<unsigned char>(character);
      return true;
    }
    const WORD scan = key.wVirtualScanCode;
    const WORD virtualKey = key.wVirtualKeyCode;
    if (character == 0 && scan != 0 && virtualKey != VK_SHIFT && virtualKey != VK_CONTROL &&
        virtualKey != VK_MENU && virtualKey != VK_CAPITAL) {
      pendingScan = scan & 0xFF;
      byte = 0;
      return true;
    }
  }
  return false;
}

}  // namespace

void setUp() {
  if (checked) return;
  checked = true;
  inputTerminal = ::GetConsoleMode(input(), &savedMode) != 0;
  if (!inputTerminal) return;
  // Single keys without echo; Ctrl-C stays a signal (ENABLE_PROCESSED_INPUT).
  const DWORD keyMode =
      (savedMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
  switched = ::SetConsoleMode(input(), keyMode) != 0;
}

void restore() {
  if (switched) ::SetConsoleMode(input(), savedMode);
}

void forget() {
  switched = false;
}

bool inputIsTerminal() {
  return inputTerminal;
}

bool sendsEscapeSequences() {
  return false;
}

int readInputByte(unsigned char& byte, int timeoutMs) {
  if (pendingScan >= 0) {
    byte = static_cast<unsigned char>(pendingScan);
    pendingScan = -1;
    return 1;
  }
  const HANDLE in = input();
  if (inputTerminal) {
    const DWORD started = ::GetTickCount();
    for (;;) {
      if (takeConsoleKey(byte)) return 1;
      const DWORD spent = ::GetTickCount() - started;
      if (timeoutMs >= 0 && spent >= static_cast<DWORD>(timeoutMs)) return 0;
      const DWORD wait = timeoutMs < 0 ? 50 : static_cast<DWORD>(timeoutMs) - spent;
      if (::WaitForSingleObject(in, wait < 50 ? wait : 50) == WAIT_FAILED) return -1;
      if (timeoutMs < 0) return 0;  // the caller checks for an end and asks again
    }
  }
  if (::GetFileType(in) == FILE_TYPE_PIPE) {
    const DWORD started = ::GetTickCount();
    for (;;) {
      DWORD available = 0;
      if (!::PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr)) return -1;
      if (available > 0) break;
      if (timeoutMs >= 0 && ::GetTickCount() - started >= static_cast<DWORD>(timeoutMs)) return 0;
      ::Sleep(5);
      if (timeoutMs < 0) return 0;
    }
  }
  DWORD read = 0;
  if (!::ReadFile(in, &byte, 1, &read, nullptr) || read == 0) return -1;
  return 1;
}

}  // namespace dos::terminal
