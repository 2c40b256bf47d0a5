// The web view's widget side: a frame that holds the engine's view once the
// window has been drawn, the engine loaded from its module, and the state of
// the document a text goes into.
#include <memory>

#include <unistd.h>
#include <utility>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "DisplayText.h"
#include "ModuleFolder.h"
#include "WebViewModule.h"
#include "WinWidget.h"
#include "WindowViews.h"
#include "hiWebBrowser.h"

namespace {

const QUrl BlankUrl(QStringLiteral("about:blank"));

// The engine's module sits in lib/dropminer beside the folder of the
// program: bin/ and lib/dropminer/ once installed, app/ (or tests/, bench/)
// and lib/dropminer/ in the build. It is loaded once and stays loaded.
TMakeWebView LoadWebViewModule() {
  static const TMakeWebView make = [] {
    QLibrary module(ModuleFolder() + QLatin1String(kWebViewModuleName));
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
  // The engine's own switch: QTWEBENGINE_DISABLE_SANDBOX would also have it
  // say "Sandboxing disabled by user." on standard error at every start.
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

namespace {

class TBrowserWidget : public TWinWidget, public THIWebBrowser::TView, private TWebViewOwner {
 public:
  explicit TBrowserWidget(THIWebBrowser& browser);
  ~TBrowserWidget() override;

  bool Navigate(const std::string& url) override;
  void LoadText(const std::string& text) override;
  QWebEngineView* EngineView() const override { return engine_ ? engine_->View() : nullptr; }

 protected:
  bool Message(QWidget* widget, QEvent* event) override;

 private:
  enum class TDocState { None, Opening, Ready };

  // What the engine side reports.
  bool SilentView() const override { return browser_.Silent != 0; }
  void StatusTextChange(const std::string& text) override { browser_.StatusTextChange(text); }
  void ProgressChange(int progress) override { browser_.ProgressChange(progress); }
  void TitleChange(const std::string& text) override { browser_.TitleChange(text); }
  bool BeforeNavigate(const std::string& url) override { return browser_.BeforeNavigate(url); }
  bool NewWindow() override { return browser_.NewWindow(); }
  void Quit() override { browser_.Quit(); }
  void LoadChanged(const TLoad& load) override;

  void ScheduleView();
  void CreateView();
  void Load(const QUrl& url);
  void ShowText(const std::string& text);
  void WatchRenderWidget();

  THIWebBrowser& browser_;
  QPointer<QWidget> frame_;  // the control; the view fills it
  std::unique_ptr<TWebViewEngine> engine_;
  bool viewScheduled_ = false;
  QUrl pendingLoad_;  // asked for before the view existed
  QPointer<QWidget> watched_;
  TDocState doc_ = TDocState::None;
  std::string pendingText_;  // a text waiting for the first document
  bool hasPendingText_ = false;
  bool textLoading_ = false;  // the current load began as a data address
};

// The control is a plain frame; the view inside it is made once the window
// has been drawn (starting the engine takes longer than drawing the whole
// window), or as soon as something is to be shown in it.
TBrowserWidget::TBrowserWidget(THIWebBrowser& browser) : TWinWidget(browser, browser.Parent()), browser_(browser) {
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
}

TBrowserWidget::~TBrowserWidget() {
  // The engine goes before the rest of the view, so that nothing it reports
  // while it is torn down reaches a view that is half gone.
  engine_.reset();
}

bool TBrowserWidget::Message(QWidget* widget, QEvent* event) {
  if (widget == frame_ && event->type() == QEvent::Paint) ScheduleView();
  return false;
}

void TBrowserWidget::ScheduleView() {
  if (engine_ || viewScheduled_ || !frame_) return;
  viewScheduled_ = true;
  QTimer::singleShot(0, frame_, [this] { CreateView(); });
}

void TBrowserWidget::CreateView() {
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
void TBrowserWidget::WatchRenderWidget() {
  QWidget* proxy = engine_ ? engine_->RenderWidget() : nullptr;
  if (!proxy || proxy == watched_) return;
  watched_ = proxy;
  WatchWidget(proxy);
}

// ---------------------------------------------------------------- navigation

bool TBrowserWidget::Navigate(const std::string& url) {
  if (!frame_) return false;
  const QUrl target(BytesToDisplay(url));
  if (!target.isValid() || !IsWebScheme(target)) return false;  // nowhere to go
  if (browser_.BeforeNavigate(url)) return false;
  Load(target);
  return true;
}

// Loads now, or once the view exists: then the latest address wins, as a new
// load replaces one still under way.
void TBrowserWidget::Load(const QUrl& url) {
  if (engine_) {
    engine_->Load(url);
    return;
  }
  pendingLoad_ = url;
  ScheduleView();
}

void TBrowserWidget::LoadText(const std::string& text) {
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

void TBrowserWidget::ShowText(const std::string& text) {
  if (engine_) engine_->ShowText(text);
}

void TBrowserWidget::LoadChanged(const TLoad& load) {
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
  if (!ownText && engine_) browser_.NavigateComplete(DisplayToBytes(engine_->Url().toString()));
}

}  // namespace

std::unique_ptr<TWinView> MakeWebBrowserView(THIWebBrowser& browser) {
  return std::make_unique<TBrowserWidget>(browser);
}
