#include "hiWebBrowser.h"

#include <unistd.h>

#include <utility>

#include <QByteArray>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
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
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
         scheme == QLatin1String("about");
}

// The text's bytes as the document reads them, through the stream interface.
QByteArray ReadThroughAdapter(const std::string& text) {
  TMemoryStream stream;
  stream.Write(text.data(), text.size());
  stream.SetPosition(0);
  auto* adapter = new TStreamAdapter(&stream);
  adapter->AddRef();
  QByteArray bytes;
  TStatStg stat;
  if (adapter->Stat(&stat, 0) == S_OK) {
    bytes.resize(static_cast<qsizetype>(stat.cbSize));
    uint32_t got = 0;
    if (adapter->Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &got) != S_OK) got = 0;
    bytes.resize(got);
  }
  adapter->Release();  // the page keeps its own copy of the bytes
  return bytes;
}

}  // namespace

// The page of the view: it turns navigation requests, new-window requests and
// dialogs into the component's handling.
class THIWebPage : public QWebEnginePage {
 public:
  THIWebPage(THIWebBrowser* owner, QObject* parent) : QWebEnginePage(parent), owner_(owner) {
    LockDown(settings());
  }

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
  bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def,
                        QString* result) override {
    return owner_->Silent ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
  }
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old,
                          const QStringList& types) override {
    return owner_->Silent ? QStringList() : QWebEnginePage::chooseFiles(mode, old, types);
  }

 private:
  THIWebBrowser* owner_;
};

void THIWebBrowser::PrepareEnvironment() {
  if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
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
}

void THIWebBrowser::Init() {
  view_ = new QWebEngineView(Parent());
  page_ = new THIWebPage(this, view_);
  view_->setPage(page_);
  SetControl(view_);

  QObject::connect(page_, &QWebEnginePage::linkHovered, view_,
                   [this](const QString& url) { StatusTextChange(DisplayToBytes(url)); });
  QObject::connect(page_, &QWebEnginePage::loadProgress, view_,
                   [this](int progress) { ProgressChange(progress); });
  QObject::connect(page_, &QWebEnginePage::titleChanged, view_,
                   [this](const QString& title) { TitleChange(DisplayToBytes(title)); });
  QObject::connect(page_, &QWebEnginePage::loadingChanged, view_,
                   [this](const QWebEngineLoadingInfo& info) { LoadingChanged(info); });
  QObject::connect(page_, &QWebEnginePage::windowCloseRequested, view_, [this] { Quit(); });

  THIWin::Init();
  WatchRenderWidget();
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
  if (!page_) return false;
  const QUrl target(BytesToDisplay(url));
  if (!target.isValid() || !IsWebScheme(target)) return false;  // nowhere to go
  if (BeforeNavigate(url)) return false;
  page_->load(target);
  return true;
}

void THIWebBrowser::doLoadText(TData& d, uint16_t) {
  const std::string text = ValueToString(d);
  switch (doc_) {
    case TDocState::Ready:
      ShowText(text);
      break;
    case TDocState::Opening:  // the first document is on its way; the latest text wins
      pendingText_ = text;
      hasPendingText_ = true;
      break;
    case TDocState::None:  // nothing shown yet: open an empty document first
      if (!Navigate("about:blank")) break;  // refused: no document to load into
      doc_ = TDocState::Opening;
      pendingText_ = text;
      hasPendingText_ = true;
      break;
  }
}

void THIWebBrowser::ShowText(const std::string& text) {
  if (!page_) return;
  const QByteArray bytes = ReadThroughAdapter(text);
  const QString mime = IsValidUtf8(text) ? QStringLiteral("text/html;charset=UTF-8")
                                         : QStringLiteral("text/html;charset=windows-1251");
  page_->setContent(bytes, mime, BlankUrl);
}

void THIWebBrowser::LoadingChanged(const QWebEngineLoadingInfo& info) {
  WatchRenderWidget();
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      textLoading_ = info.url().scheme() == QLatin1String("data");
      return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      break;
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
  const bool ownText = textLoading_;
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
