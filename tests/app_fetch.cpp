// End to end through the window's own controls, against a page server of the
// test's own on 127.0.0.1; the server's request log is the witness of what was
// fetched and in which order.
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app_pages.h"

namespace {

TEST_F(FetchTest, PastedAddressGivesRowsTitleFactsAndTraffic) {
  // Setting the text is enough to start the size query and the download; no button is pressed.
  schema->UrlEdit->Edit()->setText(QString::fromStdString(server.Base() + "101"));
  ASSERT_TRUE(WaitForRows(2));
  // The extra 100 ms give a surplus row time to arrive, so that the exact comparisons below would
  // catch it.
  RunFor(100);
  EXPECT_EQ(Rows(*schema), RowsOf("101"));
  EXPECT_EQ(EditText(*schema->IdEdit), "101");
  EXPECT_EQ(LabelText(*schema->TitleLabel), "NPC 101");
  // The label shows the received kilobytes, rounded half to even.
  const int kb = RoundToInt32(static_cast<double>(NpcPage("101").size()) / 1024.0);
  // Half to even means that 2560 bytes, 2.5 KB, would show as 2, while 3584 bytes, 3.5 KB, would
  // show as 4.
  EXPECT_EQ(LabelText(*schema->TrafficLabel), std::to_string(kb) + "Kb Трафика");
  // The size query and the download.
  EXPECT_EQ(server.Log(), (std::vector<std::string>{"101", "101"}));

  QString html;
  // toHtml() answers later through its callback, so the inner wait runs the event loop until the
  // text is there. The outer one asks again until the engine has loaded the facts, which may be
  // after the rows are in the list.
  ASSERT_TRUE(RunUntil(
      [&] {
        bool done = false;
        schema->InfoView->View()->page()->toHtml([&](const QString& h) {
          html = h;
          done = true;
        });
        if (!RunUntil([&] { return done; }, 2000)) return false;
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
  // The answerer has to exist before the click, because the walk ends with a message box that
  // waits for an answer.
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  ASSERT_TRUE(WaitForRows(6));
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }, 10000));
  RunFor(300);  // nothing more may come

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
  // The body of 301 is held for 1500 ms while the walk steps on after 100 ms, so 302 is asked for
  // before 301 is complete. Rows of 301 must still carry 301, not the id that the field shows by
  // then.
  server.SlowBody("301", 1500);
  OpenList("/301\r\n/302\r\n");
  SetInterval("100");
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  ASSERT_TRUE(WaitForRows(4));
  std::vector<std::string> rows = Rows(*schema);
  // Either page may finish first, so both sides are sorted and the order of arrival doesn't count.
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> expected = RowsOf("301");
  for (const std::string& row : RowsOf("302")) expected.push_back(row);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(rows, expected);
  // By then the address field already holds the second address.
  EXPECT_EQ(EditText(*schema->IdEdit), "302");
}

TEST_F(FetchTest, IntervalChangeRetunesARunningWalk) {
  OpenList("/401\r\n");
  // Ten minutes: no step can fall into the 200 ms below, and the empty log shows that starting a
  // walk fetches nothing before the first interval is over.
  SetInterval("600000");
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  RunFor(200);
  EXPECT_TRUE(server.Log().empty());
  // The walk is not started again. If the running timer kept its old interval, the wait for two
  // rows would run out.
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
  TModalAnswerer<QFileDialog> canceller([](QFileDialog* dialog) { dialog->reject(); },
                                        TModalAnswerer<QFileDialog>::Once);
  QTest::mouseClick(schema->OpenBaseButton->Button(), Qt::LeftButton);
  EXPECT_EQ(schema->BaseList->Lines(), (std::vector<std::string>{"/501", "/502"}));
}

TEST_F(FetchTest, LineWithoutSlashIsUsedUnchangedAndNotGuessedAt) {
  // A line such as "/203" ends up in the address field as the server's base plus "203". This one
  // has no slash, so it goes there as it stands, with no base put before it.
  OpenList("215644\r\n");
  SetInterval("20");
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }, 10000));
  EXPECT_EQ(EditText(*schema->UrlEdit), "215644");
  EXPECT_EQ(EditText(*schema->IdEdit), "215644");
  RunFor(200);
  // An address without a scheme is not fetched at all; the walk names it.
  EXPECT_TRUE(server.Log().empty());
  EXPECT_EQ(Rows(*schema), std::vector<std::string>{"-- 215644: адрес не http:// и не https://"});
}

TEST_F(FetchTest, ClosingDuringASlowDownloadEndsCleanly) {
  server.SlowBody("601", 30000);
  schema->UrlEdit->Edit()->setText(QString::fromStdString(server.Base() + "601"));
  // The second request is the download itself, so the window is closed while the body is still
  // held back for 30 s.
  ASSERT_TRUE(RunUntil([&] { return server.Log().size() >= 2; }, 10000));
  schema->MainForm->Control()->close();
  EXPECT_FALSE(DispatchEnabled());
  schema.reset();  // cancels the transfer; must not wait for the body
  // Runs the event loop once more after the schema is destroyed, so that a late callback into it
  // would surface here and not in a later test.
  RunFor(100);
  SUCCEED();
}

}  // namespace

DM_APP_TEST_SETUP()
