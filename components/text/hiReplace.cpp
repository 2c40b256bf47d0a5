#include "hiReplace.h"

void THIReplace::doReplace(TData& d, uint16_t) {
  std::string text = ReadTextPoint(d, dataText);
  const std::string s = ReadTextPoint(d, dataSubStr, SubStr);
  const std::string r = ReadTextPoint(d, dataDestStr, DestStr);
  if (!text.empty()) {
    if (dataSkip.Assigned()) {
      const TReplaceFilter skip = [this](size_t, std::string_view) { return AskInteger(dataSkip) == 0; };
      ReplaceAll(text, s, r, &skip);
    } else {
      ReplaceAll(text, s, r);
    }
  }
  SetTailString(d, onResult, std::move(text));
}
