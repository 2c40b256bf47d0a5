// The main of every test program that needs a QApplication (the window and
// application tests), set up as the window program sets itself up: the web
// engine's environment and the window views before the application object. Tests run off-screen unless a
// platform is chosen.
#include <QApplication>
#include <gtest/gtest.h>

#include "NoProxy.h"
#include "WindowViews.h"
#include "hiWebBrowser.h"

int main(int argc, char** argv) {
  ClearProxyEnvironment();  // the servers are the tests' own
  THIWebBrowser::PrepareEnvironment();
  InstallWindowViews();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
