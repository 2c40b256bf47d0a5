/*
 * Runs a window's life from construction to closing. Each form joins a shared list and leaves a
 * start-up handler; Start then turns dispatching on and runs the start-up list, where those
 * handlers fire onCreate and set the visibility. Closing goes through CloseRequest, which closes
 * the child forms, then hides a secondary form or, for the main one, ends dispatching and calls
 * the registered close handlers.
 */
#include "hiMainForm.h"

#include <algorithm>
#include <vector>

namespace {

THIMainForm* g_mainForm = nullptr;
std::vector<THIMainForm*> g_forms;  // every living form, in creation order
bool g_mainClosed = false;
std::vector<std::pair<int, std::function<void()>>> g_closeHandlers;
int g_nextCloseHandler = 1;

}  // namespace

std::unique_ptr<TWinView> (*THIMainForm::MakeView)(THIMainForm& form) = nullptr;

THIMainForm::THIMainForm(QWidget* parent, uint8_t unshown) : THIWin(parent) {
  Unshown = unshown;
  MakeViewWith<THIMainForm>(MakeView);
  // Whichever form is constructed while no main form lives becomes the main one, so after the main
  // form's destruction the next new form takes over and MainFormClosed turns false again.
  if (g_mainForm == nullptr) {
    g_mainForm = this;
    isMain_ = true;
    g_mainClosed = false;
  }
  g_forms.push_back(this);
  std::weak_ptr<bool> alive = alive_;
  RegisterStartup([this, alive] {
    if (!alive.expired()) StartupHandler();
  });
}

THIMainForm::~THIMainForm() {
  DropView();
  g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), this), g_forms.end());
  if (g_mainForm == this) g_mainForm = nullptr;
}

bool THIMainForm::MainFormClosed() { return g_mainClosed; }

THIMainForm* THIMainForm::FormAt(size_t index) { return index < g_forms.size() ? g_forms[index] : nullptr; }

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
  // Above 9 sizeable is left unwritten, so the caller must give it a value beforehand.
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
  // A backslash must follow .ini: a.ini\main gives IniFile, while a.ini alone gives UserStore.
  if (positionKey.find(".ini\\") != std::string::npos) return TKeeper::IniFile;
  return TKeeper::UserStore;
}

void THIMainForm::Init() { THIWin::Init(); }

void THIMainForm::Start() {
  // Dispatching goes on first, so that the onCreate events of the start-up handlers reach their
  // links.
  EnableDispatch();
  RunStartup();
}

void THIMainForm::StartupHandler() {
  FireNull(onCreate);
  // Visible is read after onCreate, so a change its chain makes to it still counts.
  if (TView* view = ViewAs<TView>()) view->SetVisible(Visible != 0);
}

void THIMainForm::Close() {
  if (TView* view = ViewAs<TView>()) {
    view->Close();
    return;
  }
  // Without a view there is no window to report back, so the close work is run here directly.
  CloseRequest(false);
}

void THIMainForm::SavePosition() {
  if (TView* view = ViewAs<TView>()) view->SavePosition();
}

void THIMainForm::RestorePosition() {
  if (TView* view = ViewAs<TView>()) view->RestorePosition();
}

bool THIMainForm::CloseRequest(bool fromUser) {
  if (fromUser && AskInteger(dataCloseQuery) != 0) return false;
  // Child forms close without being asked.
  QWidget* control = Control();
  if (control != nullptr) {
    const std::vector<THIMainForm*> forms = g_forms;  // closing may change the list
    for (THIMainForm* f : forms)
      if (f != this && f->Parent() == control) f->Close();
  }
  if (!isMain_) {
    SavePosition();
    if (TView* view = ViewAs<TView>()) view->Hide();
    return false;  // a secondary form only hides
  }
  // The main form's closing events run once: a later request skips this block, but still saves the
  // position and returns true.
  if (!g_mainClosed) {
    FireNull(onClose);
    // Must come after onClose, which would otherwise no longer reach its link.
    DisableDispatch();
    // Set ahead of the handlers, so MainFormClosed already answers true inside them.
    g_mainClosed = true;
    const auto handlers = g_closeHandlers;  // a handler may remove itself
    for (const auto& handler : handlers) handler.second();
  }
  SavePosition();
  return true;
}
