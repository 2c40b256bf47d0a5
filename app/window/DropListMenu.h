// Gets the SQL out of the list: a context menu and keys for copying the
// selected line, copying the whole script and saving it into a file, and the
// two checkable entries that shape the script: replace mode and names.
#pragma once

#include <QObject>
#include <QString>

class TClassMainForm_1FEF530;
class QAction;

class TDropListMenu : public QObject {
  Q_OBJECT
 public:
  explicit TDropListMenu(TClassMainForm_1FEF530& schema);

  void CopyLine();
  void CopyAll();
  // True once the script is in the file chosen; false when the dialog was
  // cancelled or the file could not be written (the user was told why).
  bool SaveAs();
  // Writes the whole script into a file, atomically: an existing file stays
  // as it was unless the new script is complete. On failure returns false
  // with a message for the user in error, the system's reason in it.
  bool SaveTo(const QString& path, QString& error) const;
  // Saves the entries of the last walk's failed pages as an NPC list, into a
  // file chosen in a save dialog; says so when no page failed.
  void SaveFailed();
  // Writes that list into a file, atomically; false with a message in error.
  bool SaveFailedTo(const QString& path, QString& error) const;

  QAction* CopyLineAction() const { return copyLine_; }
  QAction* CopyAllAction() const { return copyAll_; }
  QAction* SaveAction() const { return save_; }
  QAction* ReplaceAction() const { return replace_; }
  QAction* NamesAction() const { return names_; }
  QAction* SaveFailedAction() const { return saveFailed_; }

 signals:
  // The whole script has left the list: copied whole or saved into a file.
  void ScriptTaken();

 private:
  TClassMainForm_1FEF530& schema_;
  QAction* copyLine_;
  QAction* copyAll_;
  QAction* save_;
  QAction* replace_;
  QAction* names_;
  QAction* saveFailed_;
};
