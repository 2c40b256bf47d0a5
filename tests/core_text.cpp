// The core's text routines: replace-all and the search from a start position.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Share.h"

namespace {

TEST(ReplaceAll, Table) {
  const struct {
    const char* text;
    const char* s;
    const char* r;
    const char* result;
  } cases[] = {
      {"a,b,c", ",", "", "abc"},
      {"aXa", "a", "aa", "aaXaa"},  // the replacement is not searched again
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "b", "ba"},
      {"Id id", "id", "X", "Id X"},  // case-sensitive
      {"abc", "", "X", "abc"},       // empty search text
      {"", "a", "X", ""},
      {"abc", "abc", "", ""},
      {"abc", "abcd", "X", "abc"},  // longer than the text
      {"xyz", "q", "Q", "xyz"},
      {"abab", "ab", "ba", "baba"},  // a replacement that forms a new occurrence with what follows
      {"/1/2", "/", "https://h/npc/", "https://h/npc/1https://h/npc/2"},
      {"\xc0\xff\xc0", "\xc0", "\x01", "\x01\xff\x01"},  // bytes, not characters
  };
  for (const auto& c : cases) {
    std::string t = c.text;
    ReplaceAll(t, c.s, c.r);
    EXPECT_EQ(t, c.result) << "'" << c.text << "' '" << c.s << "' -> '" << c.r << "'";
  }
  std::string deleted = "a,b";  // an empty view without any data behind it
  ReplaceAll(deleted, ",", std::string_view());
  EXPECT_EQ(deleted, "ab");
  std::string withZero("a\0a", 3);  // an embedded zero byte is just a byte
  ReplaceAll(withZero, std::string_view("\0", 1), "-");
  EXPECT_EQ(withZero, "a-a");
}

// The filter sees each occurrence at its position in the text as it stands,
// after the replacements made before it.
TEST(ReplaceAll, FilterPositionsAreInTheCurrentText) {
  const struct {
    const char* text;
    const char* s;
    const char* r;
    std::vector<size_t> keep;  // positions to keep (as the filter sees them)
    std::vector<size_t> asked;
    const char* result;
  } cases[] = {
      {"aXaXa", "a", "bb", {}, {1, 4, 7}, "bbXbbXbb"},
      {"aXaXa", "a", "", {}, {1, 2, 3}, "XX"},
      {"aXaXa", "a", "bb", {4}, {1, 4, 6}, "bbXaXbb"},
      {"aaa", "aa", "b", {1}, {1, 2}, "ab"},  // a kept occurrence: searched one byte further
      {"aaaa", "aa", "b", {1, 2, 3}, {1, 2, 3}, "aaaa"},
      {"aaaa", "aa", "b", {1}, {1, 2}, "aba"},
  };
  for (const auto& c : cases) {
    std::vector<size_t> asked;
    std::string t = c.text;
    const TReplaceFilter filter = [&](size_t pos, std::string_view) {
      asked.push_back(pos);
      for (size_t k : c.keep)
        if (k == pos) return false;
      return true;
    };
    ReplaceAll(t, c.s, c.r, &filter);
    EXPECT_EQ(asked, c.asked) << c.text << " " << c.s << " -> " << c.r;
    EXPECT_EQ(t, c.result) << c.text << " " << c.s << " -> " << c.r;
  }
}

// Both a growing and a shrinking replacement: the filter is shown the rest of
// the text after each occurrence, untouched by the replacements before it.
TEST(ReplaceAll, FilterSeesTheTextAfterTheOccurrence) {
  const struct {
    const char* r;
    const char* result;
  } cases[] = {{"##", "##1-##2."}, {"", "1-2."}, {"#", "#1-#2."}};
  for (const auto& c : cases) {
    std::vector<std::string> rests;
    const TReplaceFilter filter = [&](size_t, std::string_view rest) {
      rests.emplace_back(rest);
      return true;
    };
    std::string t = "%1-%2.";
    ReplaceAll(t, "%", c.r, &filter);
    EXPECT_EQ(rests, (std::vector<std::string>{"1-%2.", "2."})) << c.r;
    EXPECT_EQ(t, c.result);
  }
}

TEST(SearchFrom, Table) {
  const struct {
    const char* s;
    const char* t;
    size_t start;
    size_t pos;
  } cases[] = {
      {"b", "abcb", 1, 2},   {"b", "abcb", 2, 2},  {"b", "abcb", 3, 4},  {"b", "abcb", 4, 4},
      {"b", "abcb", 5, 0},   {"b", "abcb", 99, 0}, {"cb", "abcb", 3, 3}, {"cb", "abcb", 4, 0},
      {"", "abc", 1, 0},     {"", "abc", 2, 0},    {"a", "", 1, 0},      {"a", "", 3, 0},
      {"abcd", "abc", 1, 0}, {"B", "abcb", 1, 0},  {"b", "abcb", 0, 2},  // every occurrence begins at or after 0
      {"aa", "aaaa", 2, 2},  {"aa", "aaaa", 3, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SearchFrom(c.s, c.t, c.start), c.pos) << "'" << c.s << "' in '" << c.t << "' from " << c.start;
}

// Every byte but the three comes through as it is; a backslash is escaped
// too, so that a text holding "\\n" stays apart from one holding a line break.
TEST(EscapeLineBreaks, Table) {
  const struct {
    std::string text, line;
  } cases[] = {
      {"plain", "plain"},
      {"a\r\nb", "a\\r\\nb"},
      {"back\\n", "back\\\\n"},
      {std::string("nul\0x", 5), std::string("nul\0x", 5)},
      {"", ""},
      {"\n\n", "\\n\\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeLineBreaks(c.text), c.line) << c.text;
}

// The decoder takes back what the encoder wrote, and nothing it never writes.
TEST(UnescapeLineBreaks, Table) {
  const struct {
    const char* what;
    std::string line;
    std::optional<std::string> text;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"line breaks", "a\\r\\nb", "a\r\nb"},
      {"an escaped backslash before n", "back\\\\n", "back\\n"},
      {"a byte zero", std::string("nul\0x", 5), std::string("nul\0x", 5)},
      {"empty", "", ""},
      {"a lone backslash at the end", "ab\\", std::nullopt},
      {"an escape the encoder never writes", "a\\tb", std::nullopt},
      {"a quote escaped", "\\\"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeLineBreaks(c.line), c.text) << c.what;
  for (const std::string text : {"\\\r\n\\n", "x\\", "\\\\\\"})
    EXPECT_EQ(UnescapeLineBreaks(EscapeLineBreaks(text)), text) << "round trip of " << text;
}

}  // namespace
