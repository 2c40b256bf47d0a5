// The format string. Input, read with FuzzedDataProvider: the argument count
// (0 ... 12), that many argument texts, then the mask as the rest.
//
// Checked against the same three passes written with a plain find-and-replace
// loop: "%%" becomes a marker, each %i not followed by a digit takes a marker
// and argument i, the markers go. The component does those passes with the
// core's block-wise replace-all and its filter, which this compares.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

#include "Probe.h"
#include "Share.h"
#include "TextRecorder.h"
#include "fuzz_check.h"
#include "hiFormatStr.h"

namespace {

using TKeep = std::function<bool(std::string_view rest)>;

// Replace-all the plain way: left to right, replaced text not searched again,
// one byte further after a kept occurrence.
void PlainReplaceAll(std::string& t, const std::string& s, const std::string& r, const TKeep* replace = nullptr) {
  size_t from = 0;
  for (;;) {
    const size_t p = t.find(s, from);
    if (p == std::string::npos) return;
    if (replace && !(*replace)(std::string_view(t).substr(p + s.size()))) {
      from = p + 1;
      continue;
    }
    t.replace(p, s.size(), r);
    from = p + r.size();
  }
}

std::string PlainFormat(std::string w, const std::vector<TSource>& args) {
  const std::string percent(1, '\0'), mark(1, '\x01');
  PlainReplaceAll(w, "%%", percent);
  const TKeep notBeforeDigit = [](std::string_view rest) { return rest.empty() || rest[0] < '0' || rest[0] > '9'; };
  for (size_t i = 0; i < args.size(); ++i)
    PlainReplaceAll(w, "%" + std::to_string(i + 1), mark + args[i].answer.StrValue, &notBeforeDigit);
  PlainReplaceAll(w, mark, "");
  PlainReplaceAll(w, percent, "%");
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<TSource> args(in.ConsumeIntegralInRange<size_t>(0, 12));
  for (TSource& a : args) a.answer = StringValue(in.ConsumeRandomLengthString(256));
  const std::string mask = in.ConsumeRemainingBytesAsString();

  EnableDispatch();
  THIFormatStr format;
  format.Mask = mask;
  format.SetCount(static_cast<int>(args.size()));
  for (size_t i = 0; i < args.size(); ++i) format.dataArg[i] = args[i].link();
  TTextRecorder sink;
  format.onFormatted = sink.Point();
  FireNull(Link<&THIFormatStr::doString>(&format));

  const std::string expected = PlainFormat(mask, args);
  FUZZ_CHECK(sink.texts.size() == 1, mask);
  FUZZ_CHECK(sink.texts.back() == expected, mask);
  FUZZ_CHECK(format.Text() == expected, mask);
  return 0;
}
