#include "hiFormatStr.h"

namespace {
// Inside the working text: 0x00 stands for an escaped "%", 0x01 in front of
// every inserted argument keeps a leading digit of the value from joining a
// placeholder written right before it.
constexpr std::string_view kPercent("\0", 1);
constexpr std::string_view kArgMark("\x01", 1);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void THIFormatStr::SetCount(int n) { dataArg.resize(n > 0 ? static_cast<size_t>(n) : 0); }

void THIFormatStr::doString(TData& d, uint16_t) {
  std::string w = Mask;
  ReplaceAll(w, "%%", kPercent);
  // %i followed by a digit belongs to a longer placeholder and is left alone.
  const TReplaceFilter notBeforeDigit = [](size_t, std::string_view rest) {
    return rest.empty() || !IsDigit(rest.front());
  };
  for (size_t i = 0; i < dataArg.size(); ++i) {
    std::string placeholder(1, '%');
    placeholder += IntToText(static_cast<int32_t>(i + 1));
    std::string value(kArgMark);
    value += ReadTextPoint(d, dataArg[i]);
    ReplaceAll(w, placeholder, value, &notBeforeDigit);
  }
  ReplaceAll(w, kArgMark, "");
  ReplaceAll(w, kPercent, "%");
  text_ = w;
  SetTailString(d, onFormatted, std::move(w));
}
