// The window keeps what it collected: the list's unsaved state, the question
// when the window is closed, deleting and clearing lines, and the fields that
// take only what they can use.
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QClipboard>
#include <QFileDialog>

#include "DropListEdit.h"
#include "ListGuard.h"
#include "SqlScript.h"
#include "app_support.h"
#include "loop_wait.h"

namespace {

// The first vector is taken by value, so the caller's copy stays as it was and can be the base of
// several expected lists in one test.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Fixture shared by the tests of the list. Answers to dialogs have to be queued before the action
// that opens the dialog, because SaveAs() and close() return their result after the dialog has
// been dealt with.
class Keep : public SchemaInFolder {
 protected:
  // The id typed into the field becomes the first column of the rows: id "3" with the item
  // "1|1|1|1" gives the line "(3, 1, 1, 1, 1),". Repeated calls add to the list, and a different
  // id may be used in between.
  void AddRows(const std::string& id, const std::vector<std::string>& items) {
    schema->IdEdit->Edit()->setText(QString::fromStdString(id));
    DeliverPage(*schema, LootSection(items));
  }
  bool Unsaved() const { return schema->ListGuard()->Unsaved(); }
  QWidget* Form() const { return schema->MainForm->Control(); }
  // The save dialog, when it comes, is given a file in the test's folder (or cancelled).
  void AnswerSaveDialog(bool accept) {
    // The handler looks up the file name field by the object name Qt gives it in its own dialog,
    // so it relies on that dialog being shown and not a native one. The casts to QDialog are there
    // because QFileDialog makes accept() protected; the call is virtual, so the file dialog's own
    // accept() still runs.
    answers.WhenOpen<QFileDialog>([this, accept](QFileDialog* dialog) {
      if (!accept) {
        static_cast<QDialog*>(dialog)->reject();
        return;
      }
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("saved.sql"));
      static_cast<QDialog*>(dialog)->accept();
    });
  }
  // The next message box is answered with the button of that caption; its text is kept.
  void AnswerBox(const QString& caption) {
    // The caption has to match the button's text exactly, down to the "…" character in
    // "Сохранить…". When no button matches, the test is marked as failed and the box is rejected,
    // so that a modal box doesn't stay open and hang the run.
    answers.WhenOpen<QMessageBox>([this, caption](QMessageBox* box) {
      seen.push_back(box->text());
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == caption) {
          b->click();
          return;
        }
      }
      ADD_FAILURE() << "no button " << caption.toStdString() << " in " << box->text().toStdString();
      box->reject();
    });
  }
  TOneShotAnswers answers;
  // Texts of the message boxes answered through AnswerBox, in the order they came. The size tells
  // a test how many of its queued questions were asked.
  std::vector<QString> seen;
};

// The title is set once, not for every row; a title or mark that something
// else changed meanwhile, or a new caption, still gets the mark with the next row.
TEST_F(Keep, TitleFollowsTheMarkAfterItWasChangedElsewhere) {
  // Two rows on one page must still give a single mark. "[*]" is Qt's placeholder in a window
  // title: Qt shows an asterisk there while the window is marked as modified and nothing
  // otherwise, so windowTitle() returns the placeholder itself.
  AddRows("7", {"1|2|3|4", "5|6|7|8"});
  ASSERT_EQ(Form()->windowTitle(), QString::fromUtf8("Dropminer 2.0[*]"));
  Form()->setWindowTitle(QStringLiteral("other"));
  AddRows("7", {"9|10|11|12"});
  EXPECT_EQ(Form()->windowTitle(), QString::fromUtf8("Dropminer 2.0[*]"));
  // The next row has to build the title from the new caption. Appending the mark to the title
  // already shown would keep "Dropminer 2.0".
  schema->MainForm->Caption = "Renamed";
  AddRows("7", {"13|14|15|16"});
  EXPECT_EQ(Form()->windowTitle(), QString::fromUtf8("Renamed[*]"));
  EXPECT_TRUE(Form()->isWindowModified());
  // The mark taken away elsewhere comes back too.
  Form()->setWindowModified(false);
  AddRows("7", {"17|18|19|20"});
  EXPECT_TRUE(Form()->isWindowModified());
  EXPECT_EQ(Form()->windowTitle(), QString::fromUtf8("Renamed[*]"));
}

// Follows one list through its states: header alone, a row added, copied whole, another row, one
// line copied, save cancelled, save done, drop file loaded. The steps build on each other, since a
// check for "unsaved" proves something just after the state was clean, and the other way round.
TEST_F(Keep, ListIsUnsavedOnceALineComesUntilTheScriptLeavesWhole) {
  EXPECT_FALSE(Unsaved()) << "the SQL header alone is nothing to lose";
  EXPECT_FALSE(Form()->isWindowModified());
  EXPECT_EQ(Form()->windowTitle(), QString::fromUtf8("Dropminer 2.0"));

  AddRows("7", {"1|2|3|4"});
  EXPECT_TRUE(Unsaved());
  EXPECT_TRUE(Form()->isWindowModified());
  EXPECT_TRUE(Form()->windowTitle().endsWith("[*]")) << "the title shows the mark the Qt way";

  schema->DropListMenu()->CopyAllAction()->trigger();
  EXPECT_FALSE(Unsaved()) << "a whole copy takes everything";
  schema->DropListMenu()->CopyLineAction()->trigger();
  // A new row after the whole copy makes the list unsaved again, which the single-line copy and
  // the cancelled save below must both leave so.
  AddRows("7", {"5|6|7|8"});
  EXPECT_TRUE(Unsaved());
  schema->DropListMenu()->CopyLineAction()->trigger();
  EXPECT_TRUE(Unsaved()) << "one line copied is not the script";

  AnswerSaveDialog(false);
  EXPECT_FALSE(schema->DropListMenu()->SaveAs());
  EXPECT_TRUE(Unsaved()) << "a cancelled save saves nothing";
  AnswerSaveDialog(true);
  EXPECT_TRUE(schema->DropListMenu()->SaveAs());
  EXPECT_FALSE(Unsaved());
  EXPECT_TRUE(QFile::exists(dir.filePath("saved.sql")));

  // A drop file's lines are the user's too.
  QFile drop(dir.filePath("lootatlasdrop.txt"));
  ASSERT_TRUE(drop.open(QIODevice::WriteOnly));
  drop.write("(1, 2, 3, 4, 5),\r\n");
  drop.close();
  TBoxAnswerer yes;  // the drop file's own question
  yes.press = QMessageBox::Yes;
  // Loading replaces the whole list, SQL header included: the one line from the file is all that
  // remains, without its "\r\n". The list was saved a moment before, so the unsaved state seen
  // here comes from the load.
  QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton);
  EXPECT_EQ(ListLines(*schema), std::vector<std::string>{"(1, 2, 3, 4, 5),"});
  EXPECT_TRUE(Unsaved());
}

// One way of closing the window. The name becomes part of the test's name, so it may hold letters,
// digits and underscores and has to be unique in the suite.
struct CloseCase {
  const char* name;
  bool rows;           // unsaved rows in the list
  bool walking;        // a walk runs
  const char* answer;  // the button pressed; nullptr: no question expected
  int saveDialog;      // -1 none comes, 0 cancelled, 1 a file chosen
  bool closes;
};

class CloseQuestion : public Keep, public testing::WithParamInterface<CloseCase> {};

// Sets up the list and the walk, queues the expected answers, closes the window and compares the
// outcome. With rows and a walk together, as in WalkCancelGoesOn, one box must mention both,
// because both texts are looked for in seen[0] and its size must be 1.
TEST_P(CloseQuestion, AsksOnlyWhenSomethingWouldBeLost) {
  const CloseCase& c = GetParam();
  if (c.rows) AddRows("9", {"1|2|3|4"});
  if (c.walking) {
    schema->BaseList->SetStrings("/1\r\n/2\r\n");
    QTest::mouseClick(schema->StartButton->Button(), Qt::LeftButton);
    // Without this check a walk that failed to start would make the WalkDiscardStopsIt case pass
    // for the wrong reason: Running() would be false after the close anyway.
    ASSERT_TRUE(schema->Walk->Running());
  }
  Form()->show();
  if (c.answer != nullptr) AnswerBox(QString::fromUtf8(c.answer));
  if (c.saveDialog >= 0) AnswerSaveDialog(c.saveDialog == 1);
  bool dialogSeen = false;
  answers.WhenOpen<QFileDialog>([&](QFileDialog*) { dialogSeen = true; });  // only looks

  const bool closed = Form()->close();
  EXPECT_EQ(closed, c.closes);
  // The form's own closed flag has to agree with what close() returned, so a refused close must
  // not leave it set.
  EXPECT_EQ(THIMainForm::MainFormClosed(), c.closes);
  EXPECT_EQ(seen.size(), c.answer != nullptr ? 1u : 0u);
  if (!seen.empty() && c.rows) {
    EXPECT_TRUE(seen[0].contains(QString::fromUtf8("несохранённые строки")));
  }
  if (!seen.empty() && c.walking) {
    EXPECT_TRUE(seen[0].contains(QString::fromUtf8("Перебор ещё идёт")));
  }
  if (c.walking) {
    EXPECT_EQ(schema->Walk->Running(), !c.closes) << "the walk stops only when the window closes";
  }
  if (c.saveDialog == 1) {
    EXPECT_TRUE(QFile::exists(dir.filePath("saved.sql")));
  }
  if (!c.closes) {
    EXPECT_TRUE(Form()->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keep, CloseQuestion,
    testing::Values(CloseCase{"NothingCollected", false, false, nullptr, -1, true},
                    CloseCase{"SaveChosen", true, false, "Сохранить…", 1, true},
                    CloseCase{"SaveDialogCancelled", true, false, "Сохранить…", 0, false},
                    CloseCase{"CloseWithoutSaving", true, false, "Закрыть без сохранения", -1, true},
                    CloseCase{"Cancel", true, false, "Отмена", -1, false},
                    CloseCase{"WalkCancelGoesOn", true, true, "Отмена", -1, false},
                    CloseCase{"WalkDiscardStopsIt", false, true, "Закрыть без сохранения", -1, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Keep, NoQuestionAfterTheScriptWasCopiedWhole) {
  AddRows("9", {"1|2|3|4"});
  schema->DropListMenu()->CopyAllAction()->trigger();
  Form()->show();
  // Declared before close() so that it catches a box if one comes; its empty record then shows
  // that the window closed without asking.
  TBoxAnswerer boxes;
  EXPECT_TRUE(Form()->close());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Keep, DeleteTakesExactlyTheSelectedLines) {
  AddRows("3", {"1|1|1|1", "2|2|2|2", "3|3|3|3", "4|4|4|4"});
  // Copying everything first makes the list clean, so the unsaved state checked further down can
  // come from the delete alone.
  schema->DropListMenu()->CopyAllAction()->trigger();
  QListView* list = schema->DropList->ListWidget();
  list->selectionModel()->select(QItemSelection(list->model()->index(12, 0), list->model()->index(13, 0)),
                                 QItemSelectionModel::ClearAndSelect);
  schema->DropListEdit()->DeleteAction()->trigger();
  EXPECT_EQ(Rows(*schema), (std::vector<std::string>{"(3, 1, 1, 1, 1),", "(3, 4, 4, 4, 4),"}));
  EXPECT_TRUE(Unsaved()) << "what is left differs from what was taken";
  EXPECT_EQ(list->currentIndex().row(), 12) << "the line after the deleted ones";

  // Clearing the selection leaves the current index where it is, so this shows that delete goes by
  // the selected lines and not by the current one.
  list->selectionModel()->clearSelection();
  schema->DropListEdit()->DeleteAction()->trigger();
  EXPECT_EQ(Rows(*schema).size(), 2u) << "nothing selected: nothing goes";
  AddRows("5", {"9|9|9|9"});
  EXPECT_EQ(Rows(*schema).back(), "(5, 9, 9, 9, 9),") << "rows still come after a delete";
}

// Whatever is selected, the header lines at the top stay: the script without
// them does not run. Delete goes back with Ctrl+Z.
TEST_F(Keep, DeleteLeavesTheHeaderAndCtrlZPutsTheLinesBack) {
  const std::vector<std::string> header = ListLines(*schema);
  const int rows = static_cast<int>(header.size());
  const struct {
    const char* what;
    int first, last;  // the selected lines
    std::vector<std::string> left;
  } cases[] = {
      {"every line (Ctrl+A)", -1, -1, header},
      {"the header alone", 0, rows - 1, {}},
      {"the header's end and a row", rows - 2, rows, {}},
      {"rows only", rows + 1, rows + 2, {}},
  };
  for (const auto& c : cases) {
    // The form and its list are rebuilt for each case, so neither an undo step nor rows from the
    // case before can influence the next one.
    DisableDispatch();
    schema.reset();
    schema = MakeSchema("http://127.0.0.1:9/npc/");
    AddRows("3", {"1|1|1|1", "2|2|2|2", "3|3|3|3"});
    Form()->show();  // keys reach the list while its window is active
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form()));
    const std::vector<std::string> before = ListLines(*schema);
    std::vector<std::string> left = c.left;
    if (left.empty()) {
      for (int i = 0; i < static_cast<int>(before.size()); ++i)
        if (i < rows || i < c.first || i > c.last) left.push_back(before[static_cast<size_t>(i)]);
    }
    QListView* list = schema->DropList->ListWidget();
    list->setFocus();
    if (c.first < 0) {
      QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    } else {
      list->selectionModel()->select(QItemSelection(list->model()->index(c.first, 0), list->model()->index(c.last, 0)),
                                     QItemSelectionModel::ClearAndSelect);
    }
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(ListLines(*schema), left) << c.what;
    // rfind with position 0 compares at the start of the text alone, so this asks whether the
    // script begins with the statement.
    EXPECT_EQ(WholeScript(ListLines(*schema)).rfind("CREATE TABLE IF NOT EXISTS `droplist`", 0), 0u)
        << c.what << ": the script still creates its table";
    // With the header alone selected nothing is removed, so there must be nothing to undo either.
    // Ctrl+Z is pressed in that case too and has to leave the list unchanged.
    const bool took = left != before;
    EXPECT_EQ(schema->DropListEdit()->UndoAction()->isEnabled(), took) << c.what;
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ListLines(*schema), before) << c.what << ": Ctrl+Z";
    EXPECT_FALSE(schema->DropListEdit()->UndoAction()->isEnabled()) << c.what;
  }
}

TEST_F(Keep, AnUndoKeepsTheRowsThatCameSinceAndGoesOnlyOnce) {
  AddRows("3", {"1|1|1|1", "2|2|2|2"});
  const std::vector<std::string> before = ListLines(*schema);
  QListView* list = schema->DropList->ListWidget();
  list->selectionModel()->select(list->model()->index(11, 0), QItemSelectionModel::ClearAndSelect);
  schema->DropListEdit()->DeleteAction()->trigger();
  AddRows("5", {"9|9|9|9"});  // a walk goes on meanwhile
  schema->DropListEdit()->UndoAction()->trigger();
  // The row that came after the delete must survive and stay last. Restoring a stored copy of the
  // whole list would lose it.
  EXPECT_EQ(ListLines(*schema), Join(before, {"(5, 9, 9, 9, 9),"}));
  EXPECT_TRUE(Unsaved());
  schema->DropListEdit()->UndoAction()->trigger();
  EXPECT_EQ(ListLines(*schema), Join(before, {"(5, 9, 9, 9, 9),"})) << "only the last delete goes back";

  // A clear goes back too.
  AnswerBox(QString::fromUtf8("Очистить"));
  schema->DropListEdit()->ClearAction()->trigger();
  ASSERT_EQ(ListLines(*schema).size(), 11u);
  schema->DropListEdit()->UndoAction()->trigger();
  EXPECT_EQ(ListLines(*schema), Join(before, {"(5, 9, 9, 9, 9),"}));

  // After the drop file replaced the list, the deleted line has no place to go back to.
  list->selectionModel()->select(list->model()->index(11, 0), QItemSelectionModel::ClearAndSelect);
  schema->DropListEdit()->DeleteAction()->trigger();
  QFile drop(dir.filePath("lootatlasdrop.txt"));
  ASSERT_TRUE(drop.open(QIODevice::WriteOnly));
  drop.write("(1, 2, 3, 4, 5),\r\n");
  drop.close();
  TBoxAnswerer yes;
  yes.press = QMessageBox::Yes;
  QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton);
  // Loading the file has to drop the pending undo: the list now has a single line, so the old
  // position 11 no longer exists in it.
  EXPECT_FALSE(schema->DropListEdit()->UndoAction()->isEnabled());
  schema->DropListEdit()->UndoAction()->trigger();
  EXPECT_EQ(ListLines(*schema), std::vector<std::string>{"(1, 2, 3, 4, 5),"});
}

// One way of clearing the list: whether its row is still unsaved, which button is pressed, and
// whether the row goes.
struct ClearCase {
  const char* name;
  bool unsaved;
  const char* answer;  // nullptr: no question expected
  bool cleared;
};

class ClearList : public Keep, public testing::WithParamInterface<ClearCase> {};

TEST_P(ClearList, GoesBackToTheHeaderAskingWhenUnsavedLinesWouldGo) {
  const ClearCase& c = GetParam();
  // Taken before any row is added, so it is exactly what a cleared list must return to.
  const std::vector<std::string> header = ListLines(*schema);
  AddRows("4", {"1|2|3|4"});
  if (!c.unsaved) schema->DropListMenu()->CopyAllAction()->trigger();
  const std::vector<std::string> before = ListLines(*schema);
  if (c.answer != nullptr) AnswerBox(QString::fromUtf8(c.answer));
  schema->DropListEdit()->ClearAction()->trigger();
  EXPECT_EQ(seen.size(), c.answer != nullptr ? 1u : 0u);
  EXPECT_EQ(ListLines(*schema), c.cleared ? header : before);
  // A cleared list holds just the header and counts as saved, even though its row was discarded.
  // The list stays unsaved in one case: the row was unsaved and the user kept it.
  EXPECT_EQ(Unsaved(), c.unsaved && !c.cleared);
}

INSTANTIATE_TEST_SUITE_P(Keep, ClearList,
                         testing::Values(ClearCase{"SavedClearsAtOnce", false, nullptr, true},
                                         ClearCase{"UnsavedKept", true, "Оставить", false},
                                         ClearCase{"UnsavedCleared", true, "Очистить", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Keep, APastedAddressThatGivesNoPageSaysSo) {
  const struct {
    const char* what;
    std::string pasted;
    const char* note;  // the start of the progress line; nullptr: nothing said
  } cases[] = {
      {"no address", "  215644 ", "Адрес не http:// и не https://"},
      {"another scheme", "ftp://127.0.0.1:9/npc/1", "Адрес не http:// и не https://"},
      {"no id", "http://127.0.0.1:9/npc/", "В адресе нет номера NPC"},
      {"a page address", "http://127.0.0.1:9/npc/5", nullptr},
  };
  QLineEdit* edit = schema->UrlEdit->Edit();
  for (const auto& c : cases) {
    // The label is emptied before each paste, so a note left by the case before can't be mistaken
    // for this one's, and a paste that says nothing leaves it empty.
    FireString(Link<&THILabel::doText>(schema->ProgressLabel.get()), "");
    QApplication::clipboard()->setText(QString::fromStdString(c.pasted));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    const std::string shown = LabelText(*schema->ProgressLabel);
    if (c.note == nullptr) {
      EXPECT_EQ(shown, "") << c.what;
    } else {
      EXPECT_EQ(shown.rfind(c.note, 0), 0u) << c.what << ": " << shown;
    }
  }
}

TEST_F(Keep, IntervalFieldTakesDigitsOnly) {
  QLineEdit* edit = schema->IntervalEdit->Edit();
  edit->selectAll();
  // The keys are judged one by one: "-", "x", the space and "s" are dropped, while 5, 0 and 0
  // remain. The timer's interval must follow the typing, without Enter or a change of focus.
  QTest::keyClicks(edit, "-5x0 s0");
  EXPECT_EQ(edit->text(), "500");
  EXPECT_EQ(schema->StepTimer->Interval, 500);
}

// The zero-drop field takes what --zero takes: a plain number that fits FLOAT.
TEST_F(Keep, ZeroFieldTakesPlainNumbersOnly) {
  const struct {
    const char* what;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"letters", "abc", ""},
      {"a fraction", "0.5", "0.5"},
      {"a negative one", "-12.5", "-12.5"},
      {"an exponent", "1e-3", "13"},
      {"a comma", "1,5", "15"},
      {"a second point", "1.2.3", "1.23"},
      {"beyond FLOAT (3.4e38)", "9999999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
  };
  QLineEdit* edit = schema->ZeroEdit->Edit();
  for (const auto& c : cases) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit->text().toStdString(), c.shown) << c.what;
  }
  // A paste is judged as a whole, unlike typing. The old value is selected and would be replaced,
  // so finding it unchanged shows that the refusal happens before anything is removed.
  edit->setText(QStringLiteral("0.25"));
  QApplication::clipboard()->setText(QStringLiteral("abc"));
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text().toStdString(), "0.25") << "a paste of letters is refused";
}

TEST_F(Keep, ABiggerWindowGivesTheListAndTheWebViewTheRoom) {
  Form()->show();
  ASSERT_TRUE(RunUntil([&] { return Form()->isVisible(); }));
  const QSize first = Form()->size();
  const QRect list = schema->DropList->Control()->geometry();
  const QRect view = schema->InfoView->Control()->geometry();
  const QPoint note = schema->NoteLabel->Control()->pos();
  const QRect button = schema->UrlEdit->Control()->geometry();
  ASSERT_EQ(list, QRect(15, 100, 370, 225)) << "the first size keeps the layout";

  // Of the 200 extra pixels in width the list takes 100 (370 to 470), and it takes all 100 in
  // height (225 to 325). The web view keeps the same lower edge as the list: 100 + 325 and 60 +
  // 365 are both 425. The note below moves down by 100.
  Form()->resize(first + QSize(200, 100));
  // The new geometry may arrive through the event loop after resize() returns, so the test waits
  // for the list's height before it compares the rest.
  ASSERT_TRUE(RunUntil([&] { return schema->DropList->Control()->height() == 325; }));
  EXPECT_EQ(schema->DropList->Control()->geometry(), QRect(15, 100, 470, 325));
  EXPECT_EQ(schema->InfoView->Control()->geometry(), QRect(500, 60, 425, 365));
  EXPECT_EQ(schema->NoteLabel->Control()->pos(), note + QPoint(0, 100));
  EXPECT_EQ(schema->UrlEdit->Control()->geometry(), button) << "the top rows stay";

  // Shrinks below the first size from the enlarged one. The list must return to a height of 225
  // and stop there, not follow the window down to 175.
  Form()->resize(first - QSize(50, 50));
  ASSERT_TRUE(RunUntil([&] { return schema->DropList->Control()->height() == 225; }));
  EXPECT_EQ(schema->DropList->Control()->geometry(), list) << "smaller than the layout: nothing shrinks";
  EXPECT_EQ(schema->InfoView->Control()->geometry(), view);
}

}  // namespace

namespace {

// The window started where there is no display: one line naming batch mode, exit 2.
TEST(NoDisplay, SaysSoAndNamesBatchMode) {
  char self[4096] = {};
  // readlink doesn't write a terminating zero, so the length it returns is used to build the
  // string. The program is then found relative to the test binary's own folder, whatever the
  // working directory is.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string program(self, static_cast<size_t>(n));
  program = program.substr(0, program.rfind('/')) + "/../app/dropminer";
  // Both display variables are removed, and QT_QPA_PLATFORM as well, since a platform such as
  // offscreen set for the tests would let the window start without a display. Standard error is
  // joined to standard output because popen passes on the latter alone.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program +
                              "' --lang en --base-url http://127.0.0.1:9/npc/ 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[512];
  // Reads until the program closes its output, so the whole message is there and the program isn't
  // held up by a full pipe when pclose waits for it.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, got);
  const int status = ::pclose(out);
  // The exit code can be read from the status just when the process ended normally; a crash by
  // signal fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << text;
  EXPECT_NE(text.find("no display"), std::string::npos) << text;
  EXPECT_NE(text.find("--list"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one line: " << text;
}

}  // namespace

DM_APP_TEST_SETUP()
