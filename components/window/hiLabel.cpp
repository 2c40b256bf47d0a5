#include "hiLabel.h"

#include <algorithm>

#include <QEvent>
#include <QFontInfo>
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
  fontPixels_ = QFontInfo(Label()->font()).pixelSize();
  SetCaption(Caption);
}

void THILabel::doText(TData& d, uint16_t) { SetCaption(ReadTextPoint(d, dataStr, std::string())); }

void THILabel::SetCaption(const std::string& bytes) {
  if (Label() == nullptr) return;
  caption_ = BytesToDisplay(bytes);
  Label()->setText(caption_);
  if (AutoSize != 0) FitText();
}

namespace {

// The size of a text in a font; an italic text gets the width of one more
// space so that its last letter is not cut.
QSize TextSize(const QLabel& label, const QFont& font, QString text) {
  if (font.italic()) text += QLatin1Char(' ');
  QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text);
  const QMargins m = label.contentsMargins();
  const int edge = 2 * (label.frameWidth() + label.margin());
  return size + QSize(m.left() + m.right() + edge, m.top() + m.bottom() + edge);
}

}  // namespace

// The label takes the size of its text, within MaxWidth.
void THILabel::FitText() {
  QLabel* label = Label();
  QFont font = label->font();
  if (MaxWidth > 0 && fontPixels_ > 0) font.setPixelSize(fontPixels_);
  QSize size = TextSize(*label, font, caption_);
  QString shown = caption_;
  if (MaxWidth > 0) {
    while (size.width() > MaxWidth && font.pixelSize() > MinFitPixels) {
      font.setPixelSize(font.pixelSize() - 1);
      size = TextSize(*label, font, caption_);
    }
    if (size.width() > MaxWidth) {
      const int room = MaxWidth - (size.width() - QFontMetrics(font).horizontalAdvance(caption_));
      shown = QFontMetrics(font).elidedText(caption_, Qt::ElideRight, room);
      size = TextSize(*label, font, shown);
    }
    label->setToolTip(shown == caption_ ? QString() : caption_);
    if (font != label->font()) label->setFont(font);
    if (shown != label->text()) label->setText(shown);
  }
  SetSize(std::min(size.width(), MaxWidth > 0 ? MaxWidth : size.width()), size.height());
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
