// Host names made fit for the console.
#include "common/host_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(HostText, ConsoleTextKeepsUtf8AndHidesControlsAndBadBytes) {
  struct Case {
    std::string host, shown;
  };
  // A control character becomes one question mark even when it takes two bytes, as C2 80 does.
  // Malformed UTF-8 gives one for each byte: FF, C0 AF and ED A0 80 make six, the cut E2 82 two.
  const Case cases[] = {
      {"IMG_20240101_120000.jpg", "IMG_20240101_120000.jpg"},
      {"Caf\xC3\xA9 \xE7\x85\xA7\xF0\x9F\x98\x80.jpg",
       "Caf\xC3\xA9 \xE7\x85\xA7\xF0\x9F\x98\x80.jpg"},
      {"a\nb\rc\td\x1B"
       "e\x7F"
       "f",
       "a?b?c?d?e?f"},
      {std::string("nul\0x", 5), "nul?x"},
      {"\xC2\x80\xC2\x9F\xC2\xA0", "??\xC2\xA0"},  // C1 controls; the no-break space stays
      {"\xFF\xC0\xAF\xED\xA0\x80 cut\xE2\x82", "?????? cut??"},
  };
  for (const Case& c : cases) EXPECT_EQ(consoleText(c.host), c.shown) << c.host;
}
