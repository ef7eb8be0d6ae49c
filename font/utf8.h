// Decoding UTF-8 text, such as file names, into Unicode code points.
#pragma once

#include <string_view>
#include <vector>

// The code points of bytes. Every byte that does not begin a well-formed
// sequence becomes one U+FFFD, and decoding goes on at the next byte:
// overlong forms, surrogates (U+D800 to U+DFFF), values past U+10FFFF, stray
// continuation bytes and cut-off sequences are not well-formed.
std::vector<char32_t> decodeUtf8(std::string_view bytes);
