// Host file names (UTF-8, as Linux keeps them) read character by character
// and made fit for the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What nextUtf8Character gives for a byte that starts no valid sequence.
inline constexpr std::uint32_t kNotUtf8 = 0xFFFFFFFF;

// The code point of the UTF-8 sequence at `position`, moving position past
// it; kNotUtf8 (moving on by one byte) for a byte that starts no valid
// sequence: a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a value beyond U+10FFFF.
std::uint32_t nextUtf8Character(std::string_view text, std::size_t& position);

// The host name as the console may print it: valid UTF-8 stays as it is;
// every control character (codes 0 to 31 and 127, and U+0080 to U+009F,
// which some terminals obey too) and every byte that starts no valid UTF-8
// sequence is printed as "?", so that a name never splits a line or sends
// the terminal a command.
std::string consoleText(std::string_view hostName);
