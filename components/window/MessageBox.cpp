// The message box: a QMessageBox with the buttons, icon and default button
// of a Windows message-box style, answering with its result codes.
#include "hiMessage.h"

#include <iterator>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QString>

#include "DisplayText.h"
#include "ModalDialog.h"

namespace {

struct TBoxButton {
  QMessageBox::StandardButton Button;
  int Result;
};

// The buttons of a button set, in their order on the box.
std::vector<TBoxButton> ButtonsOf(uint32_t style) {
  using B = QMessageBox;
  switch (style & 0xF) {
    case THIMessage::MB_OKCANCEL: return {{B::Ok, THIMessage::IDOK}, {B::Cancel, THIMessage::IDCANCEL}};
    case THIMessage::MB_ABORTRETRYIGNORE:
      return {{B::Abort, THIMessage::IDABORT}, {B::Retry, THIMessage::IDRETRY}, {B::Ignore, THIMessage::IDIGNORE}};
    case THIMessage::MB_YESNOCANCEL:
      return {{B::Yes, THIMessage::IDYES}, {B::No, THIMessage::IDNO}, {B::Cancel, THIMessage::IDCANCEL}};
    case THIMessage::MB_YESNO: return {{B::Yes, THIMessage::IDYES}, {B::No, THIMessage::IDNO}};
    case THIMessage::MB_RETRYCANCEL: return {{B::Retry, THIMessage::IDRETRY}, {B::Cancel, THIMessage::IDCANCEL}};
    default: return {{B::Ok, THIMessage::IDOK}};
  }
}

QMessageBox::Icon IconOf(uint32_t style) {
  switch (style & 0xF0) {
    case THIMessage::MB_ICONHAND: return QMessageBox::Critical;
    case THIMessage::MB_ICONQUESTION: return QMessageBox::Question;
    case THIMessage::MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case THIMessage::MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Line breaks of the box text: CR LF, a lone CR and a lone LF each end a line.
QString BoxText(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      text += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      text += bytes[i];
    }
  }
  return BytesToDisplay(text);
}

// A box whose buttons offer no way out (Yes/No, Abort/Retry/Ignore) cannot
// be dismissed with Escape or by closing its window: one of its buttons
// must be pressed.
class TNoEscape : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    return QObject::eventFilter(watched, event);
  }
};

// A box only as wide as a short text gets its title cut by the window
// manager, which also puts the window's icon and three buttons in the title
// bar: the box is made at least as wide as all of them need.
constexpr int kTitleBarExtras = 160;
void KeepTitleWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr || box.windowTitle().isEmpty()) return;
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace

int THIMessage::ShowBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t style) {
  // On the heap: if the owner goes away while the box is open, it takes the
  // box with it.
  QPointer<QMessageBox> box = new QMessageBox(owner);
  box->setTextFormat(Qt::PlainText);
  box->setText(BoxText(text));
  box->setWindowTitle(BytesToDisplay(caption));
  box->setIcon(IconOf(style));

  const std::vector<TBoxButton> set = ButtonsOf(style);
  std::vector<QPushButton*> pushed;
  QPushButton* cancel = nullptr;
  for (const TBoxButton& b : set) {
    pushed.push_back(box->addButton(b.Button));
    if (b.Result == IDCANCEL) cancel = pushed.back();
  }
  // A default button that the set does not have falls back to the first one.
  const size_t def = (style >> 8) & 0xF;
  box->setDefaultButton(pushed[def < pushed.size() ? def : 0]);
  // Escape and closing the window answer Cancel, or OK on a box with only OK.
  TNoEscape noEscape;
  if (cancel)
    box->setEscapeButton(cancel);
  else if (pushed.size() == 1)
    box->setEscapeButton(pushed[0]);
  else
    box->installEventFilter(&noEscape);

  KeepTitleWhole(*box);
  RunModalDialog(*box);
  if (!box) return 0;
  QAbstractButton* clicked = box->clickedButton();
  int result = 0;
  for (size_t i = 0; i < pushed.size(); ++i)
    if (pushed[i] == clicked) result = set[i].Result;
  delete box.data();
  return result;
}
