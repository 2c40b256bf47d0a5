// The edit field's view: a QLineEdit, the typing pause and the trimming of
// a text put in at once.
#include <algorithm>

#include <QLineEdit>
#include <QTimer>

#include "DisplayText.h"
#include "WinWidget.h"
#include "WindowViews.h"
#include "hiEdit.h"

namespace {

Qt::Alignment EditAlignment(uint8_t alignment) {
  switch (alignment) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

class TEditWidget : public TWinWidget, public THIEdit::TView {
 public:
  explicit TEditWidget(THIEdit& edit) : TWinWidget(edit, edit.Parent()), edit_(edit) {
    auto* control = new QLineEdit(Parent());
    control->setFrame(true);
    control->setFocusPolicy(Qt::StrongFocus);
    control->setEchoMode(edit.Password != 0 ? QLineEdit::Password : QLineEdit::Normal);
    control->setReadOnly(edit.ReadOnly != 0);
    control->setAlignment(EditAlignment(edit.Alignment));
    SetControl(control);
  }

  ~TEditWidget() override {
    if (QLineEdit* e = Edit()) QObject::disconnect(e, &QLineEdit::textChanged, nullptr, nullptr);
    if (pause_) pause_->stop();
  }

  void Apply() override {
    TWinWidget::Apply();
    QLineEdit* control = Edit();
    QObject::connect(control, &QLineEdit::textChanged, control, [this] { Changed(); });
    if (edit_.TypingPauseMs > 0) {
      pause_ = std::make_unique<QTimer>();
      pause_->setSingleShot(true);
      pause_->setInterval(edit_.TypingPauseMs);
      QObject::connect(pause_.get(), &QTimer::timeout, control, [this] { FireChange(); });
    }
  }

  // Putting a text in always counts as a change, even when it equals the
  // current text (QLineEdit reports nothing then).
  void PutText(const std::string& bytes, bool keepCaret) override {
    QLineEdit* control = Edit();
    if (control == nullptr) return;
    const int caret = control->hasSelectedText() ? control->selectionStart() : control->cursorPosition();
    const QString shown = BytesToDisplay(bytes);
    putBytes_ = bytes;
    putShown_ = shown;
    putting_ = true;
    if (control->text() == shown)
      Changed();  // the same text on screen may stand for other bytes
    else
      control->setText(shown);
    putting_ = false;
    if (keepCaret) control->setCursorPosition(std::min(caret, static_cast<int>(control->text().size())));
  }

  void EndTyping() override {
    if (pause_ && pause_->isActive()) FireChange();
  }

  // after is before with one character put in or taken out.
  static bool OneKeyApart(const QString& before, const QString& after) {
    const QString& longer = before.size() > after.size() ? before : after;
    const QString& shorter = before.size() > after.size() ? after : before;
    if (longer.size() != shorter.size() + 1) return false;
    qsizetype head = 0;
    while (head < shorter.size() && longer[head] == shorter[head]) ++head;
    return QStringView(longer).mid(head + 1) == QStringView(shorter).mid(head);
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(Widget()); }

  // Every change of the text, whoever made it. The first one (the initial
  // text) only arms the event.
  void Changed() {
    const QString text = Edit()->text();
    const std::string previous = edit_.CurrentText();
    if (!edit_.TakeText(text == putShown_ ? putBytes_ : DisplayToBytes(text))) return;
    // One key typed or deleted: one character more or less, the rest as it was.
    // A paste over a selection may change the length by one too, but it
    // changes more than one place.
    const bool typed = !putting_ && (OneKeyApart(BytesToDisplay(previous), text) || text.size() <= 1);
    if (!putting_ && !typed && edit_.TrimPasted != 0 && text.trimmed() != text) {
      PutText(DisplayToBytes(text.trimmed()), false);  // fires once, with the trimmed text
      return;
    }
    if (pause_ && typed) {
      pause_->start();
      return;
    }
    FireChange();
  }

  // The change goes out; typed blanks around the text go as a pasted text's
  // do, once the typing has paused.
  void FireChange() {
    if (pause_) pause_->stop();
    if (edit_.TrimPasted != 0 && !putting_) {
      const QString text = Edit()->text();
      if (text.trimmed() != text) {
        PutText(DisplayToBytes(text.trimmed()), false);  // fires once, with the trimmed text
        return;
      }
    }
    edit_.Fire();
  }

  THIEdit& edit_;
  bool putting_ = false;           // the change comes from PutText
  std::unique_ptr<QTimer> pause_;  // runs while typed keys wait for the pause
  // The bytes last put in and how they were shown: while the field still
  // shows them, reading gives back the very bytes (not their UTF-8 form).
  std::string putBytes_;
  QString putShown_;
};

}  // namespace

std::unique_ptr<TWinView> MakeEditView(THIEdit& edit) { return std::make_unique<TEditWidget>(edit); }

QLineEdit* THIEdit::Edit() const { return static_cast<QLineEdit*>(Control()); }
