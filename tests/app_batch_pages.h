// Batch runs of the real program against a raw page server of the test's own
// on 127.0.0.1 that logs every request and when it came: the server, answers
// it can line up per NPC id, and a fixture with a folder for lists, outputs
// and journals.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "NpcPage.h"
#include "ProgramRun.h"
#include "app_support.h"
#include "netqt_server.h"

using TClock = std::chrono::steady_clock;

// Item ids made from the NPC id, so every row shows its page.
inline std::string NpcBody(const std::string& id) {
  return NpcPageOf({.title = "NPC " + id,
                    .facts = "<tr><td>Level: " + id + "</td></tr>",
                    .loot = LootListview({{.id = id + "1", .pct = "5", .mia = "1", .mxa = "2", .name = "A"},
                                          {.id = id + "2", .pct = "-1", .mia = "1", .mxa = "1", .name = "B"}})});
}

inline std::string Closing(const std::string& status, const std::string& body, const std::string& headers = {}) {
  return HttpAnswer(status, body, headers + "Connection: close\r\n");
}

// The page server: by default every id gets its NPC page; a test lines up
// other answers for an id, used one per request (the last one stays).
class TPages {
 public:
  using TMake = std::function<TTestServer::TAnswer(const std::string& id)>;

  TPages() : server_([this](const TTestServer::TRequest& r) { return Serve(r); }) {}

  std::string Base() const { return server_.Url("/npc/"); }
  void Script(const std::string& id, std::vector<TMake> answers) {
    std::lock_guard<std::mutex> hold(lock_);
    script_[id] = std::move(answers);
  }
  // Holds the head of an id's page until the client goes away.
  void Hold(const std::string& id) {
    Script(id, {[](const std::string&) { return Answer("", true, true); }});
  }
  void Plain(const std::string& id) { Script(id, {}); }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> ids;
    for (const auto& [id, when] : log_) ids.push_back(id);
    return ids;
  }
  // Milliseconds between the n-th and the (n+1)-th request for an id.
  int64_t GapMs(const std::string& id, size_t n) {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<TClock::time_point> times;
    for (const auto& [got, when] : log_)
      if (got == id) times.push_back(when);
    if (times.size() <= n) return -1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(times[n] - times[n - 1]).count();
  }
  size_t Count(const std::string& id) {
    const std::vector<std::string> log = Log();
    return static_cast<size_t>(std::count(log.begin(), log.end(), id));
  }
  bool WaitFor(const std::string& id, size_t times = 1) {
    const TClock::time_point end = TClock::now() + std::chrono::seconds(30);
    while (Count(id) < times) {
      if (TClock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  TTestServer::TAnswer Serve(const TTestServer::TRequest& r) {
    const size_t start = r.Head.find("/npc/") + 5;
    const std::string id = r.Head.substr(start, r.Head.find(' ', start) - start);
    TMake make;
    {
      std::lock_guard<std::mutex> hold(lock_);
      log_.emplace_back(id, TClock::now());
      auto it = script_.find(id);
      if (it != script_.end() && !it->second.empty()) {
        make = it->second.front();
        if (it->second.size() > 1) it->second.erase(it->second.begin());
      }
    }
    if (make) return make(id);
    return Answer(Closing("200 OK", NpcBody(id), "Content-Type: text/html\r\n"), false, true);
  }

  std::mutex lock_;
  std::vector<std::pair<std::string, TClock::time_point>> log_;
  std::map<std::string, std::vector<TMake>> script_;
  TTestServer server_;
};

inline TPages::TMake Status(const std::string& status, const std::string& headers = {}) {
  return [status, headers](const std::string& id) {
    return Answer(Closing(status, "<html><title>Error for " + id + "</title></html>", headers), false, true);
  };
}
inline TPages::TMake Page() {
  return [](const std::string& id) { return Answer(Closing("200 OK", NpcBody(id)), false, true); };
}
// A 200 answer that is a challenge page, not an NPC page.
inline TPages::TMake Challenge() {
  return [](const std::string&) {
    return Answer(Closing("200 OK", "<html><title>Just a moment...</title><body>Checking your browser</body></html>"),
                  false, true);
  };
}
// The head promises the whole page; half of it comes, then the connection ends.
inline TPages::TMake CutOff() {
  return [](const std::string& id) {
    const std::string body = NpcBody(id);
    return Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body.substr(0, body.size() / 2),
                  false, true);
  };
}
inline TPages::TMake TwoLengths() {
  return [](const std::string& id) {
    const std::string body = NpcBody(id);
    return Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nContent-Length: " + std::to_string(body.size() + 7) + "\r\nConnection: close\r\n\r\n" + body,
                  false, true);
  };
}

inline std::string Read(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  const QByteArray b = f.readAll();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

inline void Write(const std::string& path, const std::string& text) {
  QFile f(QString::fromStdString(path));
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(text.data(), static_cast<qint64>(text.size()));
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A small tmpfs mounted on a folder while it lives, when this process may
// mount one: a disk that is soon full.
class TSmallDisk {
 public:
  TSmallDisk(const std::string& path, const char* options) : path_(path) {
    QDir().mkpath(QString::fromStdString(path));
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~TSmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }  // why it could not be mounted

 private:
  std::string path_;
  bool mounted_ = false;
  std::string error_;
};

class LongWalk : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }
  std::string List(const std::string& content, const char* name = "npc.txt") {
    Write(Path(name), content);
    return Path(name);
  }
  std::vector<std::string> Args(std::vector<std::string> more, const char* interval = "0") {
    // The messages are read in English.
    std::vector<std::string> args{"--lang", "en", "--base-url", pages.Base(), "--interval", interval};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Waits until the journal holds n whole page records.
  bool WaitForRecords(const std::string& journal, int n) {
    const std::string end = "\nend " + std::to_string(n) + "\n";
    const TClock::time_point deadline = TClock::now() + std::chrono::seconds(30);
    while (!Contains(Read(journal), end)) {
      if (TClock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  static void Kill9(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished();
  }

  TPages pages;
  QTemporaryDir dir;
};
