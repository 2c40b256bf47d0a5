// The main window as the schema builds it, and the rows a page gives.
#include <QAction>
#include <QClipboard>
#include <QFileDialog>

#include "Entry.h"
#include "LineCutter.h"
#include "app_support.h"
#include "loop_wait.h"

namespace {

// A loopback address that ends in "/npc/", because tests also pass it to --base-url, and
// BaseUrlFrom turns an address without that ending into the empty text.
const std::string kBase = "http://127.0.0.1:9/npc/";

// GoogleTest builds a new fixture object per test, so each test starts with a freshly built window
// and no list rows or field texts left by another test.
class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override { schema = MakeSchema(kBase); }
  void TearDown() override {
    // Dispatching goes off before the window is destroyed, so an event fired while the controls
    // are torn down reaches no handler of a half-destroyed schema.
    DisableDispatch();
    schema.reset();
  }
  std::unique_ptr<TClassMainForm_1FEF530> schema;
};

TEST_F(SchemaTest, ControlsStandWhereTheLayoutPutsThem) {
  const struct {
    THIWin* w;
    // Given as x, y, width, height, in the coordinates of the parent widget.
    QRect rect;
  } places[] = {
      {schema->UrlEdit.get(), {90, 5, 285, 20}},        {schema->StartButton.get(), {380, 5, 120, 20}},
      {schema->OpenBaseButton.get(), {505, 5, 90, 20}}, {schema->DropList.get(), {15, 100, 370, 225}},
      {schema->IdEdit.get(), {310, 30, 50, 20}},        {schema->LoadDropButton.get(), {605, 5, 120, 20}},
      {schema->ZeroEdit.get(), {160, 30, 50, 20}},      {schema->IntervalEdit.get(), {310, 60, 50, 20}},
      {schema->InfoView.get(), {400, 60, 325, 265}},    {schema->InfoButton.get(), {115, 55, 55, 20}},
  };
  for (const auto& p : places) {
    EXPECT_EQ(p.w->Control()->geometry(), p.rect) << p.w->Control()->metaObject()->className();
    // geometry() is relative to the parent, so the numbers above mean a place in the window only
    // if the main form itself is that parent.
    EXPECT_EQ(p.w->Control()->parentWidget(), schema->MainForm->Control());
  }
  // Labels size themselves to their text; their top-left corner is fixed.
  const struct {
    THILabel* l;
    QPoint at;
    // A null pointer means the text is not compared in the loop; "" means the label must be empty.
    // NoteLabel uses the null case and is checked afterwards just for having some text.
    const char* text;
  } labels[] = {
      {schema->IdLabel.get(), {245, 30}, "ID монстра"},
      {schema->ZeroLabel.get(), {5, 30}, "% выпадения нулевого дропа"},
      {schema->IntervalLabel.get(), {185, 60}, "таймер перебора  в мс"},
      {schema->TrafficLabel.get(), {10, 10}, "0Kb Трафика"},
      {schema->TitleLabel.get(), {400, 35}, ""},
      {schema->NoteLabel.get(), {275, 325}, nullptr},
  };
  for (const auto& l : labels) {
    EXPECT_EQ(l.l->Control()->pos(), l.at);
    if (l.text) {
      EXPECT_EQ(LabelText(*l.l), l.text);
    }
  }
  EXPECT_FALSE(LabelText(*schema->NoteLabel).empty());
  // Both sides go through QFont, which reports the family that was asked for, so the check also
  // holds on a machine that has no Arial.
  EXPECT_EQ(schema->TrafficLabel->Control()->font().family(), QFont("Arial").family());

  QWidget* form = schema->MainForm->Control();
  EXPECT_EQ(form->size(), QSize(760, 376));
  EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Dropminer 2.0"));
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_EQ(schema->StartButton->Button()->text(), QString::fromUtf8("Запустить перебор"));
  EXPECT_EQ(schema->OpenBaseButton->Button()->text(), QString::fromUtf8("Открыть базу"));
  EXPECT_EQ(schema->LoadDropButton->Button()->text(), QString::fromUtf8("Загрузить дроп"));
  EXPECT_EQ(schema->InfoButton->Button()->text(), QString::fromUtf8("INFO"));
  // These two start texts matter to other tests: "0.001" is what a row gets as its chance when the
  // page gives -1 and nobody has edited the field.
  EXPECT_EQ(EditText(*schema->ZeroEdit), "0.001");
  EXPECT_EQ(EditText(*schema->IntervalEdit), "6000");
  EXPECT_EQ(EditText(*schema->UrlEdit), "");
  EXPECT_EQ(EditText(*schema->IdEdit), "");
}

TEST_F(SchemaTest, ProgressLineCoversNoControlEvenWhenLong) {
  QWidget* form = schema->MainForm->Control();
  // The form must be shown first: children of a hidden form are not visible, and the loop below
  // skips invisible widgets, so it would compare nothing.
  form->show();
  TData text;
  // Long counts make the text wide; the label has to keep its corner at (15, 82) and still fit
  // inside the form with it.
  MakeString(text, "Перебор остановлен: 99999 из 99999, строк 999999, ошибок 99999");
  schema->ProgressLabel->doText(text, 0);
  const QRect progress = schema->ProgressLabel->Control()->geometry();
  EXPECT_EQ(progress.topLeft(), QPoint(15, 82));
  EXPECT_TRUE(form->rect().contains(progress));
  // Direct children share the form as parent, so their rectangles use the same coordinates as the
  // progress label. Deeper widgets are measured from their own parents and could not be compared
  // this way.
  for (QWidget* w : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == schema->ProgressLabel->Control() || !w->isVisible()) continue;
    EXPECT_FALSE(progress.intersects(w->geometry()))
        << w->metaObject()->className() << " at " << w->geometry().x() << "," << w->geometry().y();
  }
}

TEST_F(SchemaTest, ListStartsWithTheSqlHeaderAndNoSelection) {
  // The expected lines come from cutting the header with the default line rules. Its 11 lines take
  // rows 0 to 10, so the first row a page adds is row 11, which the copy test below relies on.
  const std::vector<std::string> expected = TLineCutter::Split(SqlHeader());
  ASSERT_EQ(expected.size(), 11u);
  EXPECT_EQ(ListLines(*schema), expected);
  EXPECT_TRUE(SelectedCount(schema->DropList->ListWidget()) == 0);
}

TEST_F(SchemaTest, SamplePageGivesItsRows) {
  // The id goes in before the page is delivered, because it becomes the first field of every row
  // built from that page.
  schema->IdEdit->Edit()->setText("215644");
  DeliverPage(*schema, ReadFile(DM_TEST_DATA "/npc-215644.html"));
  const std::vector<std::string> expected = {
      "(215644, 110000001, 12.5, 1, 2),",
      "(215644, 110000002, 0.001, 1, 1),",
      "(215644, 110000017, 0.35, 1, 1),",
      "(215644, 110000023, 48.1, 2, 5),",
  };
  EXPECT_EQ(Rows(*schema), expected);
  EXPECT_EQ(LabelText(*schema->TitleLabel), "Grimtusk the Scavenger - NPC - Hollowmere Database");
}

// An item "a|b|c|d" becomes the row "(id, a, b, c, d),". A chance of exactly -1 marks a zero drop
// and is replaced by the text of ZeroEdit, so "3|-1|2|3" with id 77 gives "(77, 3, 0.001, 2, 3),".
// Other negative numbers, such as -12.5 or an item number of -1275, pass through unchanged. An
// item field that is not a number turns the whole row into an SQL comment.
TEST_F(SchemaTest, RowsOfPagesOfEveryShape) {
  const struct {
    const char* what;
    std::string page;
    std::vector<std::string> rows;
  } cases[] = {
      {"two loot sections, in page order",
       LootSection({"1|10|1|1"}) + "<p>between</p>" + LootSection({"2|20|1|2", "3|-1|2|3"}),
       {"(77, 1, 10, 1, 1),", "(77, 2, 20, 1, 2),", "(77, 3, 0.001, 2, 3),"}},
      {"no loot section", LootSection({"1|10|1|1"}, "skinning"), {}},
      {"a loot section without items", "\"id\":\"loot\",\"data\":[],\"cols\":[", {}},
      {"negative numbers that are not the zero-drop marker",
       LootSection({"-1275|5|1|1", "4|-12.5|1|1", "5|-1|1|1"}),
       {"(77, -1275, 5, 1, 1),", "(77, 4, -12.5, 1, 1),", "(77, 5, 0.001, 1, 1),"}},
      {"SQL in an item field is a comment, not a row",
       LootSection({"\"1); DROP TABLE droplist; --\"|5|1|1", "6|7|1|1"}),
       {"-- (77, \"1); DROP TABLE droplist; --\", 5, 1, 1),", "(77, 6, 7, 1, 1),"}},
  };
  for (const auto& c : cases) {
    // Pages add to the list and do not replace it, so the length before delivery marks where this
    // case's rows begin.
    const size_t before = ListLines(*schema).size();
    schema->IdEdit->Edit()->setText("77");
    DeliverPage(*schema, c.page);
    const std::vector<std::string> lines = ListLines(*schema);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()), c.rows) << c.what;
  }
}

// The same page is delivered twice and gives two rows, so repeated pages are not merged. Between
// them only ZeroEdit changes: "0.5" ends up in the first row, while the empty text leaves a gap in
// the second, which is therefore written as a comment so that the script stays valid SQL.
TEST_F(SchemaTest, IdAndZeroDropTextAreReadWhenTheRowIsBuilt) {
  const std::string page = LootSection({"9|-1|1|1"});
  schema->IdEdit->Edit()->setText("5");
  schema->ZeroEdit->Edit()->setText("0.5");
  DeliverPage(*schema, page);
  schema->ZeroEdit->Edit()->setText("");
  DeliverPage(*schema, page);
  const std::vector<std::string> expected = {"(5, 9, 0.5, 1, 1),", "-- (5, 9, , 1, 1),"};
  EXPECT_EQ(Rows(*schema), expected);
}

TEST_F(SchemaTest, DropFileReplacesTheListOnlyWhenItIsThere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString old = QDir::currentPath();
  // The button looks for the drop file in the current directory, so the test moves into an empty
  // temporary folder where it alone decides whether the file exists.
  QDir::setCurrent(dir.path());
  const std::vector<std::string> header = ListLines(*schema);

  QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton);
  EXPECT_EQ(ListLines(*schema), header) << "no drop file: unchanged";

  {
    // The inner block closes the file, and so flushes it, before the button is clicked.
    QFile f(dir.filePath("lootatlasdrop.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("");
  }
  QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton);
  EXPECT_EQ(ListLines(*schema), header) << "empty drop file: unchanged";

  {
    QFile f(dir.filePath("lootatlasdrop.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The text ends in CR LF, which adds no third line. The two loaded lines replace the whole
    // list, the 11 header lines included.
    f.write("INSERT INTO droplist VALUES\r\n(1, 2, 3, 4, 5),\r\n");
  }
  QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton);
  const std::vector<std::string> loaded = {"INSERT INTO droplist VALUES", "(1, 2, 3, 4, 5),"};
  EXPECT_EQ(ListLines(*schema), loaded);
  // Leaving the folder comes before the QTemporaryDir destructor deletes it; some systems refuse
  // to remove a directory that is still the current one.
  QDir::setCurrent(old);
}

TEST_F(SchemaTest, ScriptCanBeCopiedAndSaved) {
  schema->IdEdit->Edit()->setText("8");
  DeliverPage(*schema, LootSection({"1|2|3|4", "5|6|7|8"}));
  QListView* list = schema->DropList->ListWidget();
  QWidget* form = schema->MainForm->Control();
  form->show();
  QApplication::setActiveWindow(form);
  // Activation is completed by the window system through events, so the test has to run the event
  // loop until it has happened; keyboard focus depends on it.
  ASSERT_TRUE(RunUntil([&] { return form->isActiveWindow(); }));
  list->setFocus();

  // Row 11 is the first row after the header's rows 0 to 10, here "(8, 1, 2, 3, 4),".
  SetCurrentRow(list, 11);
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("(8, 1, 2, 3, 4),"));

  // With Shift the whole script is copied, not just the current row. Lines are joined by CR LF,
  // and the comma after the last row becomes a semicolon to end the INSERT statement; the single
  // row copied above keeps its comma.
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  const QString all = QApplication::clipboard()->text();
  EXPECT_TRUE(all.startsWith("CREATE TABLE IF NOT EXISTS `droplist` (\r\n`Id`"));
  EXPECT_TRUE(all.endsWith("VALUES\r\n(8, 1, 2, 3, 4),\r\n(8, 5, 6, 7, 8);")) << all.toStdString();

  QTemporaryDir dir;
  QString error;
  const QString path = dir.filePath("out.sql");
  ASSERT_TRUE(schema->DropListMenu()->SaveTo(path, error)) << error.toStdString();
  // Saving and copying must give the same text, closing semicolon included.
  EXPECT_EQ(QString::fromUtf8(ReadFile(path.toStdString()).c_str()), all);

  // Saving does not create missing folders: it returns false and explains why in error.
  EXPECT_FALSE(schema->DropListMenu()->SaveTo(dir.filePath("missing/folder/out.sql"), error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(SchemaTest, SaveErrorsAreShownToTheUser) {
  QTemporaryDir dir;
  // The folder does not exist, so the write fails after the user has already chosen a name.
  const QString target = dir.filePath("missing/folder/out.sql");
  // Both answerers must exist before the action is triggered, because the dialogs run modally
  // inside trigger() and the test gets control back only when they are closed.
  TModalAnswerer<QFileDialog> chooser(
      [&](QFileDialog* dialog) {
        // "fileNameEdit" is the object name Qt gives the name field of its own file dialog, as
        // opposed to a native one.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
        // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
        // possible, and being virtual it still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
      },
      TModalAnswerer<QFileDialog>::Once);
  TBoxAnswerer answerer;
  schema->DropListMenu()->SaveAction()->trigger();
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_TRUE(answerer.boxes[0].text.startsWith(QString::fromUtf8("Не удалось")))
      << answerer.boxes[0].text.toStdString();
  EXPECT_TRUE(answerer.boxes[0].text.contains("out.sql"));
  EXPECT_FALSE(QFile::exists(target));
}

// However much traffic it counts, the label stays left of the address field
// and shows the whole count while a smaller font can hold it.
TEST_F(SchemaTest, TrafficLabelNeverCoversTheAddressField) {
  const int urlLeft = schema->UrlEdit->Edit()->x();
  for (const char* text : {"0Kb Трафика", "1351Kb Трафика", "99999Kb Трафика", "123456789012Kb Трафика"}) {
    FireString(Link<&THILabel::doText>(schema->TrafficLabel.get()), text);
    const QLabel* label = schema->TrafficLabel->Label();
    EXPECT_EQ(label->x(), 10) << text;
    // The address field starts at x = 90, so a label from 10 to at most 85 leaves a gap of five
    // pixels.
    EXPECT_LE(label->x() + label->width(), 85) << text;
    EXPECT_LT(label->geometry().right(), urlLeft) << text;
  }
  // This runs after the twelve-digit count, so it also shows that fitting an overlong text does
  // not affect how a shorter one is shown later.
  FireString(Link<&THILabel::doText>(schema->TrafficLabel.get()), "1351Kb Трафика");
  EXPECT_EQ(LabelText(*schema->TrafficLabel), "1351Kb Трафика");
}

// The entry: "/ih" shows only the author box; anything else is the normal run.
TEST(Entry, InfoSwitchShowsOnlyTheAuthorBox) {
  for (const char* arg : {"/ih", "\"/ih\""}) {
    TBoxAnswerer answerer;
    EXPECT_EQ(RunDropminer({arg}), 0);
    ASSERT_EQ(answerer.boxes.size(), 1u) << arg;
    EXPECT_EQ(answerer.boxes[0].title, QString::fromUtf8("DaRev Info"));
    EXPECT_EQ(answerer.boxes[0].text, QString::fromUtf8("Сделано в DaRev."));
    // The global form pointer is null again, so no main window outlives the run.
    EXPECT_EQ(ClassMainForm_1FEF530, nullptr);
  }
}

TEST(Entry, OtherArgumentsStartTheNormalRun) {
  // The switch is matched exactly: another letter case or a dash in place of the slash does not
  // count.
  for (const char* arg : {"/IH", "-ih"}) {
    bool sawWindow = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      // The timer also ticks while a message box is open. Closing the window then would pull it
      // away under the box, so that tick is skipped and a later one does the work.
      if (QApplication::activeModalWidget() != nullptr) return;
      if (ClassMainForm_1FEF530 != nullptr && ClassMainForm_1FEF530->MainForm->Control()->isVisible()) {
        sawWindow = true;
        // Closing the main form ends the event loop, which lets RunDropminer return; without it
        // the test would wait forever.
        ClassMainForm_1FEF530->MainForm->Control()->close();
      }
    });
    closer.start(20);
    TBoxAnswerer answerer(
        [] { return ClassMainForm_1FEF530 != nullptr && ClassMainForm_1FEF530->MainForm->Control()->isVisible(); });
    EXPECT_EQ(RunDropminer(std::vector<std::string>{arg, "--base-url", kBase}), 0);
    EXPECT_TRUE(sawWindow) << arg;
    ASSERT_GE(answerer.boxes.size(), 1u);
    // The start-up notice comes before the window is shown.
    EXPECT_TRUE(
        answerer.boxes[0].text.startsWith(QString::fromUtf8("Программа предназначена в ознакомительных целях.")));
    EXPECT_FALSE(answerer.boxes[0].ownerVisible);
    EXPECT_EQ(ClassMainForm_1FEF530, nullptr);
  }
}

// An accepted address uses http or https, names a host, holds no blank and ends in "/npc/". The
// value may follow the switch as its own argument or after "=". Without the switch the built-in
// address is used.
TEST(Entry, BaseAddressMustBeAnNpcAddress) {
  EXPECT_EQ(BaseUrlFrom({}), DROPMINER_BASE_URL);
  EXPECT_EQ(BaseUrlFrom(std::vector<std::string>{"--base-url", "https://db.example/npc/"}), "https://db.example/npc/");
  EXPECT_EQ(BaseUrlFrom({"--base-url=http://127.0.0.1:8080/x/npc/"}), "http://127.0.0.1:8080/x/npc/");
  // Each address breaks one rule: wrong last folder, wrong scheme, empty host, no closing slash, a
  // blank in the host.
  for (const char* bad : {"https://db.example/item/", "ftp://db.example/npc/", "https:///npc/",
                          "https://db.example/npc", "https://db example/npc/"})
    EXPECT_EQ(BaseUrlFrom(std::vector<std::string>{"--base-url", bad}), "") << bad;
  // A switch without its value gives the empty text and does not fall back to the built-in
  // address.
  EXPECT_EQ(BaseUrlFrom({"--base-url"}), "");
}

}  // namespace

DM_APP_TEST_SETUP()
