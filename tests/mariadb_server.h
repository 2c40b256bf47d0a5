// A private MariaDB server for one test program: installed into a temporary
// folder, reachable only through its own socket (no network), started at the
// first use and stopped when the test program ends.
#pragma once

#include <memory>
#include <string>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// What one run of the command-line client gave.
struct TClientRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class TMariaDbServer {
 public:
  // The one server of this test program; the first call installs and starts
  // it, a call after Stop starts it again on the same data.
  static TMariaDbServer& Shared();

  // The server or client programs are not installed: tests skip with this reason.
  bool Missing() const { return missing_; }
  // Why the server does not run (empty while it runs).
  const std::string& Problem() const { return problem_; }
  bool Running() const { return problem_.empty() && !missing_; }

  // Runs the client with the script on its standard input, in the database
  // when one is given; the output is tab-separated, without column names.
  // extra: more client options.
  TClientRun Run(const std::string& database, const std::string& script, const QStringList& extra = {}) const;

  // Stops the server.
  void Stop();

 private:
  TMariaDbServer();
  bool Install();
  bool StartAndWait();
  QString SocketPath() const { return dir_.filePath("mysqld.sock"); }

  bool missing_ = false;
  bool stopped_ = false;
  std::string problem_;
  QString serverBin_, clientBin_, installBin_;
  QTemporaryDir dir_{"/tmp/dm-mariadb-XXXXXX"};  // short: a socket path has a small limit
  std::unique_ptr<QProcess> server_;
};
