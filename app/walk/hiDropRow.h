// Last step of turning a loot item into an SQL row.
//
// The row arrives as "(npc, item, chance, min, max),". Only a chance that is
// exactly -1 is handed to onChance, whose receiver (a replace component that
// puts in the zero-drop text) answers in the same record; no other field is
// touched, so an item id -1275 or a chance -12.5 stays as it is. A row whose
// five fields are not plain numbers, or do not fit the droplist table's
// columns (int(11) for the ids and counts, FLOAT for the chance), never
// becomes a VALUES row: it goes on as an SQL comment line with every control
// character turned into a space.
#pragma once

#include "Share.h"

class THIDropRow {
 public:
  // ---- event points
  TPointLink onChance;  // the text "-1"; the receiver leaves the chance to use in the record
  TPointLink onResult;  // the finished line: a VALUES row or a comment

  // ---- data points
  TPointLink dataRow;  // the row text (unlinked: the incoming value)

  // ---- methods
  void doRow(TData& d, uint16_t index);

  // Exposed for tests: the checks a row must pass.
  static bool IsPlainInteger(std::string_view s);
  static bool IsPlainDecimal(std::string_view s);
  // A plain integer within -2147483648 ... 2147483647.
  static bool FitsInt(std::string_view s);
  // A plain decimal of magnitude at most 3.402823466e38.
  static bool FitsFloat(std::string_view s);
  static std::string CommentLine(std::string_view row);
};
