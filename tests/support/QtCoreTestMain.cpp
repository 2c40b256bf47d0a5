// The main of every test program that runs on a QCoreApplication without a
// GUI platform (the network tests): its events go through Qt's event loop,
// and dispatching is on from the start, as in the program once it runs.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "NoProxy.h"
#include "Share.h"

int main(int argc, char** argv) {
  ClearProxyEnvironment();  // the servers are the tests' own
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  EnableDispatch();
  return RUN_ALL_TESTS();
}
