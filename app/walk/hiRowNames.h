// Names in the rows of a page, while Enabled is on. The page's text, its loot
// sections and its item blocks pass through on their way to the finders (each
// passed on unchanged); meanwhile the page's title and, after each item block,
// the item's name ("n":"…" in the loot data) are noted. A VALUES row that then
// comes to doRow gets " -- <name>" after it; before the first VALUES row of a
// page, "-- <NPC id>: <title>" (when the page has a title) and an INSERT head
// go out through onHead, so each NPC's rows are a statement of their own.
// A name is the text its JSON string stands for (escapes decoded), a title
// the text its HTML stands for (character references decoded). Both are then
// made safe for a "-- " comment: control characters, also decoded ones,
// become spaces (nothing else can end such a comment) and they are cut to
// kMaxText bytes. Off, every point passes its value on and notes nothing.
#pragma once

#include <string>
#include <string_view>

#include "Share.h"

class THIRowNames {
 public:
  static constexpr size_t kMaxText = 200;

  // ---- properties
  bool Enabled = false;

  // ---- event points
  TPointLink onPage;     // the page text, passed on (tail)
  TPointLink onSection;  // a loot section, passed on (tail)
  TPointLink onItem;     // an item block, passed on (tail)
  TPointLink onRow;      // the line, with the name when it is a VALUES row (tail)
  TPointLink onHead;     // String: a line that goes before a page's first row

  // ---- methods
  void doPage(TData& d, uint16_t index);
  void doSection(TData& d, uint16_t index);
  void doItem(TData& d, uint16_t index);
  void doRow(TData& d, uint16_t index);

  // The text as it may stand in a "-- " comment.
  static std::string CommentSafe(std::string_view text);
  // The text between the first "<title>" and the "</title>" after it; empty without.
  static std::string_view TitleOf(std::string_view page);

 private:
  std::string title_;
  std::string section_;
  size_t cursor_ = 0;  // where the item finder goes on looking in section_
  std::string name_;
  bool headed_ = false;  // the page's first row has had its head lines
};
