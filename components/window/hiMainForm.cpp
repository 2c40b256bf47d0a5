#include "hiMainForm.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QSettings>
#include <QWindow>

#include "DisplayText.h"

namespace {

THIMainForm* g_mainForm = nullptr;
std::vector<THIMainForm*> g_forms;  // every living form, in creation order
bool g_mainClosed = false;
std::vector<std::pair<int, std::function<void()>>> g_closeHandlers;
int g_nextCloseHandler = 1;

void* CurrentOwnerWindow() {
  if (QApplication::instance() == nullptr) return nullptr;
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr) {
    for (THIMainForm* f : g_forms)
      if (f->Control() == active) return active;
  }
  return g_forms.empty() ? nullptr : g_forms.front()->Control();
}

QString QStr(const std::string& s) { return BytesToDisplay(s); }

}  // namespace

THIMainForm::THIMainForm(QWidget* parent) : THIWin(parent) {
  WindowHooks.OwnerWindow = &CurrentOwnerWindow;
  if (g_mainForm == nullptr) {
    g_mainForm = this;
    isMain_ = true;
    g_mainClosed = false;
  }
  g_forms.push_back(this);
  auto* form = new QWidget(parent, Qt::Window);
  form->setWindowTitle(QStringLiteral("Form"));
  form->setContentsMargins(0, 0, 0, 0);
  form->hide();
  SetControl(form);
  std::weak_ptr<bool> alive = alive_;
  RegisterStartup([this, alive] {
    if (!alive.expired()) StartupHandler();
  });
}

THIMainForm::~THIMainForm() {
  g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), this), g_forms.end());
  if (g_mainForm == this) g_mainForm = nullptr;
}

bool THIMainForm::MainFormClosed() { return g_mainClosed; }

int THIMainForm::OnMainFormClosed(std::function<void()> handler) {
  const int id = g_nextCloseHandler++;
  g_closeHandlers.emplace_back(id, std::move(handler));
  return id;
}

void THIMainForm::RemoveMainFormClosed(int id) {
  g_closeHandlers.erase(
      std::remove_if(g_closeHandlers.begin(), g_closeHandlers.end(), [id](const auto& h) { return h.first == id; }),
      g_closeHandlers.end());
}

Qt::WindowFlags THIMainForm::WindowFlagsFor(uint8_t borderStyle, Qt::WindowFlags current, bool& sizeable) {
  if (borderStyle > 9) return current;
  // The frame bits are cleared first, then set as the style asks.
  Qt::WindowFlags f = current &
                      ~(Qt::WindowType_Mask | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::FramelessWindowHint);
  f |= Qt::Window | Qt::CustomizeWindowHint;
  sizeable = false;
  switch (borderStyle) {
    case 0: f |= Qt::FramelessWindowHint; break;
    case 1: f |= Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint; break;
    case 2:
      f |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
      sizeable = true;
      break;
    case 3: f |= Qt::WindowTitleHint; break;             // caption, raised edge
    case 4: f |= Qt::Tool | Qt::WindowTitleHint; break;  // tool caption
    case 5:
      f |= Qt::Tool | Qt::WindowTitleHint;
      sizeable = true;
      break;
    case 6: f |= Qt::Dialog; break;  // dialog frame, no caption
    case 7:
      f |= Qt::Tool;
      sizeable = true;
      break;                         // sizing frame, no caption
    case 8: f |= Qt::Dialog; break;  // dialog frame with client edge
    case 9: sizeable = true; break;  // sizing frame with client edge
    default: break;
  }
  return f;
}

THIMainForm::TKeeper THIMainForm::KeeperFor(const std::string& positionKey) {
  if (positionKey.empty()) return TKeeper::None;
  if (positionKey.find(".ini\\") != std::string::npos) return TKeeper::IniFile;
  return TKeeper::UserStore;
}

void THIMainForm::ApplyBorderStyle() {
  QWidget* form = Control();
  bool sizeable = sizeable_;
  Qt::WindowFlags flags = WindowFlagsFor(BorderStyle, form->windowFlags(), sizeable);
  sizeable_ = sizeable;
  if (NoTaskbarButton == 1) flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
  if (flags != form->windowFlags()) form->setWindowFlags(flags);
}

void THIMainForm::Init() {
  QWidget* form = Control();
  keeper_ = KeeperFor(PositionKey);
  ApplyBorderStyle();
  form->setWindowTitle(QStr(Caption));
  if (!Icon.isNull()) {
    form->setWindowIcon(Icon);
    if (isMain_) QApplication::setWindowIcon(Icon);
  }

  const uint8_t visible = Visible;
  Visible = 0;  // the form stays hidden until the start-up handler shows it
  THIWin::Init();
  Visible = visible;

  form->setWindowOpacity(AlphaBlend / 255.0);
  form->setAttribute(Qt::WA_QuitOnClose, isMain_);
}

void THIMainForm::ApplySize(int width, int height) {
  QWidget* form = Control();
  if (applyingGeometry_) return;
  applyingGeometry_ = true;
  int w = width;
  int h = height;
  if (ClientSize == 0) {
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
    form->setMinimumSize(minimumClient_);
    form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form->resize(w, h);
  } else {
    form->setFixedSize(w, h);
  }
  applyingGeometry_ = false;
}

void THIMainForm::SetMinimumClient(QSize size) {
  minimumClient_ = size;
  if (sizeable_ && Control() != nullptr) Control()->setMinimumSize(size);
}

void THIMainForm::Start() {
  EnableDispatch();
  RunStartup();
}

void THIMainForm::StartupHandler() {
  FireNull(onCreate);
  if (Control() != nullptr) Control()->setVisible(Visible != 0);
}

void THIMainForm::Close() {
  if (Control() == nullptr) return;
  forceClose_ = true;
  Control()->close();
  forceClose_ = false;
}

void THIMainForm::Show() {
  if (!shownOnce_) {
    shownOnce_ = true;
    QWidget* form = Control();
    if (WindowState == 1) form->setWindowState(form->windowState() | Qt::WindowMinimized);
    if (WindowState == 2) form->setWindowState(form->windowState() | Qt::WindowMaximized);
    if (ClientSize == 0 && outer_.isValid()) ApplySize(outer_.width(), outer_.height());
    RestorePosition();
  }
  THIWin::Show();
}

void THIMainForm::MouseDown(int button) {
  if (DragForm != 0 && Control() != nullptr) {
    Control()->releaseMouse();
    if (QWindow* window = Control()->windowHandle()) window->startSystemMove();
  }
  THIWin::MouseDown(button);
}

bool THIMainForm::PressDefaultButton() {
  auto* button = qobject_cast<QAbstractButton*>(defaultButton_.data());
  if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
  button->click();
  return true;
}

bool THIMainForm::Message(QWidget* widget, QEvent* event) {
  if (widget != Control()) return false;
  switch (event->type()) {
    case QEvent::Close: {
      auto* ce = static_cast<QCloseEvent*>(event);
      if (!CloseRequest(!forceClose_)) {
        ce->ignore();
        return true;
      }
      return false;
    }
    case QEvent::WindowActivate: FireNull(onActivate); return false;
    case QEvent::WindowDeactivate: FireNull(onDeactivate); return false;
    case QEvent::Paint:
      if (!Picture.isNull()) PaintPicture();
      return false;
    default: return false;
  }
}

// True lets the close go on.
bool THIMainForm::CloseRequest(bool fromUser) {
  if (fromUser && AskInteger(dataCloseQuery) != 0) return false;
  // Child forms close without being asked.
  for (QObject* o : Control()->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    THIWin* win = FromWidget(w);
    if (w != nullptr && w->isWindow() && win != nullptr && win->IsForm()) static_cast<THIMainForm*>(win)->Close();
  }
  if (!isMain_) {
    SavePosition();
    Control()->hide();
    return false;  // a secondary form only hides
  }
  if (!g_mainClosed) {
    FireNull(onClose);
    DisableDispatch();
    g_mainClosed = true;
    const auto handlers = g_closeHandlers;  // a handler may remove itself
    for (const auto& handler : handlers) handler.second();
  }
  SavePosition();
  return true;
}

void THIMainForm::PaintPicture() {
  QPainter painter(Control());
  painter.drawPixmap(0, 0, Picture);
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

void THIMainForm::SavePosition() {
  QWidget* form = Control();
  if (keeper_ == TKeeper::None || form == nullptr) return;
  const QRect outer = form->frameGeometry();
  if (keeper_ == TKeeper::IniFile) {
    QString file, section;
    SplitIniKey(PositionKey, file, section);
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
    store.beginGroup(UserStoreGroup(PositionKey));
    store.setValue("Left", outer.x());
    store.setValue("Top", outer.y());
    store.setValue("Height", outer.height());
    store.setValue("Width", outer.width());
    store.endGroup();
    store.sync();
  }
}

void THIMainForm::RestorePosition() {
  QWidget* form = Control();
  if (keeper_ == TKeeper::None || form == nullptr) return;
  const QRect outer = form->frameGeometry();
  int left = outer.x(), top = outer.y(), width = outer.width(), height = outer.height();
  if (keeper_ == TKeeper::IniFile) {
    QString file, section;
    SplitIniKey(PositionKey, file, section);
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
    store.beginGroup(UserStoreGroup(PositionKey));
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
  SetBounds(left, top, width, height);
}
