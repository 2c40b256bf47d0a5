#include "hiEdit.h"

#include <algorithm>

#include <QLineEdit>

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
  PutText(Text);
}

// Every change of the text, whoever made it. The first one (the initial text)
// only arms the event.
void THIEdit::Changed() {
  const QString text = Edit()->text();
  bytes_ = text == putShown_ ? putBytes_ : DisplayToBytes(text);
  if (armed_) {
    TData d;
    MakeString(d, CurrentText());
    FireEvent(onChange, d);
  }
  armed_ = true;
}

// Putting a text in always counts as a change, even when it equals the
// current text (QLineEdit reports nothing then).
void THIEdit::PutText(const std::string& bytes) {
  QLineEdit* edit = Edit();
  const QString shown = BytesToDisplay(bytes);
  putBytes_ = bytes;
  putShown_ = shown;
  if (edit->text() == shown)
    Changed();  // the same text on screen may stand for other bytes
  else
    edit->setText(shown);
}

const std::string& THIEdit::CurrentText() const { return bytes_; }

void THIEdit::doText(TData& d, uint16_t) {
  QLineEdit* edit = Edit();
  if (edit == nullptr) return;
  clearAfterEnter_ = false;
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
