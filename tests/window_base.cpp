// The window base: display text, colours, key codes, input events, key
// preview through the form, size changes offered to the data points, tab
// order and frames.
#include <memory>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "DisplayText.h"
#include "Probe.h"
#include "WinCodes.h"
#include "hiEdit.h"
#include "hiLabel.h"
#include "hiMainForm.h"
#include "loop_wait.h"

namespace {

// The choice of encoding is made once for the whole text, so a single byte sequence that is not
// valid UTF-8 sends all of it through Windows-1251. Plain ASCII looks the same either way.
TEST(DisplayText, ValidUtf8IsUtf8AndAnythingElseWindows1251) {
  struct Case {
    std::string bytes;
    QString shown;
  };
  // The last case gives its length because a string built from the bare literal would end at the
  // zero byte, and the zero has to survive the conversion.
  const Case cases[] = {
      {"", QString()},
      {"plain ascii", QStringLiteral("plain ascii")},
      {"Привет", QString::fromUtf8("Привет")},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", QString::fromUtf8("Привет")},  // 1251
      {"\xA8\xB8\xB9\x88", QString::fromUtf8("Ёё№€")},            // 1251 upper half
      {"\x98", QString(QChar(0x98))},                             // no character in 1251
      {"\xC0\xAF", QString::fromUtf8("АЇ")},                      // overlong '/' is not UTF-8
      {"\xED\xA0\x80", QString::fromUtf8("н\u00A0Ђ")},            // a surrogate is not UTF-8
      {"ok \xE9t\xE9", QString::fromUtf8("ok йtй")},              // Latin-1 text is not UTF-8
      {std::string("a\0b", 3), QString::fromUtf8("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(BytesToDisplay(c.bytes), c.shown) << c.bytes;
  EXPECT_EQ(DisplayToBytes(QString::fromUtf8("ID монстра")), "ID монстра");
  // Going back does not restore the bytes: three 1251 bytes come in and six UTF-8 bytes for the
  // same three letters come out.
  EXPECT_EQ(DisplayToBytes(BytesToDisplay("\xCF\xF0\xE8")), "При");
}

TEST(Colours, PlainAndSystemColours) {
  // Red sits in the lowest byte and blue in the third, the reverse of QColor's argument order:
  // 0x00FF8000 is blue FF, green 80, red 00.
  EXPECT_EQ(ColorToQColor(0x00000082), QColor(0x82, 0, 0));
  EXPECT_EQ(ColorToQColor(0x00FF8000), QColor(0, 0x80, 0xFF));
  const QPalette pal = QGuiApplication::palette();
  // A top byte of FF makes the low byte pick a palette entry instead of a colour. The expected
  // values come from the running palette, because they depend on the style in use.
  EXPECT_EQ(ColorToQColor(0xFF00000F), pal.color(QPalette::Button));
  EXPECT_EQ(ColorToQColor(0xFF000005), pal.color(QPalette::Base));
  // The way back packs the same order: blue 3, green 2 and red 1 give 0x00030201.
  EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), 0x00030201u);
}

TEST(Keys, QtKeysMapToVirtualKeyCodes) {
  struct Case {
    int qt;
    Qt::KeyboardModifiers mods;
    int vk;
  };
  // The code follows the key rather than the character. Shift+1 arrives from Qt as an exclamation
  // mark and still gives '1', a Cyrillic letter gives the Latin key it shares, and Backtab is Tab.
  // Keypad 5 differs from the 5 of the top row only by its modifier, and an unknown key gives 0.
  const Case cases[] = {
      {Qt::Key_A, {}, 65},
      {Qt::Key_Z, {}, 90},
      {Qt::Key_0, {}, 48},
      {Qt::Key_9, {}, 57},
      {Qt::Key_Return, {}, 13},
      {Qt::Key_Enter, Qt::KeypadModifier, 13},
      {Qt::Key_Escape, {}, 27},
      {Qt::Key_Tab, {}, 9},
      {Qt::Key_Backtab, Qt::ShiftModifier, 9},
      {Qt::Key_Backspace, {}, 8},
      {Qt::Key_Space, {}, 32},
      {Qt::Key_Left, {}, 37},
      {Qt::Key_Up, {}, 38},
      {Qt::Key_Right, {}, 39},
      {Qt::Key_Down, {}, 40},
      {Qt::Key_Delete, {}, 46},
      {Qt::Key_F1, {}, 112},
      {Qt::Key_F12, {}, 123},
      {Qt::Key_5, Qt::KeypadModifier, 0x65},
      {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
      {Qt::Key_Minus, {}, 0xBD},
      {0x0419 /* Й */, {}, 'Q'},
      {Qt::Key_Shift, {}, 16},
      {Qt::Key_unknown, {}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QtKeyToVirtualKey(c.qt, c.mods), c.vk) << std::hex << c.qt;
}

// Each test gets a new form, and the controls it makes are children of that form's widget.
class WindowBase : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    form = std::make_unique<THIMainForm>();
    form->Width = 400;
    form->Height = 200;
    form->Init();
  }
  // The test body's own edits and labels are already gone when this runs, so they end before the
  // form that is their parent. Dispatching goes off last, mirroring SetUp.
  void TearDown() override {
    form.reset();
    DisableDispatch();
  }
  // Returns the edit without calling Init, so that a test can still set properties and link
  // points. The caller must call Init before it uses the widget, and owns the result.
  std::unique_ptr<THIEdit> MakeEdit(int left, int tabOrder = 0) {
    auto e = std::make_unique<THIEdit>(form->Control());
    e->Left = left;
    e->Width = 60;
    e->Height = 20;
    e->TabOrder = tabOrder;
    return e;
  }
  // Activation is only a request to the window system, so the event loop has to run until it takes
  // effect. Without an active window no widget has the keyboard focus, and the focus and tab tests
  // would have nothing to look at.
  void ShowActive() {
    form->Control()->show();
    form->Control()->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return form->Control()->isActiveWindow(); }));
  }

  std::unique_ptr<THIMainForm> form;
  TEventLog log;
};

// All three probes write to one log, which is what checks the order between the points and not
// just that each one fired.
TEST_F(WindowBase, KeysFireDownCharAndUpWithVirtualKeyCodes) {
  auto edit = MakeEdit(5);
  TProbe down(&log, "down"), up(&log, "up"), ch(&log, "char");
  edit->onKeyDown = down.link();
  edit->onKeyUp = up.link();
  edit->onChar = ch.link();
  edit->Init();
  QTest::keyClick(edit->Edit(), Qt::Key_A);
  QTest::keyClick(edit->Edit(), Qt::Key_Escape);
  // The A key is 65 with or without Shift, while the character event carries the lower-case letter
  // typed. Escape also fires a character event, yet leaves nothing in the text.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"down:Integer:65", "char:String:a", "up:Integer:65", "down:Integer:27",
                                                 "char:String:\x1b", "up:Integer:27"}));
  EXPECT_EQ(edit->Edit()->text(), QString("a"));
}

// A form that consumes the key F (virtual-key code 70) in its key handling.
class TConsumingForm : public THIMainForm {
 public:
  using THIMainForm::THIMainForm;

 protected:
  // The base handler runs first, with the key still intact, so the form's own onKeyDown reports 70
  // even for the key that is then dropped. Setting the key to 0 is what marks it as consumed.
  void KeyDown(int& key) override {
    THIMainForm::KeyDown(key);
    if (key == 'F') key = 0;
  }
};

TEST_F(WindowBase, TheFormSeesItsControlsKeysFirstAndMayConsumeThem) {
  // The fixture's form goes first, so that two forms never exist side by side.
  form.reset();
  form = std::make_unique<TConsumingForm>();
  form->Init();
  TProbe formKeys(&log, "form"), editKeys(&log, "edit"), chars(&log, "char");
  form->onKeyDown = formKeys.link();
  struct Case {
    uint8_t preview;
    Qt::Key key;
    std::vector<std::string> events;
    QString text;
  };
  // With preview on, G passes the form and then reaches the edit; F stops at the form, so neither
  // the edit's key event nor a character follows. With preview off the form is not asked at all,
  // and the same F is typed.
  const Case cases[] = {
      {1, Qt::Key_G, {"form:Integer:71", "edit:Integer:71", "char:String:g"}, "g"},
      {1, Qt::Key_F, {"form:Integer:70"}, ""},
      {0, Qt::Key_F, {"edit:Integer:70", "char:String:f"}, "f"},
  };
  for (const Case& c : cases) {
    log.lines.clear();
    auto edit = MakeEdit(5);
    edit->KeyPreview = c.preview;
    edit->onKeyDown = editKeys.link();
    edit->onChar = chars.link();
    edit->Init();
    QTest::keyClick(edit->Edit(), c.key);
    EXPECT_EQ(log.lines, c.events) << "preview " << int(c.preview);
    EXPECT_EQ(edit->Edit()->text(), c.text);
  }
}

TEST_F(WindowBase, MouseButtonsAndMovesAreCoded) {
  THILabel label(form->Control());
  label.Width = 100;
  label.Height = 20;
  TProbe down(&log, "down"), up(&log, "up"), dbl(&log, "dbl"), move(&log, "move");
  label.onMouseDown = down.link();
  label.onMouseUp = up.link();
  label.onDblClick = dbl.link();
  label.onMouseMove = move.link();
  label.Init();
  QWidget* w = label.Control();
  // Takes both the button that caused the event and the buttons held after it: a release names the
  // left button while none is held any more. sendEvent delivers at once and straight to the
  // widget, so the form need not be shown.
  auto send = [w](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);  // previous: exactly the left button
  send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
  send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
  send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);  // previous: two buttons, then none
  send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
  send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton);
  send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton);
  send(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton);
  send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseButtonPress, Qt::BackButton, Qt::BackButton);  // no code: nothing fires
  // Left, right and middle are coded 0, 1 and 2, and a move without a button is -1. The move with
  // left and right held still gives 0. Fourteen events leave thirteen lines, as the back button
  // adds none.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"down:Integer:0", "move:Integer:0", "move:Integer:0", "up:Integer:0",
                                                 "move:Integer:-1", "move:Integer:-1", "down:Integer:1",
                                                 "move:Integer:1", "up:Integer:1", "down:Integer:2", "move:Integer:2",
                                                 "up:Integer:2", "dbl:Integer:0"}));
}

TEST_F(WindowBase, WheelEnterLeaveAndCapture) {
  THILabel label(form->Control());
  label.Width = 100;
  label.Height = 20;
  label.MouseCapture = 1;
  TProbe wheel(&log, "wheel"), enter(&log, "enter"), leave(&log, "leave");
  label.onMouseWheel = wheel.link();
  label.Init();
  QWidget* w = label.Control();
  // The angle delta arrives unscaled and with its sign, one event per step.
  for (int delta : {120, -120}) {
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  }
  EXPECT_EQ(log.lines, (std::vector<std::string>{"wheel:Integer:120", "wheel:Integer:-120"}));

  log.lines.clear();
  // Linked only now, after the log was cleared, so the wheel lines and these do not mix. Both
  // events carry no value, hence nothing after the last colon.
  label.onMouseEnter = enter.link();
  label.onMouseLeave = leave.link();
  QEnterEvent in(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(w, &in);
  QEvent out(QEvent::Leave);
  QApplication::sendEvent(w, &out);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"enter:NULL:", "leave:NULL:"}));

  // Qt lets only a visible widget grab the mouse, so the form has to be shown before the press.
  form->Control()->show();
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(QWidget::mouseGrabber(), w);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The source answers with a change, not a size: the offered width change is 20, and an answer of 5
// makes it 60 + 5 = 65, while -20 makes it 40. The string "7" is not converted, so the offered 20
// stands and the width is 80.
TEST_F(WindowBase, ProgramResizeIsOfferedToHeightChangeThenWidthChange) {
  struct Case {
    TData widthAnswer;
    bool widthLinked;
    QSize expected;
  };
  // From 60x20 to 80x30: the height change (10) is never answered here.
  const Case cases[] = {
      {IntegerValue(5), true, QSize(65, 30)},  // an Integer replaces the change
      {IntegerValue(-20), true, QSize(40, 30)}, {StringValue("7"), true, QSize(80, 30)},  // anything else leaves it
      {BreakValue(), true, QSize(80, 30)},      {TData{}, false, QSize(80, 30)},          // unlinked
  };
  for (const Case& c : cases) {
    auto edit = MakeEdit(5);
    TSource width(c.widthAnswer);
    edit->Init();
    ASSERT_EQ(edit->Control()->size(), QSize(60, 20));
    // Linked after Init, so only the SetSize calls below can reach the source.
    if (c.widthLinked) edit->dataWidthChange = width.link();
    edit->SetSize(80, 30);
    EXPECT_EQ(edit->Control()->size(), c.expected) << ValueToString(c.widthAnswer);
    // Only the height changes in the next call, so the count of questions must stay where it is.
    const int asked = width.asked;
    edit->SetSize(edit->Control()->width(), 40);  // same width: not asked
    EXPECT_EQ(width.asked, asked);
  }
}

// Created as a, b, c, d, the chain becomes d, a, c: d is placed first, a and c keep their order,
// and b is left out. Starting from d, the third Tab proves that the chain wraps round to it.
TEST_F(WindowBase, ZeroKeepsATabStopNegativeLeavesTheChainPositivePlacesIt) {
  auto a = MakeEdit(5);
  auto b = MakeEdit(70, -1);
  auto c = MakeEdit(140);
  auto d = MakeEdit(210, 1);  // first in the chain
  for (auto* e : {a.get(), b.get(), c.get(), d.get()}) e->Init();
  ShowActive();
  d->Edit()->setFocus();
  std::vector<QWidget*> visited;
  for (int i = 0; i < 3; ++i) {
    // The key goes to whichever widget has the focus at that moment, since each Tab moves it on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget());
  }
  EXPECT_EQ(visited, (std::vector<QWidget*>{a->Edit(), c->Edit(), d->Edit()}));
}

TEST_F(WindowBase, FocusEventsFire) {
  auto a = MakeEdit(5);
  auto b = MakeEdit(70);
  TProbe in(&log, "in"), out(&log, "out");
  a->onSetFocus = in.link();
  a->onKillFocus = out.link();
  a->Init();
  b->Init();
  ShowActive();
  a->Edit()->setFocus();
  // The second edit has no probes; it is there to take the focus away from the first.
  b->Edit()->setFocus();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"in:NULL:", "out:NULL:"}));
}

TEST_F(WindowBase, WinStyleAppliesOnlyWithTheThreeDLook) {
  struct Case {
    uint8_t ctl3d;
    uint8_t winStyle;
    QFrame::Shape shape;
  };
  // With Ctl3D at 0, WinStyle picks the frame. With 1 or 2 there is none: style 2 gives a Panel
  // under 0 and no frame under either of the others.
  const Case cases[] = {
      {1, 2, QFrame::NoFrame}, {1, 3, QFrame::NoFrame},  {0, 0, QFrame::StyledPanel}, {0, 1, QFrame::NoFrame},
      {0, 2, QFrame::Panel},   {0, 4, QFrame::WinPanel}, {2, 2, QFrame::NoFrame},
  };
  for (const Case& c : cases) {
    THILabel label(form->Control());
    label.Ctl3D = c.ctl3d;
    label.WinStyle = c.winStyle;
    label.Init();
    EXPECT_EQ(label.Label()->frameShape(), c.shape) << int(c.ctl3d) << "/" << int(c.winStyle);
  }
}

TEST_F(WindowBase, PropertiesReachTheControl) {
  THILabel label(form->Control());
  label.Left = 10;
  label.Top = 20;
  label.Width = 75;
  label.Height = 15;
  label.Color = 0x00000082;
  label.Font.Name = "Arial";
  label.Font.Size = 8;
  label.Font.Style = 1 | 2;
  label.Enabled = 0;
  label.Hint = "подсказка";
  label.Init();
  QWidget* w = label.Control();
  EXPECT_EQ(w->geometry(), QRect(10, 20, 75, 15));
  EXPECT_EQ(w->palette().color(QPalette::Window), QColor(0x82, 0, 0));
  EXPECT_TRUE(w->font().bold());
  EXPECT_TRUE(w->font().italic());
  EXPECT_EQ(w->font().family(), QString("Arial"));
  const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
  // Points become pixels at 72 points to the inch, and adding 36, half of 72, rounds to the
  // nearest: at 96 dpi, 8 points are (768 + 36) / 72 = 11 pixels.
  EXPECT_EQ(w->font().pixelSize(), (8 * dpi + 36) / 72);
  EXPECT_FALSE(w->isEnabled());
  EXPECT_EQ(w->toolTip(), QString::fromUtf8("подсказка"));

  THIEdit child(form->Control());
  // Checked before Init, so the colour must already be taken over when the component is
  // constructed.
  EXPECT_EQ(child.Color, form->Color) << "a new component takes its parent's colour";
  child.ParentFont = 1;
  child.Init();
  EXPECT_EQ(child.Control()->font(), form->Control()->font());

  THILabel hidden(form->Control());
  hidden.Visible = 0;
  hidden.Init();
  // A child counts as visible only once its window is shown, so this must precede both checks.
  // Showing the form must not bring up the label that was hidden explicitly.
  form->Control()->show();
  EXPECT_FALSE(hidden.Control()->isVisible());
  EXPECT_TRUE(label.Control()->isVisible());
}

}  // namespace
