// Where the program's modules (the web view's engine, the demo's page
// server) and its window program lie: lib/dropminer/ beside the program's
// bin/ folder once installed, and beside app/, tests/ and bench/ in the
// build. The window program lives in that folder itself.
#pragma once

#include <QCoreApplication>
#include <QString>

inline QString ModuleFolder() {
  const QString dir = QCoreApplication::applicationDirPath();
  if (dir.endsWith(QLatin1String("/lib/dropminer"))) return dir + QLatin1Char('/');
  return dir + QStringLiteral("/../lib/dropminer/");
}
