// The real program as a subprocess, for the tests that drive it from outside:
// started with no display and no platform chosen for it, waited for, and what
// it wrote and its exit code collected.
#pragma once

#include <string>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "NoProxy.h"

#ifndef DM_DROPMINER
#define DM_DROPMINER "dropminer"
#endif

// What a run of the program left.
struct TRun {
  int code = -1;  // its exit code; -1 when it crashed, was killed or did not end in time
  std::string out, err;
};

// This process's environment without a display or a platform.
inline QProcessEnvironment Headless() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  for (const char* name : kProxyVariables) env.remove(QString::fromLatin1(name));  // the servers are the tests' own
  return env;
}

// Starts the program with these arguments in the headless environment and
// waits until it runs (or could not be started).
inline void StartProgram(QProcess& p, const std::vector<std::string>& args) {
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  p.setProcessEnvironment(Headless());
  p.start(QStringLiteral(DM_DROPMINER), list);
  p.waitForStarted();
}

// Waits for the program to end, kills it when it has not ended after
// timeoutMs, and collects its output, its errors and its exit code.
inline TRun Finish(QProcess& p, int timeoutMs = 60000) {
  TRun run;
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
  }
  const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
  run.out.assign(out.constData(), static_cast<size_t>(out.size()));
  run.err.assign(err.constData(), static_cast<size_t>(err.size()));
  run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return run;
}

// Runs the program to its end with input on its standard input, which is
// closed after it.
inline TRun RunProgram(const std::vector<std::string>& args, const std::string& input = {}) {
  QProcess p;
  StartProgram(p, args);
  p.write(input.data(), static_cast<qint64>(input.size()));
  p.closeWriteChannel();
  return Finish(p);
}

// The lines of a script the program wrote: CR LF between lines.
inline std::vector<std::string> ScriptLines(const std::string& script) {
  std::vector<std::string> lines;
  size_t pos = 0;
  for (;;) {
    const size_t end = script.find("\r\n", pos);
    lines.push_back(script.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return lines;
    pos = end + 2;
  }
}
