// A read function for the line reader that hands out a text in pieces of a
// given size, and can fail at the end instead of reporting it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

struct TPieces {
  std::string text;
  size_t piece;
  size_t pos = 0;
  bool failAtEnd = false;
  ptrdiff_t operator()(char* buf, size_t n) {
    if (pos == text.size()) return failAtEnd ? -1 : 0;
    const size_t k = std::min({n, piece, text.size() - pos});
    text.copy(buf, k, pos);
    pos += k;
    return static_cast<ptrdiff_t>(k);
  }
};
