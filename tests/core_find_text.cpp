// FindText against std::string_view::find: the block-wise candidate test must
// find the same first occurrence at every start, near block edges and ends.
// ReplaceAll against a plain replace loop, on short texts (whose occurrences
// are found in one pass) and longer ones, with and without a filter.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Share.h"

namespace {

// A small alphabet makes partial matches (first and last byte equal, middle
// different) frequent; a fixed generator keeps the texts the same every run.
std::string Noise(uint32_t& seed, size_t n, std::string_view alphabet) {
  std::string s(n, ' ');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = alphabet[(seed >> 16) % alphabet.size()];
  }
  return s;
}

TEST(FindText, AgreesWithFindOnGeneratedTexts) {
  uint32_t seed = 12345;
  for (size_t len = 0; len <= 70; ++len) {
    for (int round = 0; round < 6; ++round) {
      const std::string t = Noise(seed, len, round % 2 == 0 ? "ab" : "ab\"\x00\xff");
      for (size_t n = 1; n <= 20; ++n) {
        const std::string s = Noise(seed, n, "ab");
        for (size_t from = 0; from <= len + 1; ++from) {
          ASSERT_EQ(FindText(t, s, from), std::string_view(t).find(s, from))
              << "'" << t << "' '" << s << "' from " << from;
        }
      }
    }
  }
}

// A big page is mostly places where no candidate is: the one match, at any
// place of a long stretch and for needles of any length, is found there, as
// is a failed candidate's neighbour.
TEST(FindText, OneMatchInALongStretch) {
  const std::string needles[] = {"ab", "<title>", "<div class=\"map-box middle\">", std::string(70, '<') + ">"};
  for (const std::string& needle : needles) {
    for (size_t at = 0; at + needle.size() <= 300; ++at) {
      std::string t(300, '.');
      t.replace(at, needle.size(), needle);
      ASSERT_EQ(FindText(t, needle, 0), at) << needle << " at " << at;
      ASSERT_EQ(FindText(t, needle, at + 1), std::string_view::npos) << needle << " at " << at;
      // Only the first and the last byte: a candidate that is not the needle.
      std::string decoy(300, '.');
      decoy[at] = needle.front();
      decoy[at + needle.size() - 1] = needle.back();
      if (needle.size() > 2) {
        ASSERT_EQ(FindText(decoy, needle, 0), std::string_view::npos) << needle << " at " << at;
      }
    }
  }
}

TEST(FindText, Table) {
  const std::string longNeedle = std::string(40, 'x') + "y";
  const std::string quotes = std::string(200, '"') + "\"id\":\"loot\"";
  const struct {
    const char* name;
    std::string t, s;
    size_t from, pos;
  } cases[] = {
      {"empty needle at the start", "abc", "", 0, 0},
      {"empty needle at the end", "abc", "", 3, 3},
      {"empty needle past the end", "abc", "", 4, std::string_view::npos},
      {"needle longer than the text", "ab", "abc", 0, std::string_view::npos},
      {"whole text", "abc", "abc", 0, 0},
      {"last possible place", std::string(31, '.') + "ab", "ab", 0, 31},
      {"straddles a block edge", std::string(15, '.') + "ab" + std::string(20, '.'), "ab", 0, 15},
      {"first and last byte match, middle differs", "axxb" + std::string(20, '.') + "ayxb", "ayxb", 0, 24},
      {"a failed candidate before the match in one block", "a.x.ba...b" + std::string(20, '.'), "a...b", 0, 5},
      {"needle longer than a block", std::string(50, 'x') + "y", longNeedle, 0, 10},
      {"marker after many quotes", quotes, "\"id\":\"loot\"", 0, 200},
      {"start after the only occurrence", "..ab..", "ab", 3, std::string_view::npos},
      {"zero bytes are ordinary", std::string("a\0b\0c", 5), std::string("\0c", 2), 0, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(FindText(c.t, c.s, c.from), c.pos) << c.name;
}

using TCalls = std::vector<std::pair<size_t, std::string>>;

// Search, decide, replace, go on after the replacement or one byte further.
std::string ReplacedPlainly(std::string t, const std::string& s, const std::string& r, bool filtered, TCalls& calls) {
  size_t cursor = 0;
  for (size_t found; (found = t.find(s, cursor)) != std::string::npos;) {
    bool replace = true;
    if (filtered) {
      calls.emplace_back(found + 1, t.substr(found + s.size()));
      replace = (found + 1) % 3 != 0;
    }
    if (replace) {
      t.replace(found, s.size(), r);
      cursor = found + r.size();
    } else {
      cursor = found + 1;
    }
  }
  return t;
}

TEST(ReplaceAll, AgreesWithAPlainReplaceLoop) {
  uint32_t seed = 777;
  for (size_t len : {0, 1, 5, 15, 16, 17, 30, 47, 62, 63, 64, 65, 66, 70, 79, 80, 81, 128, 200}) {
    for (int round = 0; round < 8; ++round) {
      const std::string t = Noise(seed, len, "aab");
      for (size_t n = 1; n <= 5; ++n) {
        const std::string s = Noise(seed, n, "ab");
        for (const std::string& r : {std::string(), std::string("X"), s, std::string("XYZXYZ")}) {
          for (bool filtered : {false, true}) {
            TCalls expectedCalls, calls;
            const std::string expected = ReplacedPlainly(t, s, r, filtered, expectedCalls);
            const TReplaceFilter filter = [&calls](size_t pos, std::string_view rest) {
              calls.emplace_back(pos, std::string(rest));
              return pos % 3 != 0;
            };
            std::string got = t;
            ReplaceAll(got, s, r, filtered ? &filter : nullptr);
            ASSERT_EQ(got, expected) << "'" << t << "' '" << s << "' -> '" << r << "' filtered " << filtered;
            ASSERT_EQ(calls, expectedCalls) << "'" << t << "' '" << s << "' -> '" << r << "'";
          }
        }
      }
    }
  }
}

}  // namespace
