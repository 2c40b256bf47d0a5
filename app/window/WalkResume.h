// TWalkResume: going on with a walk that did not end, from the first entry
// that has not ended, instead of from the top of the list.
//
// A walk that was stopped, or one carried over from an earlier run (a crash or
// a close in the middle of a walk), leaves a point to go on from: the NPC
// list and the number of entries done. While the list in the window is that
// list and no walk runs, a button "Продолжить перебор (с k+1 из N)" below the
// SQL list goes on from there; the start button still starts from the top.
// After the walk stopped by itself (blocked pages, a site that did not
// answer), it goes on with the first page of the run that stopped it, and the
// lines those pages added go from the list first, so the script is the one a
// walk without the stop gives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Share.h"

class QPushButton;
class QWidget;
class THIStrList;
class THIWalk;

class TWalkResume {
 public:
  // A walk to go on with: its list's lines and the entries done.
  struct TPoint {
    std::vector<std::string> Lines;
    int32_t Done = 0;
    int32_t Entries = 0;
  };

  TWalkResume(THIWalk& walk, THIStrList& list, QWidget* form);
  ~TWalkResume();
  TWalkResume(const TWalkResume&) = delete;
  TWalkResume& operator=(const TWalkResume&) = delete;

  // ---- event points
  TPointLink onCaption;  // the walk's caption for the start button, passed on (tail)

  // ---- methods
  void doCaption(TData& d, uint16_t index);  // the walk's caption changed
  void doRefresh(TData& d, uint16_t index);  // the list or the walk changed

  // Offers to go on with lines after done entries: the list is put into the window.
  void Offer(const TPoint& point);
  // Where a walk started now would go on from; none when there is nothing left.
  std::optional<TPoint> Unfinished() const;
  // Goes on with the walk (the continue button's click).
  void Continue();
  // The number of entries (lines that are not blank) of lines.
  static int32_t CountEntries(const std::vector<std::string>& lines);
  static std::string Caption(const TPoint& point);

  QPushButton* Button() const { return button_; }

  // The rows and failed pages the list shows, which a continued walk counts
  // from; without it the continued walk counts its own alone.
  std::function<std::pair<int32_t, int32_t>()> ShownFigures;
  // Takes these lines off the end of the SQL list, when it ends with them.
  std::function<void(const std::vector<std::string>&)> DropLastLines;

 private:
  void Refresh();

  THIWalk& walk_;
  THIStrList& list_;
  QPushButton* button_;
  std::optional<TPoint> offer_;         // carried over; wins until a walk starts
  std::vector<std::string> walkLines_;  // the list of the walk that started last
};
