#include "SqlScript.h"

#include <unordered_set>

#include "hiDropRow.h"

const std::string_view kInsertHead = "INSERT INTO droplist (mobId, itemId, chance, min, max) VALUES";
const std::string_view kCreateHead = "CREATE TABLE IF NOT EXISTS `droplist` (";

bool IsPlainTableName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && (i == 0 || c < '0' || c > '9')) return false;
  }
  return true;
}

std::string InsertHeadFor(const std::string& table) {
  if (table.empty()) return std::string(kInsertHead);
  return "INSERT INTO `" + table + "` (mobId, itemId, chance, min, max) VALUES";
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kComment = "-- ";
constexpr size_t npos = std::string_view::npos;

// A blank line, or a "-- " or "#" comment: nothing the server runs.
bool IsInert(std::string_view line) {
  const std::string_view t = TrimBlanksAndTabs(line);
  if (t.empty() || t.front() == '#') return true;
  return t.size() >= 3 && t.substr(0, 2) == "--" && (t[2] == ' ' || t[2] == '\t');
}

// Where a VALUES row's terminator stands: the ',' or ';' right after a ')'
// that only blanks or a comment follow. npos when the line is no row.
size_t RowTerminator(std::string_view line) {
  if (line.size() < 3 || line.front() != '(') return npos;
  for (size_t p = line.find(')'); p != npos && p + 1 < line.size(); p = line.find(')', p + 1)) {
    if (line[p + 1] != ',' && line[p + 1] != ';') continue;
    const std::string_view rest = line.substr(p + 2);
    if (rest.empty() || ((rest.front() == ' ' || rest.front() == '\t') && IsInert(rest))) return p + 1;
  }
  return npos;
}

// Ends with the keyword VALUES, in any case, after a blank or ")" or alone.
bool EndsWithValues(std::string_view line) {
  constexpr std::string_view kValues = "values";
  const std::string_view t = TrimBlanksAndTabs(line);
  if (t.size() < kValues.size()) return false;
  const std::string_view tail = t.substr(t.size() - kValues.size());
  for (size_t i = 0; i < kValues.size(); ++i)
    if ((tail[i] | 0x20) != kValues[i]) return false;
  if (t.size() == kValues.size()) return true;
  const char before = t[t.size() - kValues.size() - 1];
  return before == ' ' || before == '\t' || before == ')';
}

// An id as a number compares: "007" and "7" name the same NPC.
std::string_view CanonicalId(std::string_view id) {
  const bool negative = !id.empty() && id.front() == '-';
  std::string_view digits = negative ? id.substr(1) : id;
  const size_t first = digits.find_first_not_of('0');
  if (first == npos) return "0";
  return negative ? id : digits.substr(first);
}

enum class TKind { Inert, OpenRow, ClosedRow, Head, Other, End };

class TScriptWriter {
 public:
  TScriptWriter(const TLineSource& lines, const TScriptOptions& options, const TScriptSink& sink)
      : lines_(lines), options_(options), sink_(sink), head_(InsertHeadFor(options.Table)) {
    if (!options_.Replace) return;
    for (const std::string& id : options_.DeliveredIds)
      if (THIDropRow::FitsInt(id)) delivered_.insert(CanonicalId(id));
    // The transaction begins after the statement before the first row, so
    // that the comments and heads that lead to the row stay with it.
    size_t row = 0;
    while (row < lines_.Count && !IsRow(Classify(row))) ++row;
    if (row == lines_.Count) return;  // no row: it comes at the end
    beginAt_ = row;
    while (beginAt_ > 0 && (Classify(beginAt_ - 1) == TKind::Inert || Classify(beginAt_ - 1) == TKind::Head))
      --beginAt_;
  }

  bool Write() {
    for (size_t i = 0; i < lines_.Count && ok_; ++i) WriteLine(i);
    if (options_.Replace) {
      BeginTransaction();
      Put({}, "COMMIT;");
    }
    return ok_;
  }

 private:
  std::string_view Line(size_t i) const { return lines_.Line(i); }

  TKind Classify(size_t i) const {
    if (i >= lines_.Count) return TKind::End;
    const std::string_view line = Line(i);
    if (IsInert(line)) return TKind::Inert;
    const size_t term = RowTerminator(line);
    if (term != npos) {
      if (options_.Replace && !delivered_.count(CanonicalId(RowNpcId(line)))) return TKind::Inert;
      return line[term] == ',' ? TKind::OpenRow : TKind::ClosedRow;
    }
    return EndsWithValues(line) ? TKind::Head : TKind::Other;
  }

  // The next line the server runs after line i, and the bytes of the inert
  // lines between (each with its line end) as they are written.
  size_t NextStatementLine(size_t i, size_t& between) const {
    between = 0;
    size_t j = i + 1;
    for (; Classify(j) == TKind::Inert; ++j) between += kLineEnd.size() + WrittenSize(j);
    return j;
  }

  size_t WrittenSize(size_t i) const {
    const std::string_view line = Line(i);
    return IsInert(line) ? line.size() : kComment.size() + line.size();
  }

  static bool IsRow(TKind kind) { return kind == TKind::OpenRow || kind == TKind::ClosedRow; }

  void WriteLine(size_t i) {
    if (i == beginAt_) BeginTransaction();
    const std::string_view line = Line(i);
    switch (Classify(i)) {
      case TKind::Inert:
        // A row of an NPC that was not delivered keeps the table's older rows.
        Put(IsInert(line) ? std::string_view() : kComment, line);
        Grow(WrittenSize(i));
        break;
      case TKind::Head: {
        size_t between = 0;
        const size_t j = NextStatementLine(i, between);
        const TKind next = Classify(j);
        if (next == TKind::Head || next == TKind::End) {
          Put(kComment, line);  // no row follows: it would not run
          break;
        }
        if (line.size() + between + kLineEnd.size() + Line(j).size() > kMaxStatementBytes) {
          // The comments before the first row would make the statement too
          // large: its row gets a head of its own after them.
          Put(kComment, line);
          open_ = false;
          afterEnd_ = true;
          break;
        }
        BeginTransaction();
        Put({}, line);
        open_ = true;
        afterEnd_ = false;
        statement_ = line.size();
        break;
      }
      case TKind::OpenRow:
      case TKind::ClosedRow: WriteRow(i, line); break;
      default:
        Put({}, line);
        open_ = false;
        afterEnd_ = !TrimBlanksAndTabs(line).empty() && TrimBlanksAndTabs(line).back() == ';';
        break;
    }
  }

  void WriteRow(size_t i, std::string_view line) {
    BeginTransaction();
    if (!open_ && afterEnd_) {
      Put({}, head_);
      open_ = true;
      statement_ = head_.size();
    }
    Grow(line.size());
    const size_t term = RowTerminator(line);
    bool ends = line[term] == ';';
    if (!ends) {
      size_t between = 0;
      const size_t j = NextStatementLine(i, between);
      const TKind next = Classify(j);
      const bool nextIsRow = IsRow(next);
      ends = next == TKind::End || next == TKind::Head ||
             (open_ && nextIsRow && statement_ + between + kLineEnd.size() + Line(j).size() > kMaxStatementBytes);
    }
    if (ends && line[term] == ',') {
      Put({}, line.substr(0, term));
      Piece(";");
      Piece(line.substr(term + 1));
    } else {
      Put({}, line);
    }
    if (ends) {
      open_ = false;
      afterEnd_ = true;
    }
  }

  void BeginTransaction() {
    if (!options_.Replace || begun_) return;
    begun_ = true;
    Put({}, "START TRANSACTION;");
    const std::string kDelete = options_.Table.empty() ? std::string("DELETE FROM droplist WHERE mobId IN (")
                                                       : "DELETE FROM `" + options_.Table + "` WHERE mobId IN (";
    constexpr std::string_view kEnd = ");";
    std::unordered_set<std::string_view> seen;
    std::string statement;
    for (const std::string& id : options_.DeliveredIds) {
      if (!THIDropRow::FitsInt(id) || !seen.insert(CanonicalId(id)).second) continue;
      if (!statement.empty() && statement.size() + 2 + id.size() + kEnd.size() > kMaxStatementBytes) {
        Put({}, statement + std::string(kEnd));
        statement.clear();
      }
      statement += statement.empty() ? std::string(kDelete) : std::string(", ");
      statement += id;
    }
    if (!statement.empty()) Put({}, statement + std::string(kEnd));
  }

  void Grow(size_t bytes) {
    if (open_) statement_ += kLineEnd.size() + bytes;
  }

  // A new line: the line end before it (none before the first), then prefix and text.
  void Put(std::string_view prefix, std::string_view text) {
    if (written_) Piece(kLineEnd);
    written_ = true;
    if (!prefix.empty()) Piece(prefix);
    Piece(text);
  }

  void Piece(std::string_view text) {
    if (ok_ && !text.empty()) ok_ = sink_(text);
  }

  const TLineSource& lines_;
  const TScriptOptions& options_;
  const TScriptSink& sink_;
  const std::string head_;
  std::unordered_set<std::string_view> delivered_;
  size_t beginAt_ = npos;  // the line the transaction begins before
  bool ok_ = true;
  bool written_ = false;
  bool begun_ = false;
  bool open_ = false;      // inside an INSERT that takes more rows
  bool afterEnd_ = false;  // a line ending with ";" ended the last statement
  size_t statement_ = 0;   // bytes of the open INSERT so far
};

}  // namespace

std::string_view RowNpcId(std::string_view line) {
  if (RowTerminator(line) == npos) return {};
  const std::string_view inner = line.substr(1);
  return TrimBlanksAndTabs(inner.substr(0, inner.find(',')));
}

namespace {

// The list's lines as a script for another table, or without its CREATE
// TABLE: the header's lines renamed or left out, every other line as it is.
class TShapedLines {
 public:
  TShapedLines(const TLineSource& lines, const TScriptOptions& options)
      : lines_(lines),
        create_(options.Table.empty() ? std::string(kCreateHead)
                                      : "CREATE TABLE IF NOT EXISTS `" + options.Table + "` ("),
        head_(InsertHeadFor(options.Table)) {
    if (!options.NoCreate) return;
    size_t first = 0;
    while (first < lines_.Count && lines_.Line(first) != kCreateHead) ++first;
    if (first == lines_.Count) return;
    size_t last = first;
    while (last < lines_.Count &&
           (TrimBlanksAndTabs(lines_.Line(last)).empty() || TrimBlanksAndTabs(lines_.Line(last)).back() != ';'))
      ++last;
    if (last == lines_.Count) return;  // no statement that ends: nothing is left out
    if (last + 1 < lines_.Count && TrimBlanksAndTabs(lines_.Line(last + 1)).empty()) ++last;
    skipFrom_ = first;
    skipped_ = last - first + 1;
  }

  TLineSource Source() const {
    return TLineSource{lines_.Count - skipped_, [this](size_t i) { return Line(i); }};
  }

 private:
  std::string_view Line(size_t i) const {
    const std::string_view line = lines_.Line(i < skipFrom_ ? i : i + skipped_);
    if (line == kInsertHead) return head_;
    if (line == kCreateHead) return create_;
    return line;
  }

  const TLineSource& lines_;
  const std::string create_;
  const std::string head_;
  size_t skipFrom_ = 0;
  size_t skipped_ = 0;
};

}  // namespace

bool WriteScript(const TLineSource& lines, const TScriptOptions& options, const TScriptSink& sink) {
  if (options.Table.empty() && !options.NoCreate) return TScriptWriter(lines, options, sink).Write();
  const TShapedLines shaped(lines, options);
  return TScriptWriter(shaped.Source(), options, sink).Write();
}

std::string WholeScript(const TLineSource& lines, const TScriptOptions& options) {
  std::string script;
  WriteScript(lines, options, [&script](std::string_view piece) {
    script += piece;
    return true;
  });
  return script;
}

std::string WholeScript(const std::vector<std::string>& lines, const TScriptOptions& options) {
  return WholeScript(TLineSource{lines.size(), [&lines](size_t i) { return std::string_view(lines[i]); }}, options);
}
