/*
 * Guards the start of a walk against doubling SQL lines the list already holds for the same NPCs.
 * doWalk collects the ids common to the SQL list and the NPC list, asks the user when there are
 * some, and on Replace hands the filtered lines to the edit object before the click goes on.
 * Finding and removing lines read ids with the same two helpers, RowId and CommentId, so a change
 * to either affects both what is asked about and what is taken out.
 */
#include "WalkAgainAsk.h"

#include <QMessageBox>
#include <QPushButton>

#include "DropListEdit.h"
#include "Language.h"
#include "ModalDialog.h"
#include "SqlScript.h"
#include "hiListBox.h"
#include "hiStrList.h"
#include "hiWalk.h"

namespace {

// The id of a "-- <id>: …" line (a failed page, a names head), else empty.
std::string_view CommentId(std::string_view line) {
  if (line.rfind("-- ", 0) != 0) return {};
  // The search starts after the "-- " prefix, so "-- 448: text" gives "448"; without a ": " the
  // line has no id.
  const size_t colon = line.find(": ", 3);
  return colon == std::string_view::npos ? std::string_view() : line.substr(3, colon - 3);
}

// The id of a VALUES row, or of a row made a comment line ("-- (" and the row).
std::string_view RowId(std::string_view line) {
  const std::string_view id = RowNpcId(line);
  if (!id.empty() || line.rfind("-- (", 0) != 0) return id;
  const std::string_view row = line.substr(4);
  // "-- (448, 1)" leaves "448, 1)" and gives "448"; with no comma, min turns npos into the whole
  // rest.
  return row.substr(0, std::min(row.find(','), row.size()));
}

}  // namespace

TWalkAgainAsk::TWalkAgainAsk(const THIWalk& walk, const THIStrList& list, const THIListBox& lines, TDropListEdit& edit,
                             std::string base, QWidget* owner)
    : walk_(walk), list_(list), lines_(lines), edit_(edit), base_(std::move(base)), owner_(owner) {}

std::string TWalkAgainAsk::EntryId(const std::string& entry, const std::string& base) {
  std::string address = entry;
  // With the entry "/448", the slash becomes the base address, which the next step takes out
  // again, leaving "448".
  ReplaceAll(address, "/", base);
  ReplaceAll(address, base, "");
  return address;
}

std::vector<std::string> TWalkAgainAsk::IdsInList() const {
  // The set holds views into the list's own text, so the lines must not change while it is in use.
  std::unordered_set<std::string_view> inList;
  const int count = lines_.LineCount();
  for (int i = edit_.HeaderRows(); i < count; ++i) {
    const std::string_view line = lines_.LineView(i);
    std::string_view id = RowId(line);
    if (id.empty()) id = CommentId(line);
    if (!id.empty()) inList.insert(id);
  }
  std::vector<std::string> ids;
  if (inList.empty()) return ids;
  std::unordered_set<std::string> named;
  for (const std::string& entry : THIWalk::WalkedEntries(list_.Lines())) {
    std::string id = EntryId(entry, base_);
    // The insert copies the id before the move and fails on a repeat, so an NPC entered twice is
    // named once.
    if (inList.count(id) != 0 && named.insert(id).second) ids.push_back(std::move(id));
  }
  return ids;
}

std::vector<std::string> TWalkAgainAsk::Without(const std::vector<std::string>& lines, int headerRows,
                                                const std::unordered_set<std::string>& ids) {
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  bool headed = false;  // the line before was a taken names head
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (static_cast<int>(i) < headerRows) {
      kept.push_back(line);
      continue;
    }
    // The flag covers only the line directly after a removed comment line; it is read, then
    // cleared, so a later INSERT head stays.
    const bool head = headed && line == kInsertHead;
    headed = false;
    if (head) continue;
    // Rows are tested first because a commented row holding ": " would otherwise pass for an id
    // comment.
    const std::string_view row = RowId(line);
    if (!row.empty()) {
      if (ids.count(std::string(row)) == 0) kept.push_back(line);
      continue;
    }
    const std::string_view comment = CommentId(line);
    if (!comment.empty() && ids.count(std::string(comment)) != 0) {
      headed = true;
      continue;
    }
    kept.push_back(line);
  }
  return kept;
}

TWalkAgainAsk::TAnswer TWalkAgainAsk::Ask(const std::vector<std::string>& ids) const {
  std::string some;
  for (size_t i = 0; i < ids.size() && i < 5; ++i) some += (i == 0 ? "" : ", ") + ids[i];
  if (ids.size() > 5) some += ", …";
  QMessageBox box(QMessageBox::Question, QString::fromUtf8("Dropminer"),
                  TrQ("TWalkAgainAsk",
                      "В списке SQL уже есть строки %1 NPC из этого перебора (%2). Заменить их прежние "
                      "строки и строки ошибок новыми, оставить и те и другие (строки повторятся), или "
                      "отменить перебор?")
                      .arg(ids.size())
                      .arg(QString::fromStdString(some)),
                  QMessageBox::NoButton, owner_);
  QPushButton* replace = box.addButton(TrQ("TWalkAgainAsk", "Заменить"), QMessageBox::AcceptRole);
  QPushButton* keep = box.addButton(TrQ("TWalkAgainAsk", "Оставить оба"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(TrQ("TWalkAgainAsk", "Отмена"), QMessageBox::RejectRole);
  box.setDefaultButton(replace);
  // Escape counts as a click on this button, so dismissing the box starts nothing.
  box.setEscapeButton(cancel);
  RunModalDialog(box);
  if (box.clickedButton() == replace) return TAnswer::Replace;
  if (box.clickedButton() == keep) return TAnswer::Keep;
  return TAnswer::Cancel;
}

void TWalkAgainAsk::doWalk(TData& d, uint16_t) {
  if (!walk_.Running()) {
    const std::vector<std::string> ids = IdsInList();
    if (!ids.empty()) {
      switch (Ask(ids)) {
        // Returning here skips the tail call, so onWalk does not get the click.
        case TAnswer::Cancel: return;
        case TAnswer::Keep: break;
        case TAnswer::Replace:
          edit_.ReplaceLines(Without(lines_.Lines(), edit_.HeaderRows(), {ids.begin(), ids.end()}), edit_.HeaderRows());
          break;
      }
    }
  }
  SetTail(d, onWalk);
}
