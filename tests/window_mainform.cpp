// The main form: start-up order, closing, the close query, frames, position
// keepers and the owner window of boxes.
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "Probe.h"
#include "hiButton.h"
#include "hiEdit.h"
#include "hiMainForm.h"

namespace {

// Event dispatching is a global switch that a started form turns on, so it is switched off both
// before and after each test; otherwise one test's events could fire while the next is still
// building. Every probe writes into the one log, which makes its order and length checkable.
class MainForm : public ::testing::Test {
 protected:
  void SetUp() override { DisableDispatch(); }
  void TearDown() override { DisableDispatch(); }
  TEventLog log;
};

// Records whether the form was visible when onCreate fired.
struct TCreateWatch {
  // Must be set before the form starts, because doCreate dereferences it unchecked.
  THIMainForm* form = nullptr;
  std::vector<bool> visibleAtCreate;
  // Appends on each firing, so the vector holds both count and state: {false} means fired exactly
  // once, while hidden.
  void doCreate(TData&, uint16_t) { visibleAtCreate.push_back(form->Control()->isVisible()); }
};

TEST_F(MainForm, NothingFiresWhileBuildingAndOnCreateComesOnceBeforeTheFormShows) {
  THIMainForm form;
  form.Width = 760;
  form.Height = 376;
  form.Caption = "Dropminer 2.0";
  TCreateWatch watch{&form, {}};
  form.onCreate = Link<&TCreateWatch::doCreate>(&watch);
  form.Init();
  THIEdit edit(form.Control());
  edit.Text = "6000";
  TProbe changes(&log, "change");
  edit.onChange = changes.link();
  edit.Init();
  TData d = StringValue("while building");
  edit.doText(d, 0);  // dispatching is still off
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(watch.visibleAtCreate.empty());
  EXPECT_FALSE(form.Control()->isVisible());

  form.Start();
  EXPECT_EQ(watch.visibleAtCreate, std::vector<bool>{false});
  EXPECT_TRUE(form.Control()->isVisible());
  EXPECT_EQ(form.Control()->windowTitle(), QString("Dropminer 2.0"));
  TData later = StringValue("after start");
  edit.doText(later, 0);
  // A log line reads name:type:value. The single entry shows that neither the initial "6000" nor
  // the text set before Start is replayed once dispatching comes on.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"change:String:after start"}));
  form.Close();
}

TEST_F(MainForm, ClosingFiresOnCloseOnceAndNothingAfter) {
  THIMainForm form;
  TProbe closes(&log, "close");
  form.onClose = closes.link();
  form.Init();
  THIButton button(form.Control());
  TProbe clicks(&log, "click");
  button.onClick = clicks.link();
  button.Init();
  int notified = 0;
  // The handler captures a local by reference, so it has to be removed by its id before this test
  // returns.
  const int handler = THIMainForm::OnMainFormClosed([&notified] { ++notified; });
  form.Start();
  ASSERT_FALSE(THIMainForm::MainFormClosed());

  EXPECT_TRUE(form.Control()->close());  // as the user closes it
  // onClose carries no data, hence the type NULL and the empty value after the last colon.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"close:NULL:"}));
  EXPECT_TRUE(THIMainForm::MainFormClosed());
  EXPECT_FALSE(DispatchEnabled());
  EXPECT_EQ(notified, 1);

  // With dispatching off, the click leaves no log line. Showing and closing the form again must
  // not repeat onClose or the closed notification either.
  QTest::mouseClick(button.Button(), Qt::LeftButton);
  form.Control()->show();
  form.Control()->close();
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(notified, 1);
  THIMainForm::RemoveMainFormClosed(handler);
}

TEST_F(MainForm, AFormThatNeverStartedLeavesNoStartupHandlerBehind) {
  { THIMainForm never; }
  // The form above is destroyed without Start. A start-up handler it left registered would run
  // during this form's Start, against an object that no longer exists.
  THIMainForm form;
  TCreateWatch watch{&form, {}};
  form.onCreate = Link<&TCreateWatch::doCreate>(&watch);
  form.Init();
  form.Start();
  EXPECT_EQ(watch.visibleAtCreate, std::vector<bool>{false});
  form.Close();
}

TEST_F(MainForm, CloseQueryRefusesOnlyTheUsersClose) {
  THIMainForm form;
  TProbe closes(&log, "close");
  form.onClose = closes.link();
  // An answer of 1 refuses the close and 0 lets it through; asked counts how often the form
  // consulted the source.
  TSource query(IntegerValue(1));
  form.dataCloseQuery = query.link();
  form.Init();
  form.Start();

  // QWidget::close returns false when the close event is ignored. The form stays visible,
  // dispatching stays on and onClose is not fired, so the program carries on as before.
  EXPECT_FALSE(form.Control()->close());
  EXPECT_TRUE(form.Control()->isVisible());
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(DispatchEnabled());
  EXPECT_EQ(query.asked, 1);

  query.answer = IntegerValue(0);
  form.Control()->close();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"close:NULL:"}));
}

TEST_F(MainForm, TheProgramsCloseIsNeverRefused) {
  THIMainForm form;
  TSource query(IntegerValue(1));
  form.dataCloseQuery = query.link();
  form.Init();
  form.Start();
  // Close bypasses dataCloseQuery altogether: the source would refuse with 1, yet asked stays 0
  // and the form closes.
  form.Close();
  EXPECT_FALSE(form.Control()->isVisible());
  EXPECT_EQ(query.asked, 0);
  EXPECT_TRUE(THIMainForm::MainFormClosed());
}

TEST_F(MainForm, BorderStylesGiveFramesAndTenChangesNothing) {
  struct Case {
    uint8_t style;
    Qt::WindowFlags has;
    Qt::WindowFlags hasNot;
    bool sizeable;
  };
  // Each row gives a style, flags that must all be set, flags that must all be clear, and whether
  // the user may resize the window. Style 2, for example, needs title, system menu and both size
  // buttons, must not be frameless, and is sizeable.
  const Case cases[] = {
      {0, Qt::FramelessWindowHint, Qt::WindowTitleHint, false},
      {1, Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint, false},
      {2, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint, Qt::FramelessWindowHint, true},
      {4, Qt::Tool | Qt::WindowTitleHint, Qt::WindowSystemMenuHint, false},
      {5, Qt::Tool | Qt::WindowTitleHint, Qt::WindowSystemMenuHint, true},
      {7, Qt::Tool, Qt::WindowTitleHint, true},
      {9, Qt::Window, Qt::WindowTitleHint, true},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so the check passes only if WindowFlagsFor
    // really writes its output argument.
    bool sizeable = !c.sizeable;
    const Qt::WindowFlags f = THIMainForm::WindowFlagsFor(c.style, Qt::Window, sizeable);
    EXPECT_EQ(f & c.has, c.has) << int(c.style);
    EXPECT_EQ(f & c.hasNot, Qt::WindowFlags()) << int(c.style);
    EXPECT_EQ(sizeable, c.sizeable) << int(c.style);
  }

  THIMainForm plain;
  const Qt::WindowFlags before = plain.Control()->windowFlags();
  plain.BorderStyle = 10;
  plain.Width = 300;
  plain.Height = 200;
  plain.Init();
  EXPECT_EQ(plain.Control()->windowFlags(), before);
  // QWIDGETSIZE_MAX is Qt's default maximum, so equality means that style 10 put no size limit on
  // the form.
  EXPECT_EQ(plain.Control()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

  THIMainForm fixed;
  fixed.BorderStyle = 3;
  fixed.Width = 300;
  fixed.Height = 200;
  fixed.Init();
  // Equal minimum and maximum sizes are how a style that is not sizeable stops resizing.
  EXPECT_EQ(fixed.Control()->minimumSize(), fixed.Control()->maximumSize());
}

TEST_F(MainForm, OpacityToolWindowAndState) {
  THIMainForm form;
  form.AlphaBlend = 128;
  form.NoTaskbarButton = 1;
  form.WindowState = 2;
  form.Init();
  form.Start();
  // AlphaBlend runs to 255, so 128 gives about 0.502.
  EXPECT_NEAR(form.Control()->windowOpacity(), 128 / 255.0, 0.01);
  // The mask drops the hint bits and leaves only the window type to compare.
  EXPECT_EQ(form.Control()->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(form.Control()->windowState() & Qt::WindowMaximized);
  form.Close();
}

TEST_F(MainForm, PositionKeepers) {
  struct KeyCase {
    std::string key;
    THIMainForm::TKeeper keeper;
  };
  // An ini name followed by a backslash and a section selects the ini file. "name.ini" has no
  // section, so it goes to the per-user store like any other key, and an empty key keeps nothing.
  for (const KeyCase& c :
       {KeyCase{"", THIMainForm::TKeeper::None}, KeyCase{"winA_pos.ini\\Main", THIMainForm::TKeeper::IniFile},
        KeyCase{"Dropminer\\Main", THIMainForm::TKeeper::UserStore},
        KeyCase{"name.ini", THIMainForm::TKeeper::UserStore}})
    EXPECT_EQ(THIMainForm::KeeperFor(c.key), c.keeper) << c.key;

  const QString iniFile = QCoreApplication::applicationDirPath() + "/winA_pos.ini";
  // Values left by an earlier run would override the 40, 50 configured below, so both stores are
  // cleared first.
  QFile::remove(iniFile);
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "Dropminer", "Dropminer").remove("Software/DropminerTest");
  for (const std::string key : {"winA_pos.ini\\Main", "DropminerTest\\Position"}) {
    {
      THIMainForm first;
      first.PositionKey = key;
      first.Left = 40;
      first.Top = 50;
      first.Width = 321;
      first.Height = 123;
      first.Init();
      first.Start();
      // Moving after Start makes the saved position differ from the configured 40, 50, so finding
      // 70, 80 later proves that the live position was stored.
      first.Control()->move(70, 80);
      first.Close();
    }
    THIMainForm second;
    second.PositionKey = key;
    second.Width = 200;
    second.Height = 100;
    second.Init();
    second.Start();
    // The stored 321 by 123 wins over the configured 200 by 100. The comparison uses
    // frameGeometry, so the restored size includes the window frame.
    EXPECT_EQ(second.Control()->frameGeometry(), QRect(70, 80, 321, 123)) << key;
    second.Close();
  }
  EXPECT_TRUE(QFile::exists(iniFile));
  QSettings ini(iniFile, QSettings::IniFormat);
  EXPECT_EQ(ini.value("Main/Width").toInt(), 321);
  QFile::remove(iniFile);

  // Unreadable values leave the configured position and size.
  {
    // The inner scope matters: QSettings writes its changes to disk at the latest when destroyed,
    // which must happen before the third form reads the file. Only Left is present, so Width and
    // Height are missing rather than malformed.
    QSettings broken(iniFile, QSettings::IniFormat);
    broken.setValue("Main/Left", "not a number");
  }
  THIMainForm third;
  third.PositionKey = "winA_pos.ini\\Main";
  third.Left = 15;
  third.Width = 200;
  third.Height = 100;
  third.Init();
  third.Start();
  EXPECT_EQ(third.Control()->frameGeometry().size(), QSize(200, 100));
  third.Close();
  QFile::remove(iniFile);
}

TEST_F(MainForm, OwnerWindowIsTheFirstFormWhenNoneIsActive) {
  EXPECT_EQ(OwnerWindow(), nullptr);
  // Held by pointer so that it can be destroyed while the second form is still alive, which must
  // then become the owner window.
  auto first = std::make_unique<THIMainForm>();
  first->Init();
  THIMainForm second;
  second.Init();
  EXPECT_TRUE(first->IsMainForm());
  EXPECT_FALSE(second.IsMainForm());
  EXPECT_EQ(OwnerWindow(), first->Control());
  first.reset();
  EXPECT_EQ(OwnerWindow(), second.Control());
}

TEST_F(MainForm, ClosingASecondaryFormOnlyHidesIt) {
  THIMainForm main;
  main.Init();
  // Passing a parent makes this a secondary form, whose closing must not end the program.
  THIMainForm secondary(main.Control());
  TProbe closes(&log, "close");
  secondary.onClose = closes.link();
  secondary.Init();
  main.Start();
  secondary.Control()->show();
  // close returns false because the close event is refused, yet the form is hidden. onClose stays
  // silent, dispatching stays on and the main form does not count as closed.
  EXPECT_FALSE(secondary.Control()->close());
  EXPECT_FALSE(secondary.Control()->isVisible());
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(DispatchEnabled());
  EXPECT_FALSE(THIMainForm::MainFormClosed());
  main.Close();
}

// The per-user store goes to a test folder.
class TTestStore : public ::testing::Environment {
 public:
  // Qt then resolves its standard paths to test locations, and an environment's SetUp runs before
  // the first test.
  void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
};
// Initialising this constant registers the environment before main runs the tests. GoogleTest
// takes ownership of the object, so it must not be deleted here.
const auto* const kTestStore = ::testing::AddGlobalTestEnvironment(new TTestStore);

}  // namespace
