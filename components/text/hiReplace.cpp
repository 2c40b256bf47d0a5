#include "hiReplace.h"

void THIReplace::doReplace(TData& d, uint16_t) {
  std::string sBuf, rBuf;
  if (!dataText.Assigned() && d.Tag == data_str && d.Next == nullptr) {
    // The incoming text is edited where it lies. Reading it consumes d (the
    // tag becomes NULL, the text stays, as in any consumed record), and d
    // carries the result on at the end.
    OwnString(d);
    d.Tag = data_null;
    // An unlinked point with a text of its own gives that text.
    const std::string_view s = !dataSubStr.Assigned() && !SubStr.empty() ? SubStr
                                                                         : ReadTextView(d, dataSubStr, SubStr, sBuf);
    const std::string_view r = !dataDestStr.Assigned() && !DestStr.empty()
                                   ? DestStr
                                   : ReadTextView(d, dataDestStr, DestStr, rBuf);
    Apply(d.StrValue, s, r);
    d.Tag = data_str;
    SetTail(d, onResult);  // d.Next is null already
    return;
  }
  // d is overwritten by the result at the end, so its text can be taken.
  std::string text = TakeTextPoint(d, dataText);
  const std::string_view s = ReadTextView(d, dataSubStr, SubStr, sBuf);
  const std::string_view r = ReadTextView(d, dataDestStr, DestStr, rBuf);
  Apply(text, s, r);
  SetTailString(d, onResult, std::move(text));
}

void THIReplace::Apply(std::string& text, std::string_view s, std::string_view r) {
  if (text.empty()) return;
  if (dataSkip.Assigned()) {
    // Copies: whatever the skip point runs may assign SubStr or DestStr.
    const std::string sc(s), rc(r);
    const TReplaceFilter skip = [this](size_t, std::string_view) { return AskInteger(dataSkip) == 0; };
    ReplaceAll(text, sc, rc, &skip);
  } else {
    ReplaceAll(text, s, r);
  }
}
