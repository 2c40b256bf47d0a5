#include "hiEdit.h"

#include <algorithm>

#include <QLineEdit>
#include <QTimer>

#include "DisplayText.h"

namespace {

Qt::Alignment EditAlignment(uint8_t alignment) {
  switch (alignment) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

THIEdit::THIEdit(QWidget* parent) : THIWin(parent) {}

THIEdit::~THIEdit() {
  if (QLineEdit* e = Edit()) QObject::disconnect(e, &QLineEdit::textChanged, nullptr, nullptr);
  if (pause_) pause_->stop();
}

QLineEdit* THIEdit::Edit() const { return static_cast<QLineEdit*>(Control()); }

void THIEdit::Init() {
  auto* edit = new QLineEdit(Parent());
  edit->setFrame(true);
  edit->setFocusPolicy(Qt::StrongFocus);
  edit->setEchoMode(Password != 0 ? QLineEdit::Password : QLineEdit::Normal);
  edit->setReadOnly(ReadOnly != 0);
  edit->setAlignment(EditAlignment(Alignment));
  SetControl(edit);
  THIWin::Init();
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { Changed(); });
  if (TypingPauseMs > 0) {
    pause_ = std::make_unique<QTimer>();
    pause_->setSingleShot(true);
    pause_->setInterval(TypingPauseMs);
    QObject::connect(pause_.get(), &QTimer::timeout, edit, [this] { Fire(); });
  }
  PutText(Text);
}

// Every change of the text, whoever made it. The first one (the initial text)
// only arms the event.
void THIEdit::Changed() {
  const QString text = Edit()->text();
  const std::string previous = bytes_;
  bytes_ = text == putShown_ ? putBytes_ : DisplayToBytes(text);
  if (!armed_) {
    armed_ = true;
    return;
  }
  // One key typed or deleted: one character more or less, the rest as it was.
  // A paste over a selection may change the length by one too, but it
  // changes more than one place.
  const bool typed = !putting_ && (OneKeyApart(BytesToDisplay(previous), text) || text.size() <= 1);
  if (!putting_ && !typed && TrimPasted != 0 && text.trimmed() != text) {
    PutText(DisplayToBytes(text.trimmed()));  // fires once, with the trimmed text
    return;
  }
  if (pause_ && typed) {
    pause_->start();
    return;
  }
  Fire();
}

bool THIEdit::OneKeyApart(const QString& before, const QString& after) {
  const QString& longer = before.size() > after.size() ? before : after;
  const QString& shorter = before.size() > after.size() ? after : before;
  if (longer.size() != shorter.size() + 1) return false;
  qsizetype head = 0;
  while (head < shorter.size() && longer[head] == shorter[head]) ++head;
  return QStringView(longer).mid(head + 1) == QStringView(shorter).mid(head);
}

void THIEdit::Fire() {
  if (pause_) pause_->stop();
  // Typed blanks around the text go as a pasted text's do, once the typing has paused.
  if (TrimPasted != 0 && !putting_ && Unshown == 0) {
    const QString text = Edit()->text();
    if (text.trimmed() != text) {
      PutText(DisplayToBytes(text.trimmed()));  // fires once, with the trimmed text
      return;
    }
  }
  TData d;
  MakeString(d, CurrentText());
  FireEvent(onChange, d);
}

// Putting a text in always counts as a change, even when it equals the
// current text (QLineEdit reports nothing then).
void THIEdit::PutText(const std::string& bytes) {
  if (Unshown != 0) {
    PutUnshown(bytes);
    return;
  }
  QLineEdit* edit = Edit();
  const QString shown = BytesToDisplay(bytes);
  putBytes_ = bytes;
  putShown_ = shown;
  putting_ = true;
  if (edit->text() == shown)
    Changed();  // the same text on screen may stand for other bytes
  else
    edit->setText(shown);
  putting_ = false;
}

// What a text put into the control comes to: the first (the initial text)
// only arms the event, every later one fires it.
void THIEdit::PutUnshown(const std::string& bytes) {
  bytes_ = bytes;
  if (!armed_) {
    armed_ = true;
    return;
  }
  Fire();
}

const std::string& THIEdit::CurrentText() const { return bytes_; }

void THIEdit::doText(TData& d, uint16_t) {
  QLineEdit* edit = Edit();
  if (edit == nullptr) return;
  clearAfterEnter_ = false;
  if (Unshown != 0) {
    PutText(ReadTextPoint(d, dataStr, std::string()));
    return;
  }
  const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const std::string text = ReadTextPoint(d, dataStr, std::string());
  PutText(text);
  edit->setCursorPosition(std::min(caret, static_cast<int>(edit->text().size())));
}

void THIEdit::varText(TData& d, uint16_t) {
  if (Edit() == nullptr) {
    MakeString(d, std::string());
    return;
  }
  MakeString(d, CurrentText());
}

void THIEdit::KeyDown(int& key) {
  // Enter ends the typing: what waits for the pause goes now.
  if (key == 0x0D && pause_ && pause_->isActive()) Fire();
  if (key == 0x0D && onEnter.Assigned()) {
    clearAfterEnter_ = true;
    TData d;
    MakeString(d, CurrentText());
    FireEvent(onEnter, d);
    if (clearAfterEnter_) {
      armed_ = false;  // emptying the field is no change to report
      PutText(std::string());
    }
    key = 0;
    return;
  }
  THIWin::KeyDown(key);
}
