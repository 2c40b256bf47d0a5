// hiODialog: the modal open-file dialog, owned by the program's main window.
//
// The dialog is made on the first doExecute and kept, so that its title,
// start folder and owner stay those of the first opening; the filter choice
// is carried over from one confirmed opening to the next. A relative start
// folder (the schema's ".") is taken in the current folder at each opening,
// so the dialog opens where the last file chosen lies.
#pragma once

#include <string>

#include <QPointer>
#include <QStringList>

#include "Share.h"

class QFileDialog;

class THIODialog {
 public:
  THIODialog();
  virtual ~THIODialog();
  THIODialog(const THIODialog&) = delete;
  THIODialog& operator=(const THIODialog&) = delete;

  // ---- properties, read on the first doExecute
  std::string Filter;    // "description|pattern|description|pattern"; patterns split by ';'
  std::string Title;     // dialog title
  std::string StartDir;  // initial folder
  std::string FileName;  // default of the FileName point

  // ---- event points
  TPointLink onExecute;  // String: the chosen file's full path
  TPointLink onCancel;   // no value

  // ---- data points
  TPointLink dataFileName;  // name put in the file-name field

  // ---- methods
  // Shows the dialog and returns when it is closed. Confirming makes the
  // chosen file's folder the current directory.
  void doExecute(TData& d, uint16_t index);

  // The dialog's name filters for a filter text: one "description (patterns)"
  // entry per pair; a pattern "*.*" also matches names without a dot.
  static QStringList NameFilters(const std::string& filter);

  // The platform dialog once made; nullptr before the first doExecute.
  QFileDialog* Dialog() const;

 private:
  void MakeDialog();

  QPointer<QFileDialog> dialog_;
  QStringList filters_;
  QString startDir_;     // StartDir at the first opening
  int filterIndex_ = 0;  // the entry picked at the last confirmed opening
};
