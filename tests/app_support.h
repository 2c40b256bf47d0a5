// Helpers shared by the application tests: a QApplication main, modal boxes
// answered by the test, and reading the window's state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "DisplayText.h"
#include "DropListMenu.h"
#include "Entry.h"
#include "ListViewRows.h"
#include "ModalAnswerer.h"
#include "NpcPage.h"
#include "Stream.h"
#include "TestFiles.h"
#include "WindowParts.h"
#include "hiMainForm_1FEF530.h"

#ifndef DM_TEST_DATA
#define DM_TEST_DATA "tests/data"
#endif

// Every application test program runs its tests on the QApplication of the
// tests' main (support/QtTestMain.cpp), with the program's resources
// installed before the first test; it says so once, with DM_APP_TEST_SETUP().
// A window the tests run keeps its settings and recovery file in a folder of
// the program's own, never in the user's.
class TResourcesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    InstallWindowResources();
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
    qputenv("XDG_STATE_HOME", home_.filePath("state").toUtf8());
  }

 private:
  QTemporaryDir home_;
};
#define DM_APP_TEST_SETUP()                                                                      \
  namespace {                                                                                    \
  const auto* const kResources = ::testing::AddGlobalTestEnvironment(new TResourcesEnvironment); \
  }

// What a modal box showed before the test answered it.
struct TSeenBox {
  QString title;
  QString text;
  bool ownerVisible = false;  // was the main window visible while the box was up
};

// Answers every message box that comes up while it lives, recording it:
// presses the button press when the box has it, else closes it with OK.
class TBoxAnswerer {
 public:
  explicit TBoxAnswerer(std::function<bool()> mainVisible = {}) : mainVisible_(std::move(mainVisible)) {}
  std::vector<TSeenBox> boxes;
  std::function<void()> onBox;  // runs when a box is seen, before it is answered
  QMessageBox::StandardButton press = QMessageBox::NoButton;
  QString pressText;  // else the button with this text, when the box has one

 private:
  void Answer(QMessageBox* box) {
    boxes.push_back({box->windowTitle(), box->text(), mainVisible_ ? mainVisible_() : false});
    if (onBox) onBox();
    if (QAbstractButton* button = press != QMessageBox::NoButton ? box->button(press) : nullptr) {
      button->click();
      return;
    }
    for (QAbstractButton* button : box->buttons()) {
      if (!pressText.isEmpty() && button->text() == pressText) {
        button->click();
        return;
      }
    }
    box->accept();
    box->done(QMessageBox::Ok);
  }
  std::function<bool()> mainVisible_;
  TModalAnswerer<QMessageBox> answerer_{[this](QMessageBox* box) { Answer(box); }};
};

// The schema made as the program makes it: dispatching is off while it is
// built and on afterwards, as the main form's start turns it on (without the
// start's boxes).
inline std::unique_ptr<TClassMainForm_1FEF530> MakeSchema(const std::string& base) {
  DisableDispatch();
  auto schema = MakeWindowSchema(base);
  EnableDispatch();
  return schema;
}

// A test on a schema whose current folder is an empty temporary one: the
// program reads and writes its files there and its dialogs open there, so
// they see only what the test puts there. The folder the test began in is
// current again afterwards. No server answers on the schema's base address.
class SchemaInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(dir.path());
    schema = MakeSchema("http://127.0.0.1:9/npc/");
  }
  void TearDown() override {
    DisableDispatch();
    schema.reset();
    QDir::setCurrent(oldDir_);
  }

  QTemporaryDir dir;
  std::unique_ptr<TClassMainForm_1FEF530> schema;

 private:
  QString oldDir_;
};

inline std::vector<std::string> ListLines(const TClassMainForm_1FEF530& s) { return s.DropList->Lines(); }

// The lines after the eleven header lines.
inline std::vector<std::string> Rows(const TClassMainForm_1FEF530& s) {
  std::vector<std::string> lines = ListLines(s);
  if (lines.size() <= 11) return {};
  return std::vector<std::string>(lines.begin() + 11, lines.end());
}

inline std::string EditText(const THIEdit& e) { return DisplayToBytes(e.Edit()->text()); }
inline std::string LabelText(const THILabel& l) { return DisplayToBytes(l.Label()->text()); }

// Focuses the widget and presses the keys on it; answers whether the action
// ran for them.
inline bool PressRuns(QWidget* widget, QAction* action, QKeyCombination keys) {
  widget->setFocus();
  bool ran = false;
  const auto c = QObject::connect(action, &QAction::triggered, [&] { ran = true; });
  QTest::keyClick(widget, keys.key(), keys.keyboardModifiers());
  QObject::disconnect(c);
  return ran;
}

// Fires a page into the content hub the way the getter delivers it.
inline void DeliverPage(TClassMainForm_1FEF530& s, const std::string& page) {
  TMemoryStream stream(page);
  stream.Seek(0, TSeekOrigin::End);  // the converter must read from the first byte anyway
  FireStream(Link<&THIHub::doEvent>(s.ContentHub.get()), &stream);
}

// A loot section of a page with the given items, each "id|pct|mia|mxa" with
// the fields as they stand in a page.
inline std::string LootSection(const std::vector<std::string>& items, const std::string& id = "loot") {
  std::vector<TLootItem> loot;
  for (size_t i = 0; i < items.size(); ++i) {
    std::string f[4];
    size_t k = 0;
    for (char c : items[i]) {
      if (c == '|' && k < 3) {
        ++k;
      } else {
        f[k] += c;
      }
    }
    loot.push_back(
        {.id = f[0], .pct = f[1], .mia = f[2], .mxa = f[3], .name = "Item " + std::to_string(i), .more = ",\"q\":2"});
  }
  return LootListview(loot, {.id = id}) + "\n";
}
