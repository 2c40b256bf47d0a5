// The application object of the benchmarks that show windows.
#pragma once

#include <QApplication>

#include "hiWebBrowser.h"

// Offscreen, with the web engine's environment prepared before the
// application object is made, as the program does.
inline QApplication OffscreenApplication(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  THIWebBrowser::PrepareEnvironment();
  return QApplication(argc, argv);
}
