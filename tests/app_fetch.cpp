// End to end through the window's own controls, against a page server of the
// test's own on 127.0.0.1; the server's request log is the witness of what was
// fetched and in which order.
#include "app_support.h"

#include <httplib.h>

#include <QFileDialog>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// An NPC page whose loot item ids are made from the NPC id, so every row shows
// which page it came from.
std::string NpcPage(const std::string& id) {
  return "<html><head><title>NPC " + id + "</title></head><body>\r\n"
         "<div class=\"map-box middle\"><table><tr><th>Quick Facts</th></tr>"
         "<tr><td>Level: " + id + "</td></tr><tr><td>Share</td></tr><tr><td>Patch Info: 1.0</td></tr></table></div>\r\n"
         "<script>new Listview({\"template\":\"item\",\"id\":\"loot\",\"data\":["
         "{\"id\":" + id + "1,\"pct\":5,\"mia\":1,\"mxa\":2,\"n\":\"A\"},"
         "{\"id\":" + id + "2,\"pct\":-1,\"mia\":1,\"mxa\":1,\"n\":\"B\"}"
         "],\"cols\":[\"name\"]});</script>\r\n" +
         std::string(3000, ' ') + "</body></html>";
}

std::vector<std::string> RowsOf(const std::string& id) {
  return {"(" + id + ", " + id + "1, 5, 1, 2),", "(" + id + ", " + id + "2, 0.001, 1, 1),"};
}

class PageServer {
 public:
  PageServer() {
    server_.Get(R"(/npc/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string id = req.matches[1];
      int delayMs = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(id);
        auto it = delays_.find(id);
        if (it != delays_.end()) delayMs = it->second;
      }
      auto body = std::make_shared<std::string>(NpcPage(id));
      // Headers go out at once; a slow page holds back its body.
      res.set_content_provider(body->size(), "text/html",
                               [this, body, delayMs](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // A slow page holds back its body, but not past the server's stop.
                                 for (int waited = 0; offset == 0 && waited < delayMs && !stopping_; waited += 10)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                 sink.write(body->data() + offset, std::min<size_t>(length, body->size() - offset));
                                 return true;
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
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  void SlowBody(const std::string& id, int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    delays_[id] = ms;
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  // The ids in the order they were first asked for.
  std::vector<std::string> IdsInOrder() {
    std::vector<std::string> ids;
    for (const std::string& id : Log())
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
  }

 private:
  httplib::Server server_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::map<std::string, int> delays_;
};

class FetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DisableDispatch();
    schema = std::make_unique<TClassMainForm_1FEF530>(server.Base());
    EnableDispatch();
    schema->MainForm->Control()->show();
  }
  void TearDown() override {
    DisableDispatch();
    schema.reset();
  }

  // Loads an NPC list through "Открыть базу", choosing the file in the dialog.
  void OpenList(const std::string& content) {
    QFile f(dir.filePath("npc-list.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content.data(), static_cast<qint64>(content.size()));
    f.close();
    const QString path = f.fileName();
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        chooser.stop();
        dialog->setDirectory(QFileInfo(path).absolutePath());
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QFileInfo(path).fileName());
        static_cast<QDialog*>(dialog)->accept();
      }
    });
    chooser.start(20);
    QTest::mouseClick(schema->OpenBaseButton->Button(), Qt::LeftButton);
  }

  void SetInterval(const char* ms) { schema->IntervalEdit->Edit()->setText(QString::fromUtf8(ms)); }

  bool WaitForRows(size_t count, int timeoutMs = 20000) {
    return QTest::qWaitFor([&] { return Rows(*schema).size() >= count; }, timeoutMs);
  }

  PageServer server;
  QTemporaryDir dir;
  std::unique_ptr<TClassMainForm_1FEF530> schema;
};

TEST_F(FetchTest, PastedAddressGivesRowsTitleFactsAndTraffic) {
  schema->UrlEdit->Edit()->setText(QString::fromStdString(server.Base() + "101"));
  ASSERT_TRUE(WaitForRows(2));
  QTest::qWait(100);
  EXPECT_EQ(Rows(*schema), RowsOf("101"));
  EXPECT_EQ(EditText(*schema->IdEdit), "101");
  EXPECT_EQ(LabelText(*schema->TitleLabel), "NPC 101");
  // The label shows the received kilobytes, rounded half to even.
  const int kb = RoundToInt32(static_cast<double>(NpcPage("101").size()) / 1024.0);
  EXPECT_EQ(LabelText(*schema->TrafficLabel), std::to_string(kb) + "Kb Трафика");
  // The size query and the download.
  EXPECT_EQ(server.Log(), (std::vector<std::string>{"101", "101"}));

  QString html;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        bool done = false;
        schema->InfoView->View()->page()->toHtml([&](const QString& h) {
          html = h;
          done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 2000)) return false;
        return html.contains("Level: 101");
      },
      20000));
  EXPECT_TRUE(html.contains("Quick Facts"));
  EXPECT_FALSE(html.contains("Share"));
  EXPECT_FALSE(html.contains("Patch Info:"));
}

TEST_F(FetchTest, ListIsWalkedInOrderWithOneEndMessage) {
  OpenList("/201\r\n/202\r\n/203\r\n");
  ASSERT_EQ(schema->BaseList->Lines().size(), 3u);
  SetInterval("50");
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  ASSERT_TRUE(WaitForRows(6));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.boxes.empty(); }, 10000));
  QTest::qWait(300);  // nothing more may come

  EXPECT_EQ(server.IdsInOrder(), (std::vector<std::string>{"201", "202", "203"}));
  std::vector<std::string> expected;
  for (const char* id : {"201", "202", "203"})
    for (const std::string& row : RowsOf(id)) expected.push_back(row);
  EXPECT_EQ(Rows(*schema), expected);
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(answerer.boxes[0].text, QString::fromUtf8("конец перебора"));
  EXPECT_EQ(EditText(*schema->UrlEdit), server.Base() + "203");
}

TEST_F(FetchTest, SlowPageKeepsItsOwnId) {
  server.SlowBody("301", 1500);
  OpenList("/301\r\n/302\r\n");
  SetInterval("100");
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  ASSERT_TRUE(WaitForRows(4));
  std::vector<std::string> rows = Rows(*schema);
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> expected = RowsOf("301");
  for (const std::string& row : RowsOf("302")) expected.push_back(row);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
  // By then the address field already holds the second address.
  EXPECT_EQ(EditText(*schema->IdEdit), "302");
}

TEST_F(FetchTest, EmptyListFetchesNothingAndNeverEnds) {
  SetInterval("20");
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  QTest::qWait(400);
  EXPECT_TRUE(server.Log().empty());
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_TRUE(schema->StepTimer->PlatformTimer().isActive());
}

TEST_F(FetchTest, IntervalChangeRetunesARunningWalk) {
  OpenList("/401\r\n");
  SetInterval("600000");
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  QTest::qWait(200);
  EXPECT_TRUE(server.Log().empty());
  SetInterval("50");
  EXPECT_EQ(schema->StepTimer->PlatformTimer().interval(), 50);
  ASSERT_TRUE(WaitForRows(2));
  EXPECT_EQ(Rows(*schema), RowsOf("401"));
}

TEST_F(FetchTest, InfoButtonShowsTheAddressHelp) {
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->InfoButton->Button(), Qt::LeftButton);
  ASSERT_EQ(answerer.boxes.size(), 1u);
  QString text = answerer.boxes[0].text;
  text.replace("\r\n", "\n");
  EXPECT_EQ(text, QString::fromStdString("Парсер поддерживает ссылки стандарта:\n" + server.Base() + "215644"));
}

TEST_F(FetchTest, CancelledDialogKeepsTheList) {
  OpenList("/501\r\n/502\r\n");
  QTimer canceller;
  QObject::connect(&canceller, &QTimer::timeout, [&canceller] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      canceller.stop();
      dialog->reject();
    }
  });
  canceller.start(20);
  QTest::mouseClick(schema->OpenBaseButton->Button(), Qt::LeftButton);
  EXPECT_EQ(schema->BaseList->Lines(), (std::vector<std::string>{"/501", "/502"}));
}

TEST_F(FetchTest, LineWithoutSlashIsUsedUnchangedAndNotGuessedAt) {
  OpenList("215644\r\n");
  SetInterval("20");
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.boxes.empty(); }, 10000));
  EXPECT_EQ(EditText(*schema->UrlEdit), "215644");
  EXPECT_EQ(EditText(*schema->IdEdit), "215644");
  QTest::qWait(200);
  // An address without a scheme is not fetched at all.
  EXPECT_TRUE(server.Log().empty());
  EXPECT_TRUE(Rows(*schema).empty());
}

TEST_F(FetchTest, ClosingDuringASlowDownloadEndsCleanly) {
  server.SlowBody("601", 30000);
  schema->UrlEdit->Edit()->setText(QString::fromStdString(server.Base() + "601"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Log().size() >= 2; }, 10000));
  schema->MainForm->Control()->close();
  EXPECT_FALSE(DispatchEnabled());
  schema.reset();  // cancels the transfer; must not wait for the body
  QTest::qWait(100);
  SUCCEED();
}

}  // namespace

DM_QT_TEST_MAIN()
