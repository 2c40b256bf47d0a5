#include "RowWidth.h"

#include <cmath>

#include "DisplayText.h"

TRowWidth::TRowWidth(const QFont& font) : font_(font), metrics_(font) {
  for (unsigned c = kFirst; c <= kLast; ++c) advances_[c - kFirst] = metrics_.horizontalAdvance(QChar(c));
}

int TRowWidth::OfBytes(std::string_view bytes) const {
  qreal width = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < kFirst || b > kLast) return OfText(BytesToDisplay(bytes));
    width += advances_[b - kFirst];
  }
  return static_cast<int>(std::ceil(width));
}

int TRowWidth::OfText(const QString& text) const {
  return static_cast<int>(std::ceil(metrics_.horizontalAdvance(text)));
}
