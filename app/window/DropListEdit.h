// TDropListEdit: the SQL list's own editing, beside its copy and save entries:
// deleting the selected lines (Delete) and clearing the list back to the
// SQL header it started with, asking first when unsaved lines would go. The
// header lines at the top of the list are never deleted, and the last delete
// or clear can be undone (Ctrl+Z), rows that came since staying after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

class THIListBox;
class TListGuard;
class QAction;

class TDropListEdit : public QObject {
  Q_OBJECT
 public:
  // header: the text the list starts with.
  TDropListEdit(THIListBox& list, TListGuard& guard, std::string header);

  void DeleteSelected();
  // Back to the header; false when the user kept the lines.
  bool Clear();
  // Puts back what the last delete or clear took, in its places; lines added
  // since stay after them. Nothing once the list was rewritten otherwise (a
  // drop file, a restore) or after a second undo.
  void Undo();
  bool CanUndo() const;
  // The lines at the top of the list that are the header's.
  int HeaderRows() const;
  // The header's lines, as a cleared list holds them.
  const std::vector<std::string>& Header() const { return header_; }
  // Every line replaced by these, exactly; the selection goes.
  void PutLines(const std::vector<std::string>& lines);
  // As PutLines, and what the lines replaced comes back with Undo (which
  // makes line select current).
  void ReplaceLines(const std::vector<std::string>& lines, int select);

  QAction* DeleteAction() const { return delete_; }
  QAction* ClearAction() const { return clear_; }
  QAction* UndoAction() const { return undo_; }

 private:
  // The list before the change, the line count right after it, and the
  // guard's rewrite count then: a later rewrite makes it stale.
  struct TUndo {
    std::vector<std::string> Before;
    int After = 0;
    uint64_t Rewrites = 0;
    int Select = 0;
  };
  void SyncUndo();

  THIListBox& list_;
  TListGuard& guard_;
  std::vector<std::string> header_;
  QAction* delete_;
  QAction* clear_;
  QAction* undo_;
  std::optional<TUndo> last_;
};
