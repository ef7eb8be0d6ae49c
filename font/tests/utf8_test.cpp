// UTF-8 decoding: well-formed sequences of every length, and each kind of
// ill-formed one, where every byte that begins no well-formed sequence becomes
// one U+FFFD.
#include "font/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands for one byte that could not start a well-formed sequence, so a run of kBad is as long as
// the run of bytes passed over one at a time.
constexpr char32_t kBad = 0xFFFD;

}  // namespace

TEST(DecodeUtf8, TurnsBytesIntoCodePointsAndEachBadByteIntoOneReplacement) {
  struct Case {
    std::string bytes;
    std::vector<char32_t> codePoints;
    const char* note;
  };
  // A literal turned into a std::string ends at its first zero byte, so the row that holds one
  // gives its length, 3. Ill-formed rows expect one replacement per byte because decoding resumes
  // just one byte on: C3 C3 A9 fails at the first C3, whose second byte must lie in 80 to BF, and
  // the next two bytes then give (3 << 6) | 0x29 = 0xE9.
  const Case cases[] = {
      {"", {}, "empty"},
      {"A~\x7F", {0x41, 0x7E, 0x7F}, "one byte"},
      {std::string("a\0b", 3), {0x61, 0x00, 0x62}, "a zero byte is a character"},
      {"\xC2\x80\xC3\xA9\xDF\xBF", {0x80, 0xE9, 0x7FF}, "two bytes: lowest, é, highest"},
      {"\xE0\xA0\x80\xE5\x8C\x97\xEF\xBF\xBF",
       {0x800, 0x5317, 0xFFFF},
       "three bytes: lowest, 北, highest"},
      {"\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}, "three bytes either side of the surrogates"},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}, "four bytes: lowest, highest"},
      {"\x80", {kBad}, "a stray continuation byte"},
      {"a\xBF\x80z", {0x61, kBad, kBad, 0x7A}, "two stray continuation bytes"},
      {"\xC0\xAF", {kBad, kBad}, "overlong slash in two bytes"},
      {"\xC1\xBF", {kBad, kBad}, "overlong in two bytes, C1"},
      {"\xE0\x9F\xBF", {kBad, kBad, kBad}, "overlong in three bytes"},
      {"\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}, "overlong in four bytes"},
      {"\xED\xA0\x80", {kBad, kBad, kBad}, "surrogate D800"},
      {"\xED\xBF\xBF", {kBad, kBad, kBad}, "surrogate DFFF"},
      {"\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}, "past U+10FFFF"},
      {"\xF5\x80\x80\x80", {kBad, kBad, kBad, kBad}, "lead byte F5"},
      {"\xFE\xFF", {kBad, kBad}, "FE and FF"},
      {"\xE5\x8C", {kBad, kBad}, "three-byte sequence cut off at the end"},
      {"\xE5\x8Cx", {kBad, kBad, 0x78}, "three-byte sequence cut off by a letter"},
      {"\xC3\xC3\xA9", {kBad, 0xE9}, "a lead byte followed by a new sequence"},
      {"\xF0\x9F\x98", {kBad, kBad, kBad}, "four-byte sequence cut off"},
  };
  // EXPECT lets the remaining rows run after a failure; the note tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.codePoints) << c.note;
}
