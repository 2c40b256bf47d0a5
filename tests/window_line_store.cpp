// The flat store of a list's lines: every change keeps each line's exact bytes
// and item value in order, the bytes of lines stay put while other lines come,
// and replacing lines does not make the store grow without end.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LineStore.h"

namespace {

using TLines = std::vector<std::pair<std::string, int32_t>>;

TLines Contents(const TLineStore& store) {
  TLines lines;
  for (size_t row = 0; row < store.Size(); ++row) lines.emplace_back(store.Bytes(row), store.Value(row));
  return lines;
}

// Three lines a, b, c with item values 1, 2, 3.
void Abc(TLineStore& store) {
  for (const char* text : {"a", "b", "c"}) store.Append(text);
  for (size_t row = 0; row < 3; ++row) store.SetValue(row, static_cast<int32_t>(row + 1));
}

TEST(LineStore, EveryChangeKeepsBytesValuesAndOrder) {
  const std::string odd("\0\r\n\xff\x1a z", 7);
  struct TCase {
    const char* what;
    std::function<void(TLineStore&)> change;
    TLines expected;
  };
  const std::vector<TCase> cases = {
      {"append keeps odd bytes and empty lines",
       [&](TLineStore& s) {
         s.Append(odd);
         s.Append("");
       },
       {{"a", 1}, {"b", 2}, {"c", 3}, {odd, 0}, {"", 0}}},
      {"insert at the top", [](TLineStore& s) { s.Insert(0, "x"); }, {{"x", 0}, {"a", 1}, {"b", 2}, {"c", 3}}},
      {"insert in the middle", [](TLineStore& s) { s.Insert(2, "x"); }, {{"a", 1}, {"b", 2}, {"x", 0}, {"c", 3}}},
      {"insert past the end appends",
       [](TLineStore& s) { s.Insert(9, "x"); },
       {{"a", 1}, {"b", 2}, {"c", 3}, {"x", 0}}},
      {"longer bytes keep the value",
       [](TLineStore& s) { s.SetBytes(1, std::string(300, 'B')); },
       {{"a", 1}, {std::string(300, 'B'), 2}, {"c", 3}}},
      {"empty bytes keep the value", [](TLineStore& s) { s.SetBytes(0, ""); }, {{"", 1}, {"b", 2}, {"c", 3}}},
      {"move down", [](TLineStore& s) { s.Move(0, 2); }, {{"b", 2}, {"c", 3}, {"a", 1}}},
      {"move up", [](TLineStore& s) { s.Move(2, 0); }, {{"c", 3}, {"a", 1}, {"b", 2}}},
      {"move outside the lines does nothing", [](TLineStore& s) { s.Move(1, 3); }, {{"a", 1}, {"b", 2}, {"c", 3}}},
      {"clear, then append",
       [](TLineStore& s) {
         s.Clear();
         s.Append("n");
       },
       {{"n", 0}}},
  };
  for (const TCase& c : cases) {
    TLineStore store;
    Abc(store);
    c.change(store);
    EXPECT_EQ(Contents(store), c.expected) << c.what;
  }
}

// A line's bytes are read without a copy; more lines, also ones longer than
// a block, must not move them.
TEST(LineStore, BytesStayPutWhileLinesAreAdded) {
  TLineStore store;
  store.Append("first line");
  const std::string_view first = store.Bytes(0);
  std::vector<std::string> expected{"first line"};
  for (int i = 0; i < 100000; ++i) {
    std::string line = "(215644," + std::to_string(i) + ",12.5,1,3),";
    if (i % 20000 == 7) line = std::string(300000 + i, static_cast<char>('a' + i % 26));  // own block
    if (i % 20000 == 8) line = std::string(64 << 10, 'q');  // just fits a shared block's quarter
    store.Append(line);
    expected.push_back(std::move(line));
  }
  EXPECT_EQ(first.data(), store.Bytes(0).data());
  EXPECT_EQ(first, "first line");
  ASSERT_EQ(store.Size(), expected.size());
  for (size_t row = 0; row < expected.size(); ++row) ASSERT_EQ(store.Bytes(row), expected[row]) << row;
}

// Replaced texts are given back once they outweigh the lines: a line changed
// again and again neither loses the other lines nor makes the store grow.
TEST(LineStore, ReplacingLinesDoesNotGrowTheStoreWithoutEnd) {
  TLineStore store;
  for (int i = 0; i < 1000; ++i) {
    store.Append("line " + std::to_string(i));
    store.SetValue(static_cast<size_t>(i), i);
  }
  for (int round = 0; round < 20000; ++round)
    store.SetBytes(static_cast<size_t>(round % 1000), std::string(1000, 'x') + std::to_string(round));
  EXPECT_LT(store.BlockBytes(), 4u << 20);  // the lines hold about 1 MB
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(store.Bytes(static_cast<size_t>(i)), std::string(1000, 'x') + std::to_string(19000 + i)) << i;
    EXPECT_EQ(store.Value(static_cast<size_t>(i)), i) << i;
  }
}

TEST(LineStore, ClearGivesTheMemoryBack) {
  TLineStore store;
  for (int i = 0; i < 50000; ++i) store.Append("(215644,100000,12.5,1,3),");
  EXPECT_GT(store.BlockBytes(), 0u);
  store.Clear();
  EXPECT_EQ(store.Size(), 0u);
  EXPECT_EQ(store.BlockBytes(), 0u);
}

}  // namespace
