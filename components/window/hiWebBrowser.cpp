#include "hiWebBrowser.h"

#include <map>
#include <unistd.h>
#include <utility>

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QIODevice>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include "DisplayText.h"
#include "Stream.h"
#include "StreamAdapter.h"

namespace {

const QUrl BlankUrl(QStringLiteral("about:blank"));

// Nothing the view shows may run code, reach local files or start an outside
// program.
void LockDown(QWebEngineSettings* s) {
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
  s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
  s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

bool IsWebScheme(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("about");
}

// Texts handed to a view are served to its document under this scheme, read
// through the stream interface for as long as the document reads them. Every
// text is a page of the one origin dmtext://text, so the engine shows them all
// in one renderer process: a page of an origin of its own would get a new
// renderer each time. The texts run no script, so sharing the origin gives
// them no reach into one another; only the text a view shows is served.
const QByteArray kTextScheme = QByteArrayLiteral("dmtext");
const QString kTextHost = QStringLiteral("text");

QUrl TextUrl(quint64 number) {
  return QUrl(QString::fromLatin1(kTextScheme) + QStringLiteral("://") + kTextHost + QLatin1Char('/') +
              QString::number(number));
}

// The number of a text address; 0 for any other address.
quint64 TextNumber(const QUrl& url) {
  if (url.scheme() != QLatin1String(kTextScheme) || url.host() != kTextHost) return 0;
  const QString path = url.path();
  if (!path.startsWith(QLatin1Char('/'))) return 0;
  bool ok = false;
  const quint64 number = path.mid(1).toULongLong(&ok);
  return ok ? number : 0;
}

bool TextSchemeRegistered() { return QWebEngineUrlScheme::schemeByName(kTextScheme).name() == kTextScheme; }

// The texts that documents may still read, by number.
std::map<quint64, std::weak_ptr<const std::string>>& Texts() {
  static std::map<quint64, std::weak_ptr<const std::string>> texts;
  return texts;
}

// A read-only device over a text, read through a stream adapter. It keeps
// its own reference to the text, so the bytes outlive the component's.
class TTextDevice : public QIODevice {
 public:
  explicit TTextDevice(std::shared_ptr<const std::string> text)
      : text_(std::move(text)), stream_(*text_), adapter_(new TStreamAdapter(&stream_)) {
    adapter_->AddRef();
    open(QIODevice::ReadOnly);
  }
  ~TTextDevice() override { adapter_->Release(); }
  qint64 size() const override { return static_cast<qint64>(stream_.Size()); }
  bool seek(qint64 pos) override {
    if (!QIODevice::seek(pos)) return false;
    return adapter_->Seek(pos, STREAM_SEEK_SET, nullptr) == S_OK;
  }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    uint32_t got = 0;
    const auto want = static_cast<uint32_t>(std::min<qint64>(maxSize, CopyToBufferSize));
    if (adapter_->Read(data, want, &got) != S_OK) return -1;
    return got;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<const std::string> text_;
  TMemoryStream stream_;
  TStreamAdapter* adapter_;
};

class TTextSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const auto found = Texts().find(TextNumber(job->requestUrl()));
    std::shared_ptr<const std::string> text;
    if (found != Texts().end()) text = found->second.lock();
    if (!text) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    auto* device = new TTextDevice(text);
    QObject::connect(job, &QObject::destroyed, device, &QObject::deleteLater);
    job->reply(IsValidUtf8(*text) ? QByteArrayLiteral("text/html;charset=UTF-8")
                                  : QByteArrayLiteral("text/html;charset=windows-1251"),
               device);
  }
};

// The text scheme's handler of a profile, installed the first time it is needed.
void InstallTextScheme(QWebEngineProfile* profile) {
  if (profile->urlSchemeHandler(kTextScheme)) return;
  profile->installUrlSchemeHandler(kTextScheme, new TTextSchemeHandler(profile));
}

}  // namespace

// The page of the view: it turns navigation requests, new-window requests and
// dialogs into the component's handling.
class THIWebPage : public QWebEnginePage {
 public:
  THIWebPage(THIWebBrowser* owner, QObject* parent) : QWebEnginePage(parent), owner_(owner) { LockDown(settings()); }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override {
    // Typed navigations are the component's own: a text it shows (a data
    // address) or an address it has checked already in Navigate.
    if (type == NavigationTypeTyped) return true;
    const bool vetoed = owner_->BeforeNavigate(DisplayToBytes(url.toString()));
    return !vetoed && IsWebScheme(url);
  }

  QWebEnginePage* createWindow(WebWindowType) override {
    if (owner_->NewWindow()) return nullptr;
    return owner_->OpenPopup();
  }

  void javaScriptAlert(const QUrl& origin, const QString& msg) override {
    if (!owner_->Silent) QWebEnginePage::javaScriptAlert(origin, msg);
  }
  bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
    return owner_->Silent ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
  }
  bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def, QString* result) override {
    return owner_->Silent ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
  }
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old, const QStringList& types) override {
    return owner_->Silent ? QStringList() : QWebEnginePage::chooseFiles(mode, old, types);
  }

 private:
  THIWebBrowser* owner_;
};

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

}  // namespace

void THIWebBrowser::PrepareEnvironment() {
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QuietEngineReport();
  if (!TextSchemeRegistered()) {
    QWebEngineUrlScheme scheme(kTextScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
}

THIWebBrowser::THIWebBrowser(QWidget* parent) : THIWin(parent), alive_(std::make_shared<bool>(true)) {
  std::weak_ptr<bool> alive = alive_;
  RegisterStartup([this, alive] {
    if (!alive.expired()) StartPage();
  });
}

THIWebBrowser::~THIWebBrowser() {
  alive_.reset();
  for (const QPointer<QWebEngineView>& popup : popups_) delete popup.data();
  // The view goes before the rest of the component, so that nothing it
  // reports while it is torn down reaches a component that is half gone.
  if (page_) QObject::disconnect(page_, nullptr, nullptr, nullptr);
  page_ = nullptr;
  delete view_.data();
  if (shownNumber_ != 0) Texts().erase(shownNumber_);
}

// The control is a plain frame; the view inside it is made once the window
// has been drawn (starting the engine takes longer than drawing the whole
// window), or as soon as something is to be shown in it.
void THIWebBrowser::Init() {
  frame_ = new QWidget(Parent());
  auto* layout = new QVBoxLayout(frame_);
  layout->setContentsMargins(0, 0, 0, 0);
  // The engine's view draws into a texture. A window that first learns of
  // such a child once it is on screen is made anew by Qt (a new native
  // window: unmapped, mapped again, its dialogs and focus lost), so the frame
  // holds a hidden texture child from the start and the window is made for it
  // once. The offscreen platform has no such windows.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) (new QOpenGLWidget(frame_))->hide();
  SetControl(frame_);
  THIWin::Init();
}

bool THIWebBrowser::Message(QWidget* widget, QEvent* event) {
  if (widget == frame_ && event->type() == QEvent::Paint) ScheduleView();
  return false;
}

void THIWebBrowser::ScheduleView() {
  if (view_ || viewScheduled_ || !frame_) return;
  viewScheduled_ = true;
  QTimer::singleShot(0, frame_, [this] { CreateView(); });
}

void THIWebBrowser::CreateView() {
  if (view_ || !frame_) return;
  view_ = new QWebEngineView(frame_);
  page_ = new THIWebPage(this, view_);
  view_->setPage(page_);
  frame_->layout()->addWidget(view_);
  frame_->setFocusProxy(view_);

  QObject::connect(page_, &QWebEnginePage::linkHovered, view_,
                   [this](const QString& url) { StatusTextChange(DisplayToBytes(url)); });
  QObject::connect(page_, &QWebEnginePage::loadProgress, view_, [this](int progress) { ProgressChange(progress); });
  QObject::connect(page_, &QWebEnginePage::titleChanged, view_,
                   [this](const QString& title) { TitleChange(DisplayToBytes(title)); });
  QObject::connect(page_, &QWebEnginePage::loadingChanged, view_,
                   [this](const QWebEngineLoadingInfo& info) { LoadingChanged(info); });
  QObject::connect(page_, &QWebEnginePage::windowCloseRequested, view_, [this] { Quit(); });
  WatchRenderWidget();
  if (pendingLoad_.isValid()) page_->load(std::exchange(pendingLoad_, QUrl()));
}

// The view draws into a child widget that it creates with its first page;
// input there counts as the view's own.
void THIWebBrowser::WatchRenderWidget() {
  QWidget* proxy = view_ ? view_->focusProxy() : nullptr;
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
  if (page_) {
    page_->load(url);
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
  if (!page_) return;
  if (!TextSchemeRegistered()) {
    // Without the text scheme (PrepareEnvironment was not called) the text
    // goes in as a data address, which holds up to about 2 MB.
    page_->setContent(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                      IsValidUtf8(text) ? QStringLiteral("text/html;charset=UTF-8")
                                        : QStringLiteral("text/html;charset=windows-1251"),
                      BlankUrl);
    return;
  }
  InstallTextScheme(page_->profile());
  static quint64 lastNumber = 0;
  const quint64 number = ++lastNumber;
  auto shown = std::make_shared<const std::string>(text);
  if (shownNumber_ != 0) Texts().erase(shownNumber_);
  Texts()[number] = shown;
  shown_ = std::move(shown);
  shownNumber_ = number;
  page_->load(TextUrl(number));
}

void THIWebBrowser::LoadingChanged(const QWebEngineLoadingInfo& info) {
  WatchRenderWidget();
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus: textLoading_ = info.url().scheme() == QLatin1String("data"); return;
    case QWebEngineLoadingInfo::LoadSucceededStatus: break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
      if (info.isErrorPage()) break;  // an error page is a document too
      if (doc_ == TDocState::Opening && info.url() == BlankUrl) {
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
  const bool ownText = TextNumber(info.url()) != 0 || (textLoading_ && info.url() == BlankUrl);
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

QWebEnginePage* THIWebBrowser::OpenPopup() {
  auto* popup = new QWebEngineView();
  popup->setAttribute(Qt::WA_DeleteOnClose);
  auto* page = new QWebEnginePage(popup);
  LockDown(page->settings());
  popup->setPage(page);
  popup->resize(view_ ? view_->size() : QSize(640, 480));
  popup->show();
  popups_.emplace_back(popup);
  return page;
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
  if (page_) FireString(onLocation, DisplayToBytes(page_->url().toString()));
}

void THIWebBrowser::Quit() { FireNull(onQuit); }
