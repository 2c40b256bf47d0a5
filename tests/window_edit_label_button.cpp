// Edit field, label and button: change events, Enter, caret, auto-size,
// hover, clicks and the form's default button.
#include <functional>
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "DisplayText.h"
#include "Probe.h"
#include "hiButton.h"
#include "hiEdit.h"
#include "hiLabel.h"
#include "hiMainForm.h"
#include "loop_wait.h"

namespace {

// Each test gets a fresh parent widget, an event log and a probe that writes every change event
// into that log. Dispatch is switched on before any control exists and off after the test.
// Controls are locals of the test body, so they are gone before TearDown runs and before the
// fixture's parent is destroyed.
class WindowControls : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    parent = std::make_unique<QWidget>();
    parent->resize(400, 200);
  }
  void TearDown() override { DisableDispatch(); }

  // The properties and the onChange link are set before Init, so an event fired while the initial
  // text is put in would show up in the log. The caller owns the edit; its parent widget belongs
  // to the fixture and must outlive it.
  std::unique_ptr<THIEdit> MakeEdit(const std::string& text) {
    auto edit = std::make_unique<THIEdit>(parent.get());
    edit->Left = 5;
    edit->Top = 5;
    edit->Width = 200;
    edit->Height = 20;
    edit->Text = text;
    edit->onChange = changes.link();
    edit->Init();
    return edit;
  }

  std::unique_ptr<QWidget> parent;
  // Declared before the probe, which holds its address, so the log is built first and destroyed
  // last.
  TEventLog log;
  TProbe changes{&log, "change"};
};

// A screen reader's view of a control goes with the control: a control made
// later at the same address must not be taken for it.
TEST_F(WindowControls, AControlGoneLeavesNoAccessibleInterfaceBehind) {
  auto edit = MakeEdit("x");
  auto button = std::make_unique<THIButton>(parent.get());
  button->Caption = "OK";
  button->Init();
  std::vector<QAccessible::Id> ids;
  for (QWidget* w : {edit->Control(), button->Control()}) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(face, nullptr);
    ids.push_back(QAccessible::uniqueId(face));
  }
  edit.reset();
  button.reset();
  for (const QAccessible::Id id : ids) EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

TEST_F(WindowControls, InitialTextFiresNothingAndTheFirstTypedCharacterFiresOnce) {
  struct Case {
    std::string initial;
    std::string afterTyping;
  };
  for (const Case& c : {Case{"6000", "60001"}, Case{"", "1"}}) {
    log.lines.clear();
    auto edit = MakeEdit(c.initial);
    EXPECT_TRUE(log.lines.empty()) << "initial '" << c.initial << "'";
    // The caret goes behind the initial text, so that typing 1 after "6000" gives "60001" and not
    // "16000".
    edit->Edit()->setCursorPosition(static_cast<int>(c.initial.size()));
    QTest::keyClick(edit->Edit(), Qt::Key_1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"change:String:" + c.afterTyping}));
  }
}

TEST_F(WindowControls, EveryDoTextFiresOnceEvenWithTheSameText) {
  auto edit = MakeEdit("x");
  TData d = StringValue("abc");
  edit->doText(d, 0);
  TData again = StringValue("abc");
  edit->doText(again, 0);
  TData none;  // NULL and Str unlinked: the empty text
  edit->doText(none, 0);
  // The second "abc" changes nothing on screen and still logs its own line; the unlinked NULL
  // counts as a change to the empty text.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"change:String:abc", "change:String:abc", "change:String:"}));
  EXPECT_EQ(edit->Edit()->text(), QString());
}

// A field that is never shown answers and fires as a shown one does for
// every text put into it, and makes no control at all.
TEST_F(WindowControls, UnshownFieldKeepsItsTextsWithoutTheControl) {
  const std::vector<std::string> texts{"abc", "abc", "", " padded ", "\xCF\xF0\xE8\xE2\xE5\xF2"};
  std::vector<std::string> events[2], answers[2];
  for (const uint8_t unshown : {0, 1}) {
    log.lines.clear();
    auto edit = std::make_unique<THIEdit>(parent.get());
    edit->Text = "6000";
    edit->TypingPauseMs = 500;  // as the address field: put-in texts never wait
    edit->TrimPasted = 1;
    edit->Unshown = unshown;
    edit->onChange = changes.link();
    edit->Init();
    for (const std::string& text : texts) {
      TData d = StringValue(text);
      edit->doText(d, 0);
      TData out;
      edit->varText(out, 0);
      answers[unshown].push_back(out.StrValue);
    }
    events[unshown] = log.lines;
    if (unshown != 0) {
      EXPECT_EQ(edit->Edit(), nullptr);
    }
  }
  EXPECT_EQ(events[1], events[0]);
  EXPECT_EQ(answers[1], answers[0]);
  EXPECT_EQ(answers[1], texts);
  EXPECT_EQ(events[1].size(), texts.size());
}

// A field that drops the blanks around what the user puts in: a paste fires
// at once, typed keys once the typing pauses, and either way the text fired
// (and then shown) has no blanks around it.
TEST_F(WindowControls, BlanksAroundAPastedOrTypedTextGo) {
  const struct {
    const char* what;
    std::string before;  // the field's text, all of it selected
    std::string paste;   // pasted over it, or, when empty, typed is typed
    std::string typed;
    std::string fired;
  } cases[] = {
      {"a paste with a trailing blank", "", "http://h/npc/5 ", "", "http://h/npc/5"},
      {"a paste with a leading blank", "", " http://h/npc/5", "", "http://h/npc/5"},
      {"a paste one longer than the text it replaces", "http://h/npc/1234", "http://h/npc/5678 ", "",
       "http://h/npc/5678"},
      {"a paste as long as the text it replaces", "abcd", " xyz", "", "xyz"},
      {"a paste of blanks, tabs and a line break", "", "\t http://h/npc/6\r\n", "", "http://h/npc/6"},
      {"typed with a trailing blank", "", "", "http://h/npc/7 ", "http://h/npc/7"},
      {"typed with a leading blank", "", "", " http://h/npc/8", "http://h/npc/8"},
  };
  for (const auto& c : cases) {
    log.lines.clear();
    auto edit = std::make_unique<THIEdit>(parent.get());
    edit->Text = c.before;
    edit->TypingPauseMs = 50;
    edit->TrimPasted = 1;
    edit->onChange = changes.link();
    edit->Init();
    QLineEdit* field = edit->Edit();
    field->setFocus();
    field->selectAll();
    if (!c.paste.empty()) {
      QApplication::clipboard()->setText(QString::fromStdString(c.paste));
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(log.lines, (std::vector<std::string>{"change:String:" + c.fired})) << c.what << ": at once";
    } else {
      QTest::keyClicks(field, QString::fromStdString(c.typed));
      EXPECT_TRUE(log.lines.empty()) << c.what << ": nothing while the keys come";
      EXPECT_TRUE(RunUntil([&] { return !log.lines.empty(); }, 5000)) << c.what;
      RunFor(100);
      EXPECT_EQ(log.lines, (std::vector<std::string>{"change:String:" + c.fired})) << c.what << ": once";
    }
    EXPECT_EQ(field->text().toStdString(), c.fired) << c.what;
    TData out;
    edit->varText(out, 0);
    EXPECT_EQ(out.StrValue, c.fired) << c.what;
  }
}

TEST_F(WindowControls, DoTextTakesStrBeforeTheIncomingValue) {
  auto edit = MakeEdit("");
  TSource source(StringValue("from Str"));
  edit->dataStr = source.link();
  TData d = StringValue("incoming");
  edit->doText(d, 0);
  EXPECT_EQ(edit->Edit()->text(), QString("from Str"));
  // Taking the text from Str must leave the caller's value as it was.
  EXPECT_EQ(ValueToString(d), "incoming");
}

TEST_F(WindowControls, DoTextKeepsTheCaretClippedToTheNewText) {
  auto edit = MakeEdit("hello world");
  struct Case {
    std::string text;
    int caret;
  };
  // The expected caret is the smaller of the old position and the new length: 5 in 11 characters
  // stays 5, 5 in "hi" becomes 2, and 5 in the empty text becomes 0.
  for (const Case& c : {Case{"HELLO WORLD", 5}, Case{"hi", 2}, Case{"", 0}}) {
    // Each case starts from the same text and caret, since the doText of the case before replaced
    // both. The caret is set after the text because setText moves it.
    edit->Edit()->setText("hello world");
    edit->Edit()->setCursorPosition(5);
    TData d = StringValue(c.text);
    edit->doText(d, 0);
    EXPECT_EQ(edit->Edit()->cursorPosition(), c.caret) << c.text;
  }
}

TEST_F(WindowControls, TextGivesBackTheBytesPutInUntilTheUserChangesThem) {
  auto edit = MakeEdit("");
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in Windows-1251
  TData d = StringValue(cp1251);
  edit->doText(d, 0);
  EXPECT_EQ(edit->Edit()->text(), QString::fromUtf8("Привет"));
  TData out;
  edit->varText(out, 0);
  EXPECT_EQ(out.StrValue, cp1251);
  EXPECT_EQ(TagOf(out), data_str);
  // doText left the caret at 0, where it stood in the empty field, so without this step the
  // exclamation mark would land in front of the word.
  edit->Edit()->end(false);
  QTest::keyClick(edit->Edit(), Qt::Key_Exclam, Qt::ShiftModifier);
  edit->varText(out, 0);
  // Once the user has typed, the original bytes no longer describe the field, so the whole text is
  // answered in UTF-8, not as the old six bytes with a "!" added.
  EXPECT_EQ(out.StrValue, "Привет!");
}

// Text answers what the field holds after every kind of change, also when a
// new text shows exactly as the old one did but stands for other bytes.
TEST_F(WindowControls, TextFollowsEveryChangeOfTheField) {
  auto edit = MakeEdit("6000");
  const std::string cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";  // "Привет" in Windows-1251
  const std::string utf8 = "Привет";
  const auto text = [&] {
    TData out;
    edit->varText(out, 0);
    return out.StrValue;
  };
  EXPECT_EQ(text(), "6000");
  struct Step {
    const char* what;
    std::function<void()> change;
    std::string text;
  };
  // The steps run in order on one field and build on each other: 7 typed behind "215644" gives
  // "2156447", and undo takes just that character away again.
  const Step steps[] = {
      {"doText",
       [&] {
         TData d = StringValue(cp1251);
         edit->doText(d, 0);
       },
       cp1251},
      {"same screen text, other bytes",
       [&] {
         // The screen shows the same word before and after, but the answer must change from 6
         // Windows-1251 bytes to 12 UTF-8 bytes. Comparing only the shown text would not notice
         // this.
         TData d = StringValue(utf8);
         edit->doText(d, 0);
       },
       utf8},
      {"and back",
       [&] {
         TData d = StringValue(cp1251);
         edit->doText(d, 0);
       },
       cp1251},
      {"the control set directly", [&] { edit->Edit()->setText("215644"); }, "215644"},
      {"typing",
       [&] {
         edit->Edit()->end(false);
         QTest::keyClick(edit->Edit(), Qt::Key_7);
       },
       "2156447"},
      {"undo", [&] { edit->Edit()->undo(); }, "215644"},
      {"clear", [&] { edit->Edit()->clear(); }, ""},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(text(), step.text) << step.what;
  }
}

// A receiver of onEnter that may put a text into the same field.
struct TEnterReceiver {
  // Not owned; the test's edit must outlive every event sent here.
  THIEdit* edit = nullptr;
  std::string seen;
  std::string replacement;
  bool replace = false;
  void doEnter(TData& d, uint16_t) {
    // The incoming text is recorded before the field is changed. The doText below then runs while
    // the field is still handling its own Enter.
    seen = ValueToString(d);
    if (replace) {
      TData r = StringValue(replacement);
      edit->doText(r, 0);
    }
  }
};

TEST_F(WindowControls, EnterFiresOnEnterAndEmptiesTheFieldUnlessOnEnterSetAText) {
  for (bool replace : {false, true}) {
    log.lines.clear();
    auto edit = MakeEdit("");
    // The values follow the order in which the struct declares its fields, so reordering those
    // fields breaks this line.
    TEnterReceiver receiver{edit.get(), "", "kept", replace};
    edit->onEnter = Link<&TEnterReceiver::doEnter>(&receiver);
    TProbe keys(&log, "key");
    edit->onKeyDown = keys.link();
    TData d = StringValue("typed");
    edit->doText(d, 0);
    // Drops the change event of "typed", so that only what Enter causes is left to check.
    log.lines.clear();
    QTest::keyClick(edit->Edit(), Qt::Key_Return);
    EXPECT_EQ(receiver.seen, "typed");
    if (replace) {
      EXPECT_EQ(edit->Edit()->text(), QString("kept"));
      // The single line comes from the receiver's doText. The emptying must neither wipe "kept"
      // nor log a change of its own.
      EXPECT_EQ(log.lines, (std::vector<std::string>{"change:String:kept"}));
    } else {
      EXPECT_EQ(edit->Edit()->text(), QString());
      EXPECT_TRUE(log.lines.empty()) << "the emptying fires no onChange and Enter reaches no onKeyDown";
    }
    // The change event is armed again afterwards (doText kept the caret at 0).
    log.lines.clear();
    // Unlinked so that the Z below logs its change event and no key event.
    edit->onKeyDown = TPointLink{};
    QTest::keyClick(edit->Edit(), Qt::Key_Z);
    EXPECT_EQ(log.lines, (std::vector<std::string>{replace ? "change:String:zkept" : "change:String:z"}));
  }
}

TEST_F(WindowControls, EnterWithoutOnEnterIsAnOrdinaryKey) {
  auto edit = MakeEdit("stay");
  TProbe keys(&log, "key");
  edit->onKeyDown = keys.link();
  QTest::keyClick(edit->Edit(), Qt::Key_Return);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"key:Integer:13"}));
  EXPECT_EQ(edit->Edit()->text(), QString("stay"));
}

TEST_F(WindowControls, PasswordAndReadOnly) {
  auto edit = std::make_unique<THIEdit>(parent.get());
  edit->Password = 1;
  edit->ReadOnly = 1;
  // ReadOnly stops the keyboard, not the program: the initial text still gets in, and the A typed
  // later does not. The control's text() gives the real text even while the screen shows password
  // marks.
  edit->Text = "secret";
  edit->Init();
  EXPECT_EQ(edit->Edit()->echoMode(), QLineEdit::Password);
  QTest::keyClick(edit->Edit(), Qt::Key_A);
  EXPECT_EQ(edit->Edit()->text(), QString("secret"));
}

TEST_F(WindowControls, AutoSizedLabelFollowsItsCaption) {
  THILabel label(parent.get());
  label.Width = 61;
  label.Height = 17;
  label.AutoSize = 1;
  label.Caption = "ID монстра";
  label.Init();
  EXPECT_EQ(label.Label()->text(), QString::fromUtf8("ID монстра"));
  const int start = label.Label()->width();
  TData longer = StringValue("a much longer caption than before");
  label.doText(longer, 0);
  const int grown = label.Label()->width();
  TData shorter = StringValue("x");
  label.doText(shorter, 0);
  // Widths are compared with each other, not with fixed numbers, because they depend on the
  // installed font. The one-letter text must end up narrower than the first caption, which shows
  // that the label shrinks as well as grows.
  EXPECT_GT(grown, start);
  EXPECT_LT(label.Label()->width(), start);
  EXPECT_GT(label.Label()->height(), 0);

  // Without AutoSize the same long caption leaves the label at exactly the 61 by 17 it was given.
  THILabel fixed(parent.get());
  fixed.Width = 61;
  fixed.Height = 17;
  fixed.Init();
  fixed.doText(longer, 0);
  EXPECT_EQ(fixed.Label()->size(), QSize(61, 17));
}

// A label with a widest size keeps its text within it: first in a smaller
// font, at last cut with an ellipsis; a short text gets the font back.
TEST_F(WindowControls, AutoSizedLabelStaysWithinItsWidestSize) {
  THILabel label(parent.get());
  label.Left = 10;
  label.Width = 75;
  label.Height = 15;
  label.AutoSize = 1;
  label.MaxWidth = 75;
  label.Font = TFontRec{"Arial", 8, 0, 0, 0};
  label.Caption = "0Kb Трафика";
  label.Init();
  // The first caption fits, so this is the size of the full font, against which "smaller" is
  // judged below.
  const int pixels = QFontInfo(label.Label()->font()).pixelSize();
  struct Case {
    const char* what;
    std::string text;
    bool smaller;  // drawn in a smaller font
    bool cut;      // shown with an ellipsis
  };
  const Case cases[] = {
      {"fits as it is", "0Kb Трафика", false, false},
      {"five digits", "13510Kb Трафика", true, false},
      {"far too long", "123456789012Kb Трафика", true, true},
      {"short again", "5Kb Трафика", false, false},
  };
  // One label goes through all cases in order, so "short again" shows that font, text and tooltip
  // recover after a cut.
  for (const Case& c : cases) {
    TData d = StringValue(c.text);
    label.doText(d, 0);
    QLabel* l = label.Label();
    EXPECT_LE(l->width(), 75) << c.what;
    // The width limit alone would also pass for a label that clips its text, so the text itself is
    // measured against the room inside the label.
    EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->contentsRect().width()) << c.what;
    EXPECT_EQ(l->x(), 10) << c.what;
    EXPECT_EQ(QFontInfo(l->font()).pixelSize() < pixels, c.smaller) << c.what;
    // Shrinking the font stops at this size; what still does not fit is cut, and the tooltip then
    // carries the whole text.
    EXPECT_GE(QFontInfo(l->font()).pixelSize(), THILabel::MinFitPixels) << c.what;
    const QString whole = QString::fromUtf8(c.text.c_str());
    EXPECT_EQ(l->text() != whole, c.cut) << c.what;
    EXPECT_EQ(l->text().endsWith(QChar(0x2026)), c.cut) << c.what;
    EXPECT_EQ(l->toolTip(), c.cut ? whole : QString()) << c.what;
  }
}

TEST_F(WindowControls, LabelShowsAnAmpersandAndClicksFireOnClick) {
  THILabel label(parent.get());
  label.Width = 100;
  label.Height = 17;
  label.Caption = "A&B";
  TProbe clicks(&log, "click");
  label.onClick = clicks.link();
  label.Init();
  EXPECT_EQ(label.Label()->textFormat(), Qt::PlainText);
  QTest::mouseClick(label.Label(), Qt::LeftButton);
  QTest::mouseClick(label.Label(), Qt::RightButton);
  // Two clicks and one line: the right button fires nothing.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"click:NULL:"}));
}

TEST_F(WindowControls, LabelHoverColourAndUnderlineLastWhileThePointerIsOver) {
  THILabel label(parent.get());
  label.Width = 100;
  label.Height = 17;
  label.Caption = "hover";
  // Colours hold red in the lowest byte and blue in the third, so 0x000000FF reads as (255, 0, 0)
  // and 0x00FF0000 as (0, 0, 255).
  label.HoverColor = 0x000000FF;  // red
  label.HoverUnderline = 1;
  label.Font.Color = 0x00FF0000;  // blue
  label.Init();
  QWidget* w = label.Label();
  EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  // Enter and leave are sent by hand, so the result does not hang on where the real pointer is.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(w, &enter);
  EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_TRUE(w->font().underline());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w, &leave);
  EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_FALSE(w->font().underline());
}

TEST_F(WindowControls, ButtonClickSendsACopyOfData) {
  struct Case {
    TData data;
    std::string expected;
  };
  for (const Case& c : {Case{TData{}, "click:NULL:"}, Case{IntegerValue(7), "click:Integer:7"}}) {
    log.lines.clear();
    THIButton button(parent.get());
    button.Caption = "Запустить перебор";
    button.Width = 120;
    button.Height = 20;
    button.Data = c.data;
    TProbe clicks(&log, "click");
    button.onClick = clicks.link();
    button.Init();
    EXPECT_EQ(button.Button()->text(), QString::fromUtf8("Запустить перебор"));
    QTest::mouseClick(button.Button(), Qt::LeftButton);
    EXPECT_EQ(log.lines, (std::vector<std::string>{c.expected}));
  }
}

TEST_F(WindowControls, ButtonCaptionChangesInPlace) {
  THIButton button(parent.get());
  button.Caption = "Запустить перебор";
  button.Left = 380;
  button.Top = 5;
  button.Width = 120;
  button.Height = 20;
  button.Init();
  // Taken after Init, as the place the new caption must not alter. The button reaches to 500 in a
  // parent 400 wide, and that overhang must stay too.
  const QRect place = button.Button()->geometry();
  TData d = StringValue("Остановить перебор");
  button.doCaption(d, 0);
  EXPECT_EQ(button.Button()->text(), QString::fromUtf8("Остановить перебор"));
  EXPECT_EQ(button.Caption, "Остановить перебор");
  EXPECT_EQ(button.Button()->geometry(), place);
}

TEST_F(WindowControls, EnterInTheFormPressesItsDefaultButtonUnlessTheEditTakesIt) {
  for (bool editTakesEnter : {false, true}) {
    log.lines.clear();
    EnableDispatch();  // closing the previous main form switched it off
    // Declared before the edit and the button, so the form is destroyed after the controls that
    // sit on it.
    THIMainForm form;
    form.Width = 300;
    form.Height = 100;
    form.Init();
    THIEdit edit(form.Control());
    edit.Width = 100;
    edit.Height = 20;
    TProbe enter(&log, "enter");
    if (editTakesEnter) edit.onEnter = enter.link();
    edit.Init();
    THIButton button(form.Control());
    button.Default = 1;
    TProbe clicks(&log, "click");
    button.onClick = clicks.link();
    button.Left = 150;
    button.Init();
    form.Control()->show();
    QTest::keyClick(edit.Edit(), Qt::Key_Return);
    // Exactly one line is expected, so Enter goes either to the edit or to the default button and
    // never to both. The edit is empty, hence the empty text after "String:".
    EXPECT_EQ(log.lines, (std::vector<std::string>{editTakesEnter ? "enter:String:" : "click:NULL:"}));
    form.Close();
  }
}

}  // namespace
