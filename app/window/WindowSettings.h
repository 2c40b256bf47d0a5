// TWindowSettings: what the window remembers between starts, in a settings
// file of the user's config folder: the interval, the zero-drop text, the
// base address last given with --base-url, the folder of the last NPC list,
// the window's place, a walk closed before its end, and the list menu's two
// script options (replace mode, names).
//
// A file that cannot be read as settings, or a value that makes no sense (a
// negative interval, a zero-drop chance that is not a plain number, a base
// address that is not http(s) and "/npc/"), is
// passed over with a warning on standard error; the default stands for it.
// The file is readable by its owner only: the network options may hold a
// header with a token.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QSettings>
#include <QString>

#include "NetSetup.h"

class TWindowSettings {
 public:
  struct TValues {
    std::optional<int32_t> IntervalMs;
    std::optional<std::string> Zero;
    std::optional<std::string> BaseUrl;
    std::optional<QString> ListFolder;
    // The window's place, size and state as saveGeometry gives them; restored
    // with restoreGeometry, which brings a window kept on a screen that has
    // gone back onto one that is there.
    std::optional<QByteArray> Geometry;
    std::optional<std::string> Language;  // "ru" or "en": the window's language, where --lang gives none
    bool Replace = false;                 // the script deletes the rows of the NPCs it brings first
    bool Names = false;                   // rows end with their item's name
    std::optional<int32_t> WalkDone;      // entries done of a walk closed before its end
    std::vector<std::string> WalkList;    // that walk's NPC list
    // The network options of the last start that gave any (a proxy's user
    // and password are never kept).
    std::optional<TNetCommand> Net;
  };

  // path: the settings file.
  explicit TWindowSettings(QString path);
  // ~/.config/dropminer/dropminer.conf (or under $XDG_CONFIG_HOME).
  static QString DefaultPath();

  // Reads the file; every warning is written to standard error.
  TValues Load() const;
  bool Save(const TValues& values) const;

 private:
  TNetCommand LoadNet(QSettings& s) const;

  QString path_;
};
