// TListNote: "Открыть базу" says what it loaded. The file chosen in the open
// dialog passes through on its way to the NPC list; once the list has taken
// it, the progress line shows the file's name and its entries (lines that are
// not blank), or why the list stayed as it was: no such file, or a file that
// cannot be read.
#pragma once

#include <string>

#include "Share.h"

class THIStrList;

class TListNote {
 public:
  explicit TListNote(const THIStrList& list);

  // ---- event points
  TPointLink onOpen;    // String: the file, to the list's doLoad (at once)
  TPointLink onLoaded;  // NULL: the list took the file
  TPointLink onNote;    // String: the text for the progress line

  // ---- methods
  void doOpen(TData& d, uint16_t index);    // String: the file chosen
  void doLoaded(TData& d, uint16_t index);  // the list's onLoad

  // The note after a file was asked for: entries when it was read, else why not.
  static std::string NoteFor(const std::string& path, bool read, int entries);

 private:
  const THIStrList& list_;
  bool loaded_ = false;
};
