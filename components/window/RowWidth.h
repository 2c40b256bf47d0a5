// RowWidth: how wide a list row's text is drawn in one font, found cheaply for
// the rows a walk adds by the ten thousand.
//
// A row of printable ASCII (what SQL rows are) is taken as wide as the
// advances of its characters added up, read from a table made once for the
// font; no text is shaped. Kerning pairs draw such a text a pixel or so apart
// from that sum, mostly narrower, so a caller that must not cut the widest row
// shapes that one too (OfText). Any other row (names, Cyrillic, control
// characters) is shaped as the view draws it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <QFont>
#include <QFontMetricsF>
#include <QString>

class TRowWidth {
 public:
  explicit TRowWidth(const QFont& font);

  const QFont& Font() const { return font_; }
  // Pixels the text of these bytes takes (as the list shows bytes), rounded up.
  int OfBytes(std::string_view bytes) const;
  // Pixels the text takes, shaped, rounded up.
  int OfText(const QString& text) const;

 private:
  static constexpr unsigned char kFirst = 0x20, kLast = 0x7E;
  // Advances are kept in 1/64 pixel, the unit font files give them in.
  static constexpr uint64_t kUnit = 64;
  // The entry of a byte that is no printable ASCII: far above any sum of
  // advances, and summed 4096 times still far below the sum's limit.
  static constexpr uint64_t kNotPlain = uint64_t{1} << 48;

  QFont font_;
  QFontMetricsF metrics_;
  std::array<uint64_t, 256> advances_{};  // by byte
};
