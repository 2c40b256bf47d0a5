// The list box over a real QListView: line splitting, file loading, adding,
// the whole text, selection events and byte-exact lines.
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "DisplayText.h"
#include "ListViewRows.h"
#include "RowWidth.h"
#include "Share.h"
#include "TestFiles.h"
#include "hiListBox.h"
#include "loop_wait.h"
#include "pieces_reader.h"

using Lines = std::vector<std::string>;

namespace {

const std::string kHeader = SqlHeader();

// Records every event it receives with the value chain it carried, and
// what the list held at that moment.
struct TRecorder {
  const THIWinList* list = nullptr;
  std::vector<std::string> log;
  std::vector<Lines> linesAtEvent;

  void doEvent(TData& d, uint16_t) {
    std::string entry;
    for (const TData* v = &d; v; v = v->Next) {
      if (!entry.empty()) entry += " ";
      entry += std::string(TagNames[v->Tag]) + ":" + ValueToString(*v);
    }
    log.push_back(entry);
    if (list) linesAtEvent.push_back(list->Lines());
  }
  TPointLink Point() { return Link<&TRecorder::doEvent>(this); }
};

// Remembers whether drawing was off for every line that a bulk change added.
class TWatchedListBox : public THIListBox {
 public:
  using THIListBox::THIListBox;
  std::vector<bool> drawingOn;
  int AddLine(std::string text) override {
    drawingOn.push_back(ListWidget()->updatesEnabled());
    return THIListBox::AddLine(std::move(text));
  }
};

// The control as it stands: ListWidget() would put pending lines in first.
QListView* Shown(THIListBox& lb) { return static_cast<QListView*>(lb.Control()); }

std::vector<std::string> ShownTexts(THIListBox& lb) {
  std::vector<std::string> texts;
  for (int i = 0; i < RowCount(Shown(lb)); ++i) texts.push_back(RowText(Shown(lb), i).toStdString());
  return texts;
}

class ListBox : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    ASSERT_TRUE(dir_.isValid());
    oldDir_ = QDir::currentPath();
    form_.resize(400, 300);
  }
  void TearDown() override {
    QDir::setCurrent(oldDir_);
    DisableDispatch();
  }

  // Creates the list box as the schema does; the form is shown so that
  // clicks land on laid-out lines.
  void Make(THIListBox& lb, const std::string& strings = kHeader) {
    lb.Left = 15;
    lb.Top = 10;
    lb.Width = 370;
    lb.Height = 225;
    lb.Color = 0xFF000005;
    lb.Ctl3D = 0;
    lb.Font.Name = "MS Sans Serif";
    lb.Strings = strings;
    lb.Init();
    rec_.list = &lb;
    lb.onChange = rec_.Point();
    form_.show();
  }

  std::string WriteFile(const char* name, const std::string& bytes) {
    QFile f(dir_.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return dir_.filePath(name).toStdString();
  }

  static void Load(THIListBox& lb, const std::string& name) { FireString(Link<&THIListBox::doLoad>(&lb), name); }
  static void Add(THIListBox& lb, const std::string& text) { FireString(Link<&THIListBox::doAdd>(&lb), text); }
  // doAdd with the item value chained after the line.
  static void AddWithValue(THIListBox& lb, const std::string& text, TData value) {
    TData d = StringValue(text);
    d.Next = &value;
    FireEvent(Link<&THIListBox::doAdd>(&lb), d);
  }
  static std::string Text(THIListBox& lb) {
    TData d;
    lb.varText(d, 0);
    EXPECT_EQ(d.Tag, data_str);
    return d.StrValue;
  }
  static void Click(THIListBox& lb, int row) {
    QListView* list = lb.ListWidget();
    const QPointF at = RowRect(list, row).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::sendEvent(list->viewport(), &release);
  }

  QWidget form_;
  QTemporaryDir dir_;
  QString oldDir_;
  TRecorder rec_;
};

// ---------------------------------------------------------------- the control

TEST_F(ListBox, StartsWithTheHeaderLinesAndNoSelection) {
  THIListBox lb(&form_);
  Make(lb);
  const Lines lines = lb.Lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "CREATE TABLE IF NOT EXISTS `droplist` (");
  EXPECT_EQ(lines[9], "");
  EXPECT_EQ(lines[10], "INSERT INTO droplist (mobId, itemId, chance, min, max) VALUES");
  EXPECT_EQ(CurrentRow(lb.ListWidget()), -1);
  EXPECT_TRUE(SelectedCount(lb.ListWidget()) == 0);
  EXPECT_EQ(Text(lb), kHeader);
  EXPECT_EQ(lb.Control(), lb.ListWidget());
  EXPECT_EQ(lb.ListWidget()->parentWidget(), &form_);
  EXPECT_TRUE(rec_.log.empty());
}

TEST_F(ListBox, EmptyStringsGiveAnEmptyList) {
  THIListBox lb(&form_);
  Make(lb, "");
  EXPECT_EQ(lb.LineCount(), 0);
  EXPECT_EQ(Text(lb), "");
}

TEST_F(ListBox, TextJoinsLinesWithCrLf) {
  struct Case {
    Lines lines;
    std::string text;
  };
  const Case cases[] = {
      {{"a", "b"}, "a\r\nb"},
      {{"a", ""}, "a\r\n\r\n"},  // an empty last line keeps its CR LF
      {{""}, "\r\n"},
      {{}, ""},
  };
  THIListBox lb(&form_);
  Make(lb, "");
  for (const Case& c : cases) {
    FireNull(Link<&THIListBox::doClear>(&lb));
    for (const std::string& l : c.lines) Add(lb, l);
    EXPECT_EQ(lb.Lines(), c.lines);
    EXPECT_EQ(Text(lb), c.text);
  }
}

TEST_F(ListBox, AddAppendsInOrderAndFiresOnChangeOnceTheLineIsIn) {
  THIListBox lb(&form_);
  Make(lb);
  for (const char* s : {"a", "b", "c"}) Add(lb, s);
  Lines expected = TLineCutter::Split(kHeader);
  ASSERT_EQ(rec_.linesAtEvent.size(), 3u);
  for (const char* s : {"a", "b", "c"}) {
    expected.push_back(s);
    EXPECT_EQ(rec_.linesAtEvent[expected.size() - 12], expected);
  }
  EXPECT_EQ(rec_.log, (std::vector<std::string>{"NULL:", "NULL:", "NULL:"}));
  EXPECT_EQ(CurrentRow(lb.ListWidget()), -1);  // adding selects nothing
}

// Lines added one by one are in the store (Lines, Text, every event) at
// once; the control gets them in one insertion when the loop runs, or as soon
// as someone asks for the control.
TEST_F(ListBox, AddedLinesReachTheControlInOneInsertionWhenTheLoopRuns) {
  THIListBox lb(&form_);
  Make(lb, "x");
  int insertions = 0;
  QObject::connect(Shown(lb)->model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
  for (const char* s : {"a", "b", "c"}) Add(lb, s);
  EXPECT_EQ(rec_.linesAtEvent.back(), (Lines{"x", "a", "b", "c"}));
  EXPECT_EQ(Text(lb), "x\r\na\r\nb\r\nc");
  EXPECT_EQ(lb.LineCount(), 4);
  EXPECT_EQ(RowCount(Shown(lb)), 1);
  ASSERT_TRUE(RunUntil([&] { return RowCount(Shown(lb)) == 4; }));
  EXPECT_EQ(insertions, 1);
  EXPECT_EQ(ShownTexts(lb), (Lines{"x", "a", "b", "c"}));

  Add(lb, "d");
  EXPECT_EQ(RowCount(lb.ListWidget()), 5);
  EXPECT_EQ(insertions, 2);

  // Lines cleared before they were shown never appear.
  Add(lb, "e");
  FireNull(Link<&THIListBox::doClear>(&lb));
  Add(lb, "f");
  ASSERT_TRUE(RunUntil([&] { return RowCount(Shown(lb)) == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(ShownTexts(lb), (Lines{"f"}));
  EXPECT_EQ(lb.Lines(), (Lines{"f"}));
}

// While the view stands at its bottom it follows the rows being added;
// scrolled up by the user, it stays where it is.
TEST_F(ListBox, TheViewFollowsAddedRowsOnlyFromItsBottom) {
  THIListBox lb(&form_);
  Make(lb);
  QScrollBar* bar = Shown(lb)->verticalScrollBar();
  const auto addRows = [&](int n) {
    for (int i = 0; i < n; ++i) Add(lb, "(1, " + std::to_string(i) + ", 2, 3, 4),");
    const int count = lb.LineCount();
    ASSERT_TRUE(RunUntil([&] { return RowCount(Shown(lb)) == count; }));
  };
  addRows(60);  // the header fits, so the view starts at its bottom
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  const int scrolled = bar->value();
  const int oldMaximum = bar->maximum();
  ASSERT_LT(scrolled, oldMaximum);
  addRows(30);
  QCoreApplication::processEvents();
  EXPECT_GT(bar->maximum(), oldMaximum);
  EXPECT_EQ(bar->value(), scrolled);

  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  const int bottom = bar->maximum();
  addRows(30);
  EXPECT_GT(bar->maximum(), bottom);
  EXPECT_EQ(bar->value(), bar->maximum());
  const QModelIndex last = Shown(lb)->model()->index(lb.LineCount() - 1, 0);
  EXPECT_TRUE(Shown(lb)->viewport()->rect().intersects(Shown(lb)->visualRect(last)));
}

// Loading a file puts its lines into the control at once; it replaces the
// content rather than adding rows, so the view does not run to the end.
TEST_F(ListBox, LoadShowsItsLinesAtOnceWithoutFollowingThem) {
  THIListBox lb(&form_);
  Make(lb);
  for (int i = 0; i < 60; ++i) Add(lb, "row");
  ASSERT_TRUE(RunUntil([&] { return RowCount(Shown(lb)) == 71; }));
  std::string file;
  for (int i = 0; i < 100; ++i) file += "line " + std::to_string(i) + "\r\n";
  Load(lb, WriteFile("drop.txt", file));
  EXPECT_EQ(RowCount(Shown(lb)), 100);
  EXPECT_EQ(ShownTexts(lb).back(), "line 99");
  QCoreApplication::processEvents();
  const QScrollBar* bar = Shown(lb)->verticalScrollBar();
  EXPECT_LT(bar->value(), bar->maximum());
}

// Changing a line keeps store and control alike: a line not shown yet shows
// its new text; in a sorted list the changed line moves with its item value.
TEST_F(ListBox, SetLineKeepsTheLinesAndTheControlAlike) {
  THIListBox lb(&form_);
  Make(lb, "a\r\nb");
  Add(lb, "c");
  TData index, text;
  MakeInteger(index, 2);
  MakeString(text, "C");
  lb.SetLine(index, text);
  ASSERT_TRUE(RunUntil([&] { return RowCount(Shown(lb)) == 3; }));
  EXPECT_EQ(ShownTexts(lb), (Lines{"a", "b", "C"}));
  EXPECT_EQ(lb.Lines(), (Lines{"a", "b", "C"}));

  THIListBox sorted(&form_);
  sorted.Sort = 1;
  Make(sorted, "a\r\nm\r\nz");
  AddWithValue(sorted, "b", IntegerValue(7));
  ASSERT_EQ(sorted.Lines(), (Lines{"a", "b", "m", "z"}));
  MakeInteger(index, 1);
  MakeString(text, "y");
  sorted.SetLine(index, text);
  EXPECT_EQ(sorted.Lines(), (Lines{"a", "m", "y", "z"}));
  EXPECT_EQ(ShownTexts(sorted), (Lines{"a", "m", "y", "z"}));
  EXPECT_EQ(sorted.ItemValue(2), 7);
  EXPECT_EQ(sorted.ItemValue(1), 0);
}

// A changed line of a sorted list moves to its place among the others (before
// an equal text), and the current row moves with it.
TEST_F(ListBox, SortedSetLineMovesTheLineAndItsSelection) {
  struct TCase {
    const char* what;
    int row;
    const char* text;
    Lines lines;
    int current;  // where the changed line ends up
  };
  const TCase cases[] = {
      {"up to the top", 3, "a", {"a", "b", "d", "f"}, 0}, {"down to the end", 0, "z", {"d", "f", "h", "z"}, 3},
      {"up past one", 2, "c", {"b", "c", "d", "h"}, 1},   {"down past one", 1, "g", {"b", "f", "g", "h"}, 2},
      {"in place", 1, "e", {"b", "e", "f", "h"}, 1},      {"before an equal text", 3, "d", {"b", "d", "d", "f"}, 1},
  };
  for (const TCase& c : cases) {
    THIListBox lb(&form_);
    lb.Sort = 1;
    Make(lb, "h\r\nb\r\nf\r\nd");
    ASSERT_EQ(lb.Lines(), (Lines{"b", "d", "f", "h"})) << c.what;
    lb.SelectLine(c.row);
    TData index, text;
    MakeInteger(index, c.row);
    MakeString(text, c.text);
    lb.SetLine(index, text);
    EXPECT_EQ(lb.Lines(), c.lines) << c.what;
    EXPECT_EQ(ShownTexts(lb), c.lines) << c.what;
    EXPECT_EQ(CurrentRow(lb.ListWidget()), c.current) << c.what;
    EXPECT_TRUE(RowSelected(lb.ListWidget(), c.current)) << c.what;
  }
}

TEST_F(ListBox, AddWithoutAValueAddsAnEmptyLine) {
  THIListBox lb(&form_);
  Make(lb, "x");
  FireNull(Link<&THIListBox::doAdd>(&lb));
  EXPECT_EQ(lb.Lines(), (Lines{"x", ""}));
  EXPECT_EQ(rec_.log.size(), 1u);
}

TEST_F(ListBox, AddAtTheTopSelectsAndKeepsTheChainedItemValue) {
  THIListBox lb(&form_);
  lb.AddType = 1;
  lb.SelectAdd = 1;
  Make(lb, "x\r\ny");
  TRecorder clicks;
  lb.onClick = clicks.Point();

  AddWithValue(lb, "row", IntegerValue(42));

  EXPECT_EQ(lb.Lines(), (Lines{"row", "x", "y"}));
  EXPECT_EQ(lb.ItemValue(0), 42);
  EXPECT_EQ(lb.ItemValue(1), 0);
  EXPECT_EQ(CurrentRow(lb.ListWidget()), 0);
  EXPECT_TRUE(clicks.log.empty());  // a selection made by doAdd is not a click
  EXPECT_EQ(rec_.log.size(), 1u);

  Click(lb, 1);
  Click(lb, 0);
  EXPECT_EQ(clicks.log, (std::vector<std::string>{"Integer:1 Integer:0", "Integer:0 Integer:42"}));
}

TEST_F(ListBox, AStringItemValueIsNotStored) {
  THIListBox lb(&form_);
  Make(lb, "");
  AddWithValue(lb, "row", StringValue("42"));
  EXPECT_EQ(lb.ItemValue(0), 0);
}

TEST_F(ListBox, UserSelectionFiresOnClickWithIndexOrText) {
  struct Case {
    uint8_t dataType;
    std::string third;
  };
  for (const Case& c :
       {Case{0, "Integer:2 Integer:0"}, Case{1, "String:c Integer:0"}, Case{7, "Integer:2 Integer:0"}}) {
    THIListBox lb(&form_);
    lb.DataType = c.dataType;
    Make(lb, "a\r\nb\r\nc\r\nd");
    TRecorder clicks;
    lb.onClick = clicks.Point();
    Click(lb, 2);
    // The keyboard moves the selection too.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(lb.ListWidget(), &down);
    ASSERT_EQ(clicks.log.size(), 2u) << int(c.dataType);
    EXPECT_EQ(clicks.log[0], c.third);
    EXPECT_EQ(clicks.log[1], c.dataType == 1 ? "String:d Integer:0" : "Integer:3 Integer:0");
  }
}

TEST_F(ListBox, MultiSelectTogglesEachClickedLine) {
  THIListBox lb(&form_);
  lb.MultiSelect = 1;
  Make(lb, "a\r\nb\r\nc");
  TRecorder clicks;
  lb.onClick = clicks.Point();
  Click(lb, 0);
  Click(lb, 2);
  EXPECT_EQ(SelectedCount(lb.ListWidget()), 2);
  Click(lb, 0);
  EXPECT_EQ(SelectedCount(lb.ListWidget()), 1);
  EXPECT_TRUE(RowSelected(lb.ListWidget(), 2));
  EXPECT_EQ(clicks.log,
            (std::vector<std::string>{"Integer:0 Integer:0", "Integer:2 Integer:0", "Integer:0 Integer:0"}));
  // The program's own selection toggles too, without a click event.
  lb.SelectLine(1);
  lb.SelectLine(2);
  EXPECT_TRUE(RowSelected(lb.ListWidget(), 1));
  EXPECT_FALSE(RowSelected(lb.ListWidget(), 2));
  EXPECT_EQ(clicks.log.size(), 3u);
}

TEST_F(ListBox, SortKeepsLinesSortedAndSelectsTheAddedLine) {
  THIListBox lb(&form_);
  lb.Sort = 1;
  lb.SelectAdd = 1;
  Make(lb, "m\r\nb");
  EXPECT_EQ(lb.Lines(), (Lines{"b", "m"}));
  Add(lb, "a");
  Add(lb, "z");
  Add(lb, "c");
  EXPECT_EQ(lb.Lines(), (Lines{"a", "b", "c", "m", "z"}));
  EXPECT_EQ(CurrentRow(lb.ListWidget()), 2);
}

TEST_F(ListBox, SelectLineAndSetLine) {
  THIListBox lb(&form_);
  Make(lb, "a\r\nb\r\nc");
  lb.SelectLine(1);
  EXPECT_EQ(CurrentRow(lb.ListWidget()), 1);
  lb.SelectLine(3);  // outside the lines: nothing selected
  EXPECT_TRUE(SelectedCount(lb.ListWidget()) == 0);

  TData index, text;
  MakeInteger(index, 2);
  MakeString(text, "C");
  lb.SetLine(index, text);
  MakeInteger(index, 3);
  lb.SetLine(index, text);
  EXPECT_EQ(lb.Lines(), (Lines{"a", "b", "C"}));
}

TEST_F(ListBox, ClearRemovesEverythingAndFiresOnChange) {
  THIListBox lb(&form_);
  Make(lb);
  FireNull(Link<&THIListBox::doClear>(&lb));
  EXPECT_EQ(lb.LineCount(), 0);
  EXPECT_EQ(rec_.linesAtEvent, (std::vector<Lines>{Lines{}}));
}

// Lines keep their bytes: text that is not UTF-8 reads back unchanged and
// shows as Windows-1251.
TEST_F(ListBox, BytesThatAreNotUtf8SurviveARoundTrip) {
  const std::string cp1251 = "\xcf\xf0\xe8\xe2\xe5\xf2";  // "Привет" in Windows-1251
  const std::string utf8 = "\xd0\x9f\xd1\x80\xd0\xb8";    // "При" in UTF-8
  const std::string broken = "a\xff\xfe\x80z";
  THIListBox lb(&form_);
  Make(lb, cp1251 + "\r\n" + utf8);
  Add(lb, broken);
  EXPECT_EQ(lb.Lines(), (Lines{cp1251, utf8, broken}));
  EXPECT_EQ(Text(lb), cp1251 + "\r\n" + utf8 + "\r\n" + broken);
  EXPECT_EQ(RowText(lb.ListWidget(), 0), QString::fromUtf8("Привет"));
  EXPECT_EQ(RowText(lb.ListWidget(), 1), QString::fromUtf8("При"));

  Load(lb, WriteFile("cp1251.txt", cp1251 + "\r\n" + broken));
  EXPECT_EQ(lb.Lines(), (Lines{cp1251, broken}));

  lb.DataType = 1;
  TRecorder clicks;
  lb.onClick = clicks.Point();
  Click(lb, 1);
  EXPECT_EQ(clicks.log, (std::vector<std::string>{"String:" + broken + " Integer:0"}));
}

struct TLoadCase {
  const char* what;
  std::string bytes;
  Lines lines;
  std::string text;
};

TEST_F(ListBox, LoadReplacesAllLinesByTheFileLines) {
  const TLoadCase cases[] = {
      {"CR LF", "x\r\ny", {"x", "y"}, "x\r\ny"},
      {"LF", "x\ny\n", {"x", "y"}, "x\r\ny"},
      {"byte order mark", "\xEF\xBB\xBFx\r\ny", {"x", "y"}, "x\r\ny"},
      {"blanks kept", " x\t\n", {" x\t"}, " x\t"},
      {"CR CR", "x\r\ry", {"x", "", "y"}, "x\r\n\r\ny"},
      {"trailing CR LF", "x\r\ny\r\n", {"x", "y"}, "x\r\ny"},
      {"CR LF CR LF", "x\r\n\r\n", {"x", ""}, "x\r\n\r\n"},
      {"Ctrl-Z",
       "x\r\ny\x1a"
       "z\r\n",
       {"x", "y"},
       "x\r\ny"},
      {"only Ctrl-Z", "\x1a", {}, ""},
      {"CR LF across the read buffer",
       std::string(TLineCutter::ReadBufferSize - 1, 'a') + "\r\nb",
       {std::string(TLineCutter::ReadBufferSize - 1, 'a'), "b"},
       std::string(TLineCutter::ReadBufferSize - 1, 'a') + "\r\nb"},
  };
  for (const TLoadCase& c : cases) {
    TWatchedListBox lb(&form_);
    Make(lb);
    lb.drawingOn.clear();
    rec_ = TRecorder();
    rec_.list = &lb;
    lb.onChange = rec_.Point();
    Load(lb, WriteFile("drop.txt", c.bytes));
    EXPECT_EQ(lb.Lines(), c.lines) << c.what;
    EXPECT_EQ(Text(lb), c.text) << c.what;
    EXPECT_EQ(rec_.linesAtEvent, (std::vector<Lines>{c.lines})) << c.what;
    EXPECT_EQ(lb.drawingOn, std::vector<bool>(c.lines.size(), false)) << c.what;
    EXPECT_TRUE(lb.ListWidget()->updatesEnabled()) << c.what;
  }
}

TEST_F(ListBox, LoadOfNothingToReadLeavesTheLines) {
  struct Case {
    const char* what;
    std::string name;
    bool fires;
  };
  const Case cases[] = {
      {"zero-byte file", WriteFile("empty.txt", ""), true},
      {"missing file", dir_.filePath("missing.txt").toStdString(), false},
      {"folder", dir_.path().toStdString(), false},
      {"empty name", "", false},
  };
  for (const Case& c : cases) {
    THIListBox lb(&form_);
    Make(lb);
    Load(lb, c.name);
    EXPECT_EQ(Text(lb), kHeader) << c.what;
    EXPECT_EQ(rec_.log.size(), c.fires ? 1u : 0u) << c.what;
    rec_.log.clear();
  }
}

// A relative name is taken in the current folder, and the FileName property
// is used when the incoming value gives none.
TEST_F(ListBox, LoadResolvesARelativeNameInTheCurrentFolder) {
  WriteFile("lootatlasdrop.txt", "(1, 2, 3, 4, 5),\r\n");
  ASSERT_TRUE(QDir::setCurrent(dir_.path()));
  THIListBox lb(&form_);
  lb.FileName = "lootatlasdrop.txt";
  Make(lb);
  FireNull(Link<&THIListBox::doLoad>(&lb));
  EXPECT_EQ(lb.Lines(), (Lines{"(1, 2, 3, 4, 5),"}));
}

// A read error part-way keeps the lines read so far and switches drawing on.
TEST_F(ListBox, AFailedReadKeepsTheLinesReadSoFar) {
  TWatchedListBox lb(&form_);
  Make(lb);
  TPieces read{"x\r\ny\r\npartial", 4, 0, true};
  EXPECT_FALSE(lb.LoadLines(read, 14));
  EXPECT_EQ(lb.Lines(), (Lines{"x", "y"}));
  EXPECT_TRUE(lb.ListWidget()->updatesEnabled());
}

TEST_F(ListBox, SetLinesDrawsOnceAtTheEnd) {
  TWatchedListBox lb(&form_);
  Make(lb);
  EXPECT_EQ(lb.drawingOn, std::vector<bool>(11, false));
  EXPECT_TRUE(lb.ListWidget()->updatesEnabled());
}

// ---------------------------------------------------------------- long lists

constexpr int kLongList = 100000;

// kLongList lines "line 0", "line 1", ... as one text.
std::string LongText() {
  std::string text;
  for (int i = 0; i < kLongList; ++i) text += (i > 0 ? "\r\n" : "") + ("line " + std::to_string(i));
  return text;
}

// Far down a long list, the rows in sight are the ones a click and the keys
// reach, and moving to a row brings it into sight.
TEST_F(ListBox, ClicksAndKeysReachTheRowsInSightOfALongList) {
  THIListBox lb(&form_);
  const std::string text = LongText();
  Make(lb, text);
  rec_.list = nullptr;  // no copy of every line at each event
  ASSERT_EQ(lb.LineCount(), kLongList);
  EXPECT_EQ(Text(lb), text);
  QListView* list = lb.ListWidget();
  QScrollBar* bar = list->verticalScrollBar();
  bar->setValue(50000);
  ASSERT_EQ(RowRect(list, 50000).top(), 0);  // the row at the scroll position is the top one
  const int height = RowRect(list, 50001).top();
  ASSERT_GT(height, 0);
  TRecorder clicks;
  lb.onClick = clicks.Point();
  const QPointF at(20, 2 * height + height / 2);
  QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &press);
  ASSERT_EQ(clicks.log, (Lines{"Integer:50002 Integer:0"}));

  const int page = list->viewport()->height() / height;
  struct TKey {
    const char* what;
    Qt::Key key;
    int row;
  };
  for (const TKey& k : {TKey{"down", Qt::Key_Down, 50003}, TKey{"up", Qt::Key_Up, 50002},
                        TKey{"page down", Qt::Key_PageDown, 50002 + page}, TKey{"end", Qt::Key_End, kLongList - 1},
                        TKey{"page up", Qt::Key_PageUp, kLongList - 1 - page}, TKey{"home", Qt::Key_Home, 0}}) {
    QKeyEvent key(QEvent::KeyPress, k.key, Qt::NoModifier);
    QApplication::sendEvent(list, &key);
    EXPECT_EQ(CurrentRow(list), k.row) << k.what;
    EXPECT_EQ(clicks.log.back(), "Integer:" + std::to_string(k.row) + " Integer:0") << k.what;
    EXPECT_TRUE(list->viewport()->rect().contains(RowRect(list, k.row))) << k.what;
  }
}

// Far down a long list the view follows added rows from its bottom only.
TEST_F(ListBox, ALongListFollowsAddedRowsFromItsBottom) {
  THIListBox lb(&form_);
  Make(lb, LongText());
  rec_.list = nullptr;  // no copy of every line at each event
  QListView* list = lb.ListWidget();
  QScrollBar* bar = list->verticalScrollBar();
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  for (int i = 0; i < 60; ++i) Add(lb, "row " + std::to_string(i));
  ASSERT_TRUE(RunUntil([&] { return RowCount(Shown(lb)) == kLongList + 60; }));
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(list->viewport()->rect().contains(RowRect(list, kLongList + 59)));
  bar->setValue(1234);
  for (int i = 0; i < 60; ++i) Add(lb, "more " + std::to_string(i));
  ASSERT_TRUE(RunUntil([&] { return RowCount(Shown(lb)) == kLongList + 120; }));
  EXPECT_EQ(bar->value(), 1234);
  EXPECT_EQ(RowRect(list, 1234).top(), 0);
}

// What is painted is the rows in sight: text only in the band of the row that
// has text, the highlight in the band of the selected row.
TEST_F(ListBox, PaintsTheRowsInSightWhereTheyAre) {
  THIListBox lb(&form_);
  std::string text;
  for (int i = 0; i < kLongList; ++i) text += i == 70005 ? "MMMMMMMMMMMM\r\n" : "\r\n";
  Make(lb, text);
  QListView* list = lb.ListWidget();
  list->verticalScrollBar()->setValue(70000);
  SetCurrentRow(list, 70007);
  list->verticalScrollBar()->setValue(70000);
  const QImage image = list->viewport()->grab().toImage();
  const QColor base = list->palette().color(QPalette::Base);
  const int height = RowRect(list, 70001).top() - RowRect(list, 70000).top();
  ASSERT_GT(height, 0);
  ASSERT_GE(image.height(), 9 * height);
  // Pixels of band i (the row 70000 + i) that are not the background.
  const auto inked = [&](int band) {
    int n = 0;
    for (int y = band * height; y < (band + 1) * height; ++y)
      for (int x = 0; x < std::min(image.width(), 150); ++x) n += image.pixelColor(x, y) != base;
    return n;
  };
  for (int band : {0, 1, 2, 3, 4, 6, 8}) EXPECT_EQ(inked(band), 0) << band;
  EXPECT_GT(inked(5), 0);
  EXPECT_EQ(image.pixelColor(150, 7 * height + height / 2), list->palette().color(QPalette::Highlight));
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The contents are as wide as the widest row: a long line can be scrolled to
// its end, whatever its characters: plain ASCII is measured by its advances,
// the rest is shaped.
TEST_F(ListBox, AWideLineCanBeScrolledTo) {
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"ascii", std::string(300, 'W')},
      {"kerned ascii", "AVAWATAYLTLVLYPAFAVoWaYoTe" + std::string(200, 'A') + "To.Ty,Yo"},
      {"an sql row", "(215644, 110000001, 12.5, 1, 2), -- " + std::string(120, 'M')},
      {"utf-8", std::string(80, 'x') + Repeated("\xD0\xA9\xD0\xB8\xD1\x82 \xD0\xA8\xD1\x88\xD1\x8E", 30)},
      {"windows-1251", std::string(200, '\xD9')},
      {"a tab", std::string(100, 'm') + "\t" + std::string(100, 'm')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    THIListBox lb(&form_);
    Make(lb, "a\r\nb");
    QListView* list = lb.ListWidget();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    Add(lb, c.line);
    ASSERT_TRUE(RunUntil([&] { return RowCount(Shown(lb)) == 3; }));
    QCoreApplication::processEvents();
    const int width = list->fontMetrics().horizontalAdvance(RowText(list, 2));
    EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), width);
    // Not far wider than the row either: the scroll bar ends near the row's end.
    EXPECT_LE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), width + width / 20 + 16);
  }
}

// A row is one line of the list's font high; a larger font gives taller rows
// at once, a smaller one shorter rows again.
TEST_F(ListBox, RowsFollowTheFontsHeight) {
  THIListBox lb(&form_);
  Make(lb, "a\r\nb\r\nc");
  QListView* list = lb.ListWidget();
  QCoreApplication::processEvents();
  const auto height = [&] { return RowRect(list, 1).top() - RowRect(list, 0).top(); };
  const int normal = height();
  ASSERT_GT(normal, 0);
  const QFont original = list->font();
  QFont big = original;
  big.setPixelSize(QFontInfo(big).pixelSize() * 3);
  list->setFont(big);
  EXPECT_TRUE(RunUntil([&] { return height() >= 2 * normal; })) << normal << " " << height();
  list->setFont(original);
  EXPECT_TRUE(RunUntil([&] { return height() == normal; })) << normal << " " << height();
}

// The list paints its rows' text itself, laying each out once: the rows look
// exactly as the style paints them, selected, current with its focus frame,
// in an inactive window or not, Cyrillic and Windows-1251 text included.
TEST_F(ListBox, RowsLookAsTheStylePaintsThem) {
  THIListBox lb(&form_);
  Make(lb, kHeader);
  for (const char* row : {"(215644, 110000001, 12.5, 1, 2),", "-- (215644, \"abc\", 1, 1, 1),",
                          "\xD0\xA9\xD0\xB8\xD1\x82 \xD0\xA8\xD1\x88\xD1\x8E 12", "\xD9\xE8\xF2 AVAWATAY", "a\tb",
                          "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"})
    Add(lb, row);
  QListView* list = lb.ListWidget();
  ASSERT_TRUE(RunUntil([&] { return RowCount(list) == 17; }));
  list->scrollToBottom();
  SetCurrentRow(list, 13);
  list->selectionModel()->select(list->model()->index(15, 0), QItemSelectionModel::Select);
  list->setFocus();
  QCoreApplication::processEvents();
  const auto shot = [&] {
    QCoreApplication::processEvents();
    return list->viewport()->grab().toImage();
  };
  const QImage ours = shot();
  QAbstractItemDelegate* own = list->itemDelegate();
  QStyledItemDelegate styles;
  list->setItemDelegate(&styles);
  const QImage theirs = shot();
  list->setItemDelegate(own);
  ASSERT_EQ(ours.size(), theirs.size());
  int differ = 0;
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x) differ += ours.pixel(x, y) != theirs.pixel(x, y);
  EXPECT_EQ(differ, 0);
  if (differ != 0) {
    ours.save(QDir::temp().filePath("rows-ours.png"));
    theirs.save(QDir::temp().filePath("rows-style.png"));
  }
}

// A row of plain ASCII is measured from a table of advances, not shaped: the
// width it gives is the shaped width up to a pixel or so of kerning, in every
// font a list may have, for short and long rows alike.
TEST(RowWidth, AsciiRowsAreAsWideAsTheirShapedText) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  QFont big = QApplication::font();
  big.setPointSizeF(big.pointSizeF() * 1.7);
  QFont fixed(QStringLiteral("monospace"));
  const struct {
    const char* what;
    QFont font;
  } fonts[] = {{"the application's", QApplication::font()}, {"bold", bold}, {"large", big}, {"fixed", fixed}};
  const std::string rows[] = {"a", "(215644, 110000001, 12.5, 1, 2),", "-- (215644, \"abc\", 1, 1, 1),",
                              std::string(400, 'W') + std::string(400, 'i') + " .,;:!|",
                              "INSERT INTO droplist (mobId, itemId, chance, min, max) VALUES"};
  for (const auto& f : fonts) {
    SCOPED_TRACE(f.what);
    const TRowWidth widths(f.font);
    for (const std::string& row : rows) {
      SCOPED_TRACE(row.substr(0, 40));
      const int shaped = widths.OfText(QString::fromStdString(row));
      const int slack = 2 + shaped / 200;
      EXPECT_GE(widths.OfBytes(row), shaped - slack);
      EXPECT_LE(widths.OfBytes(row), shaped + slack);
    }
    EXPECT_EQ(widths.OfBytes(""), 0);
    // Any other byte, wherever it stands, has the row shaped as it is shown.
    for (const std::string& row : {"\t" + rows[1], rows[1] + "\x7F", "\xD0\xA9" + rows[1],
                                   std::string(5000, 'a') + "\xD0\xA9\xD0\xB8", std::string(9000, 'a') + "\x01"})
      EXPECT_EQ(widths.OfBytes(row), widths.OfText(BytesToDisplay(row))) << row.size();
  }
}

}  // namespace
