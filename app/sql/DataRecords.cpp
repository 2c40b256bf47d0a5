/*
 * Reads the lines of an SQL script back into records in one pass. Write tries ParseRow on each
 * line: a row goes through Record to the sink as one CSV or JSON line, a comment line goes to the
 * second sink, and other lines are dropped. The fields of a TRow are views into the source line,
 * so they must not outlive its storage, and after a failed ParseRow they may be half filled. A
 * sink that returns false ends the pass at once.
 */
#include "DataRecords.h"

#include "DisplayText.h"
#include "hiDropRow.h"

namespace {

constexpr const char* kFieldNames[5] = {"mobId", "itemId", "chance", "min", "max"};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsComment(std::string_view line) { return line.size() >= 3 && line.substr(0, 3) == "-- "; }

}  // namespace

bool TDataRecords::ParseRow(std::string_view line, TRow& row) {
  if (line.size() < 3 || line.front() != '(') return false;
  const size_t close = line.find(')');
  // A character must follow the bracket, which also keeps close + 2 within the line: "(1, 2, 0.5,
  // 1, 3)," has 18 characters and close is 16, so rest starts at 18 and is empty.
  if (close == std::string_view::npos || close + 1 >= line.size()) return false;
  if (line[close + 1] != ',' && line[close + 1] != ';') return false;
  std::string_view rest = line.substr(close + 2);
  row.Name = {};
  if (!rest.empty()) {
    if (rest.substr(0, 4) != " -- ") return false;
    row.Name = rest.substr(4);
  }
  std::string_view inner = line.substr(1, close - 1);
  for (int i = 0; i < 5; ++i) {
    const size_t comma = i < 4 ? inner.find(',') : std::string_view::npos;
    // The first four fields need a comma after them; a sixth value would stay inside the fifth
    // field and meet the number check.
    if ((i < 4) == (comma == std::string_view::npos)) return false;
    row.Field[i] = TrimBlanks(inner.substr(0, comma));
    if (i < 4) inner.remove_prefix(comma + 1);
    const bool plain = i == 2 ? THIDropRow::IsPlainDecimal(row.Field[i]) : THIDropRow::IsPlainInteger(row.Field[i]);
    if (!plain) return false;
  }
  return true;
}

std::string TDataRecords::JsonNumber(std::string_view number) {
  std::string out;
  // The sign is set aside so the zeros behind it can go: -007.5 gives -7.5, while 0.5 and a lone 0
  // keep their zero.
  if (!number.empty() && number.front() == '-') {
    out.push_back('-');
    number.remove_prefix(1);
  }
  while (number.size() > 1 && number[0] == '0' && number[1] != '.') number.remove_prefix(1);
  out.append(number);
  return out;
}

std::string TDataRecords::JsonText(std::string_view bytes) {
  const std::string utf8 = IsValidUtf8(bytes) ? std::string(bytes) : BytesToDisplay(bytes).toUtf8().toStdString();
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be negative and
    // pass for control characters.
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (b < 0x20 || b == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string TDataRecords::CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool TDataRecords::Record(const TRow& row, const TScriptSink& sink) {
  std::string line;
  if (format_ == TDataFormat::Csv) {
    for (int i = 0; i < 5; ++i) {
      if (i > 0) line.push_back(',');
      line.append(row.Field[i]);
    }
    if (names_) line += "," + CsvField(row.Name);
    line += "\r\n";
  } else {
    line.push_back('{');
    for (int i = 0; i < 5; ++i) {
      if (i > 0) line.push_back(',');
      line += std::string("\"") + kFieldNames[i] + "\":" + JsonNumber(row.Field[i]);
    }
    if (names_) line += ",\"name\":\"" + JsonText(row.Name) + "\"";
    line += "}\n";
  }
  // Counted before the sink answers, so a refused record is included.
  ++records_;
  return sink(line);
}

bool TDataRecords::Write(const TLineSource& lines, const TScriptSink& sink, const TScriptSink& comments) {
  comments_ = 0;
  records_ = 0;
  // The header line goes out even when no row follows.
  if (format_ == TDataFormat::Csv &&
      !sink(names_ ? "mobId,itemId,chance,min,max,name\r\n" : "mobId,itemId,chance,min,max\r\n"))
    return false;
  TRow row;
  for (size_t i = 0; i < lines.Count; ++i) {
    const std::string_view line = lines.Line(i);
    if (ParseRow(line, row)) {
      if (!Record(row, sink)) return false;
    } else if (IsComment(line)) {
      // The id and title before an NPC's own INSERT belong to the SQL.
      if (i + 1 < lines.Count && lines.Line(i + 1) == kInsertHead) continue;
      ++comments_;
      if (!comments(std::string(line) + "\n")) return false;
    }
  }
  return true;
}
