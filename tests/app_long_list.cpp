// The SQL list of the main window after a long walk: a row clicked far down
// is the one Ctrl+C copies, and Ctrl+Shift+C copies every row, in order, with
// each statement's end mended.
#include <string>
#include <vector>

#include <QAction>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>

#include "app_support.h"
#include "loop_wait.h"

DM_APP_TEST_SETUP()

namespace {

constexpr int kRows = 200000;

std::string RowText(int i) {
  return "(" + std::to_string(200000 + i / 60) + ", " + std::to_string(100000 + i % 60) + ", 12.5, 1, 3),";
}

class LongList : public SchemaInFolder {
 protected:
  void SetUp() override {
    SchemaInFolder::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    form = schema->MainForm->Control();
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(RunUntil([&] { return form->isActiveWindow(); }));
    // Row by row through the add point, as the walk adds them.
    for (int i = 0; i < kRows; ++i) FireString(Link<&THIListBox::doAdd>(schema->DropList.get()), RowText(i));
    list = schema->DropList->ListWidget();
    ASSERT_TRUE(RunUntil([&] { return list->model()->rowCount() == kRows + 11; }));
  }

  // Presses the keys on the list; answers whether the action for them ran.
  bool Press(QAction* action, QKeyCombination keys) { return PressRuns(list, action, keys); }

  QWidget* form = nullptr;
  QListView* list = nullptr;
};

TEST_F(LongList, TheClickedRowIsTheOneCopied) {
  // The walk's rows were followed to the end.
  EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
  list->verticalScrollBar()->setValue(123456);
  const QModelIndex at = list->indexAt(QPoint(30, 3 * list->visualRect(list->model()->index(0, 0)).height()));
  ASSERT_TRUE(at.isValid());
  const QPoint point = list->visualRect(at).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  ASSERT_EQ(list->currentIndex().row(), at.row());
  ASSERT_GE(at.row(), 123456);
  EXPECT_TRUE(Press(schema->DropListMenu()->CopyLineAction(), Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), RowText(at.row() - 11));
}

TEST_F(LongList, CopyAllGivesEveryRowInOrder) {
  EXPECT_TRUE(Press(schema->DropListMenu()->CopyAllAction(), Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  const std::string copied = QApplication::clipboard()->text().toStdString();
  ASSERT_TRUE(copied.starts_with(schema->DropList->Strings.substr(0, 40)));
  // The script may cut the rows into several statements, each ending its
  // last row with ";": the rows themselves, without that last byte, are the
  // walk's, all of them, in order, and the script ends with one.
  std::vector<std::string> rows;
  for (size_t at = 0; at < copied.size();) {
    const size_t end = std::min(copied.find("\r\n", at), copied.size());
    if (copied[at] == '(') rows.push_back(copied.substr(at, end - at - 1));
    at = end + 2;
  }
  ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
  for (int i = 0; i < kRows; ++i) {
    const std::string row = RowText(i);
    ASSERT_EQ(rows[static_cast<size_t>(i)], row.substr(0, row.size() - 1)) << i;
  }
  EXPECT_TRUE(copied.ends_with(RowText(kRows - 1).substr(0, RowText(kRows - 1).size() - 1) + ";"));
}

}  // namespace
