#include "WindowParts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "AddressNote.h"
#include "DropListEdit.h"
#include "DropListMenu.h"
#include "FactsFollow.h"
#include "ListFigures.h"
#include "ListGuard.h"
#include "ListNote.h"
#include "WalkAgainAsk.h"
#include "WalkResume.h"
#include "WindowAccess.h"
#include "WindowGrowth.h"
#include "ZeroValidator.h"

TWindowParts::TWindowParts(TClassMainForm_1FEF530& schema) {
  TClassMainForm_1FEF530& s = schema;
  // Getting the SQL out of the window: a context menu and keys on the list.
  DropListMenu = std::make_unique<TDropListMenu>(s);
  // The window's side of the list: what is unsaved, the question at close,
  // deleting and clearing lines.
  ListGuard = std::make_unique<TListGuard>(*s.MainForm, *s.Walk, *DropListMenu);
  DropListEdit = std::make_unique<TDropListEdit>(*s.DropList, *ListGuard, s.DropList->Strings);
  s.DropList->onChange = Link<&TListGuard::doChange>(ListGuard.get());
  // The drop file replaces every line: the guard hears of it on the way.
  s.Delivered->onLoad = Link<&TListGuard::doLoad>(ListGuard.get());
  ListGuard->onLoad = Link<&THIListBox::doLoad>(s.DropList.get(), 4);
  s.MainForm->dataCloseQuery = Link<&TListGuard::varCloseQuery>(ListGuard.get());
  // A walk that did not end can go on where it stopped.
  WalkResume = std::make_unique<TWalkResume>(*s.Walk, *s.BaseList, s.MainForm->Control());
  s.Walk->onCaption = Link<&TWalkResume::doCaption>(WalkResume.get());
  WalkResume->onCaption = Link<&THIButton::doCaption>(s.StartButton.get());
  s.Walk->onStopped = Link<&TWalkResume::doRefresh>(WalkResume.get());
  // The list chosen says what it brought, on its way to the list and the resume button.
  ListNote = std::make_unique<TListNote>(*s.BaseList);
  s.BaseDialog->onExecute = Link<&TListNote::doOpen>(ListNote.get());
  ListNote->onOpen = Link<&THIStrList::doLoad>(s.BaseList.get(), 4);
  s.BaseList->onLoad = Link<&TListNote::doLoaded>(ListNote.get());
  ListNote->onLoaded = Link<&TWalkResume::doRefresh>(WalkResume.get());
  ListNote->onNote = Link<&THILabel::doText>(s.ProgressLabel.get());
  // A continued walk counts the rows and failed pages of the whole list shown.
  WalkResume->ShownFigures = [this, &s] {
    const TListFigures f = TListFigures::Of(s.ScriptLines(), DropListEdit->Header());
    return std::pair<int32_t, int32_t>(f.Rows, f.Failed);
  };
  // Going on after a stop by the walk itself fetches the pages of that stop
  // again: the lines they added go first, when the list still ends with them.
  WalkResume->DropLastLines = [this, &s](const std::vector<std::string>& lines) {
    const int count = s.DropList->LineCount();
    const int n = static_cast<int>(lines.size());
    if (n == 0 || n > count - DropListEdit->HeaderRows()) return;
    for (int i = 0; i < n; ++i)
      if (s.DropList->LineView(count - n + i) != lines[static_cast<size_t>(i)]) return;
    std::vector<std::string> kept;
    kept.reserve(static_cast<size_t>(count - n));
    for (int i = 0; i < count - n; ++i) kept.push_back(s.DropList->LineText(i));
    DropListEdit->PutLines(kept);
  };
  // Walking NPCs again whose lines are in the list asks first.
  WalkAgainAsk = std::make_unique<TWalkAgainAsk>(*s.Walk, *s.BaseList, *s.DropList, *DropListEdit, s.BaseUrl(),
                                                 s.MainForm->Control());
  s.StartButton->onClick = Link<&TWalkAgainAsk::doWalk>(WalkAgainAsk.get());
  WalkAgainAsk->onWalk = Link<&THIWalk::doWalk>(s.Walk.get());
  // An address that gives no page says so.
  AddressNote = std::make_unique<TAddressNote>(*s.Walk, s.BaseUrl());
  s.UrlHub->SetOutCount(3);
  s.UrlHub->onEvent[2] = Link<&TAddressNote::doAddress>(AddressNote.get());
  AddressNote->onNote = Link<&THILabel::doText>(s.ProgressLabel.get());
  // The facts shown are the page's whose title is shown, or none: a page
  // without facts empties the view.
  FactsFollow = std::make_unique<TFactsFollow>();
  s.PageHub->SetOutCount(4);
  s.PageHub->onEvent[0] = Link<&TFactsFollow::doPage>(FactsFollow.get());
  s.PageHub->onEvent[1] = Link<&THIConvertor::doConvert>(s.InfoText.get());
  s.PageHub->onEvent[2] = Link<&TFactsFollow::doPageEnd>(FactsFollow.get());
  s.PageHub->onEvent[3] = Link<&THIConvertor::doConvert>(s.TitleText.get());
  s.CutPatchInfo->onResult = Link<&TFactsFollow::doFacts>(FactsFollow.get());
  FactsFollow->onFacts = Link<&THIWebBrowser::doLoadText>(s.InfoView.get(), 4);
  // A bigger window gives the list and the web view the room.
  Growth = std::make_unique<TWindowGrowth>(s.MainForm->Control(), QSize(s.MainForm->Width, s.MainForm->Height));
  Growth->Add(s.DropList->Control(), TWindowGrowth::TRole::GrowsLeft);
  Growth->Add(s.InfoView->Control(), TWindowGrowth::TRole::GrowsRight);
  Growth->Add(s.NoteLabel->Control(), TWindowGrowth::TRole::MovesDown);
  Growth->Add(WalkResume->Button(), TWindowGrowth::TRole::MovesDown);
  // Tab in the order of the layout, names for screen readers, a smallest size.
  Access = std::make_unique<TWindowAccess>(s, WalkResume->Button());
  // A minus sign or a letter would become the largest interval there is.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), s.IntervalEdit->Edit());
  s.IntervalEdit->Edit()->setValidator(digits);
  // Letters would turn every zero-drop row into a comment line.
  s.ZeroEdit->Edit()->setValidator(new TZeroValidator(s.ZeroEdit->Edit()));
}

// The members go in reverse order: the menu, which the others use, last.
TWindowParts::~TWindowParts() = default;

std::unique_ptr<TClassMainForm_1FEF530> MakeWindowSchema(std::string baseUrl) {
  auto schema = std::make_unique<TClassMainForm_1FEF530>(std::move(baseUrl), TSchemaMode::Window);
  schema->AttachWindowParts(new TWindowParts(*schema), [](TWindowParts* parts) { delete parts; });
  return schema;
}

TDropListMenu* TClassMainForm_1FEF530::DropListMenu() const {
  return windowParts_ ? windowParts_->DropListMenu.get() : nullptr;
}
TListGuard* TClassMainForm_1FEF530::ListGuard() const { return windowParts_ ? windowParts_->ListGuard.get() : nullptr; }
TDropListEdit* TClassMainForm_1FEF530::DropListEdit() const {
  return windowParts_ ? windowParts_->DropListEdit.get() : nullptr;
}
TWalkResume* TClassMainForm_1FEF530::WalkResume() const {
  return windowParts_ ? windowParts_->WalkResume.get() : nullptr;
}
TWindowAccess* TClassMainForm_1FEF530::WindowAccess() const {
  return windowParts_ ? windowParts_->Access.get() : nullptr;
}
TWalkAgainAsk* TClassMainForm_1FEF530::WalkAgainAsk() const {
  return windowParts_ ? windowParts_->WalkAgainAsk.get() : nullptr;
}
