// TListGuard: whether the SQL list holds lines that have not left the window
// yet, and the question at close that keeps them from being thrown away.
//
// The list counts as unsaved once a line has come into it (a row, a comment
// line, the drop file) since the script last left it whole, saved with
// "Сохранить как…" or copied with "Копировать всё". The main form's title
// shows that state ([*]). Closing the window with unsaved lines, or while a
// walk runs, asks: save (the save dialog; cancelling it keeps the window),
// close without saving, or cancel. An answer that closes stops the walk.
#pragma once

#include <cstdint>
#include <string>

#include <QObject>
#include <QString>

#include "Share.h"

class THIMainForm;
class THIWalk;
class TDropListMenu;
class QSessionManager;

class TListGuard : public QObject {
  Q_OBJECT
 public:
  TListGuard(THIMainForm& form, THIWalk& walk, TDropListMenu& menu);

  // ---- event points
  TPointLink onLoad;  // the drop file's load, passed on before doLoad returns

  // ---- methods
  void doChange(TData& d, uint16_t index);       // the list's onChange: a line came or went
  void doLoad(TData& d, uint16_t index);         // the drop file replaces every line
  void varCloseQuery(TData& d, uint16_t index);  // Integer: nonzero keeps the window open

  bool Unsaved() const { return unsaved_; }
  void SetUnsaved(bool unsaved);
  // Advanced at every change that is not lines added at the end (a load, a
  // deletion, a clear), so that a copy of the lines knows to start again.
  uint64_t Rewrites() const { return rewrites_; }
  void Rewritten();

  enum class TAnswer { Save, Discard, Cancel };
  // Shows the question and returns the answer; Cancel when the box closes otherwise.
  TAnswer Ask() const;
  // True when the window may close now, having asked whatever it had to.
  bool MayClose();
  // What a logout needs of the desktop session: whether the program may ask
  // the user now (asked once at most), that it has done asking, that the
  // logout is to stop. Qt's QSessionManager behind commitDataRequest, or a
  // test's own.
  class TLogout {
   public:
    virtual ~TLogout() = default;
    virtual bool AllowsInteraction() = 0;
    virtual void Release() = 0;
    virtual void Cancel() = 0;
  };
  // A logout of the desktop session asks as a close does, when there is
  // something to ask and the session lets it; without that the recovery file
  // keeps the lines for the next start. An answer that keeps the window
  // cancels the logout.
  void AnswerLogout(TLogout& logout);

 signals:
  // The lines were rewritten (Rewritten was called).
  void RewrittenNow();

 private:
  void CommitData(QSessionManager& manager);

  THIMainForm& form_;
  THIWalk& walk_;
  TDropListMenu& menu_;
  bool unsaved_ = false;
  uint64_t rewrites_ = 0;
  // Notes any change of the window's title or mark made elsewhere.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The caption the title was last set from, with or without the mark; kept
  // while nothing else has changed the title or the mark since.
  std::string titleCaption_;
  bool titleUnsaved_ = false;
  bool titleKept_ = false;
};
