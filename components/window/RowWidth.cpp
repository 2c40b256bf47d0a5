#include "RowWidth.h"

#include <cmath>

#include "DisplayText.h"

TRowWidth::TRowWidth(const QFont& font) : font_(font), metrics_(font) {
  for (unsigned c = kFirst; c <= kLast; ++c)
    advances_[c - kFirst] = static_cast<uint32_t>(std::lround(metrics_.horizontalAdvance(QChar(c)) * kUnit));
}

int TRowWidth::OfBytes(std::string_view bytes) const {
  // Whole numbers of the font's units add up exactly and quickly: a row's
  // characters are summed in a chain of integer additions.
  uint64_t width = 0;
  for (const char c : bytes) {
    const unsigned index = static_cast<unsigned char>(c) - kFirst;
    if (index > kLast - kFirst) return OfText(BytesToDisplay(bytes));
    width += advances_[index];
  }
  return static_cast<int>((width + kUnit - 1) / kUnit);
}

int TRowWidth::OfText(const QString& text) const {
  return static_cast<int>(std::ceil(metrics_.horizontalAdvance(text)));
}
