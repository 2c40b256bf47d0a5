// hiODialog: the modal open-file dialog, owned by the program's main window.
//
// The dialog is made on the first doExecute and kept, so that its title,
// start folder and owner stay those of the first opening; the filter choice
// is carried over from one confirmed opening to the next. A relative start
// folder (the schema's ".") is taken in the current folder at each opening,
// so the dialog opens where the last file chosen lies.
//
// The dialog is the component's view (OpenDialog.cpp), made through MakeView,
// which the window views install; a program without them has no dialog to
// show, and doExecute then fires onCancel.
#pragma once

#include <memory>
#include <string>

#include <QStringList>

#include "Share.h"

class QFileDialog;

class THIODialog {
 public:
  THIODialog();
  virtual ~THIODialog();
  THIODialog(const THIODialog&) = delete;
  THIODialog& operator=(const THIODialog&) = delete;

  // The dialog's view.
  class TView {
   public:
    virtual ~TView() = default;
    enum class TResult { Confirmed, Cancelled, Gone };  // Gone: the owner went away meanwhile
    // Opens the dialog modally with name in its name field; path gets the
    // chosen file's full path when confirmed.
    virtual TResult Run(const std::string& name, std::string& path) = 0;
    virtual QFileDialog* Dialog() const = 0;
  };
  static std::unique_ptr<TView> (*MakeView)(THIODialog& dialog);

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
  // Defined with the widgets.
  static QStringList NameFilters(const std::string& filter);

  // The platform dialog once made; nullptr before the first doExecute.
  QFileDialog* Dialog() const;

 private:
  std::unique_ptr<TView> view_;
};
