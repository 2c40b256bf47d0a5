// The SQL list's keys after the dialogs of the main window have been used the
// way a user uses them: a path typed into the name field, then Enter.
#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QFileSystemModel>

#include "app_support.h"
#include "loop_wait.h"

namespace {

// Types text into the name field of a file dialog, waits for the name
// completer to offer it and presses Enter in it, as a user does. The dialog's
// folder is read in the background; typing starts once it is in, so the
// completer's offer does not change under the test; the user types once the
// dialog is the active window.
void TypeNameAndEnter(QFileDialog* dialog, const QString& text, bool& completerShown) {
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  auto* model = dialog->findChild<QFileSystemModel*>();
  ASSERT_NE(name, nullptr);
  ASSERT_NE(model, nullptr);
  const QModelIndex folder = model->index(dialog->directory().absolutePath());
  EXPECT_TRUE(RunUntil([&] { return model->rowCount(folder) > 0 && QApplication::activeWindow() == dialog; }, 10000))
      << "the dialog did not become the active window with its folder read";
  name->setFocus();
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);  // over any name already there
  QTest::keyClicks(name, text);
  completerShown = RunUntil([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
  // With the popup open the keys go to it, as the window system sends them.
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
  if (dialog->isVisible()) {
    ADD_FAILURE() << "Enter did not confirm the dialog";
    dialog->reject();
  }
}

// Stands in for the window manager, which activates the owner window once a
// dialog has gone (the offscreen platform activates nothing by itself).
class TWindowManager : public QObject {
 public:
  explicit TWindowManager(QWidget* owner) : owner_(owner) { qApp->installEventFilter(this); }
  ~TWindowManager() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && qobject_cast<QDialog*>(watched) != nullptr)
      QTimer::singleShot(0, owner_, [owner = owner_] { owner->activateWindow(); });
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* owner_;
};

// The dialogs open in the fixture's empty folder, so what the completer
// offers stays the same.
class Shortcuts : public SchemaInFolder {
 protected:
  void SetUp() override {
    SchemaInFolder::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    form = schema->MainForm->Control();
    list = schema->DropList->ListWidget();
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(RunUntil([&] { return form->isActiveWindow(); }));
    windowManager = std::make_unique<TWindowManager>(form);
  }
  void TearDown() override {
    windowManager.reset();
    SchemaInFolder::TearDown();
  }

  QString WriteList(const char* name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("/1\r\n/2\r\n");
    return path;
  }

  // Runs answer on the next file dialog once it is open.
  void AnswerFileDialog(std::function<void(QFileDialog*)> answer) {
    answers_.WhenOpen<QFileDialog>(std::move(answer), 20);
  }

  // Once the dialogs are gone the main window is active again, no popup is
  // left and the three keys of the SQL list run their actions.
  void ExpectKeysWork() {
    EXPECT_TRUE(RunUntil([&] { return QApplication::activeWindow() == form; }, 10000))
        << "the main window did not become active again";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a popup of a dialog outlived it";
    TDropListMenu& menu = *schema->DropListMenu();
    SetCurrentRow(list, 0);
    EXPECT_TRUE(Press(menu.CopyLineAction(), Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("CREATE TABLE IF NOT EXISTS `droplist` ("));
    EXPECT_TRUE(Press(menu.CopyAllAction(), Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("VALUES"));
    // Ctrl+S opens the save dialog; it is cancelled at once.
    bool asked = false;
    TModalAnswerer<QFileDialog> canceller([&](QFileDialog* dialog) {
      asked = true;
      dialog->reject();
    });
    EXPECT_TRUE(Press(menu.SaveAction(), Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(RunUntil([&] { return QApplication::activeWindow() == form; }, 10000));
  }

  // Focuses the list and presses the keys on it; answers whether the list's
  // action for them ran.
  bool Press(QAction* action, QKeyCombination keys) { return PressRuns(list, action, keys); }

  QWidget* form = nullptr;
  QListView* list = nullptr;
  std::unique_ptr<TWindowManager> windowManager;

 private:
  TOneShotAnswers answers_;
};

TEST_F(Shortcuts, WorkAfterAListIsChosenByTypingItsPath) {
  const QString path = WriteList("npc.txt");
  bool completerShown = false;
  AnswerFileDialog([&](QFileDialog* d) { TypeNameAndEnter(d, path, completerShown); });
  QTest::mouseClick(schema->OpenBaseButton->Button(), Qt::LeftButton);
  ASSERT_TRUE(completerShown) << "the name completer never came up: the test does not show the fault";
  EXPECT_EQ(schema->BaseList->Lines(), (std::vector<std::string>{"/1", "/2"}));
  ExpectKeysWork();
}

// The save dialog has a name completer too: a typed name that the completer
// also offers ("earl" for earlier.sql), then Enter, saves under the typed name.
TEST_F(Shortcuts, WorkAfterTheScriptIsSavedByTypingAName) {
  WriteList("earlier.sql");
  bool completerShown = false;
  AnswerFileDialog([&](QFileDialog* d) { TypeNameAndEnter(d, dir.filePath("earl"), completerShown); });
  list->setFocus();
  QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(completerShown) << "the name completer never came up: the test does not show the fault";
  EXPECT_TRUE(ReadFile(dir.filePath("earl").toStdString()).starts_with("CREATE TABLE"));
  ExpectKeysWork();
}

TEST_F(Shortcuts, WorkAfterACancelledSaveDialogAndAMessageBox) {
  AnswerFileDialog([](QFileDialog* d) { d->reject(); });
  list->setFocus();
  QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
  ExpectKeysWork();
  TBoxAnswerer answerer;
  QTest::mouseClick(schema->InfoButton->Button(), Qt::LeftButton);
  ASSERT_EQ(answerer.boxes.size(), 1u);
  ExpectKeysWork();
}

}  // namespace

DM_APP_TEST_SETUP()
