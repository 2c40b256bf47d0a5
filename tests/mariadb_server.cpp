#include "mariadb_server.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

constexpr int kInstallMs = 120000;
constexpr int kStartMs = 60000;
constexpr int kStopMs = 60000;
constexpr int kClientMs = 120000;

QString FindProgram(const QString& name) {
  QString path = QStandardPaths::findExecutable(name);
  if (path.isEmpty()) path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/sbin"});
  return path;
}

std::string Text(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<size_t>(bytes.size())); }

std::string ReadLog(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? Text(f.readAll()) : std::string();
}

// mariadbd refuses to run as root unless told to.
QStringList UserArgument() { return geteuid() == 0 ? QStringList{"--user=root"} : QStringList{}; }

// Stops the server when the test program goes away without its tear-down.
void DieWithParent() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

bool started = false;  // only a server that was asked for is stopped

class ServerEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (started) TMariaDbServer::Shared().Stop();
  }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new ServerEnvironment);

}  // namespace

TMariaDbServer& TMariaDbServer::Shared() {
  started = true;
  static TMariaDbServer server;
  if (server.stopped_) {  // a repeated run of the tests (--gtest_repeat)
    server.stopped_ = false;
    server.problem_.clear();
    server.StartAndWait();
  }
  return server;
}

TMariaDbServer::TMariaDbServer() {
  serverBin_ = FindProgram("mariadbd");
  clientBin_ = FindProgram("mariadb");
  installBin_ = FindProgram("mariadb-install-db");
  if (serverBin_.isEmpty() || clientBin_.isEmpty() || installBin_.isEmpty()) {
    missing_ = true;
    problem_ =
        "MariaDB is not installed (mariadbd, mariadb and mariadb-install-db are needed; "
        "scripts/setup.sh installs mariadb-server and mariadb-client)";
    return;
  }
  if (!dir_.isValid()) {
    problem_ = "no temporary folder for the server: " + dir_.errorString().toStdString();
    return;
  }
  if (Install()) StartAndWait();
}

bool TMariaDbServer::Install() {
  QProcess install;
  install.setProcessChannelMode(QProcess::MergedChannels);
  install.start(installBin_,
                QStringList{"--no-defaults", "--datadir=" + dir_.filePath("data"), "--skip-test-db"} + UserArgument());
  if (!install.waitForFinished(kInstallMs) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
    install.kill();
    install.waitForFinished();
    problem_ = "mariadb-install-db failed: " + Text(install.readAll());
    return false;
  }
  return true;
}

bool TMariaDbServer::StartAndWait() {
  server_ = std::make_unique<QProcess>();
  server_->setProcessChannelMode(QProcess::MergedChannels);
  server_->setChildProcessModifier(DieWithParent);
  // Access is by the private socket alone, so no accounts are needed.
  server_->start(serverBin_,
                 QStringList{"--no-defaults", "--datadir=" + dir_.filePath("data"), "--socket=" + SocketPath(),
                             "--pid-file=" + dir_.filePath("mysqld.pid"), "--log-error=" + dir_.filePath("error.log"),
                             "--tmpdir=" + dir_.path(), "--skip-networking", "--skip-grant-tables"} +
                     UserArgument());
  if (!server_->waitForStarted()) {
    problem_ = "mariadbd did not start: " + server_->errorString().toStdString();
    return false;
  }
  const QDeadlineTimer deadline(kStartMs);
  while (!deadline.hasExpired()) {
    if (Run("", "SELECT 1").exitCode == 0) return true;
    if (server_->waitForFinished(100)) {  // it ended instead of answering
      problem_ = "mariadbd stopped while starting: " + ReadLog(dir_.filePath("error.log"));
      return false;
    }
  }
  problem_ = "mariadbd did not answer within " + std::to_string(kStartMs / 1000) +
             " s: " + ReadLog(dir_.filePath("error.log"));
  Stop();
  problem_ += " (stopped)";
  return false;
}

void TMariaDbServer::Stop() {
  if (!server_) return;
  if (server_->state() != QProcess::NotRunning) {
    server_->terminate();
    if (!server_->waitForFinished(kStopMs)) {
      server_->kill();
      server_->waitForFinished();
    }
  }
  server_.reset();
  if (problem_.empty()) {
    problem_ = "the server has been stopped";
    stopped_ = true;
  }
}

TClientRun TMariaDbServer::Run(const std::string& database, const std::string& script, const QStringList& extra) const {
  QStringList args{"--no-defaults", "--socket=" + SocketPath(), "--user=root", "--batch", "--skip-column-names"};
  args << extra;
  if (!database.empty()) args << "--database=" + QString::fromStdString(database);
  QProcess client;
  client.start(clientBin_, args);
  TClientRun run;
  if (!client.waitForStarted()) {
    run.err = client.errorString().toStdString();
    return run;
  }
  client.write(script.data(), static_cast<qint64>(script.size()));
  client.closeWriteChannel();
  if (!client.waitForFinished(kClientMs)) {
    client.kill();
    client.waitForFinished();
    run.err = "the client did not finish";
  }
  run.out = Text(client.readAllStandardOutput());
  run.err += Text(client.readAllStandardError());
  if (client.exitStatus() == QProcess::NormalExit) run.exitCode = client.exitCode();
  return run;
}
