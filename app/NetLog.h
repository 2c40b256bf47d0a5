// The request log: every line goes out through the Qt logging category
// "dropminer.net" at the info level, off unless --verbose or QT_LOGGING_RULES
// ("dropminer.net.info=true") turns it on; the window's lines then reach
// standard error through Qt's own message handler, a batch run's through the
// program's message module.
#pragma once

#include <cstdint>
#include <string>

#include <QLoggingCategory>

#include "Share.h"

Q_DECLARE_LOGGING_CATEGORY(lcDropminerNet)

class THINetLog {
 public:
  // String: one line of the log.
  void doLine(TData& d, uint16_t index);

  static void Line(const std::string& text);
  // Turns the category's info lines on (--verbose).
  static void Enable();
};
