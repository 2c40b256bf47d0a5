// The engine side of the web view: a Qt WebEngine view, its page and the
// scheme that serves the texts it is given. Built as a module of its own and
// loaded by the component; see WebViewModule.h.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <QUrl>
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
#include "WebViewModule.h"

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

// The scheme is registered once, when the module is loaded: that is before
// the engine starts, which is all the engine asks.
void RegisterTextScheme() {
  if (TextSchemeRegistered()) return;
  QWebEngineUrlScheme scheme(kTextScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  QWebEngineUrlScheme::registerScheme(scheme);
}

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

TWebViewOwner::TLoadStatus StatusOf(QWebEngineLoadingInfo::LoadStatus status) {
  switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus: return TWebViewOwner::TLoadStatus::Started;
    case QWebEngineLoadingInfo::LoadSucceededStatus: return TWebViewOwner::TLoadStatus::Succeeded;
    case QWebEngineLoadingInfo::LoadStoppedStatus: return TWebViewOwner::TLoadStatus::Stopped;
    case QWebEngineLoadingInfo::LoadFailedStatus: break;
  }
  return TWebViewOwner::TLoadStatus::Failed;
}

// The page of the view: it turns navigation requests, new-window requests and
// dialogs into the component's handling.
class TWebPage : public QWebEnginePage {
 public:
  using TOpenPopup = std::function<QWebEnginePage*()>;
  TWebPage(TWebViewOwner* owner, TOpenPopup openPopup, QObject* parent)
      : QWebEnginePage(parent), owner_(owner), openPopup_(std::move(openPopup)) {
    LockDown(settings());
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override {
    // Typed navigations are the component's own: a text it shows (a data
    // address) or an address it has checked already.
    if (type == NavigationTypeTyped) return true;
    const bool vetoed = owner_->BeforeNavigate(DisplayToBytes(url.toString()));
    return !vetoed && IsWebScheme(url);
  }

  QWebEnginePage* createWindow(WebWindowType) override {
    if (owner_->NewWindow()) return nullptr;
    return openPopup_();
  }

  void javaScriptAlert(const QUrl& origin, const QString& msg) override {
    if (!owner_->SilentView()) QWebEnginePage::javaScriptAlert(origin, msg);
  }
  bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
    return owner_->SilentView() ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
  }
  bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def, QString* result) override {
    return owner_->SilentView() ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
  }
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old, const QStringList& types) override {
    return owner_->SilentView() ? QStringList() : QWebEnginePage::chooseFiles(mode, old, types);
  }

 private:
  TWebViewOwner* owner_;
  TOpenPopup openPopup_;
};

class TEngineView final : public TWebViewEngine {
 public:
  TEngineView(QWidget* parent, TWebViewOwner* owner);
  ~TEngineView() override;
  TEngineView(const TEngineView&) = delete;
  TEngineView& operator=(const TEngineView&) = delete;

  QWidget* Widget() override { return view_.data(); }
  QWebEngineView* View() override { return view_.data(); }
  QWidget* RenderWidget() override { return view_ ? view_->focusProxy() : nullptr; }
  void Load(const QUrl& url) override {
    if (page_) page_->load(url);
  }
  void ShowText(const std::string& text) override;
  QUrl Url() const override { return page_ ? page_->url() : QUrl(); }

 private:
  QWebEnginePage* OpenPopup();

  TWebViewOwner* owner_;
  QPointer<QWebEngineView> view_;
  TWebPage* page_ = nullptr;                  // owned by the view
  std::shared_ptr<const std::string> shown_;  // the text the document shows
  quint64 shownNumber_ = 0;
  std::vector<QPointer<QWebEngineView>> popups_;
};

TEngineView::TEngineView(QWidget* parent, TWebViewOwner* owner) : owner_(owner), view_(new QWebEngineView(parent)) {
  page_ = new TWebPage(
      owner_, [this] { return OpenPopup(); }, view_);
  view_->setPage(page_);
  QObject::connect(page_, &QWebEnginePage::linkHovered, view_,
                   [this](const QString& url) { owner_->StatusTextChange(DisplayToBytes(url)); });
  QObject::connect(page_, &QWebEnginePage::loadProgress, view_,
                   [this](int progress) { owner_->ProgressChange(progress); });
  QObject::connect(page_, &QWebEnginePage::titleChanged, view_,
                   [this](const QString& title) { owner_->TitleChange(DisplayToBytes(title)); });
  QObject::connect(page_, &QWebEnginePage::loadingChanged, view_, [this](const QWebEngineLoadingInfo& info) {
    owner_->LoadChanged({StatusOf(info.status()), info.url(), info.isErrorPage(), TextNumber(info.url()) != 0});
  });
  QObject::connect(page_, &QWebEnginePage::windowCloseRequested, view_, [this] { owner_->Quit(); });
}

TEngineView::~TEngineView() {
  for (const QPointer<QWebEngineView>& popup : popups_) delete popup.data();
  // The view goes before the rest, so that nothing it reports while it is
  // torn down reaches a component that is half gone.
  if (page_ && view_) QObject::disconnect(page_, nullptr, nullptr, nullptr);
  page_ = nullptr;
  delete view_.data();
  if (shownNumber_ != 0) Texts().erase(shownNumber_);
}

void TEngineView::ShowText(const std::string& text) {
  if (!page_) return;
  if (!TextSchemeRegistered()) {
    // Without the text scheme the text goes in as a data address, which
    // holds up to about 2 MB.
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

QWebEnginePage* TEngineView::OpenPopup() {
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

}  // namespace

extern "C" Q_DECL_EXPORT TWebViewEngine* dm_make_web_view(QWidget* parent, TWebViewOwner* owner) {
  RegisterTextScheme();
  return new TEngineView(parent, owner);
}
