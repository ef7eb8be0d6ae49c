/*
 * Decodes UTF-8 one sequence at a time and, on top of that, makes a host name printable. Both work
 * by a byte position that the decoder moves. It moves on by at least one byte at each call, so the
 * loop of consoleText ends whatever the bytes are.
 */
#include "common/host_text.h"

std::uint32_t nextUtf8Character(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t smallest = 0;
  if (lead < 0x80) {
    ++position;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // C0 and C1 could start nothing but overlong forms of codes below 0x80, so two-byte leads
    // begin at C2.
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    ++position;
    return kNotUtf8;
  }
  if (text.size() - position < length) {
    ++position;
    return kNotUtf8;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[position + i]);
    if ((next & 0xC0) != 0x80) {
      ++position;
      return kNotUtf8;
    }
    value = value << 6 | (next & 0x3F);
  }
  // E0 80 80 has well-formed continuation bytes but gives 0, below the 0x800 of a three-byte form,
  // so it is refused here.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++position;
    return kNotUtf8;
  }
  position += length;
  return value;
}

std::string consoleText(std::string_view hostName) {
  std::string text;
  std::size_t position = 0;
  while (position < hostName.size()) {
    const std::size_t start = position;
    const std::uint32_t character = nextUtf8Character(hostName, position);
    const bool control = character < 32 || (character >= 127 && character < 0xA0);
    if (character == kNotUtf8 || control) {
      text += '?';
    } else {
      text += hostName.substr(start, position - start);
    }
  }
  return text;
}
