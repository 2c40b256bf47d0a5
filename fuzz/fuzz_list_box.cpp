// The list box's file reading, which loads a saved drop list. Input: one
// byte that picks how the file arrives (the sizes of the pieces a read gives,
// and whether a read fails part-way), then the file's bytes.
//
// Checked: however the bytes arrive, the lines are those SplitLines cuts
// from the text up to the first Ctrl-Z, and no line holds a CR; when a read
// fails, the lines handed on before it are the first lines of that result.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "LWinList.h"
#include "LineCutter.h"
#include "fuzz_check.h"

namespace {

using TLines = std::vector<std::string>;

// Gives the text in pieces of 1 ... maxPiece bytes, in an order fixed by seed;
// with failAfter > 0 the read after that many pieces fails.
struct TPieces {
  std::string_view text;
  uint32_t state;
  size_t maxPiece;
  int failAfter;
  int given = 0;

  ptrdiff_t Read(char* buf, size_t n) {
    if (failAfter > 0 && given == failAfter) return -1;
    if (text.empty()) return 0;
    state = state * 1103515245u + 12345u;
    const size_t want = 1 + (state >> 16) % maxPiece;
    const size_t got = std::min({want, n, text.size()});
    std::memcpy(buf, text.data(), got);
    text.remove_prefix(got);
    ++given;
    return static_cast<ptrdiff_t>(got);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t how = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const TLines expected = TLineCutter::Split(text.substr(0, text.find('\x1a')), THILWinList::FileRules);
  for (const std::string& line : expected) FUZZ_CHECK(line.find('\r') == std::string::npos, line);

  TPieces pieces{text, how, static_cast<size_t>(how & 0x3F) + 1, how & 0x40 ? 3 : 0};
  TLines got;
  const bool ok = TLineCutter::ReadLines([&](char* buf, size_t n) { return pieces.Read(buf, n); },
                                         THILWinList::FileRules,
                                         [&](std::string&& line) { got.push_back(std::move(line)); });
  if (ok) {
    FUZZ_CHECK(got == expected, text);
  } else {
    FUZZ_CHECK(pieces.failAfter > 0, "a read failed that did not");
    FUZZ_CHECK(got.size() <= expected.size() && std::equal(got.begin(), got.end(), expected.begin()), text);
  }
  return 0;
}
