#include "WindowSession.h"

#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include "DropListEdit.h"
#include "DropListMenu.h"
#include "Language.h"
#include "ListFigures.h"
#include "ListGuard.h"
#include "Messages.h"
#include "ModalDialog.h"
#include "WalkResume.h"
#include "ZeroValidator.h"
#include "hiMainForm_1FEF530.h"

namespace {

constexpr int kMirrorMs = 500;    // at most this much of a list is lost by a kill
constexpr int kAsidePixels = 32;  // a further window stands this far right of and below the one before

// Moves a window steps times down and right, within the screen it stands on;
// a window that would leave the screen starts again at its top left.
void MoveAside(QWidget& form, int steps) {
  if (form.isMaximized() || form.isFullScreen()) return;
  const QScreen* screen = form.screen();
  const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
  QRect frame = form.frameGeometry();
  for (int i = 0; i < steps; ++i) {
    frame.translate(kAsidePixels, kAsidePixels);
    if (room.isValid() && !room.contains(frame))
      frame.moveTopLeft(room.topLeft() + QPoint(kAsidePixels, kAsidePixels) * (i % 4));
  }
  form.move(frame.topLeft());
}

// The views own no text, so they must be used up before the list changes.
std::vector<std::string_view> LinesOf(const THIListBox& list, int from) {
  std::vector<std::string_view> lines;
  const int count = list.LineCount();
  for (int i = from; i < count; ++i) lines.push_back(list.LineView(i));
  return lines;
}

}  // namespace

TWindowSession::TWindowSession(TClassMainForm_1FEF530& schema, TPlaces places, TWindowSettings::TValues settings)
    : schema_(schema), places_(std::move(places)), settings_(std::move(settings)), recovery_(places_.RecoveryFolder) {
  timer_.setInterval(kMirrorMs);
  connect(&timer_, &QTimer::timeout, this, &TWindowSession::Mirror);
  // The handler captures this, so the destructor has to take it off again.
  closedHandler_ = THIMainForm::OnMainFormClosed([this] { Closed(); });
}

TWindowSession::~TWindowSession() { THIMainForm::RemoveMainFormClosed(closedHandler_); }

std::string TWindowSession::ChooseBaseUrl(const std::string& given, bool wasGiven, TWindowSettings::TValues& settings) {
  if (wasGiven) {
    // Also stored in the settings, so the next save keeps it for starts that give no address.
    settings.BaseUrl = given;
    return given;
  }
  return settings.BaseUrl.value_or(given);
}

TNetCommand TWindowSession::ChooseNet(const TNetCommand& given, TWindowSettings::TValues& settings) {
  if (given.Given) {
    settings.Net = given;
    return given;
  }
  return settings.Net.value_or(TNetCommand{});
}

void TWindowSession::ApplyFields() {
  // A window beside others of this user is told apart by its number.
  number_ = 1 + recovery_.OtherWindows();
  if (number_ > 1) {
    THIMainForm& form = *schema_.MainForm;
    form.Caption += " (" + std::to_string(number_) + ")";
    form.Control()->setWindowTitle(QString::fromStdString(form.Caption));
  }
  if (!places_.KeepSettings) return;
  if (settings_.ListFolder) QDir::setCurrent(*settings_.ListFolder);
  const bool dispatching = DispatchEnabled();
  EnableDispatch();
  if (settings_.IntervalMs)
    FireString(Link<&THIEdit::doText>(schema_.IntervalEdit.get()), std::to_string(*settings_.IntervalMs));
  if (settings_.Zero) FireString(Link<&THIEdit::doText>(schema_.ZeroEdit.get()), *settings_.Zero);
  if (!dispatching) DisableDispatch();
  schema_.DropListMenu()->ReplaceAction()->setChecked(settings_.Replace);
  schema_.DropListMenu()->NamesAction()->setChecked(settings_.Names);
  if (settings_.WalkDone) schema_.WalkResume()->Offer({settings_.WalkList, *settings_.WalkDone, 0});
}

void TWindowSession::Begin() {
  QWidget* form = schema_.MainForm->Control();
  if (places_.KeepSettings && settings_.Geometry) place_.Restore(*form, *settings_.Geometry);
  if (number_ > 1) MoveAside(*form, number_ - 1);
  QString error;
  const bool open = recovery_.Open(error);
  // Restored lines take over the file they came from, so nothing is written again for them.
  const bool adopted = OfferLeft(open);
  if (!open) {
    CannotKeep(error);
    return;
  }
  rewrites_ = schema_.ListGuard()->Rewrites();
  if (!adopted && !recovery_.Rewrite(LinesOf(*schema_.DropList, 0)))
    CannotKeep(
        TrQ("TWindowSession", "%1: запись не удалась").arg(recovery_.LinesPath(QCoreApplication::applicationPid())));
  mirrored_ = schema_.DropList->LineCount();
  timer_.start();
}

void TWindowSession::CannotKeep(const QString& reason) {
  Messages::Warning(Fill(TrQ("TWindowSession", "нет файла восстановления: %1"), {reason.toStdString()}));
  if (warned_) return;
  warned_ = true;  // once: a full disk would say so twice a second
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8("Dropminer"),
                  TrQ("TWindowSession",
                      "Не удаётся вести файл восстановления в папке %1. Если окно закроется не как "
                      "обычно (сбой, завершение процесса), собранные строки SQL пропадут: "
                      "сохраняйте список (Ctrl+S).")
                      .arg(places_.RecoveryFolder),
                  QMessageBox::Ok, schema_.MainForm->Control());
  box.setDetailedText(reason);
  RunModalDialog(box);
}

bool TWindowSession::OfferLeft(bool adopt) {
  std::vector<TRecoveryFile::TLeft> left = recovery_.FindLeft();
  const std::vector<std::string>& header = schema_.DropListEdit()->Header();
  for (TRecoveryFile::TLeft& found : left) {
    // A window that had collected nothing and left no walk has nothing to offer.
    const TListFigures figures = TListFigures::Of(found.Lines, header);
    if (figures.Rows + figures.Failed + figures.Other == 0 && !found.Done) {
      recovery_.Forget(found.Pid);
      continue;
    }
    QString count = TrQ("TWindowSession", "строк: %1").arg(figures.Rows);
    if (figures.Failed > 0) count += TrQ("TWindowSession", ", ошибок: %1").arg(figures.Failed);
    if (figures.Other > 0) count += TrQ("TWindowSession", ", других строк: %1").arg(figures.Other);
    QMessageBox box(
        QMessageBox::Question, QString::fromUtf8("Dropminer"),
        TrQ("TWindowSession",
            "Прошлый сеанс окна закрылся не как обычно. Восстановить его список SQL "
            "(%1)?")
                .arg(count) +
            (found.Done ? TrQ("TWindowSession", "\nНезаконченный перебор можно будет продолжить.") : QString()),
        QMessageBox::Yes | QMessageBox::No, schema_.MainForm->Control());
    box.button(QMessageBox::Yes)->setText(TrQ("TWindowSession", "Восстановить"));
    box.button(QMessageBox::No)->setText(TrQ("TWindowSession", "Не восстанавливать"));
    box.setDefaultButton(QMessageBox::Yes);
    RunModalDialog(box);
    if (box.clickedButton() != box.button(QMessageBox::Yes)) {
      recovery_.SetAside(found.Pid);  // a wrong click loses nothing
      continue;
    }
    schema_.DropListEdit()->PutLines(found.Lines);
    // Shown at its end, the list follows the rows a continued walk adds.
    schema_.DropList->ListWidget()->scrollToBottom();
    schema_.ListGuard()->SetUnsaved(true);
    if (found.Done) schema_.WalkResume()->Offer({found.WalkList, *found.Done, 0});
    const bool adopted = adopt && recovery_.Adopt(found.Pid);
    recovery_.Forget(found.Pid);
    return adopted;  // one window's lines at a time; any other is offered at the next start
  }
  return false;
}

void TWindowSession::Mirror() {
  if (closed_) return;
  if (places_.KeepSettings) KeepFields();
  if (!recovery_.IsOpen()) return;
  const THIListBox& list = *schema_.DropList;
  const int count = list.LineCount();
  const uint64_t rewrites = schema_.ListGuard()->Rewrites();
  bool written = true;
  if (rewrites != rewrites_ || count < mirrored_) {
    rewrites_ = rewrites;
    written = recovery_.Rewrite(LinesOf(list, 0));
  } else if (count > mirrored_) {
    written = recovery_.Append(LinesOf(list, mirrored_));
  }
  mirrored_ = count;
  recovery_.Sync();
  // The lines first: a kill in between repeats a page rather than losing one.
  const std::optional<TWalkResume::TPoint> walk = schema_.WalkResume()->Unfinished();
  written = recovery_.SetWalk(walk ? std::optional<int32_t>(walk->Done) : std::nullopt,
                              walk ? walk->Lines : std::vector<std::string>{}) &&
            written;
  if (!written)
    CannotKeep(
        TrQ("TWindowSession", "%1: запись не удалась").arg(recovery_.LinesPath(QCoreApplication::applicationPid())));
}

void TWindowSession::TakeFields(TWindowSettings::TValues& v) const {
  v.IntervalMs = schema_.StepTimer->Interval < 0 ? 0 : schema_.StepTimer->Interval;
  const QByteArray zero = schema_.ZeroEdit->Edit()->text().toUtf8();
  // A number still being typed ("", "-", "0.") is not kept: the one before it stands.
  const std::string text(zero.constData(), static_cast<size_t>(zero.size()));
  if (TZeroValidator::Takes(text)) v.Zero = text;
  v.Replace = schema_.DropListMenu()->ReplaceAction()->isChecked();
  v.Names = schema_.DropListMenu()->NamesAction()->isChecked();
}

// The settings that shape a walk are kept as soon as they change, so that a
// window that does not close cleanly leaves them too: a walk continued after
// a crash runs at the interval, with the zero-drop text, it had.
void TWindowSession::KeepFields() {
  // Starts from a copy, so the address, folder, place and walk are written back as settings_ holds
  // them. The comparison keeps the half-second tick from rewriting the file when none of the four
  // fields changed.
  TWindowSettings::TValues v = settings_;
  TakeFields(v);
  if (v.IntervalMs == settings_.IntervalMs && v.Zero == settings_.Zero && v.Replace == settings_.Replace &&
      v.Names == settings_.Names)
    return;
  settings_ = std::move(v);
  TWindowSettings(places_.SettingsPath).Save(settings_);
}

void TWindowSession::Closed() {
  if (closed_) return;
  closed_ = true;
  timer_.stop();
  if (places_.KeepSettings) {
    TWindowSettings::TValues& v = settings_;
    QWidget* form = schema_.MainForm->Control();
    TakeFields(v);
    if (schema_.BaseDialog->Dialog() != nullptr) v.ListFolder = QDir::currentPath();
    v.Geometry = form->saveGeometry();
    const std::optional<TWalkResume::TPoint> walk = schema_.WalkResume()->Unfinished();
    v.WalkDone = walk ? std::optional<int32_t>(walk->Done) : std::nullopt;
    v.WalkList = walk ? walk->Lines : std::vector<std::string>{};
    TWindowSettings(places_.SettingsPath).Save(v);
  }
  recovery_.Remove();
}
