#include "DemoServer.h"

#include <atomic>
#include <map>
#include <thread>

#include <QDir>
#include <QFile>
#include <httplib.h>

namespace {

std::string ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The bundled pages by NPC id, from their names "npc-ID.html".
std::map<std::string, std::string> SamplePages() {
  std::map<std::string, std::string> pages;
  const QStringList names = QDir(QStringLiteral(":/demo")).entryList({QStringLiteral("npc-*.html")}, QDir::Files);
  for (const QString& name : names) {
    const QString id = name.mid(4, name.size() - 4 - 5);
    pages[id.toStdString()] = ReadResource(QStringLiteral(":/demo/") + name);
  }
  return pages;
}

}  // namespace

struct TDemoServer::TState {
  std::map<std::string, std::string> Pages;  // read before serving starts, never changed
  httplib::Server Server;
  std::thread Thread;
  std::atomic<bool> Ended{false};  // listening has returned
  int Port = -1;
  std::string Error;
};

TDemoServer::TDemoServer() : state_(std::make_unique<TState>()) {
  TState& s = *state_;
  s.Pages = SamplePages();
  if (s.Pages.empty()) {
    s.Error = "the sample pages are missing from the program's resources";
    return;
  }
  s.Server.Get(R"(/npc/([^/]*))", [&s](const httplib::Request& req, httplib::Response& res) {
    const auto page = s.Pages.find(req.matches[1]);
    if (page == s.Pages.end()) {
      res.status = 404;
      res.set_content("no such NPC in the sample pages\n", "text/plain");
      return;
    }
    res.set_content(page->second, "text/html; charset=utf-8");
  });
  s.Port = s.Server.bind_to_any_port("127.0.0.1");
  if (s.Port <= 0) {
    s.Error = "no port on 127.0.0.1 could be bound";
    return;
  }
  s.Thread = std::thread([&s] {
    s.Server.listen_after_bind();
    s.Ended = true;
  });
}

TDemoServer::~TDemoServer() {
  if (state_->Thread.joinable()) {
    // stop() only reaches a server that has begun listening; until then the
    // flag it sets would be lost, so wait for that first.
    while (!state_->Server.is_running() && !state_->Ended) std::this_thread::yield();
    state_->Server.stop();
    state_->Thread.join();
  }
}

bool TDemoServer::Running() const { return state_->Thread.joinable(); }

const std::string& TDemoServer::Error() const { return state_->Error; }

std::string TDemoServer::Base() const { return "http://127.0.0.1:" + std::to_string(state_->Port) + "/npc/"; }

std::string TDemoServer::SampleList() { return ReadResource(QStringLiteral(":/demo/npc-list.txt")); }
