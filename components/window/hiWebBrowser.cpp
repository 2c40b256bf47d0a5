#include "hiWebBrowser.h"

std::unique_ptr<TWinView> (*THIWebBrowser::MakeView)(THIWebBrowser& browser) = nullptr;

THIWebBrowser::THIWebBrowser(QWidget* parent) : THIWin(parent), alive_(std::make_shared<bool>(true)) {
  std::weak_ptr<bool> alive = alive_;
  RegisterStartup([this, alive] {
    if (alive.expired() || URL.empty()) return;
    if (TView* view = ViewAs<TView>()) view->Navigate(URL);
  });
}

THIWebBrowser::~THIWebBrowser() {
  alive_.reset();
  // The view goes before the rest of the component, so that nothing it
  // reports while it is torn down reaches a component that is half gone.
  DropView();
}

QWebEngineView* THIWebBrowser::View() const {
  const TView* view = ViewAs<TView>();
  return view != nullptr ? view->EngineView() : nullptr;
}

void THIWebBrowser::Init() {
  MakeViewWith<THIWebBrowser>(MakeView);
  THIWin::Init();
}

void THIWebBrowser::doLoadText(TData& d, uint16_t) {
  text_ = ValueToString(d);
  if (TView* view = ViewAs<TView>()) view->LoadText(text_);
}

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

void THIWebBrowser::NavigateComplete(const std::string& url) { FireString(onLocation, url); }

void THIWebBrowser::Quit() { FireNull(onQuit); }
