// The SQL list as one script that runs as it is, written line by line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What shapes a script beyond the list's own lines; plain data, so that a
// caller can keep it beside the lines (a batch journal, for instance).
struct TScriptOptions {
  // Deletes the rows of the delivered NPCs before inserting, in one transaction.
  bool Replace = false;
  // Rows carry their item's name as a comment, each NPC's rows their own INSERT.
  bool Names = false;
  // NPC ids of the pages delivered whole, in page order (ids of VALUES rows
  // loaded from a drop file count as delivered). Used by Replace.
  std::vector<std::string> DeliveredIds{};
  // The table the script creates and fills: empty for droplist, written as it
  // always was; otherwise a plain identifier (IsPlainTableName), backquoted
  // in the CREATE TABLE, every INSERT and replace mode's DELETE.
  std::string Table{};
  // The script has no CREATE TABLE statement (nor the blank line after it).
  bool NoCreate = false;
};

// A table name the script may use: a letter or '_', then letters, digits and
// '_', at most 64 characters in all (ASCII only).
bool IsPlainTableName(std::string_view name);

// The lines of a list, read one at a time: Count of them, Line(i) for each.
struct TLineSource {
  size_t Count = 0;
  std::function<std::string_view(size_t)> Line;
};

// Receives the script piece by piece; false stops the writing.
using TScriptSink = std::function<bool(std::string_view)>;

// No statement of a script is larger than this; a list whose statements fit
// keeps its exact bytes.
constexpr size_t kMaxStatementBytes = size_t{1} << 20;

// The INSERT head a statement of rows begins with.
extern const std::string_view kInsertHead;
// The first line of the header's CREATE TABLE statement.
extern const std::string_view kCreateHead;
// The INSERT head for a table (see TScriptOptions::Table).
std::string InsertHeadFor(const std::string& table);

// Writes the lines joined by CR LF into sink. The lines are kept as they are
// except where the script could not run as it stands:
// - the last VALUES row ("(" … "),", an optional "-- " comment after it) of a
//   statement gets ";" for its comma where the list ends or another INSERT
//   head follows; an INSERT head (a line ending with the keyword VALUES) that
//   no row follows becomes a comment line;
// - VALUES rows that come after a finished statement (a line ending with ";")
//   get a new INSERT head first;
// - where the next row would make its INSERT larger than kMaxStatementBytes,
//   the row before ends the statement and a new head follows.
// With options.Table, the header's CREATE TABLE line and every INSERT head
// name that table; with options.NoCreate the CREATE TABLE statement (from
// kCreateHead to the line ending with ";") and the blank line after it are
// left out.
// With options.Replace, "START TRANSACTION;" and DELETE statements for the
// delivered ids come before the first INSERT, "COMMIT;" at the end, and a
// VALUES row of an NPC that was not delivered becomes a comment line (its
// older rows stay in the table). False when the sink refused a piece.
bool WriteScript(const TLineSource& lines, const TScriptOptions& options, const TScriptSink& sink);

// The whole script in one string.
std::string WholeScript(const TLineSource& lines, const TScriptOptions& options = {});
std::string WholeScript(const std::vector<std::string>& lines, const TScriptOptions& options = {});

// The NPC id of a VALUES row line (its first field); empty for another line.
std::string_view RowNpcId(std::string_view line);
