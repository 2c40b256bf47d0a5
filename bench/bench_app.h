// The application object of the benchmarks that show windows.
#pragma once

#include <QApplication>

#include "WindowViews.h"
#include "hiWebBrowser.h"

// Offscreen, with the web engine's environment prepared and the window
// views installed before the application object is made, as the window
// program does.
inline QApplication OffscreenApplication(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  THIWebBrowser::PrepareEnvironment();
  InstallWindowViews();
  return QApplication(argc, argv);
}
