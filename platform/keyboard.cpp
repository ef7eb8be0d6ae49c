// The BIOS keyboard over standard input (the terminal behind it is
// terminal.cpp's).
//
// A key is scan code * 256 + character code, as the BIOS gives it. On a
// terminal, the escape sequences of the cursor, editing and function keys are
// decoded into keys without character code (0) and their PC scan code; Enter
// gives 13 and Backspace 8. From a pipe or a file every byte is a key (with the
// scan code of its key on a US keyboard), except that a 0 byte and the byte
// after it make one key without character code: "\0\x48" is the Up key.
//
// Bytes are read one at a time, so that nothing beyond the keys taken is
// consumed from an input that later programs share.
#include "platform/keyboard.h"

#include <cerrno>

#include "platform/internal.h"
#include "platform/terminal.h"

namespace dos {

// ---------------------------------------------------------------- keys

namespace {

constexpr int kEscapeKey = 0x011B;
constexpr int kBackspaceKey = 0x0E08;
constexpr int kSequenceWaitMs = 50;  // the rest of an escape sequence follows at once

// Scan codes of the US keyboard for the 7-bit characters; 0 where none.
constexpr unsigned char scanOfCharacter(unsigned char c) {
  constexpr unsigned char letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (c >= 'a' && c <= 'z') return letters[c - 'a'];
  if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<unsigned char>(c - '1' + 2);
  switch (c) {
    case '0':
    case ')':
      return 0x0B;
    case '!':
      return 0x02;
    case '@':
      return 0x03;
    case '#':
      return 0x04;
    case '$':
      return 0x05;
    case '%':
      return 0x06;
    case '^':
      return 0x07;
    case '&':
      return 0x08;
    case '*':
      return 0x09;
    case '(':
      return 0x0A;
    case '-':
    case '_':
      return 0x0C;
    case '=':
    case '+':
      return 0x0D;
    case '[':
    case '{':
      return 0x1A;
    case ']':
    case '}':
      return 0x1B;
    case ';':
    case ':':
      return 0x27;
    case '\'':
    case '"':
      return 0x28;
    case '`':
    case '~':
      return 0x29;
    case '\\':
    case '|':
      return 0x2B;
    case ',':
    case '<':
      return 0x33;
    case '.':
    case '>':
      return 0x34;
    case '/':
    case '?':
      return 0x35;
    case ' ':
      return 0x39;
    case 27:
      return 0x01;
    case 8:
      return 0x0E;
    case 9:
      return 0x0F;
    case 10:
    case 13:
      return 0x1C;
    default:
      break;
  }
  if (c >= 1 && c <= 26) return letters[c - 1];  // Ctrl and a letter
  return 0;
}

int keyOfCharacter(unsigned char c) {
  return scanOfCharacter(c) << 8 | c;
}

// Scan codes of the keys that a terminal sends as "ESC [ ... final" or
// "ESC O final"; modifiers are ignored. 0 for a sequence of no key.
int scanOfSequence(int number, unsigned char final) {
  switch (final) {
    case 'A':
      return 0x48;  // Up
    case 'B':
      return 0x50;  // Down
    case 'C':
      return 0x4D;  // Right
    case 'D':
      return 0x4B;  // Left
    case 'E':
      return 0x4C;  // the keypad's centre
    case 'H':
      return 0x47;  // Home
    case 'F':
      return 0x4F;  // End
    case 'Z':
      return 0x0F;  // Shift-Tab
    case 'P':
      return 0x3B;  // F1 to F4
    case 'Q':
      return 0x3C;
    case 'R':
      return 0x3D;
    case 'S':
      return 0x3E;
    case '~':
      switch (number) {
        case 1:
        case 7:
          return 0x47;
        case 2:
          return 0x52;  // Insert
        case 3:
          return 0x53;  // Delete
        case 4:
        case 8:
          return 0x4F;
        case 5:
          return 0x49;  // Page Up
        case 6:
          return 0x51;  // Page Down
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
          return 0x3B + (number - 11);  // F1 to F5
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
          return 0x40 + (number - 17);  // F6 to F10
        case 23:
          return 0x85;  // F11
        case 24:
          return 0x86;  // F12
        default:
          return 0;
      }
    default:
      return 0;
  }
}

// Decoded keys not yet taken.
constexpr int kQueueSize = 256;
int queue[kQueueSize];
int queueHead = 0;
int queueCount = 0;
bool inputEnded = false;
const KeySource* keySource = nullptr;

void pushKey(int key) {
  if (queueCount == kQueueSize) return;  // a full BIOS buffer drops keys too
  queue[(queueHead + queueCount++) % kQueueSize] = key;
}

int popKey() {
  const int key = queue[queueHead];
  queueHead = (queueHead + 1) % kQueueSize;
  --queueCount;
  return key;
}

// One byte of standard input (terminal::readInputByte); once the input has
// ended it stays ended.
int readByte(unsigned char& byte, int timeoutMs) {
  if (inputEnded) return -1;
  const int got = terminal::readInputByte(byte, timeoutMs);
  if (got == 0) internal::checkTermination();
  if (got < 0) inputEnded = true;
  return got;
}

bool sequenceByte(unsigned char& byte) {
  return readByte(byte, kSequenceWaitMs) == 1;
}

void decodeEscape() {
  unsigned char next = 0;
  if (!sequenceByte(next)) {
    pushKey(kEscapeKey);
    return;
  }
  if (next == 'O') {
    unsigned char final = 0;
    if (!sequenceByte(final)) {
      pushKey(kEscapeKey);
      pushKey(keyOfCharacter('O'));
    } else if (const int scan = scanOfSequence(0, final); scan != 0) {
      pushKey(scan << 8);
    }
    return;
  }
  if (next != '[') {
    pushKey(kEscapeKey);  // Escape, then the key typed after it
    if (next == 27) {
      decodeEscape();
    } else {
      pushKey(next == 0x7F ? kBackspaceKey : keyOfCharacter(next));
    }
    return;
  }
  unsigned char byte = 0;
  if (!sequenceByte(byte)) {
    pushKey(kEscapeKey);
    pushKey(keyOfCharacter('['));
    return;
  }
  if (byte == '[') {  // the Linux console's F1 to F5: ESC [ [ A .. E
    unsigned char letter = 0;
    if (sequenceByte(letter) && letter >= 'A' && letter <= 'E') pushKey((0x3B + letter - 'A') << 8);
    return;
  }
  // Parameters and intermediates up to the final byte (40h..7Eh).
  int number = 0;
  bool firstNumber = true;
  for (int length = 0; !(byte >= 0x40 && byte <= 0x7E); ++length) {
    if (byte == ';') firstNumber = false;
    if (firstNumber && byte >= '0' && byte <= '9') number = number * 10 + (byte - '0');
    if (length == 16 || !sequenceByte(byte)) return;  // no key of ours: dropped
  }
  if (const int scan = scanOfSequence(number, byte); scan != 0) pushKey(scan << 8);
}

// Takes the next byte of standard input, waiting up to timeoutMs for it, and
// queues the keys it makes.
void fetchKeys(int timeoutMs) {
  unsigned char byte = 0;
  if (readByte(byte, timeoutMs) != 1) return;
  if (!terminal::sendsEscapeSequences()) {
    if (byte != 0) {
      pushKey(keyOfCharacter(byte));
      return;
    }
    unsigned char scan = 0;
    int got = 0;
    while ((got = readByte(scan, -1)) == 0) {
    }
    pushKey(got == 1 ? scan << 8 : 0);
    return;
  }
  if (byte == 27) {
    decodeEscape();
  } else if (byte == 0x7F) {
    pushKey(kBackspaceKey);
  } else {
    pushKey(keyOfCharacter(byte));
  }
}

}  // namespace

void attachKeySource(const KeySource* source) {
  keySource = source;
}

bool keyboardIsTerminal() {
  terminal::setUp();
  return terminal::inputIsTerminal();
}

bool biosKeyReady() {
  internal::checkTermination();
  terminal::setUp();
  if (queueCount > 0) return true;
  fetchKeys(0);
  if (queueCount > 0) return true;
  return keySource != nullptr && keySource->ready();
}

int biosReadKey() {
  internal::checkTermination();
  terminal::setUp();
  for (;;) {
    if (queueCount > 0) return popKey();
    if (keySource != nullptr && !keySource->ended()) {
      // Both keyboards are watched; the source waits a little for its keys.
      fetchKeys(0);
      if (queueCount > 0) continue;
      if (keySource->ready()) {
        if (const int key = keySource->read(); key >= 0) return key;
      }
      continue;
    }
    if (inputEnded) return -1;
    fetchKeys(-1);
  }
}

bool keyboardAtEnd() {
  internal::checkTermination();
  terminal::setUp();
  if (queueCount > 0) return false;
  fetchKeys(0);
  if (queueCount > 0) return false;
  return inputEnded && (keySource == nullptr || keySource->ended());
}

}  // namespace dos
