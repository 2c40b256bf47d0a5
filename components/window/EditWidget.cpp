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
      QObject::connect(pause_.get(), &QTimer::timeout, control, [this] { edit_.Fire(); });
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
    if (pause_ && pause_->isActive()) {
      pause_->stop();
      edit_.Fire();
    }
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(Widget()); }

  // Every change of the text, whoever made it. The first one (the initial
  // text) only arms the event.
  void Changed() {
    const QString text = Edit()->text();
    const std::string previous = edit_.CurrentText();
    const qsizetype before = static_cast<qsizetype>(previous.size());
    if (!edit_.TakeText(text == putShown_ ? putBytes_ : DisplayToBytes(text))) return;
    const qsizetype grown = static_cast<qsizetype>(edit_.CurrentText().size()) - before;
    if (!putting_ && edit_.TrimPasted != 0 && (grown > 1 || grown < -1)) {
      const QString trimmed = text.trimmed();
      if (trimmed != text) {
        PutText(DisplayToBytes(trimmed), false);  // fires once, with the trimmed text
        return;
      }
    }
    // One key typed or deleted (one character, which may be several bytes).
    const qsizetype chars = text.size() - BytesToDisplay(previous).size();
    if (pause_ && !putting_ && (chars == 1 || chars == -1 || text.size() <= 1)) {
      pause_->start();
      return;
    }
    if (pause_) pause_->stop();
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
