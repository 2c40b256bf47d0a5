// The button's view: a QPushButton, the form's default button when asked.
#include <QPushButton>

#include "DisplayText.h"
#include "FormWidget.h"
#include "WinWidget.h"
#include "WindowViews.h"
#include "hiButton.h"

namespace {

// Holds no caption of its own: the text is read from button_ when the control is made and again at
// each ShowCaption, and clicks go back through Clicked().
class TButtonWidget : public TWinWidget, public THIButton::TView {
 public:
  // For a default button the walk up the parents stops at the nearest TFormWidget, so one nested
  // in other widgets still reaches its form; with no form above, Default changes nothing.
  explicit TButtonWidget(THIButton& button) : TWinWidget(button, button.Parent()), button_(button) {
    auto* control = new QPushButton(BytesToDisplay(button.Caption), Parent());
    control->setAutoDefault(false);
    control->setFocusPolicy(Qt::StrongFocus);
    SetControl(control);
    QObject::connect(control, &QPushButton::clicked, control, [this] { button_.Clicked(); });
    if (button.Default != 0) {
      for (QWidget* w = Parent(); w != nullptr; w = w->parentWidget()) {
        if (auto* form = dynamic_cast<TFormWidget*>(ViewOf(FromWidget(w)))) {
          form->SetDefaultButton(control);
          break;
        }
      }
    }
  }

  // The click handler captures this, so it is cut off before the view goes; a control still alive
  // then cannot call into a destroyed view.
  ~TButtonWidget() override {
    if (QPushButton* b = Button()) QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
  }

  void ShowCaption() override {
    if (QPushButton* b = Button()) b->setText(BytesToDisplay(button_.Caption));
  }

 private:
  // The unchecked cast relies on the constructor giving SetControl a QPushButton; callers test the
  // result for null.
  QPushButton* Button() const { return static_cast<QPushButton*>(Widget()); }

  THIButton& button_;
};

}  // namespace

std::unique_ptr<TWinView> MakeButtonView(THIButton& button) { return std::make_unique<TButtonWidget>(button); }

QPushButton* THIButton::Button() const { return static_cast<QPushButton*>(Control()); }
