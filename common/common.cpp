#include "common/common.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/video.h"

#include <algorithm>
#include <cstring>

namespace {

// A key without a character code leaves its scan code here for the next read.
bool heldKey = false;
std::uint8_t heldScanCode = 0;

struct NameParts {
  std::string name;       // after the last "\" or ":", at most 8
  std::string extension;  // dot included, at most 4
};

NameParts splitName(std::string_view path) {
  NameParts parts;
  const std::size_t cut = path.find_last_of("\\:");
  const std::size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  const std::string_view rest = path.substr(nameStart);
  const std::size_t dot = rest.find('.');
  parts.name = std::string(rest.substr(0, std::min<std::size_t>(dot, 8)));
  if (dot != std::string_view::npos) parts.extension = std::string(rest.substr(dot, 4));
  return parts;
}

}  // namespace

// ---------------------------------------------------------------- text cursor

void biosVideoCall(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx, std::uint16_t& dx) {
  dos::BiosRegisters registers{ax, bx, cx, dx};
  dos::biosVideoService(registers);
  ax = registers.ax;
  bx = registers.bx;
  cx = registers.cx;
  dx = registers.dx;
}

void setCursorPosition(std::uint8_t column, std::uint8_t row) {
  std::uint16_t ax = 0x0200, bx = 0, cx = 0;
  std::uint16_t dx = static_cast<std::uint16_t>(((row - 1) & 0xFF) << 8 | ((column - 1) & 0xFF));
  biosVideoCall(ax, bx, cx, dx);
}

std::uint8_t cursorColumn() {
  std::uint16_t ax = 0x0300, bx = 0, cx = 0, dx = 0;
  biosVideoCall(ax, bx, cx, dx);
  return static_cast<std::uint8_t>((dx & 0xFF) + 1);
}

std::uint8_t cursorRow() {
  std::uint16_t ax = 0x0300, bx = 0, cx = 0, dx = 0;
  biosVideoCall(ax, bx, cx, dx);
  return static_cast<std::uint8_t>((dx >> 8) + 1);
}

// ---------------------------------------------------------------- keyboard

bool keyAvailable() {
  return heldKey || dos::biosKeyReady();
}

std::uint8_t readKeyCode() {
  if (heldKey) {
    heldKey = false;
    return heldScanCode;
  }
  const int key = dos::biosReadKey();
  if (key < 0) return 0;  // the input has ended: no key will come
  const auto character = static_cast<std::uint8_t>(key & 0xFF);
  if (character == 0) {
    heldKey = true;
    heldScanCode = static_cast<std::uint8_t>(key >> 8);
  }
  return character;
}

void flushKeyboard() {
  while (keyAvailable()) {
    if (readKeyCode() == 0) readKeyCode();
  }
}

namespace {

// On a terminal, keys typed before a question must not answer it, and the
// answering key must not reach a later one. From a pipe or a file the bytes are
// a script of answers, written before any question was asked: nothing of it is
// thrown away.
void discardTypeAhead() {
  if (dos::keyboardIsTerminal()) flushKeyboard();
}

}  // namespace

void waitForKey() {
  discardTypeAhead();
  // Waiting in the BIOS read rather than polling keyAvailable: the same key
  // ends the wait, without keeping the processor busy.
  if (readKeyCode() == 0 && heldKey) readKeyCode();
  discardTypeAhead();
}

char askChoice(std::string_view allowed) {
  const std::string choices = upperCase(allowed);
  discardTypeAhead();
  char answer = 0;
  for (;;) {
    if (!heldKey && dos::keyboardAtEnd()) {
      // No key will come: the safe answer, so that nothing is done without a yes.
      answer = choices.find('N') != std::string::npos ? 'N' : (choices.empty() ? 0 : choices[0]);
      break;
    }
    std::uint8_t code = readKeyCode();
    if (code == 0) {
      readKeyCode();  // the scan code; a key without a character code is ignored
      continue;
    }
    if (code >= 'a' && code <= 'z') code = static_cast<std::uint8_t>(code - 'a' + 'A');
    if (choices.find(static_cast<char>(code)) != std::string::npos) {
      answer = static_cast<char>(code);
      break;
    }
  }
  dos::writeText(std::string_view(&answer, 1));
  dos::writeLine();
  dos::flushConsole();
  discardTypeAhead();
  return answer;
}

// ---------------------------------------------------------------- memory

void copyBytes(const void* source, void* destination, std::uint16_t count) {
  std::memcpy(destination, source, count);
}

// ---------------------------------------------------------------- values and text

std::int32_t greatestCommonDivisor(std::int32_t a, std::int32_t b) {
  std::int32_t r = a % b;
  while (r != 0) {
    a = b;
    b = r;
    r = a % b;
  }
  return b;
}

std::string wordToText(std::uint16_t value) {
  return std::to_string(value);
}

std::string padText(std::string_view text, std::int16_t width) {
  const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
  std::string result(text.substr(0, w));
  result.resize(w, ' ');
  return result;
}

std::string_view skipLeading(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view trimEnds(std::string_view text, std::string_view blanks) {
  text = skipLeading(text, blanks);
  return text.substr(0, text.find_last_not_of(blanks) + 1);
}

bool readWholeNumber(std::string_view text, std::int64_t& value) {
  text = skipLeading(text, " ");
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i >= text.size()) return false;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > 0xFFFFFFFFll) return false;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// ---------------------------------------------------------------- file names

std::string baseName(std::string_view path) {
  return splitName(path).name;
}

std::string nameWithExtension(std::string_view path) {
  const NameParts parts = splitName(path);
  return parts.name + parts.extension;
}

std::string addDefaultExtension(std::string_view path, std::string_view extension) {
  const std::size_t mark = path.find_last_of(".\\");
  if (mark != std::string_view::npos && path[mark] == '.') return std::string(path);
  std::string result(path);
  result += '.';
  result += extension;
  return result;
}

std::string padFileName(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  const std::size_t last = slash == std::string_view::npos ? path.size() : path.size() - slash - 1;
  std::string result(path);
  if (last < 12) result.append(12 - last, ' ');
  return result;
}

bool directoryExists(std::string_view path) {
  std::uint8_t attributes = 0;
  return dos::getAttributes(path, attributes) == dos::kSuccess &&
         (attributes & dos::kAttrDirectory) != 0;
}

bool fileExists(std::string_view path) {
  std::uint8_t attributes = 0;
  return dos::getAttributes(path, attributes) == dos::kSuccess &&
         (attributes & (dos::kAttrDirectory | dos::kAttrVolumeLabel)) == 0;
}

bool pathExists(std::string_view path) {
  std::uint8_t attributes = 0;
  return dos::getAttributes(path, attributes) == dos::kSuccess;
}

// ---------------------------------------------------------------- VGA palette

void setPaletteIdentity() {
  for (std::uint16_t i = 0; i < 16; ++i) {
    std::uint16_t ax = 0x1000, bx = static_cast<std::uint16_t>(i << 8 | i), cx = 0, dx = 0;
    biosVideoCall(ax, bx, cx, dx);
  }
}

void setDacColour(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::uint16_t ax = 0x1010, bx = index;
  std::uint16_t cx = static_cast<std::uint16_t>(green << 8 | blue);
  std::uint16_t dx = static_cast<std::uint16_t>(red << 8);
  biosVideoCall(ax, bx, cx, dx);
}

// ---------------------------------------------------------------- start-up

// The PC's timer programming has no counterpart here; what is left is the
// keyboard's held-key flag.
void commonStartup() {
  heldKey = false;
  heldScanCode = 0;
}
