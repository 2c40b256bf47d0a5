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
  const qsizetype before = static_cast<qsizetype>(bytes_.size());
  const std::string previous = bytes_;
  bytes_ = text == putShown_ ? putBytes_ : DisplayToBytes(text);
  if (!armed_) {
    armed_ = true;
    return;
  }
  const qsizetype grown = static_cast<qsizetype>(bytes_.size()) - before;
  if (!putting_ && TrimPasted != 0 && (grown > 1 || grown < -1)) {
    const QString trimmed = text.trimmed();
    if (trimmed != text) {
      PutText(DisplayToBytes(trimmed));  // fires once, with the trimmed text
      return;
    }
  }
  // One key typed or deleted (one character, which may be several bytes).
  const qsizetype chars = text.size() - BytesToDisplay(previous).size();
  if (pause_ && !putting_ && (chars == 1 || chars == -1 || text.size() <= 1)) {
    pause_->start();
    return;
  }
  Fire();
}

void THIEdit::Fire() {
  if (pause_) pause_->stop();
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
