// The words that ask a program of the suite for its usage text, whatever else
// its command line says: "/?" as on DOS, and "--help" and "-h" as on Linux,
// letter case ignored ("--HELP", "-H").
#pragma once

#include <string_view>

inline bool isHelpWord(std::string_view word) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  const auto equals = [&](std::string_view expected) {
    if (word.size() != expected.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (lower(word[i]) != expected[i]) return false;
    }
    return true;
  };
  return equals("/?") || equals("--help") || equals("-h");
}
