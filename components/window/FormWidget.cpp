#include "FormWidget.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QPainter>
#include <QSettings>
#include <QWindow>

#include "DisplayText.h"
#include "WindowViews.h"

namespace {

QString QStr(const std::string& s) { return BytesToDisplay(s); }

}  // namespace

TFormWidget::TFormWidget(THIMainForm& form) : TWinWidget(form, form.Parent()), form_(form) {
  auto* control = new QWidget(form.Parent(), Qt::Window);
  control->setWindowTitle(QStringLiteral("Form"));
  control->setContentsMargins(0, 0, 0, 0);
  control->hide();
  SetControl(control);
}

void TFormWidget::ApplyBorderStyle() {
  QWidget* form = Widget();
  bool sizeable = sizeable_;
  Qt::WindowFlags flags = THIMainForm::WindowFlagsFor(form_.BorderStyle, form->windowFlags(), sizeable);
  sizeable_ = sizeable;
  if (form_.NoTaskbarButton == 1) flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
  if (flags != form->windowFlags()) form->setWindowFlags(flags);
}

void TFormWidget::Apply() {
  QWidget* form = Widget();
  keeper_ = THIMainForm::KeeperFor(form_.PositionKey);
  ApplyBorderStyle();
  form->setWindowTitle(QStr(form_.Caption));
  if (!form_.Icon.empty()) {
    const QIcon icon(QString::fromStdString(form_.Icon));
    form->setWindowIcon(icon);
    if (form_.IsMainForm()) QApplication::setWindowIcon(icon);
  }
  if (!form_.Picture.empty()) picture_ = QPixmap(QString::fromStdString(form_.Picture));

  const uint8_t visible = form_.Visible;
  form_.Visible = 0;  // the form stays hidden until the start-up handler shows it
  TWinWidget::Apply();
  form_.Visible = visible;

  form->setWindowOpacity(form_.AlphaBlend / 255.0);
  form->setAttribute(Qt::WA_QuitOnClose, form_.IsMainForm());
}

void TFormWidget::ApplySize(int width, int height) {
  QWidget* form = Widget();
  if (applyingGeometry_) return;
  applyingGeometry_ = true;
  int w = width;
  int h = height;
  if (form_.ClientSize == 0) {
    // Width and Height are the outer size; Qt sizes the client area. Before
    // the first show the frame may not be known: the size is applied again then.
    outer_ = QSize(width, height);
    const QRect frame = form->frameGeometry();
    w -= frame.width() - form->width();
    h -= frame.height() - form->height();
  }
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (sizeable_) {
    form->setMinimumSize(form_.MinClientWidth, form_.MinClientHeight);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form->resize(w, h);
  } else {
    form->setFixedSize(w, h);
  }
  applyingGeometry_ = false;
}

void TFormWidget::SetVisible(bool visible) { Widget()->setVisible(visible); }

void TFormWidget::Close() {
  forceClose_ = true;
  Widget()->close();
  forceClose_ = false;
}

void TFormWidget::Hide() { Widget()->hide(); }

void TFormWidget::Show() {
  if (!shownOnce_) {
    shownOnce_ = true;
    QWidget* form = Widget();
    if (form_.WindowState == 1) form->setWindowState(form->windowState() | Qt::WindowMinimized);
    if (form_.WindowState == 2) form->setWindowState(form->windowState() | Qt::WindowMaximized);
    if (form_.ClientSize == 0 && outer_.isValid()) ApplySize(outer_.width(), outer_.height());
    RestorePosition();
  }
  TWinWidget::Show();
}

void TFormWidget::MouseDown(int button) {
  if (form_.DragForm != 0) {
    Widget()->releaseMouse();
    if (QWindow* window = Widget()->windowHandle()) window->startSystemMove();
  }
  TWinWidget::MouseDown(button);
}

bool TFormWidget::PressDefaultButton() {
  auto* button = qobject_cast<QAbstractButton*>(defaultButton_.data());
  if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
  button->click();
  return true;
}

bool TFormWidget::Message(QWidget* widget, QEvent* event) {
  if (widget != Widget()) return false;
  switch (event->type()) {
    case QEvent::Close: {
      auto* ce = static_cast<QCloseEvent*>(event);
      if (!form_.CloseRequest(!forceClose_)) {
        ce->ignore();
        return true;
      }
      return false;
    }
    case QEvent::WindowActivate: form_.Activated(); return false;
    case QEvent::WindowDeactivate: form_.Deactivated(); return false;
    case QEvent::Paint:
      if (!picture_.isNull()) PaintPicture();
      return false;
    default: return false;
  }
}

void TFormWidget::PaintPicture() {
  QPainter painter(Widget());
  painter.drawPixmap(0, 0, picture_);
}

// ---------------------------------------------------------------- position keepers

namespace {

// "file.ini\Section" -> the file in the program's folder and the section.
void SplitIniKey(const std::string& key, QString& file, QString& section) {
  const size_t at = key.find(".ini\\");
  QString name = QStr(key.substr(0, at + 4));
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
  section = QStr(key.substr(at + 5));
  section.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString UserStoreGroup(const std::string& key) {
  QString group = QStringLiteral("Software/") + QStr(key);
  group.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return group;
}

}  // namespace

void TFormWidget::SavePosition() {
  QWidget* form = Widget();
  if (keeper_ == THIMainForm::TKeeper::None || form == nullptr) return;
  const QRect outer = form->frameGeometry();
  if (keeper_ == THIMainForm::TKeeper::IniFile) {
    QString file, section;
    SplitIniKey(form_.PositionKey, file, section);
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(section);
    ini.setValue("Left", outer.x());
    ini.setValue("Top", outer.y());
    ini.setValue("Width", outer.width());
    ini.setValue("Height", outer.height());
    ini.endGroup();
    ini.sync();
  } else {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Dropminer", "Dropminer");
    store.beginGroup(UserStoreGroup(form_.PositionKey));
    store.setValue("Left", outer.x());
    store.setValue("Top", outer.y());
    store.setValue("Height", outer.height());
    store.setValue("Width", outer.width());
    store.endGroup();
    store.sync();
  }
}

void TFormWidget::RestorePosition() {
  QWidget* form = Widget();
  if (keeper_ == THIMainForm::TKeeper::None || form == nullptr) return;
  const QRect outer = form->frameGeometry();
  int left = outer.x(), top = outer.y(), width = outer.width(), height = outer.height();
  if (keeper_ == THIMainForm::TKeeper::IniFile) {
    QString file, section;
    SplitIniKey(form_.PositionKey, file, section);
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(section);
    auto read = [&ini](const char* name, int& value) {
      bool ok = false;
      const int v = ini.value(name, value).toInt(&ok);
      if (ok) value = v;
    };
    read("Left", left);
    read("Top", top);
    read("Width", width);
    read("Height", height);
  } else {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Dropminer", "Dropminer");
    store.beginGroup(UserStoreGroup(form_.PositionKey));
    auto read = [&store](const char* name, int& value) {
      const QVariant v = store.value(name);
      bool ok = false;
      const int n = v.toInt(&ok);
      if (v.isValid() && ok) value = n;
    };
    read("Left", left);
    read("Top", top);
    read("Height", height);
    read("Width", width);
  }
  form_.SetBounds(left, top, width, height);
}

std::unique_ptr<TWinView> MakeFormView(THIMainForm& form) { return std::make_unique<TFormWidget>(form); }
