#include "RowWidth.h"

#include <algorithm>
#include <cmath>

#include "DisplayText.h"

TRowWidth::TRowWidth(const QFont& font) : font_(font), metrics_(font) {
  advances_.fill(kNotPlain);
  for (unsigned c = kFirst; c <= kLast; ++c)
    advances_[c] = static_cast<uint64_t>(std::lround(metrics_.horizontalAdvance(QChar(c)) * kUnit));
}

int TRowWidth::OfBytes(std::string_view bytes) const {
  // Whole numbers of the font's units add up exactly; every byte is looked up
  // without a test, two sums at a time, and a byte that is no printable ASCII
  // shows in the sum, which is read after each stretch of bytes (short
  // enough that those marks cannot overflow it).
  constexpr size_t kStretch = 4096;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  uint64_t width = 0;
  for (size_t begin = 0; begin < bytes.size(); begin += kStretch) {
    const size_t end = std::min(bytes.size(), begin + kStretch);
    uint64_t even = 0, odd = 0;
    size_t i = begin;
    for (; i + 2 <= end; i += 2) {
      even += advances_[p[i]];
      odd += advances_[p[i + 1]];
    }
    if (i < end) even += advances_[p[i]];
    width += even + odd;
    if (width >= kNotPlain) return OfText(BytesToDisplay(bytes));
  }
  return static_cast<int>((width + kUnit - 1) / kUnit);
}

int TRowWidth::OfText(const QString& text) const {
  return static_cast<int>(std::ceil(metrics_.horizontalAdvance(text)));
}
