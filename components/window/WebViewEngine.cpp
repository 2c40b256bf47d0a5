// The engine side of the web view: a Qt WebEngine view, its page and the
// scheme that serves the texts it is given. Built as a module of its own and
// loaded by the component; see WebViewModule.h.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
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

// The script that puts a later text into the text document already shown:
// its markup replaces the document's, the view goes back to the top, and the
// new title is the answer. It runs in the application's own script world;
// the page's world keeps scripts off, so nothing in the markup runs: markup
// put in this way starts no <script>, and its inline handlers would run in
// the page's world. The text goes in as a JSON string literal, never as
// script text of its own.
QString PutTextScript(const std::string& text) {
  QString html = BytesToDisplay(text);
  // A load drops a leading byte order mark; so does this route.
  if (html.startsWith(QChar(0xFEFF))) html.remove(0, 1);
  const QByteArray literal = QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact);
  return QStringLiteral(
             "(function (html) {"
             " var root = document.documentElement;"
             " if (!root) return null;"
             " root.innerHTML = html;"
             " window.scrollTo(0, 0);"
             " return document.title;"
             "})(") +
         QString::fromUtf8(literal) + QStringLiteral("[0])");
}

// True when the text may hold a <meta http-equiv>: what such an element sets
// (a refresh on its way, a content policy) stays with the document after its
// markup is gone, so the text after it needs a new document. Told from the
// bytes, erring on the side of a new document.
bool HoldsHttpEquiv(const std::string& text) {
  static constexpr std::string_view kName = "http-equiv";
  return std::search(text.begin(), text.end(), kName.begin(), kName.end(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         }) != text.end();
}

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
    // A reload of the text shown is no navigation: the same document comes
    // again, with the text its address serves now.
    if (type == NavigationTypeReload && TextNumber(url) != 0 && url == this->url()) return true;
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
  void LoadingChanged(const QWebEngineLoadingInfo& info);
  void TitleChanged(const QString& title);
  bool ShowsOwnText() const;
  void LoadText(std::shared_ptr<const std::string> text);
  void PutText(std::shared_ptr<const std::string> text);
  void TextPut(quint64 serial, const QVariant& title);

  TWebViewOwner* owner_;
  QPointer<QWebEngineView> view_;
  TWebPage* page_ = nullptr;                  // owned by the view
  std::shared_ptr<const std::string> shown_;  // the text the document shows
  quint64 shownNumber_ = 0;
  bool textShown_ = false;   // the document is the text of shownNumber_, once nothing loads
  bool keepsState_ = false;  // a text it showed set what outlives its markup
  quint64 putSerial_ = 0;    // the latest text put into the shown document
  bool putPending_ = false;  // ... and it is not in yet
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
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
  QObject::connect(page_, &QWebEnginePage::titleChanged, view_, [this](const QString& title) { TitleChanged(title); });
  QObject::connect(page_, &QWebEnginePage::loadingChanged, view_,
                   [this](const QWebEngineLoadingInfo& info) { LoadingChanged(info); });
  QObject::connect(page_, &QWebEnginePage::windowCloseRequested, view_, [this] { owner_->Quit(); });
}

TEngineView::~TEngineView() {
  // A text still being put in is answered when the page goes; nobody is
  // told of it any more.
  alive_.reset();
  for (const QPointer<QWebEngineView>& popup : popups_) delete popup.data();
  // The view goes before the rest, so that nothing it reports while it is
  // torn down reaches a component that is half gone.
  if (page_ && view_) QObject::disconnect(page_, nullptr, nullptr, nullptr);
  page_ = nullptr;
  delete view_.data();
  if (shownNumber_ != 0) Texts().erase(shownNumber_);
}

void TEngineView::LoadingChanged(const QWebEngineLoadingInfo& info) {
  const quint64 number = TextNumber(info.url());
  const bool ours = number != 0 && number == shownNumber_;
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      // Another document is on its way; a text still being put into the
      // old one is moot.
      if (!ours) textShown_ = false;
      putPending_ = false;
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus: textShown_ = ours && !info.isErrorPage(); break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
      if (ours) textShown_ = false;  // the text's document is not whole
      break;
  }
  owner_->LoadChanged({StatusOf(info.status()), info.url(), info.isErrorPage(), number != 0});
}

void TEngineView::TitleChanged(const QString& title) {
  const bool ownText = TextNumber(page_->url()) != 0;
  // While a text is put into the shown document, the engine reports the
  // titles its markup passes through; the text's own title follows when it
  // is in.
  if (ownText && putPending_) return;
  // A text without a title is titled by the engine with its address, which
  // is the view's own business: such a text has an empty title.
  if (ownText && title == page_->url().toString()) {
    owner_->TitleChange(std::string());
    return;
  }
  owner_->TitleChange(DisplayToBytes(title));
}

// The view shows the document of the latest text, loaded whole, and nothing
// else loads: a new text can go into that document.
bool TEngineView::ShowsOwnText() const {
  return textShown_ && !keepsState_ && !page_->isLoading() && TextNumber(page_->url()) == shownNumber_;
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
  auto shown = std::make_shared<const std::string>(text);
  // Opening a new document costs the engine several times what putting the
  // text into the shown one does.
  if (ShowsOwnText()) {
    PutText(std::move(shown));
  } else {
    LoadText(std::move(shown));
  }
}

void TEngineView::LoadText(std::shared_ptr<const std::string> text) {
  static quint64 lastNumber = 0;
  const quint64 number = ++lastNumber;
  if (shownNumber_ != 0) Texts().erase(shownNumber_);
  Texts()[number] = text;
  shown_ = std::move(text);
  shownNumber_ = number;
  keepsState_ = HoldsHttpEquiv(*shown_);
  textShown_ = true;
  putPending_ = false;
  page_->load(TextUrl(number));
}

// The shown document's address now serves the new text, so that a reload
// shows it too.
void TEngineView::PutText(std::shared_ptr<const std::string> text) {
  Texts()[shownNumber_] = text;
  shown_ = std::move(text);
  keepsState_ = HoldsHttpEquiv(*shown_);
  const quint64 serial = ++putSerial_;
  putPending_ = true;
  std::weak_ptr<bool> alive = alive_;
  page_->runJavaScript(PutTextScript(*shown_), QWebEngineScript::ApplicationWorld,
                       [this, alive, serial](const QVariant& title) {
                         if (!alive.expired()) TextPut(serial, title);
                       });
}

// The text is in: the component hears what a load of it would have told.
// A text that a later one overtook before it was in tells nothing.
void TEngineView::TextPut(quint64 serial, const QVariant& title) {
  if (!putPending_ || serial != putSerial_) return;
  putPending_ = false;
  if (title.typeId() != QMetaType::QString) {
    // The document took no text (it had no root, or the script did not
    // run): the text goes in as a document of its own.
    LoadText(shown_);
    return;
  }
  owner_->ProgressChange(0);
  owner_->TitleChange(std::string());
  const QString text = title.toString();
  if (!text.isEmpty()) owner_->TitleChange(DisplayToBytes(text));
  owner_->ProgressChange(100);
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
