// The row check, as the schema links it: the zero-drop text comes from a
// replace component answering on onChance. Input: the zero-drop text, a line
// feed, then the row text (which may hold further line feeds).
//
// Checked: one line comes out; it is a VALUES row of five plain numbers in
// range or a comment line without control characters; a VALUES row is the
// incoming row itself, with the chance swapped for the zero-drop text only
// where the chance was exactly -1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "TextRecorder.h"
#include "fuzz_check.h"
#include "hiDropRow.h"
#include "hiReplace.h"

namespace {

std::string Expected(const std::string& row, const std::string& zero) {
  std::string_view f[5];
  if (!fuzz_check::SplitValuesRow(row, f) || f[2] != "-1") return row;
  std::string out = "(";
  for (int i = 0; i < 5; ++i) {
    if (i) out += ", ";
    out += i == 2 ? std::string_view(zero) : f[i];
  }
  return out + "),";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lf = input.find('\n');
  const std::string zero = lf == std::string::npos ? std::string() : input.substr(0, lf);
  const std::string row = lf == std::string::npos ? input : input.substr(lf + 1);

  EnableDispatch();
  THIReplace zeroChance;
  zeroChance.SubStr = "-1";
  zeroChance.DestStr = zero;
  THIDropRow dropRow;
  TTextRecorder out;
  dropRow.onChance = Link<&THIReplace::doReplace>(&zeroChance);
  dropRow.onResult = out.Point();
  FireString(Link<&THIDropRow::doRow>(&dropRow), row);

  FUZZ_CHECK(out.texts.size() == 1, row);
  const std::string& line = out.texts.front();
  fuzz_check::CheckDropLine(line);
  if (line.substr(0, 3) != "-- ") FUZZ_CHECK(line == Expected(row, zero), line);
  return 0;
}
