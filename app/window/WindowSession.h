// TWindowSession: the window's life beyond one run. At the start it puts the
// remembered settings into the fields and offers the lines a window that did
// not close left behind; while the window runs it mirrors the SQL list (and a
// walk that has not ended) into its recovery file twice a second, and keeps
// the walk's settings as they change; a clean close keeps the rest of the
// settings (the window's place, the list's folder, a walk not ended) and
// removes the recovery file.
#pragma once

#include <cstdint>

#include <QObject>
#include <QString>
#include <QTimer>

#include "RecoveryFile.h"
#include "WindowPlace.h"
#include "WindowSettings.h"

class TClassMainForm_1FEF530;

class TWindowSession : public QObject {
  Q_OBJECT
 public:
  struct TPlaces {
    QString RecoveryFolder = TRecoveryFile::DefaultFolder();
    QString SettingsPath = TWindowSettings::DefaultPath();
    bool KeepSettings = true;  // off for the demo: its server and interval are its own
  };

  TWindowSession(TClassMainForm_1FEF530& schema, TPlaces places, TWindowSettings::TValues settings);
  ~TWindowSession() override;

  // Before the window shows: its number among the windows running (a second
  // one is titled "… (2)"), the interval, zero-drop text, list folder.
  void ApplyFields();
  // Once the window shows: its place (a second window a step aside), the question about lines left behind,
  // then the mirror starts.
  void Begin();
  // Mirrors what changed since the last time.
  void Mirror();
  // The window closed cleanly: settings kept, recovery file removed.
  void Closed();

  // The base address to use: the one given now (kept for later starts), else
  // the one kept, else the built-in one.
  static std::string ChooseBaseUrl(const std::string& given, bool wasGiven, TWindowSettings::TValues& settings);
  // The network options to use: those given now (kept for later starts, when
  // any was given), else the kept ones, else none.
  static TNetCommand ChooseNet(const TNetCommand& given, TWindowSettings::TValues& settings);

  TRecoveryFile& Recovery() { return recovery_; }

 private:
  // Offers the lines of a window that did not close; true when restored
  // lines took over their file (with adopt: this window's file is open).
  bool OfferLeft(bool adopt);
  // The recovery file cannot be kept: said once in the window, every time on standard error.
  void CannotKeep(const QString& reason);
  // The interval, the zero-drop text and the script's shape as the window has them.
  void TakeFields(TWindowSettings::TValues& v) const;
  void KeepFields();

  TClassMainForm_1FEF530& schema_;
  TPlaces places_;
  TWindowSettings::TValues settings_;
  TRecoveryFile recovery_;
  TWindowPlace place_;
  QTimer timer_;
  int closedHandler_ = 0;
  bool closed_ = false;
  bool warned_ = false;
  int mirrored_ = 0;
  int number_ = 1;  // this window's number among the user's windows running
  uint64_t rewrites_ = 0;
};
