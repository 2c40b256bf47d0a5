// A real HTTP proxy for the tests: Debian's tinyproxy, started on 127.0.0.1
// with a configuration and a log of its own, optionally asking for Basic
// authentication. Running() is false when the program is not installed.
#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>

#include "Loopback.h"
#include "TestFiles.h"

class TTinyProxy {
 public:
  // user and password empty: no authentication asked for.
  explicit TTinyProxy(const std::string& user = {}, const std::string& password = {}) {
    if (!dir_.isValid() || std::system("command -v tinyproxy >/dev/null 2>&1") != 0) return;
    port_ = FreeLoopbackPort();
    const std::string folder = dir_.path().toStdString();
    log_ = folder + "/tinyproxy.log";
    const std::string conf = folder + "/tinyproxy.conf";
    std::string text = "Port " + std::to_string(port_) +
                       "\nListen 127.0.0.1\nTimeout 30\nLogLevel Info\nMaxClients 20\nAllow 127.0.0.1\n"
                       "DisableViaHeader Yes\nLogFile \"" +
                       log_ + "\"\nPidFile \"" + folder + "/tinyproxy.pid\"\n";
    if (!user.empty()) text += "BasicAuth " + user + " " + password + "\n";
    if (FILE* f = std::fopen(conf.c_str(), "w")) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
    const char* argv[] = {"tinyproxy", "-d", "-c", conf.c_str(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      // The proxy ends with the test, also when the test is killed.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      ::execvp("tinyproxy", const_cast<char**>(argv));
      ::_exit(127);
    }
    if (pid_ < 0) return;
    const QDeadlineTimer deadline(10000);
    while (!Accepts() && !deadline.hasExpired()) std::this_thread::yield();  // it listens within milliseconds
    if (!Accepts()) Stop();
  }
  ~TTinyProxy() { Stop(); }
  TTinyProxy(const TTinyProxy&) = delete;
  TTinyProxy& operator=(const TTinyProxy&) = delete;

  bool Running() const { return pid_ > 0; }
  uint16_t Port() const { return port_; }
  // "http://[user:password@]127.0.0.1:PORT"
  std::string Url(const std::string& credentials = {}) const {
    return "http://" + (credentials.empty() ? std::string() : credentials + "@") + "127.0.0.1:" + std::to_string(port_);
  }
  // What the proxy has logged so far.
  std::string Log() const { return ReadFile(log_); }

 private:
  bool Accepts() const { return LoopbackAccepts(port_); }
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  QTemporaryDir dir_;
  uint16_t port_ = 0;
  std::string log_;
  pid_t pid_ = -1;
};
