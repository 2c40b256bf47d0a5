// TDropListEdit: the SQL list's own editing, beside its copy and save entries:
// deleting the selected lines (Delete) and clearing the list back to the
// SQL header it started with, asking first when unsaved lines would go.
#pragma once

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
  // Every line replaced by these, exactly; the selection goes.
  void PutLines(const std::vector<std::string>& lines);

  QAction* DeleteAction() const { return delete_; }
  QAction* ClearAction() const { return clear_; }

 private:
  THIListBox& list_;
  TListGuard& guard_;
  std::string header_;
  QAction* delete_;
  QAction* clear_;
};
