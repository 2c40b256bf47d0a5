// The VALUES rows of a script as data: CSV (RFC 4180, CR LF line ends, a
// header line) or JSON Lines (one object a line, LF). Each row gives one
// record with the fields mobId, itemId, chance, min and max, plus name when
// names are asked for (the name the row carries as its comment, empty
// without). In CSV the fields are the row's own bytes; in JSON the numbers
// are JSON numbers with the row's digits (leading zeros, which JSON does not
// allow, left out) and the name a JSON string (bytes that are no UTF-8 taken
// as Windows-1251, as the window shows them).
//
// The comment lines of the script (failed pages, rows that could not be
// VALUES rows) go to the comment sink, one a line with "\n" after it; the
// comment that heads an NPC's own INSERT when names are asked for (its id
// and page title) is no such line and is left out with the SQL around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "SqlScript.h"

enum class TDataFormat { Sql, Csv, Jsonl };

class TDataRecords {
 public:
  TDataRecords(TDataFormat format, bool names) : format_(format), names_(names) {}

  // Writes the records of lines into sink and their comment lines into
  // comments; false when a sink refused a piece.
  bool Write(const TLineSource& lines, const TScriptSink& sink, const TScriptSink& comments);
  size_t Comments() const { return comments_; }  // comment lines the last Write found
  size_t Records() const { return records_; }

  // A row line's fields: true for "(a, b, c, d, e)," or ... ");" with an
  // optional " -- name" after it, the five fields plain numbers.
  struct TRow {
    std::string_view Field[5];
    std::string_view Name;
  };
  static bool ParseRow(std::string_view line, TRow& row);
  // A plain number as JSON writes it: its leading zeros left out.
  static std::string JsonNumber(std::string_view number);
  // The bytes as the contents of a JSON string (without the quotes).
  static std::string JsonText(std::string_view bytes);
  // A CSV field: quoted (quotes doubled) when it holds a comma, a quote, CR or LF.
  static std::string CsvField(std::string_view text);

 private:
  bool Record(const TRow& row, const TScriptSink& sink);

  const TDataFormat format_;
  const bool names_;
  size_t comments_ = 0;
  size_t records_ = 0;
};
