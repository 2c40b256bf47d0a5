#include "hiWebBrowser.h"

#include <unistd.h>
#include <utility>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "DisplayText.h"

namespace {

const QUrl BlankUrl(QStringLiteral("about:blank"));

// The engine's module sits in lib/dropminer beside the folder of the
// program: bin/ and lib/dropminer/ once installed, app/ (or tests/, bench/)
// and lib/dropminer/ in the build. It is loaded once and stays loaded.
TMakeWebView LoadWebViewModule() {
  static const TMakeWebView make = [] {
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/dropminer/") +
                    QLatin1String(kWebViewModuleName));
    auto found = reinterpret_cast<TMakeWebView>(module.resolve(kMakeWebViewSymbol));
    if (!found)
      qWarning(
          "%s",
          qPrintable(
              QCoreApplication::translate("THIWebBrowser", "Веб-просмотр недоступен: %1").arg(module.errorString())));
    return found;
  }();
  return make;
}

}  // namespace

namespace {

// True when a QtProject/qtlogging.ini in the configuration folders holds
// the user's logging rules, which rules set by the program would override.
bool LoggingConfiguredInFile() {
  QByteArrayList dirs;
  const QByteArray home = qgetenv("XDG_CONFIG_HOME");
  dirs << (home.isEmpty() ? qgetenv("HOME") + "/.config" : home);
  const QByteArray system = qgetenv("XDG_CONFIG_DIRS");
  dirs << (system.isEmpty() ? QByteArrayList{"/etc/xdg"} : system.split(':'));
  for (const QByteArray& dir : dirs) {
    if (!dir.isEmpty() && ::access((dir + "/QtProject/qtlogging.ini").constData(), F_OK) == 0) return true;
  }
  return false;
}

// The engine reports its set-up (graphics, flags) at info level on every
// start; that report is switched off. Rules of the user's own, in
// QT_LOGGING_RULES, QT_LOGGING_CONF or a qtlogging.ini, still win. Warnings
// and errors are untouched.
void QuietEngineReport() {
  if (!LoggingConfiguredInFile()) QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
  // The engine's own log keeps its warnings and errors; a level the user
  // chose stays.
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.contains("--log-level")) {
    if (!flags.isEmpty()) flags += ' ';
    flags += QByteArrayLiteral("--log-level=1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  }
}

// True when the view is drawn by Qt Quick's software renderer.
bool SoftwareDrawn() {
  const QByteArray backend = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ? qgetenv("QT_QUICK_BACKEND")
                                                                           : qgetenv("QMLSCENE_DEVICE");
  return backend == "software" || backend == "softwarecontext";
}

}  // namespace

void THIWebBrowser::PrepareEnvironment() {
  QuietEngineReport();
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --no-sandbox");
  }
  // The view shows a small extract that changes once a page; Qt Quick's
  // software renderer draws it, and the engine then composites in software
  // too. Drawn through OpenGL, every repaint of the window (a page's rows
  // coming in) went through the texture composition of the whole window, on
  // a machine without a GPU in Mesa's software GL threads: most of the
  // program's CPU a page. A backend the user chose stays.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
    qputenv("QT_QUICK_BACKEND", "software");
  // The engine shares its graphics contexts with the application's, which
  // must be asked for before the application exists; linked into the
  // program, the engine's library would ask for it itself.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

THIWebBrowser::THIWebBrowser(QWidget* parent) : THIWin(parent), alive_(std::make_shared<bool>(true)) {
  std::weak_ptr<bool> alive = alive_;
  RegisterStartup([this, alive] {
    if (!alive.expired()) StartPage();
  });
}

THIWebBrowser::~THIWebBrowser() {
  alive_.reset();
  // The view goes before the rest of the component, so that nothing it
  // reports while it is torn down reaches a component that is half gone.
  engine_.reset();
}

QWebEngineView* THIWebBrowser::View() const { return engine_ ? engine_->View() : nullptr; }

// The control is a plain frame; the view inside it is made once the window
// has been drawn (starting the engine takes longer than drawing the whole
// window), or as soon as something is to be shown in it.
void THIWebBrowser::Init() {
  frame_ = new QWidget(Parent());
  auto* layout = new QVBoxLayout(frame_);
  layout->setContentsMargins(0, 0, 0, 0);
  // Drawn through OpenGL, the engine's view draws into a texture. A window
  // that first learns of such a child once it is on screen is made anew by Qt
  // (a new native window: unmapped, mapped again, its dialogs and focus lost),
  // so the frame then holds a hidden texture child from the start and the
  // window is made for it once. A view drawn in software is no texture child,
  // and the offscreen platform has no such windows.
  if (QGuiApplication::platformName() != QLatin1String("offscreen") && !SoftwareDrawn())
    (new QOpenGLWidget(frame_))->hide();
  SetControl(frame_);
  THIWin::Init();
}

bool THIWebBrowser::Message(QWidget* widget, QEvent* event) {
  if (widget == frame_ && event->type() == QEvent::Paint) ScheduleView();
  return false;
}

void THIWebBrowser::ScheduleView() {
  if (engine_ || viewScheduled_ || !frame_) return;
  viewScheduled_ = true;
  QTimer::singleShot(0, frame_, [this] { CreateView(); });
}

void THIWebBrowser::CreateView() {
  if (engine_ || !frame_) return;
  const TMakeWebView make = LoadWebViewModule();
  if (!make) return;  // no engine: the frame stays empty
  engine_.reset(make(frame_, this));
  frame_->layout()->addWidget(engine_->Widget());
  frame_->setFocusProxy(engine_->Widget());
  engine_->Widget()->setAccessibleName(frame_->accessibleName());  // what a screen reader calls the view
  WatchRenderWidget();
  if (pendingLoad_.isValid()) engine_->Load(std::exchange(pendingLoad_, QUrl()));
}

// The view draws into a child widget that it creates with its first page;
// input there counts as the view's own.
void THIWebBrowser::WatchRenderWidget() {
  QWidget* proxy = engine_ ? engine_->RenderWidget() : nullptr;
  if (!proxy || proxy == watched_) return;
  watched_ = proxy;
  WatchWidget(proxy);
}

// ---------------------------------------------------------------- navigation

void THIWebBrowser::StartPage() {
  if (!URL.empty()) Navigate(URL);
}

bool THIWebBrowser::Navigate(const std::string& url) {
  if (!frame_) return false;
  const QUrl target(BytesToDisplay(url));
  if (!target.isValid() || !IsWebScheme(target)) return false;  // nowhere to go
  if (BeforeNavigate(url)) return false;
  Load(target);
  return true;
}

// Loads now, or once the view exists: then the latest address wins, as a new
// load replaces one still under way.
void THIWebBrowser::Load(const QUrl& url) {
  if (engine_) {
    engine_->Load(url);
    return;
  }
  pendingLoad_ = url;
  ScheduleView();
}

void THIWebBrowser::doLoadText(TData& d, uint16_t) {
  const std::string text = ValueToString(d);
  switch (doc_) {
    case TDocState::Ready: ShowText(text); break;
    case TDocState::Opening:  // the first document is on its way; the latest text wins
      pendingText_ = text;
      hasPendingText_ = true;
      break;
    case TDocState::None:                   // nothing shown yet: open an empty document first
      if (!Navigate("about:blank")) break;  // refused: no document to load into
      doc_ = TDocState::Opening;
      pendingText_ = text;
      hasPendingText_ = true;
      break;
  }
}

void THIWebBrowser::ShowText(const std::string& text) {
  if (engine_) engine_->ShowText(text);
}

void THIWebBrowser::LoadChanged(const TLoad& load) {
  WatchRenderWidget();
  switch (load.Status) {
    case TLoadStatus::Started: textLoading_ = load.Url.scheme() == QLatin1String("data"); return;
    case TLoadStatus::Succeeded: break;
    case TLoadStatus::Stopped:
    case TLoadStatus::Failed:
      if (load.ErrorPage) break;  // an error page is a document too
      if (doc_ == TDocState::Opening && load.Url == BlankUrl) {
        // The empty document did not come: the waiting text has nowhere to go.
        doc_ = TDocState::None;
        hasPendingText_ = false;
        pendingText_.clear();
      }
      return;
  }
  // A load that begins while another is under way reports no start of its
  // own, so whose load this was is told by the address that finished: a text
  // address is ours. A text given as a data address finishes under the empty
  // document's address; that one is ours when the load began as data.
  const bool ownText = load.TextAddress || (textLoading_ && load.Url == BlankUrl);
  textLoading_ = false;
  if (doc_ != TDocState::Ready) {
    doc_ = TDocState::Ready;
    if (hasPendingText_) {
      hasPendingText_ = false;
      ShowText(std::exchange(pendingText_, std::string()));
    }
  }
  if (!ownText) NavigateComplete();
}

// ---------------------------------------------------------------- the view's events

void THIWebBrowser::StatusTextChange(const std::string& text) {
  if (text.compare(0, 4, "http") == 0) lastLink_ = text;
  FireString(onStatusText, text);
}

void THIWebBrowser::ProgressChange(int progress) { FireInteger(onProgress, progress); }

void THIWebBrowser::TitleChange(const std::string& text) { FireString(onTitle, text); }

bool THIWebBrowser::BeforeNavigate(const std::string& url) {
  TData answer;
  MakeString(answer, url);
  AskPoint(answer, dataNavigateCheck);
  return answer.Tag != data_break && ValueToInteger(answer) == 1;
}

bool THIWebBrowser::NewWindow() {
  TData answer;
  MakeString(answer, lastLink_);
  AskPoint(answer, dataNewWindowCheck);
  return answer.Tag != data_break && ValueToInteger(answer) == 1;
}

void THIWebBrowser::NavigateComplete() {
  if (engine_) FireString(onLocation, DisplayToBytes(engine_->Url().toString()));
}

void THIWebBrowser::Quit() { FireNull(onQuit); }
