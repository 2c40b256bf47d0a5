// The label's view: a QLabel that takes its text's size, within MaxWidth,
// and changes its look while the pointer is over it.
#include <algorithm>

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

#include "DisplayText.h"
#include "WinWidget.h"
#include "WindowViews.h"
#include "hiLabel.h"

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

class TLabelWidget : public TWinWidget, public THILabel::TView {
 public:
  explicit TLabelWidget(THILabel& label) : TWinWidget(label, label.Parent()), label_(label) {
    // One line, left-aligned, no word wrap, an ampersand shown as it is.
    auto* control = new QLabel(Parent());
    control->setTextFormat(Qt::PlainText);
    control->setWordWrap(false);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    control->setFocusPolicy(Qt::NoFocus);
    SetControl(control);
  }

  void Apply() override {
    TWinWidget::Apply();
    QLabel* control = Label();
    if (control == nullptr) return;
    switch (label_.Alignment) {
      case 1: control->setAlignment(Qt::AlignRight | Qt::AlignTop); break;
      case 2: control->setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
      default: break;
    }
    fontPixels_ = QFontInfo(control->font()).pixelSize();
  }

  void ShowCaption() override {
    QLabel* control = Label();
    if (control == nullptr) return;
    caption_ = BytesToDisplay(label_.Caption);
    control->setText(caption_);
    if (label_.AutoSize != 0) FitText();
  }

 protected:
  bool Message(QWidget* widget, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && widget == Label()) {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() == Qt::LeftButton && widget->rect().contains(me->position().toPoint())) label_.Click();
    }
    return TWinWidget::Message(widget, event);
  }
  void MouseEnter() override {
    TWinWidget::MouseEnter();
    SetHover(true);
  }
  void MouseLeave() override {
    TWinWidget::MouseLeave();
    SetHover(false);
  }

 private:
  QLabel* Label() const { return static_cast<QLabel*>(Widget()); }
  void FitText();
  void SetHover(bool over);

  THILabel& label_;
  QString caption_;     // the whole text, also when the label shows it cut
  int fontPixels_ = 0;  // the font's own pixel size, from Apply on
};

// The label takes the size of its text, within MaxWidth.
void TLabelWidget::FitText() {
  QLabel* label = Label();
  QFont font = label->font();
  if (label_.MaxWidth > 0 && fontPixels_ > 0) font.setPixelSize(fontPixels_);
  QSize size = TextSize(*label, font, caption_);
  QString shown = caption_;
  if (label_.MaxWidth > 0) {
    while (size.width() > label_.MaxWidth && font.pixelSize() > THILabel::MinFitPixels) {
      font.setPixelSize(font.pixelSize() - 1);
      size = TextSize(*label, font, caption_);
    }
    if (size.width() > label_.MaxWidth) {
      const int room = label_.MaxWidth - (size.width() - QFontMetrics(font).horizontalAdvance(caption_));
      shown = QFontMetrics(font).elidedText(caption_, Qt::ElideRight, room);
      size = TextSize(*label, font, shown);
    }
    label->setToolTip(shown == caption_ ? QString() : caption_);
    if (font != label->font()) label->setFont(font);
    if (shown != label->text()) label->setText(shown);
  }
  label_.SetSize(std::min(size.width(), label_.MaxWidth > 0 ? label_.MaxWidth : size.width()), size.height());
}

void TLabelWidget::SetHover(bool over) {
  QLabel* label = Label();
  if (label == nullptr) return;
  if (over) {
    if (label_.HoverColor != 0) ApplyFontColor(label_.HoverColor);
    if (label_.HoverUnderline != 0) {
      QFont f = label->font();
      f.setUnderline(true);
      label->setFont(f);
    }
    return;
  }
  // Back to the label's own font: its colour, and underline only when the
  // font itself is underlined.
  if (label_.HoverColor != 0) ApplyFontColor(label_.Font.Color);
  if (label_.HoverUnderline != 0) {
    QFont f = label->font();
    f.setUnderline((label_.Font.Style & 4) != 0);
    label->setFont(f);
  }
}

}  // namespace

std::unique_ptr<TWinView> MakeLabelView(THILabel& label) { return std::make_unique<TLabelWidget>(label); }

QLabel* THILabel::Label() const { return static_cast<QLabel*>(Control()); }
