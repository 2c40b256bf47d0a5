// Message box and open-file dialog, driven through their points with real
// Qt dialogs that the tests answer from a timer.
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "ModalAnswerer.h"
#include "Probe.h"
#include "Share.h"
#include "hiMessage.h"
#include "hiODialog.h"
#include "loop_wait.h"

namespace {

QAbstractButton* ButtonOf(QMessageBox* box, QMessageBox::StandardButton which) { return box->button(which); }

// The owner window that the tests' OwnerWindow hook answers.
QWidget* g_owner = nullptr;

// Presses the dialog's Open: the dialog's own checks of the name run.
void Confirm(QFileDialog* d) { static_cast<QDialog*>(d)->accept(); }

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    oldDir_ = QDir::currentPath();
  }
  void TearDown() override {
    QDir::setCurrent(oldDir_);
    WindowHooks.OwnerWindow = nullptr;
    g_owner = nullptr;
    DisableDispatch();
  }
  // Runs answer on the modal dialog of type T once it is open.
  template <class T>
  void WhenOpen(std::function<void(T*)> answer) {
    answers_.WhenOpen<T>(std::move(answer));
  }
  QString oldDir_;

 private:
  TOneShotAnswers answers_;
};

// ---------------------------------------------------------------- message box

TEST(MessageStyle, SumsButtonIconAndDefaultCodes) {
  struct Case {
    uint8_t buttons, icon, def;
    uint32_t style;
  };
  const Case cases[] = {
      {0, 4, 0, 0x40},
      {0, 0, 0, 0x0},
      {1, 1, 1, 0x111},
      {2, 2, 2, 0x224},
      {3, 3, 0, 0x33},
      {4, 0, 1, 0x105},
      {5, 4, 2, 0x242},
      // values outside the tables count as 0
      {6, 5, 3, 0x0},
      {255, 255, 255, 0x0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(THIMessage::StyleOf(c.buttons, c.icon, c.def), c.style)
        << int(c.buttons) << "/" << int(c.icon) << "/" << int(c.def);
}

struct TButtonCase {
  uint8_t buttons;
  std::vector<QMessageBox::StandardButton> shown;
  std::vector<int> codes;  // result code of each shown button
};

class MessageButtons : public Dialogs, public ::testing::WithParamInterface<TButtonCase> {};

// Every button of every button set: the box has exactly those buttons, and
// pressing one fires onResult with its code, then that button's own event.
TEST_P(MessageButtons, EachButtonGivesItsCodeThenItsEvent) {
  const TButtonCase& c = GetParam();
  const char* eventNames[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  for (size_t i = 0; i < c.shown.size(); ++i) {
    THIMessage msg;
    msg.Buttons = c.buttons;
    msg.Message = "question";
    TEventLog rec;
    msg.onResult = rec.Point("Result");
    msg.onOK = rec.Point("OK");
    msg.onCancel = rec.Point("Cancel");
    msg.onAbort = rec.Point("Abort");
    msg.onRetry = rec.Point("Retry");
    msg.onIgnore = rec.Point("Ignore");
    msg.onYes = rec.Point("Yes");
    msg.onNo = rec.Point("No");

    std::vector<QMessageBox::StandardButton> seen;
    WhenOpen<QMessageBox>([&](QMessageBox* box) {
      for (QAbstractButton* b : box->buttons()) seen.push_back(box->standardButton(b));
      ButtonOf(box, c.shown[i])->click();
    });
    FireString(Link<&THIMessage::doMessage>(&msg), "");

    std::sort(seen.begin(), seen.end());
    std::vector<QMessageBox::StandardButton> expected = c.shown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    const int code = c.codes[i];
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"Result:Integer:" + std::to_string(code),
                                                   eventNames[code] + std::string(":NULL:")}));
  }
}

using B = QMessageBox;
INSTANTIATE_TEST_SUITE_P(AllSets, MessageButtons,
                         ::testing::Values(TButtonCase{0, {B::Ok}, {1}}, TButtonCase{1, {B::Ok, B::Cancel}, {1, 2}},
                                           TButtonCase{2, {B::Yes, B::No}, {6, 7}},
                                           TButtonCase{3, {B::Yes, B::No, B::Cancel}, {6, 7, 2}},
                                           TButtonCase{4, {B::Retry, B::Cancel}, {4, 2}},
                                           TButtonCase{5, {B::Abort, B::Retry, B::Ignore}, {3, 4, 5}},
                                           TButtonCase{9, {B::Ok}, {1}}));

TEST_F(Dialogs, MessageShowsTextAndTitleAsGiven) {
  struct Case {
    std::string text, caption;
    QString shownText, shownTitle;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\nthree", "", "one\ntwo\nthree", ""},  // empty caption: empty title
      {"a\rb\nc", "Title", "a\nb\nc", "Title"},
      {"<b>not bold</b>", "x", "<b>not bold</b>", "x"},
      {"\xcf\xf0\xe8\xe2\xe5\xf2", "\xd0\x9e\xd0\xba", QString::fromUtf8("Привет"),
       QString::fromUtf8("Ок")},  // Windows-1251 bytes, UTF-8 bytes
  };
  for (const Case& c : cases) {
    QString text, title;
    Qt::TextFormat format = Qt::AutoText;
    WhenOpen<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      title = box->windowTitle();
      format = box->textFormat();
      box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(THIMessage::ShowBox(nullptr, c.text, c.caption, 0), THIMessage::IDOK);
    EXPECT_EQ(text, c.shownText);
    EXPECT_EQ(title, c.shownTitle);
    EXPECT_EQ(format, Qt::PlainText);
  }
}

TEST_F(Dialogs, MessageIconAndDefaultButtonFollowTheStyle) {
  struct Case {
    uint8_t buttons, icon, def;
    QMessageBox::Icon shownIcon;
    QMessageBox::StandardButton shownDefault;
  };
  const Case cases[] = {
      {0, 0, 0, B::NoIcon, B::Ok},       {2, 1, 1, B::Critical, B::No},
      {3, 2, 2, B::Question, B::Cancel}, {5, 3, 1, B::Warning, B::Retry},
      {1, 4, 0, B::Information, B::Ok},  {2, 0, 2, B::NoIcon, B::Yes},  // no third button: the first is the default
  };
  for (const Case& c : cases) {
    QMessageBox::Icon icon = B::NoIcon;
    QMessageBox::StandardButton def = B::NoButton;
    WhenOpen<QMessageBox>([&](QMessageBox* box) {
      icon = box->icon();
      def = box->standardButton(box->defaultButton());
      box->defaultButton()->click();
    });
    THIMessage::ShowBox(nullptr, "m", "", THIMessage::StyleOf(c.buttons, c.icon, c.def));
    EXPECT_EQ(icon, c.shownIcon);
    EXPECT_EQ(def, c.shownDefault);
  }
}

// Escape and closing the window answer Cancel, or OK on a box with only OK;
// a box with neither can only be answered by one of its buttons.
TEST_F(Dialogs, MessageEscapeAndClose) {
  struct Case {
    uint8_t buttons;
    int escaped;  // the result of Escape or closing; 0: the box stays open
  };
  const Case cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 2}, {4, 2}, {5, 0}};
  for (const bool byKey : {true, false}) {
    for (const Case& c : cases) {
      bool stillOpen = false;
      WhenOpen<QMessageBox>([&](QMessageBox* box) {
        if (byKey) {
          QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QApplication::sendEvent(box, &esc);
        } else {
          box->close();
        }
        // Escape presses the escape button with a short animation; look again
        // a while later and answer a box that is still open with its default (first) button.
        QTimer::singleShot(300, box, [box, &stillOpen] {
          stillOpen = box->isVisible();
          if (stillOpen) box->defaultButton()->click();
        });
      });
      const uint32_t style = THIMessage::StyleOf(c.buttons, 0, 0);
      const int r = THIMessage::ShowBox(nullptr, "m", "", style);
      SCOPED_TRACE(std::string(byKey ? "Escape, buttons " : "close, buttons ") + std::to_string(c.buttons));
      if (c.escaped != 0) {
        EXPECT_EQ(r, c.escaped);
      } else {
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(r == THIMessage::IDYES || r == THIMessage::IDABORT) << r;
      }
    }
  }
}

TEST_F(Dialogs, MessageReadsTextThenCaptionAndUsesTheOwnerWindow) {
  QWidget owner;
  g_owner = &owner;
  WindowHooks.OwnerWindow = [] { return static_cast<void*>(g_owner); };
  THIMessage msg;  // empty properties: both points take the incoming values
  QString text, title;
  QWidget* parent = nullptr;
  WhenOpen<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    title = box->windowTitle();
    parent = box->parentWidget();
    box->button(QMessageBox::Ok)->click();
  });
  TData caption;
  MakeString(caption, "the caption");
  TData d;
  MakeString(d, "the text");
  d.Next = &caption;
  FireEvent(Link<&THIMessage::doMessage>(&msg), d);
  EXPECT_EQ(text, "the text");
  EXPECT_EQ(title, "the caption");
  EXPECT_EQ(parent, &owner);

  // Properties win over the incoming value.
  msg.Message = "property text";
  WhenOpen<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  FireString(Link<&THIMessage::doMessage>(&msg), "incoming");
  EXPECT_EQ(text, "property text");
}

// The owner closing while the box is open takes the box with it: no button
// was pressed, so the result is 0 and no button event follows.
TEST_F(Dialogs, MessageWhoseOwnerGoesAwayAnswersZero) {
  auto* owner = new QWidget;
  g_owner = owner;
  WindowHooks.OwnerWindow = [] { return static_cast<void*>(g_owner); };
  THIMessage msg;
  TEventLog rec;
  msg.onResult = rec.Point("Result");
  msg.onOK = rec.Point("OK");
  WhenOpen<QMessageBox>([&](QMessageBox*) {
    delete owner;
    g_owner = nullptr;
  });
  FireNull(Link<&THIMessage::doMessage>(&msg));
  EXPECT_EQ(rec.lines, (std::vector<std::string>{"Result:Integer:0"}));
}

// ---------------------------------------------------------------- open-file dialog

TEST(OpenDialogFilter, ConvertsPairsToNameFilters) {
  struct Case {
    std::string filter;
    QStringList filters;
  };
  const Case cases[] = {
      {"*|*.*", {"* (*)"}},
      {"Text|*.txt|All|*.*", {"Text (*.txt)", "All (*)"}},
      {"Pictures|*.png;*.jpg; *.*", {"Pictures (*.png *.jpg *)"}},
      {"", {}},
      {"Text|*.txt|Orphan", {"Text (*.txt)"}},                               // a description without pattern
      {"Text||All|*.*", {}},                                                 // the list ends at an empty part
      {"|bar|*.b", {"|bar (*.b)"}},                                          // the first character never separates
      {"\xd2\xe5\xea\xf1\xf2|*.txt", {QString::fromUtf8("Текст (*.txt)")}},  // Windows-1251
  };
  for (const Case& c : cases) EXPECT_EQ(THIODialog::NameFilters(c.filter), c.filters) << c.filter;
}

class OpenDialog : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"README", "list.txt", "notes.log"}) {
      QFile f(dir_.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    dlg_.Title = "Open Dialog";
    dlg_.StartDir = dir_.path().toStdString();
    dlg_.Filter = "Text|*.txt|All|*.*";
    dlg_.onExecute = rec_.Point("Execute");
    dlg_.onCancel = rec_.Point("Cancel");
  }
  void Execute() { FireNull(Link<&THIODialog::doExecute>(&dlg_)); }
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }

  QTemporaryDir dir_;
  THIODialog dlg_;
  TEventLog rec_;
};

TEST_F(OpenDialog, ChoosingAFileGivesItsFullPathAndMakesItsFolderCurrent) {
  WhenOpen<QFileDialog>([&](QFileDialog* d) {
    d->selectFile("sub/../list.txt");
    Confirm(d);
  });
  Execute();
  EXPECT_EQ(rec_.lines, (std::vector<std::string>{"Execute:String:" + Path("list.txt")}));
  EXPECT_EQ(QDir::currentPath(), QDir(dir_.path()).canonicalPath());
}

TEST_F(OpenDialog, ATypedNameThatDoesNotExistIsReportedToo) {
  WhenOpen<QFileDialog>([&](QFileDialog* d) {
    d->findChild<QLineEdit*>("fileNameEdit")->setText("sub/missing.txt");
    Confirm(d);
  });
  Execute();
  EXPECT_EQ(rec_.lines, (std::vector<std::string>{"Execute:String:" + Path("sub/missing.txt")}));
  EXPECT_EQ(QDir::currentPath(), QDir(dir_.filePath("sub")).canonicalPath());
}

TEST_F(OpenDialog, CancellingFiresOnCancelAndKeepsTheCurrentFolder) {
  WhenOpen<QFileDialog>([&](QFileDialog* d) { d->reject(); });
  Execute();
  EXPECT_EQ(rec_.lines, (std::vector<std::string>{"Cancel:NULL:"}));
  EXPECT_EQ(QDir::currentPath(), oldDir_);
}

TEST_F(OpenDialog, OpensInStartDirWithTheFileNameAndTheOwnerWindow) {
  QWidget owner;
  g_owner = &owner;
  WindowHooks.OwnerWindow = [] { return static_cast<void*>(g_owner); };
  dlg_.FileName = "list.txt";
  QString shownDir, shownName, title;
  QWidget* parent = nullptr;
  WhenOpen<QFileDialog>([&](QFileDialog* d) {
    shownDir = d->directory().absolutePath();
    shownName = d->findChild<QLineEdit*>("fileNameEdit")->text();
    title = d->windowTitle();
    parent = d->parentWidget();
    d->reject();
  });
  Execute();
  EXPECT_EQ(shownDir, dir_.path());
  EXPECT_EQ(shownName, "list.txt");
  EXPECT_EQ(title, "Open Dialog");
  EXPECT_EQ(parent, &owner);
}

// With the start folder ".", each opening starts in the current folder, which
// is the folder of the file chosen last, also when its path was typed while
// the dialog showed another folder; where a cancelled opening went does not count.
TEST_F(OpenDialog, DotStartsInTheFolderOfTheLastFileChosen) {
  dlg_.StartDir = ".";
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  QStringList shown;
  auto open = [&](std::function<void(QFileDialog*)> answer) {
    WhenOpen<QFileDialog>([&, answer](QFileDialog* d) {
      shown << d->directory().absolutePath();
      answer(d);
    });
    Execute();
  };
  const QString sub = QDir(dir_.filePath("sub")).canonicalPath();
  open([&](QFileDialog* d) {
    d->findChild<QLineEdit*>("fileNameEdit")->setText(sub + "/npc.txt");
    Confirm(d);
  });
  const QString top = QDir(dir_.path()).canonicalPath();
  open([&](QFileDialog* d) {
    d->setDirectory(top);
    d->reject();
  });
  open([](QFileDialog* d) { d->reject(); });
  EXPECT_EQ(shown.join(u'\n').toStdString(), QStringList({top, sub, sub}).join(u'\n').toStdString());
}

// The second opening keeps the title of the first and the filter confirmed
// last time; a filter picked in a cancelled opening does not stick.
TEST_F(OpenDialog, OpenedAgainKeepsTitleAndConfirmedFilterChoice) {
  QString title, filter;
  auto openWith = [&](const QString& pick, bool confirm) {
    WhenOpen<QFileDialog>([&, pick, confirm](QFileDialog* d) {
      title = d->windowTitle();
      filter = d->selectedNameFilter();
      d->selectNameFilter(pick);
      if (confirm) {
        d->selectFile("README");
        Confirm(d);
      } else {
        d->reject();
      }
    });
    Execute();
  };
  openWith("All (*)", true);
  EXPECT_EQ(title, "Open Dialog");
  EXPECT_EQ(filter, "Text (*.txt)");  // the first entry at first
  dlg_.Title = "changed later";
  openWith("Text (*.txt)", false);
  EXPECT_EQ(title, "Open Dialog");
  EXPECT_EQ(filter, "All (*)");
  openWith("Text (*.txt)", false);
  EXPECT_EQ(filter, "All (*)");
  EXPECT_EQ(rec_.lines, (std::vector<std::string>{"Execute:String:" + Path("README"), "Cancel:NULL:", "Cancel:NULL:"}));
}

// "*.*" lists every file, names without a dot included.
TEST_F(OpenDialog, StarDotStarListsNamesWithoutADot) {
  dlg_.Filter = "*|*.*";
  QStringList listed;
  WhenOpen<QFileDialog>([&](QFileDialog* d) {
    auto* model = d->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir_.path());
    // The folder is read in the background.
    EXPECT_TRUE(RunUntil([&] { return model->rowCount(root) >= 4; }, 5000));
    for (int i = 0; i < model->rowCount(root); ++i) listed << model->index(i, 0, root).data().toString();
    d->reject();
  });
  Execute();
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"README", "list.txt", "notes.log", "sub"}));
}

}  // namespace
