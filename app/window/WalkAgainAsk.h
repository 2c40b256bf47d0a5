// TWalkAgainAsk: asks before a walk over NPCs whose lines are in the SQL list
// already, so that walking a list again does not double their drops.
//
// A click of the start button comes to doWalk. While a walk runs, or when no
// NPC of the list's entries has a line in the SQL list (a VALUES row, a
// failed page's line, a names head), it goes on at once (onWalk). Otherwise a
// box asks: "Заменить" takes those NPCs' earlier lines out of the list (the
// deletion can be undone with Ctrl+Z) and starts, "Оставить оба" starts with
// the lines kept, "Отмена" starts nothing.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "Share.h"

class QWidget;
class TDropListEdit;
class THIListBox;
class THIStrList;
class THIWalk;

class TWalkAgainAsk {
 public:
  // base: the NPC page base address the entries' addresses are made with.
  TWalkAgainAsk(const THIWalk& walk, const THIStrList& list, const THIListBox& lines, TDropListEdit& edit,
                std::string base, QWidget* owner);

  // ---- event points
  TPointLink onWalk;  // the click, passed on when the walk may start or stop (tail)

  // ---- methods
  void doWalk(TData& d, uint16_t index);

  enum class TAnswer { Replace, Keep, Cancel };
  // The NPC ids of the entries whose lines are in the SQL list, in list order.
  std::vector<std::string> IdsInList() const;
  // The NPC id a list entry's page is reported under: every '/' the base
  // address, then every base address taken out, as the schema makes it.
  static std::string EntryId(const std::string& entry, const std::string& base);
  // The lines without those of these NPCs: their VALUES rows and row comment
  // lines, their "-- <id>: …" lines and the INSERT head after such a line.
  // The first headerRows lines stay.
  static std::vector<std::string> Without(const std::vector<std::string>& lines, int headerRows,
                                          const std::unordered_set<std::string>& ids);

 private:
  TAnswer Ask(const std::vector<std::string>& ids) const;

  const THIWalk& walk_;
  const THIStrList& list_;
  const THIListBox& lines_;
  TDropListEdit& edit_;
  std::string base_;
  QWidget* owner_;
};
