// What outlasts one run of the window: a walk that goes on where it stopped,
// the recovery file that a later start finds, and the settings.
#include <QClipboard>
#include <QLockFile>
#include <QPushButton>
#include <QScrollBar>

#include "ListGuard.h"
#include "RecoveryFile.h"
#include "WalkResume.h"
#include "WindowSession.h"
#include "WindowSettings.h"
#include "app_pages.h"
#include "netqt_server.h"

namespace {

// Its five entries are what the checks count: "с 3 из 5" after two pages, and ten rows in all at
// two rows a page.
const char* const kList = "/301\r\n/302\r\n\r\n/303\r\n/304\r\n/305\r\n";  // a blank line is no entry

// Adds to the fetch fixture a way to leave a walk stopped after two of its entries, the starting
// point of the tests that go on with it.
class Resume : public FetchTest {
 protected:
  // Asked of the schema at each call and not kept, so the answer stays right after
  // Session::Restart has built a new schema.
  QPushButton* ContinueButton() const { return schema->WalkResume()->Button(); }
  // Stops the walk once the second page is in flight; its page still ends.
  void StopAfterTwo() {
    // The slow body of 302 holds that page open long enough for the second click to come while it
    // is under way.
    server.SlowBody("302", 300);
    ClickStart();
    // The server logs two requests a page, as Twice() expects, so four entries mean that 301 is
    // through and 302 has been asked for.
    ASSERT_TRUE(RunUntil([&] { return server.Log().size() >= 4; }));
    // The same button starts and stops; this second click must come after the wait above, or the
    // walk would stop before 302 was asked for.
    ClickStart();
    // A failed ASSERT leaves only this helper, not the test that called it, which is why the
    // callers check the continue button themselves.
    ASSERT_TRUE(WaitForState(THIWalk::TState::Stopped));
  }
};

TEST_F(Resume, StoppedWalkGoesOnFromTheFirstEntryNotDone) {
  OpenList(kList);
  SetInterval("10");
  TBoxAnswerer answerer;
  StopAfterTwo();
  ASSERT_TRUE(ContinueButton()->isVisible());
  EXPECT_EQ(ContinueButton()->text(), QString::fromUtf8("Продолжить перебор (с 3 из 5)"));
  EXPECT_EQ(StartCaption(), QString::fromUtf8("Запустить перебор")) << "starting over stays where it was";

  QTest::mouseClick(ContinueButton(), Qt::LeftButton);
  EXPECT_FALSE(ContinueButton()->isVisible()) << "no second walk while one runs";
  // Stopping raised no box, so the first one to appear marks the end of the continued walk.
  ASSERT_TRUE(RunUntil([&] { return !answerer.boxes.empty(); }));
  // The log runs on over the stop: 301 and 302 come from the first part, the other three from the
  // second. A walk that began again would show 301 four times.
  EXPECT_EQ(server.Log(), Twice({"301", "302", "303", "304", "305"})) << "every entry fetched once";
  EXPECT_EQ(Rows(*schema), RowsOf({"301", "302", "303", "304", "305"})) << "as one walk without a stop";
  EXPECT_EQ(Progress(), "Перебор окончен: 5 из 5, строк 10, ошибок 0") << "the rows of the whole list";
  EXPECT_FALSE(ContinueButton()->isVisible()) << "nothing left to go on with";
}

TEST_F(Resume, AnotherListOrStartingOverDropsTheContinuation) {
  OpenList(kList);
  SetInterval("10");
  TBoxAnswerer answerer;
  StopAfterTwo();
  ASSERT_TRUE(ContinueButton()->isVisible());
  // The new list still begins with /301, so a comparison of first entries alone would not notice
  // the change.
  OpenList("/301\r\n/309\r\n/303\r\n");
  EXPECT_FALSE(ContinueButton()->isVisible()) << "the stopped walk was of another list";

  OpenList(kList);
  // Offers a position by hand instead of walking to it: four entries done, so the button must name
  // the next one, 5 of 5.
  schema->WalkResume()->Offer({schema->BaseList->Lines(), 4, 0});
  ASSERT_TRUE(ContinueButton()->isVisible());
  EXPECT_EQ(ContinueButton()->text(), QString::fromUtf8("Продолжить перебор (с 5 из 5)"));
  answerer.pressText = QString::fromUtf8("Заменить");  // the rows of 301 and 302 are in the list
  // Starting over with rows already in the list raises a question; the answer text set above has
  // to be in place before this click.
  ClickStart();
  EXPECT_FALSE(ContinueButton()->isVisible());
  // Two boxes are expected: the question about the earlier rows, then the report at the end of the
  // walk.
  ASSERT_TRUE(RunUntil([&] { return answerer.boxes.size() >= 2; }));
  EXPECT_EQ(Rows(*schema), RowsOf({"301", "302", "303", "304", "305"}))
      << "the start button walks the whole list again, in place of its earlier rows";
}

TEST_F(Resume, AnAddressTypedKeyByKeyIsFetchedOnceAPasteAtOnce) {
  QLineEdit* edit = schema->UrlEdit->Edit();
  edit->setFocus();
  QTest::keyClicks(edit, QString::fromStdString(server.Base() + "777"));
  // The id field is filled only when an address is taken, so while it is empty no part of the
  // address has been acted on.
  EXPECT_EQ(EditText(*schema->IdEdit), "") << "nothing taken while the keys come";
  ASSERT_TRUE(RunUntil([&] { return server.Log().size() >= 2; }));
  // Waiting on after the expected requests gives a late fetch time to show up; without it the
  // exact comparison below could pass too early.
  RunFor(700);
  EXPECT_EQ(server.Log(), Twice({"777"})) << "not /npc/7 and /npc/77 on the way";
  EXPECT_EQ(Rows(*schema), RowsOf("777"));

  // A paste: at once, without the blanks around it.
  QApplication::clipboard()->setText(QString::fromStdString("  " + server.Base() + "778\n"));
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  // Checked straight after the key, with no wait for the typing pause; the blanks and the line end
  // of the clipboard text must be gone too.
  EXPECT_EQ(EditText(*schema->UrlEdit), server.Base() + "778");
  EXPECT_EQ(EditText(*schema->IdEdit), "778") << "a paste is taken at once";
  ASSERT_TRUE(RunUntil([&] { return server.Log().size() >= 4; }));
  // Typing then Enter does not wait for the pause.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(server.Base() + "779"));
  // The id of the previous page still stands, which shows that the typed address is waiting for
  // the pause or for Enter.
  EXPECT_EQ(EditText(*schema->IdEdit), "778");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(EditText(*schema->IdEdit), "779") << "Enter takes the address at once";
  ASSERT_TRUE(RunUntil([&] { return server.Log().size() >= 6; }));
  // Enter has taken the address already; if the typing pause still ran out afterwards, 779 would
  // be fetched a second time and the next check would see it.
  RunFor(700);
  EXPECT_EQ(server.Log(), Twice({"777", "778", "779"}));

  // A paste over the address, one character longer with its trailing blank: at once.
  QApplication::clipboard()->setText(QString::fromStdString(server.Base() + "780 "));
  // The old address ends in 779 and the pasted text in 780 with a blank, so the length grows by
  // one, just as it does for one typed key. Length alone cannot tell a paste from typing.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(EditText(*schema->IdEdit), "780");
  ASSERT_TRUE(RunUntil([&] { return server.Log().size() >= 8; }));
  // Typed blanks around an address go once the typing pauses.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(" " + server.Base() + "781 "));
  // Ten requests are five pages at two each; the trimmed text is checked only after the pause has
  // passed.
  ASSERT_TRUE(RunUntil([&] { return server.Log().size() >= 10; }));
  EXPECT_EQ(EditText(*schema->UrlEdit), server.Base() + "781");
  RunFor(700);
  EXPECT_EQ(server.Log(), Twice({"777", "778", "779", "780", "781"}));
  EXPECT_EQ(Rows(*schema), RowsOf({"777", "778", "779", "780", "781"}));
}

TEST(RecoveryLines, EveryByteOfALineComesBack) {
  // Lines a text file could mix up: two empty ones in a row, a real LF beside a written backslash
  // and n, a backslash at the end, bytes that are not UTF-8. The one with a zero byte needs its
  // length of 5 given, as a C string would end at the zero.
  const std::vector<std::string> lines = {
      "(1, 2, 3, 4, 5),", "",          "a\\b", "cr\rlf\nend", std::string("nul\0x", 5), "\\n literal",
      "\xC0\xFF cp1251",  "trailing\\"};
  QTemporaryDir dir;
  TRecoveryFile file(dir.path());
  QString error;
  ASSERT_TRUE(file.Open(error)) << error.toStdString();
  // The views point into lines, which must outlive them and stay unchanged through the appends and
  // the rewrite.
  std::vector<std::string_view> views(lines.begin(), lines.end());
  ASSERT_TRUE(file.Append({views.begin(), views.begin() + 3}));
  ASSERT_TRUE(file.Append({views.begin() + 3, views.end()}));
  const QString path = file.LinesPath(QCoreApplication::applicationPid());
  EXPECT_EQ(TRecoveryFile::ReadLines(path), lines);
  ASSERT_TRUE(file.Rewrite({views.begin() + 2, views.begin() + 4}));
  ASSERT_TRUE(file.Append({views[0]}));
  EXPECT_EQ(TRecoveryFile::ReadLines(path), (std::vector<std::string>{lines[2], lines[3], lines[0]}));
  file.Remove();
  EXPECT_FALSE(QFile::exists(path)) << "a clean end leaves nothing";
}

// Writes the files a window of process pid would leave.
void Leave(const QString& folder, qint64 pid, const std::string& lines, const std::string& walk = {}) {
  // Used only to ask for the file names of another pid; it is not opened, so it creates no
  // recovery file of its own.
  TRecoveryFile names(folder);
  QFile f(names.LinesPath(pid));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The bytes go out as given, so the caller supplies the LF after each line, or leaves the last
  // one off to show a write that was cut short.
  f.write(lines.data(), static_cast<qint64>(lines.size()));
  f.close();
  // A window that had no walk leaves no walk file. Otherwise the text holds the count of entries
  // done on its first line and the list after it: "1\n/5\n/6\n" is one done of two.
  if (walk.empty()) return;
  QFile w(names.WalkPath(pid));
  ASSERT_TRUE(w.open(QIODevice::WriteOnly));
  w.write(walk.data(), static_cast<qint64>(walk.size()));
}

TEST(RecoveryLines, OnlyTheFilesOfWindowsThatHaveGoneAreFound) {
  QTemporaryDir dir;
  // 999999999 is no process; 1 is, but not a window: its lock names another program.
  const qint64 gone = 999999999;
  Leave(dir.path(), gone, "a\nb\n", "1\n/5\n/6\n");
  {
    // The inner block closes this file before anything looks at it, so the lock text is on disk by
    // then.
    QFile stale(TRecoveryFile(dir.path()).LockPath(gone));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // A QLockFile holds the pid, the program name and the host name, a line each. The host must be
    // this machine's, because the lock file checks whether the pid is alive only for its own host.
    stale.write("999999999\ndropminer\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  }
  // A window that runs holds its lock.
  const qint64 running = 424242;
  Leave(dir.path(), running, "c\n");
  // Held until the test ends. Were it released earlier, the files of this pid would count as left
  // behind and the later searches would find them.
  QLockFile held(TRecoveryFile(dir.path()).LockPath(running));
  ASSERT_TRUE(held.tryLock(0));

  TRecoveryFile mine(dir.path());
  QString error;
  ASSERT_TRUE(mine.Open(error));
  std::vector<TRecoveryFile::TLeft> left = mine.FindLeft();
  // Fatal on purpose, since the checks below index the first element.
  ASSERT_EQ(left.size(), 1u) << "neither the running window's nor our own";
  EXPECT_EQ(left[0].Pid, gone);
  EXPECT_EQ(left[0].Lines, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(left[0].Done.has_value());
  EXPECT_EQ(*left[0].Done, 1);
  EXPECT_EQ(left[0].WalkList, (std::vector<std::string>{"/5", "/6"}));
  // The first search has claimed the files while mine is still alive, so a second searcher in the
  // same folder must come back with nothing.
  TRecoveryFile other(dir.path());
  EXPECT_TRUE(other.FindLeft().empty()) << "what one start is offering, another does not offer too";

  // Setting aside renames instead of deleting: the old name goes, and the same two lines must be
  // readable under the new one.
  ASSERT_TRUE(mine.SetAside(gone));
  EXPECT_FALSE(QFile::exists(mine.LinesPath(gone)));
  const QStringList aside = QDir(dir.path()).entryList({"aside-*.lines"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1) << "declined lines stay, under a dated name";
  EXPECT_EQ(TRecoveryFile::ReadLines(dir.filePath(aside[0])), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(TRecoveryFile(dir.path()).FindLeft().empty()) << "and are not offered again";
  EXPECT_TRUE(QFile::exists(mine.LinesPath(running)));
}

// The session of a window on the page server, with folders of the test's own.
class Session : public Resume {
 protected:
  void AddRows(const std::string& id, const std::vector<std::string>& items) {
    // LootSection is given only the items, so the id has to stand in the field before the page is
    // delivered.
    schema->IdEdit->Edit()->setText(QString::fromStdString(id));
    DeliverPage(*schema, LootSection(items));
  }
  // Both places lie in the test's folder and are the same at each call, which is how a second
  // start finds what the first one left.
  TWindowSession::TPlaces Places() const {
    TWindowSession::TPlaces p;
    p.RecoveryFolder = dir.filePath("state");
    p.SettingsPath = dir.filePath("config/dropminer.conf");
    return p;
  }
  // The question about left files comes up inside this call, so a test that expects one must have
  // its TBoxAnswerer set up before.
  std::unique_ptr<TWindowSession> Start(TWindowSettings::TValues values = {}) {
    auto session = std::make_unique<TWindowSession>(*schema, Places(), std::move(values));
    session->ApplyFields();
    session->Begin();
    return session;
  }
  // A second window start: a new schema on the same folders.
  std::unique_ptr<TWindowSession> Restart(std::unique_ptr<TWindowSession> old, bool clean) {
    // Without Closed() the session only goes out of existence, which is how the tests stand in for
    // a window that did not end properly.
    if (clean) old->Closed();
    // The session was built on *schema, so it has to go before the schema does.
    old.reset();
    DisableDispatch();
    schema.reset();
    Build(server.Base());
    // Read from disk, not carried over from the old session: only what was really saved reaches
    // the new window.
    TWindowSettings::TValues values = TWindowSettings(Places().SettingsPath).Load();
    return Start(values);
  }
};

TEST_F(Session, AfterACrashTheLinesAndTheWalkComeBack) {
  auto session = Start();
  OpenList(kList);
  SetInterval("10");
  StopAfterTwo();
  // Brings the recovery files up to the present list and walk position; the copies made below hold
  // what this call wrote.
  session->Mirror();
  const std::vector<std::string> before = ListLines(*schema);
  // The process "dies": its lock is given up without a clean close, as the
  // system does for a killed process; the files stay.
  const QString lines = session->Recovery().LinesPath(QCoreApplication::applicationPid());
  const QString moved = dir.filePath("state/session-999999998.lines");
  // A search leaves out the process's own files, and the test stays one process, so the files are
  // copied to another pid's name to be found as someone else's.
  ASSERT_TRUE(QFile::copy(lines, moved));
  ASSERT_TRUE(QFile::copy(session->Recovery().WalkPath(QCoreApplication::applicationPid()),
                          dir.filePath("state/session-999999998.walk")));
  // Drops the files under the own pid, so that the copies are the only ones the next start can
  // offer.
  session->Recovery().Remove();

  TBoxAnswerer restore;
  restore.press = QMessageBox::Yes;
  session = Restart(std::move(session), false);
  ASSERT_EQ(restore.boxes.size(), 1u);
  EXPECT_TRUE(restore.boxes[0].text.contains(QString::fromUtf8("Восстановить")));
  EXPECT_EQ(ListLines(*schema), before) << "exactly the lines there were";
  EXPECT_EQ(schema->StepTimer->Interval, 10) << "the interval the walk had, kept although the window never closed";
  EXPECT_TRUE(schema->ListGuard()->Unsaved());
  EXPECT_FALSE(QFile::exists(moved));
  ASSERT_TRUE(ContinueButton()->isVisible());
  restore.press = QMessageBox::NoButton;
  QTest::mouseClick(ContinueButton(), Qt::LeftButton);
  // The restore question was the first box, so the second one belongs to the end of the walk.
  ASSERT_TRUE(RunUntil([&] { return restore.boxes.size() >= 2 && !schema->Walk->Running(); }));
  // The server and its log outlive the restart: two pages before it and three after, none of the
  // first two asked for again.
  EXPECT_EQ(server.Log(), Join(Twice({"301", "302"}), Twice({"303", "304", "305"})));
  EXPECT_EQ(Rows(*schema), RowsOf({"301", "302", "303", "304", "305"}));
  // Four restored rows and six new ones make the ten.
  EXPECT_EQ(Progress(), "Перебор окончен: 5 из 5, строк 10, ошибок 0") << "the rows of the restored list count too";
  session->Closed();
}

// Restored lines are shown at their end, so the rows a continued walk adds
// come into sight as they do in a walk that was never interrupted.
TEST_F(Session, ARestoredListShowsItsEnd) {
  std::string lines;
  // Far more rows than the view can show, so that the scroll bar has a range at all.
  for (int i = 0; i < 300; ++i) lines += "(301, " + std::to_string(i) + ", 1, 1, 1),\n";
  // Leave() does not create folders, and no session has started yet that could have made this one.
  QDir().mkpath(Places().RecoveryFolder);
  Leave(Places().RecoveryFolder, 999999997, lines);
  TBoxAnswerer restore;
  restore.press = QMessageBox::Yes;
  auto session = Start();
  ASSERT_EQ(restore.boxes.size(), 1u);
  ASSERT_EQ(schema->DropList->LineCount(), 300);
  const QScrollBar* bar = schema->DropList->ListWidget()->verticalScrollBar();
  // A range of zero would make value and maximum equal before the list is laid out, hence the
  // check for a maximum above 0. The wait allows the scrolling to happen later in the event loop.
  EXPECT_TRUE(RunUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }))
      << "at " << bar->value() << " of " << bar->maximum();
  session->Closed();
}

// The bytes this process has handed to write() so far (/proc/self/io).
uint64_t WrittenByProcess() {
  QFile io(QStringLiteral("/proc/self/io"));
  // With no such file both readings are 0 and so is their difference; the test that needs more
  // than the list's size then fails rather than passing by chance.
  if (!io.open(QIODevice::ReadOnly)) return 0;
  // Files under /proc give their size as 0, so the whole text is read first and then split.
  // "wchar:" is six characters, so "wchar: 4096" yields 4096.
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("wchar:")) return line.mid(6).trimmed().toULongLong();
  return 0;
}

std::string HeaderText() {
  std::string text;
  // Cuts the header by the list's own text rules, so its lines match those the list shows; each
  // gets an LF as in a recovery file.
  for (const std::string& line : TLineCutter::Split(LoadTextResource("Str1"), THILWinList::TextRules))
    text += line + "\n";
  return text;
}

// 300,000 rows come back exactly, the question counts them (not the header),
// and the file they came from becomes the window's own: nothing is written
// again for them, and later rows follow them in it.
TEST_F(Session, ALargeRestoreComesBackWholeAndIsNotWrittenAgain) {
  constexpr int kRows = 300000;
  std::string lines = HeaderText();
  // Sixty rows share an NPC id: the last, i = 299999, has 200000 + 4999 = 204999 and item
  // 110299999, the values checked further down.
  for (int i = 0; i < kRows; ++i)
    lines += "(" + std::to_string(200000 + i / 60) + ", " + std::to_string(110000000 + i) + ", 1.5, 1, 2),\n";
  lines += "-- 205000: HTTP 404\n";
  lines += "(205001, 1, 1, 1, 1),";  // the kill came before this line's LF
  QDir().mkpath(Places().RecoveryFolder);
  Leave(Places().RecoveryFolder, 999999996, lines);
  TBoxAnswerer restore;
  restore.press = QMessageBox::Yes;
  auto session = Start();
  ASSERT_EQ(restore.boxes.size(), 1u);
  // 300000 rows and the one without its LF make 300001; the comment with the HTTP status counts as
  // the error, and the header lines count as neither.
  EXPECT_TRUE(restore.boxes[0].text.contains(QString::fromUtf8("строк: 300001, ошибок: 1)")))
      << restore.boxes[0].text.toStdString();
  // Eleven header lines, the rows, then the error line and the cut row: 300013 lines.
  ASSERT_EQ(schema->DropList->LineCount(), 11 + kRows + 2);
  // The rows begin at index 11, so the last generated one is at 300010, the error line at 300011
  // and the cut row at 300012.
  EXPECT_EQ(schema->DropList->LineText(11 + kRows - 1), "(204999, 110299999, 1.5, 1, 2),");
  EXPECT_EQ(schema->DropList->LineText(11 + kRows + 1), "(205001, 1, 1, 1, 1),");
  EXPECT_LT(session->Recovery().BytesWritten(), 64u) << "the restored lines are not written again";

  AddRows("7", {"1|2|3|4"});
  session->Mirror();
  const QString own = session->Recovery().LinesPath(QCoreApplication::applicationPid());
  // The restored text ended without an LF, so this also shows that the new row was not joined to
  // the line before it.
  EXPECT_EQ(TRecoveryFile::ReadLines(own), ListLines(*schema)) << "the file holds the list, the new row after";
  EXPECT_FALSE(QFile::exists(session->Recovery().LinesPath(999999996)));
  session->Closed();
}

TEST_F(Session, NothingToRestoreIsNotOffered) {
  // The last case has neither a header nor errors, so its question gives the rows alone, without
  // the part about errors.
  const struct {
    const char* what;
    std::string lines;
    const char* question;  // nullptr: none
  } cases[] = {
      {"an empty file", "", nullptr},
      {"the header alone", HeaderText(), nullptr},
      {"a failure line", HeaderText() + "-- 5: нет соединения\n", "(строк: 0, ошибок: 1)"},
      {"lines of a drop file", "(1, 2, 3, 4, 5),\n", "(строк: 1)"},
  };
  qint64 pid = 999999900;
  for (const auto& c : cases) {
    // A new schema for each case, so that lines from the one before cannot hide or cause a
    // question.
    DisableDispatch();
    schema.reset();
    Build(server.Base());
    QDir().mkpath(Places().RecoveryFolder);
    Leave(Places().RecoveryFolder, ++pid, c.lines);
    TBoxAnswerer restore;
    // Declining must move the lines aside, while the cases without a question must leave no such
    // file.
    restore.press = QMessageBox::No;
    // Declared inside the loop, so the session is gone before the next round resets the schema it
    // was built on.
    auto session = Start();
    if (c.question == nullptr) {
      EXPECT_TRUE(restore.boxes.empty()) << c.what;
      EXPECT_TRUE(QDir(Places().RecoveryFolder).entryList({"aside-*"}, QDir::Files).isEmpty()) << c.what;
    } else {
      ASSERT_EQ(restore.boxes.size(), 1u) << c.what;
      EXPECT_TRUE(restore.boxes[0].text.contains(QString::fromUtf8(c.question))) << restore.boxes[0].text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(session->Recovery().LinesPath(pid))) << c.what << ": forgotten or set aside";
    session->Closed();
    // Clears what a declined case set aside; otherwise a later case without a question would find
    // it and fail, and the table would depend on its order.
    for (const QString& f : QDir(Places().RecoveryFolder).entryList({"aside-*"}, QDir::Files))
      QFile::remove(Places().RecoveryFolder + "/" + f);
  }
}

// A recovery folder that cannot be made: the window says so once, in Russian.
TEST_F(Session, AWindowWithoutCrashProtectionSaysSoOnce) {
  QFile blocker(dir.filePath("state"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would be
  blocker.close();
  TWindowSession::TPlaces places = Places();
  // The path leads through a regular file, so the folder cannot be made even by a user with full
  // rights.
  places.RecoveryFolder = dir.filePath("state/dropminer");
  TBoxAnswerer boxes;
  // Started before the session is built, so that a message from its constructor is caught as well.
  testing::internal::CaptureStderr();
  // Built by hand because Start() takes its folders from Places().
  auto session = std::make_unique<TWindowSession>(*schema, places, TWindowSettings::TValues{});
  session->ApplyFields();
  session->Begin();
  AddRows("7", {"1|2|3|4"});
  // Two calls with a row waiting to be written: each meets the missing file, but neither may raise
  // another box.
  session->Mirror();
  session->Mirror();
  // The capture ends before the first check, so that a failure's own output is not swallowed.
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].text.contains(QString::fromUtf8("Не удаётся вести файл восстановления")))
      << boxes.boxes[0].text.toStdString();
  EXPECT_NE(errors.find("нет файла восстановления"), std::string::npos) << errors;
  session->Closed();
}

// The walk's list is written once; as the walk goes on, only its position.
TEST_F(Session, AWalkListIsWrittenOnceThenOnlyItsPosition) {
  auto session = Start();
  std::vector<std::string> list;
  for (int i = 0; i < 20000; ++i) list.push_back("/" + std::to_string(300000 + i));
  // Offers the position directly, so no page is fetched and the byte counts hold only what writing
  // the state costs.
  schema->WalkResume()->Offer({list, 5, 0});
  const uint64_t before = WrittenByProcess();
  session->Mirror();
  const uint64_t first = WrittenByProcess() - before;
  const QString walk = session->Recovery().WalkPath(QCoreApplication::applicationPid());
  // An entry such as "/300000" is seven characters and an LF, so the list alone takes 160000
  // bytes; the position comes on top.
  EXPECT_GT(first, 20000u * 8) << "the list, once";
  const uint64_t start = WrittenByProcess();
  // From 6 to 105 is a hundred positions, each mirrored by itself so that none is skipped.
  for (int done = 6; done <= 105; ++done) {
    schema->WalkResume()->Offer({list, done, 0});
    session->Mirror();
  }
  const uint64_t later = WrittenByProcess() - start;
  // The bound is 6400 bytes for all hundred; writing the list again even once would take 160000.
  EXPECT_LT(later, 100u * 64) << "100 positions: " << later << " bytes, the list alone was " << first;
  std::printf("the walk state of a 20,000-entry list: %llu bytes once, then %llu bytes for 100 positions\n",
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(later));

  // What a later start reads back: the last position and the whole list.
  QFile::copy(walk, session->Recovery().WalkPath(999999995));
  // Called without a walk text, so it adds only the lines file and leaves the copied walk file
  // alone.
  Leave(Places().RecoveryFolder, 999999995, "(1, 2, 3, 4, 5),\n");
  TRecoveryFile other(Places().RecoveryFolder);
  std::vector<TRecoveryFile::TLeft> left = other.FindLeft();
  ASSERT_EQ(left.size(), 1u);
  // The state began at 5 and was written again a hundred times; the reader must take the last
  // position, not the first.
  EXPECT_EQ(left[0].Done, 105);
  EXPECT_EQ(left[0].WalkList, list);
  session->Closed();
}

TEST_F(Session, SettingsAreKeptBetweenStarts) {
  auto session = Start();
  OpenList(kList);
  SetInterval("10");
  schema->ZeroEdit->Edit()->setText("0.5");
  // Stays in place over the restart, so a restore question from the second start would be recorded
  // here.
  TBoxAnswerer answerer;
  StopAfterTwo();
  schema->MainForm->Control()->move(40, 50);
  schema->DropListMenu()->ReplaceAction()->setChecked(true);
  const QString listFolder = QDir::currentPath();

  session = Restart(std::move(session), true);
  EXPECT_TRUE(answerer.boxes.empty()) << "a clean close leaves nothing to restore";
  EXPECT_EQ(EditText(*schema->IntervalEdit), "10");
  EXPECT_EQ(schema->StepTimer->Interval, 10);
  EXPECT_EQ(EditText(*schema->ZeroEdit), "0.5");
  EXPECT_EQ(QDir::currentPath(), listFolder);
  EXPECT_TRUE(schema->DropListMenu()->ReplaceAction()->isChecked());
  // Names was left off while Replace was switched on, so mixing up the two would show here.
  EXPECT_FALSE(schema->DropListMenu()->NamesAction()->isChecked());
  // No restore question was asked, so the list and the count of two done came back through the
  // settings, not from a recovery file.
  ASSERT_TRUE(ContinueButton()->isVisible()) << "a walk closed before its end can go on";
  EXPECT_EQ(ContinueButton()->text(), QString::fromUtf8("Продолжить перебор (с 3 из 5)"));
  session->Closed();
}

TEST(Settings, ReadBackWhatWasKept) {
  QTemporaryDir dir;
  // The folder sub does not exist yet; saving has to create it.
  TWindowSettings settings(dir.filePath("sub/dropminer.conf"));
  TWindowSettings::TValues v;
  v.IntervalMs = 2500;
  v.Zero = "0.01";
  v.BaseUrl = "https://example.invalid/npc/";
  v.ListFolder = dir.path();
  // The text has 13 bytes, so the length of 14 takes in the closing zero: the value must come back
  // as bytes, with the zero and those above 127 intact.
  v.Geometry = QByteArray("\x01\xd9\xd0\xcb geometry", 14);
  v.Names = true;
  v.WalkDone = 2;
  v.WalkList = {"/1", "/2", "/3"};
  ASSERT_TRUE(settings.Save(v));
  const TWindowSettings::TValues r = settings.Load();
  EXPECT_EQ(r.IntervalMs, 2500);
  EXPECT_EQ(r.Zero, "0.01");
  EXPECT_EQ(r.BaseUrl, "https://example.invalid/npc/");
  EXPECT_EQ(r.ListFolder, dir.path());
  EXPECT_EQ(r.Geometry, v.Geometry);
  // Left at its default while Names is set, so each flag has to be kept under its own key.
  EXPECT_FALSE(r.Replace);
  EXPECT_TRUE(r.Names);
  EXPECT_EQ(r.WalkDone, 2);
  EXPECT_EQ(r.WalkList, v.WalkList);
}

TEST(Settings, NonsenseIsPassedOverWithAWarning) {
  // A bad value is dropped by itself: with interval=-5 and zero=0.2 the interval is left unset and
  // the zero-drop chance survives. An interval of 0 and a negative chance count as good.
  const struct {
    const char* what;
    const char* text;
    bool interval, zero, base;  // which values survive
    bool warned;
  } cases[] = {
      {"negative interval", "interval=-5\nzero=0.2\n", false, true, false, true},
      {"letters for the interval", "interval=abc\n", false, false, false, true},
      {"base address not of npc pages", "base-url=http://host/items/\nzero=0.3\n", false, true, false, true},
      {"base address not http", "base-url=ftp://host/npc/\n", false, false, false, true},
      {"letters for the zero-drop chance", "zero=abc\ninterval=10\n", true, false, false, true},
      {"a zero-drop chance with an exponent", "zero=1e-3\n", false, false, false, true},
      {"a zero-drop chance beyond FLOAT", "zero=1000000000000000000000000000000000000000\n", false, false, false, true},
      {"good values", "interval=0\nbase-url=http://127.0.0.1:1/npc/\nzero=-0.25\n", true, true, true, false},
      {"not settings at all", "\x01\x02[[[=\n\xff\xfe garbage", false, false, false, true},
  };
  for (const auto& c : cases) {
    // A folder for each case, so no settings file carries over from the one before.
    QTemporaryDir dir;
    QFile f(dir.filePath("dropminer.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[General]\n") + c.text);
    // Closed before loading, so that the reader finds the bytes on disk and not still in this
    // object's buffer.
    f.close();
    // Only the load runs under the capture, so any text found comes from reading this one file.
    testing::internal::CaptureStderr();
    const TWindowSettings::TValues v = TWindowSettings(f.fileName()).Load();
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v.IntervalMs.has_value(), c.interval) << c.what;
    EXPECT_EQ(v.Zero.has_value(), c.zero) << c.what;
    EXPECT_EQ(v.BaseUrl.has_value(), c.base) << c.what;
    // Works both ways: bad input must warn, and good values must load without a word.
    EXPECT_EQ(!warnings.empty(), c.warned) << c.what << ": " << warnings;
  }
}

}  // namespace

DM_APP_TEST_SETUP()
