// The window against a page server of the test's own on 127.0.0.1: NPC pages
// made from their id, a request log that is the witness of what was fetched
// and when, and a fixture that drives the window through its own controls.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <QFileDialog>
#include <QFileInfo>
#include <httplib.h>

#include "NpcPage.h"
#include "app_support.h"
#include "loop_wait.h"

// An NPC page whose loot item ids are made from the NPC id, so every row shows
// which page it came from.
inline std::string NpcPage(const std::string& id) {
  return NpcPageOf(
      {.title = "NPC " + id,
       .facts = "<tr><td>Level: " + id + "</td></tr><tr><td>Share</td></tr><tr><td>Patch Info: 1.0</td></tr>",
       .loot = LootListview({{.id = id + "1", .pct = "5", .mia = "1", .mxa = "2", .name = "A"},
                             {.id = id + "2", .pct = "-1", .mia = "1", .mxa = "1", .name = "B"}}),
       .afterLoot = std::string(3000, ' ')});
}

inline std::vector<std::string> RowsOf(const std::string& id) {
  return {"(" + id + ", " + id + "1, 5, 1, 2),", "(" + id + ", " + id + "2, 0.001, 1, 1),"};
}

inline std::vector<std::string> RowsOf(std::initializer_list<const char*> ids) {
  std::vector<std::string> rows;
  for (const char* id : ids)
    for (const std::string& row : RowsOf(id)) rows.push_back(row);
  return rows;
}

inline std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The request log of pages fetched by the window: each id twice, its size
// query and its download.
inline std::vector<std::string> Twice(std::initializer_list<const char*> ids) {
  std::vector<std::string> log;
  for (const char* id : ids) log.insert(log.end(), 2, id);
  return log;
}

class PageServer {
 public:
  PageServer() {
    server_.Get(R"(/npc/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.matches[1];
      int bodyDelayMs = 0;
      int headDelayMs = 0;
      int status = 200;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(id);
        events_.push_back("start " + id);
        bodyDelayMs = Find(bodyDelays_, id, 0);
        headDelayMs = Find(headDelays_, id, 0);
        status = Find(statuses_, id, 200);
      }
      // A page slow to answer at all holds back its head, but not past the server's stop.
      for (int waited = 0; waited < headDelayMs && !stopping_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.status = status;
      auto body = std::make_shared<std::string>(status == 200 ? NpcPage(id) : ErrorPage(id, status));
      res.set_content_provider(
          body->size(), "text/html",
          [this, body, bodyDelayMs](size_t offset, size_t length, httplib::DataSink& sink) {
            // A slow page holds back its body, but not past the server's stop.
            for (int waited = 0; offset == 0 && waited < bodyDelayMs && !stopping_; waited += 10)
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sink.write(body->data() + offset, std::min<size_t>(length, body->size() - offset));
            return true;
          },
          [this, id](bool) {
            std::lock_guard<std::mutex> lock(mutex_);
            events_.push_back("end " + id);
          });
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~PageServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  static std::string ErrorPage(const std::string& id, int status) {
    return "<html><head><title>Error " + std::to_string(status) + " for " + id + "</title></head></html>";
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  // Headers at once, the body ms later.
  void SlowBody(const std::string& id, int ms) { Set(bodyDelays_, id, ms); }
  // No byte at all for ms.
  void SlowHead(const std::string& id, int ms) { Set(headDelays_, id, ms); }
  // Answers with that status and a small error page.
  void Status(const std::string& id, int status) { Set(statuses_, id, status); }
  // Every request's id, in order of arrival.
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  // "start <id>" when a request arrives, "end <id>" when its answer is done.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // The ids in the order they were first asked for.
  std::vector<std::string> IdsInOrder() {
    std::vector<std::string> ids;
    for (const std::string& id : Log())
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
  }

 private:
  static int Find(const std::map<std::string, int>& m, const std::string& id, int def) {
    const auto it = m.find(id);
    return it == m.end() ? def : it->second;
  }
  void Set(std::map<std::string, int>& m, const std::string& id, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    m[id] = value;
  }

  httplib::Server server_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::vector<std::string> events_;
  std::map<std::string, int> bodyDelays_;
  std::map<std::string, int> headDelays_;
  std::map<std::string, int> statuses_;
};

// A schema on a given base address, driven through the window's controls.
class WindowDriver : public ::testing::Test {
 protected:
  void TearDown() override {
    DisableDispatch();
    schema.reset();
  }

  void Build(const std::string& base) {
    schema = MakeSchema(base);
    schema->MainForm->Control()->show();
  }

  // Loads an NPC list through "Открыть базу", choosing the file in the dialog.
  void OpenList(const std::string& content) {
    QFile f(dir.filePath("npc-list.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.data(), static_cast<qint64>(content.size()));
    f.close();
    const QString path = f.fileName();
    TModalAnswerer<QFileDialog> chooser(
        [&](QFileDialog* dialog) {
          dialog->setDirectory(QFileInfo(path).absolutePath());
          dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QFileInfo(path).fileName());
          static_cast<QDialog*>(dialog)->accept();
        },
        TModalAnswerer<QFileDialog>::Once);
    QTest::mouseClick(schema->OpenBaseButton->Button(), Qt::LeftButton);
  }

  void SetInterval(const char* ms) { schema->IntervalEdit->Edit()->setText(QString::fromUtf8(ms)); }
  void ClickStart() { QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton); }
  QString StartCaption() const { return schema->StartButton->Button()->text(); }
  std::string Progress() const { return LabelText(*schema->ProgressLabel); }

  bool WaitForRows(size_t count, int timeoutMs = 20000) {
    return RunUntil([&] { return Rows(*schema).size() >= count; }, timeoutMs);
  }
  bool WaitForState(THIWalk::TState state, int timeoutMs = 20000) {
    return RunUntil([&] { return schema->Walk->State() == state; }, timeoutMs);
  }

  QTemporaryDir dir;
  std::unique_ptr<TClassMainForm_1FEF530> schema;
};

// A driver on the page server.
class FetchTest : public WindowDriver {
 protected:
  void SetUp() override { Build(server.Base()); }

  PageServer server;
};
