// The demo's page server, served with Debian's compiled cpp-httplib: the
// module that TDemoServer::Start loads.
#include <atomic>
#include <map>
#include <thread>

#include <QDir>
#include <QFile>
#include <httplib.h>

#include "DemoServer.h"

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

// The pages are read before serving starts and never changed; the server
// answers on a thread of its own.
class THttpDemoServer final : public TDemoServer {
 public:
  THttpDemoServer();
  ~THttpDemoServer() override;
  THttpDemoServer(const THttpDemoServer&) = delete;
  THttpDemoServer& operator=(const THttpDemoServer&) = delete;

  bool Running() const override { return thread_.joinable(); }
  const std::string& Error() const override { return error_; }
  std::string Base() const override { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  std::string SampleList() const override { return ReadResource(QStringLiteral(":/demo/npc-list.txt")); }

 private:
  std::map<std::string, std::string> pages_;
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> ended_{false};  // listening has returned
  int port_ = -1;
  std::string error_;
};

THttpDemoServer::THttpDemoServer() : pages_(SamplePages()) {
  if (pages_.empty()) {
    error_ = "the sample pages are missing from the program's resources";
    return;
  }
  server_.Get(R"(/npc/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto page = pages_.find(req.matches[1]);
    if (page == pages_.end()) {
      res.status = 404;
      res.set_content("no such NPC in the sample pages\n", "text/plain");
      return;
    }
    res.set_content(page->second, "text/html; charset=utf-8");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    error_ = "no port on 127.0.0.1 could be bound";
    return;
  }
  thread_ = std::thread([this] {
    server_.listen_after_bind();
    ended_ = true;
  });
}

THttpDemoServer::~THttpDemoServer() {
  if (thread_.joinable()) {
    // stop() only reaches a server that has begun listening; until then the
    // flag it sets would be lost, so wait for that first.
    while (!server_.is_running() && !ended_) std::this_thread::yield();
    server_.stop();
    thread_.join();
  }
}

}  // namespace

extern "C" Q_DECL_EXPORT TDemoServer* dm_make_demo_server() { return new THttpDemoServer(); }
