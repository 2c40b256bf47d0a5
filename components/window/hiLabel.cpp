#include "hiLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

#include "DisplayText.h"

THILabel::THILabel(QWidget* parent) : THIWin(parent) {
  // The label exists from construction on: one line, left-aligned, no word
  // wrap, an ampersand shown as it is.
  label_ = new QLabel(parent);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(false);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setFocusPolicy(Qt::NoFocus);
  SetControl(label_);
}

THILabel::~THILabel() = default;

QLabel* THILabel::Label() const { return static_cast<QLabel*>(Control()); }

void THILabel::Init() {
  THIWin::Init();
  if (Label() == nullptr) return;
  switch (Alignment) {
    case 1: Label()->setAlignment(Qt::AlignRight | Qt::AlignTop); break;
    case 2: Label()->setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
    default: break;
  }
  SetCaption(Caption);
}

void THILabel::doText(TData& d, uint16_t) { SetCaption(ReadTextPoint(d, dataStr, std::string())); }

void THILabel::SetCaption(const std::string& bytes) {
  if (Label() == nullptr) return;
  Label()->setText(BytesToDisplay(bytes));
  if (AutoSize != 0) FitText();
}

// The size of the text; an italic text gets the width of one more space so
// that its last letter is not cut.
void THILabel::FitText() {
  QLabel* label = Label();
  QString text = label->text();
  if (label->font().italic()) text += QLatin1Char(' ');
  const QFontMetrics fm(label->font());
  QSize size = fm.size(Qt::TextSingleLine, text);
  const QMargins m = label->contentsMargins();
  const int edge = 2 * (label->frameWidth() + label->margin());
  size += QSize(m.left() + m.right() + edge, m.top() + m.bottom() + edge);
  SetSize(size.width(), size.height());
}

bool THILabel::Message(QWidget* widget, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && widget == Label()) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::LeftButton && widget->rect().contains(me->position().toPoint())) FireNull(onClick);
  }
  return THIWin::Message(widget, event);
}

void THILabel::MouseEnter() {
  THIWin::MouseEnter();
  SetHover(true);
}

void THILabel::MouseLeave() {
  THIWin::MouseLeave();
  SetHover(false);
}

void THILabel::SetHover(bool over) {
  QLabel* label = Label();
  if (label == nullptr) return;
  if (over) {
    if (HoverColor != 0) ApplyFontColor(HoverColor);
    if (HoverUnderline != 0) {
      QFont f = label->font();
      f.setUnderline(true);
      label->setFont(f);
    }
    return;
  }
  // Back to the label's own font: its colour, and underline only when the
  // font itself is underlined.
  if (HoverColor != 0) ApplyFontColor(Font.Color);
  if (HoverUnderline != 0) {
    QFont f = label->font();
    f.setUnderline((Font.Style & 4) != 0);
    label->setFont(f);
  }
}
