// Gets the SQL out of the list: a context menu and keys for copying the
// selected line, copying the whole script and saving it into a file.
#pragma once

#include <QObject>
#include <QString>

class THIListBox;
class QAction;

class TDropListMenu : public QObject {
  Q_OBJECT
 public:
  explicit TDropListMenu(THIListBox& list);

  void CopyLine();
  void CopyAll();
  // True once the script is in the file chosen; false when the dialog was
  // cancelled or the file could not be written (the user was told why).
  bool SaveAs();
  // Writes the whole script into a file; on failure returns false with a
  // message for the user in error.
  bool SaveTo(const QString& path, QString& error) const;

  QAction* CopyLineAction() const { return copyLine_; }
  QAction* CopyAllAction() const { return copyAll_; }
  QAction* SaveAction() const { return save_; }

 signals:
  // The whole script has left the list: copied whole or saved into a file.
  void ScriptTaken();

 private:
  THIListBox& list_;
  QAction* copyLine_;
  QAction* copyAll_;
  QAction* save_;
};
