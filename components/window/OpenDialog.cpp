// The open-file dialog: a QFileDialog that keeps its title, start folder,
// owner and filter choice from one opening to the next.
#include "hiODialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include "DisplayText.h"
#include "ModalDialog.h"
#include "WindowViews.h"

namespace {

std::vector<std::string> SplitFilter(const std::string& filter) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < filter.size(); ++i) {
    // The first character is never a separator.
    if (filter[i] == '|' && i > 0)
      parts.emplace_back();
    else
      parts.back() += filter[i];
  }
  return parts;
}

// "*.txt; *.log" -> "*.txt *.log". "*.*" stands for every file, so it
// becomes "*", which also matches names without a dot.
QString QtPatterns(const std::string& pattern) {
  QStringList out;
  for (const QString& p : BytesToDisplay(pattern).split(u';', Qt::SkipEmptyParts)) {
    const QString t = p.trimmed();
    if (t.isEmpty()) continue;
    out << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
  }
  return out.join(u' ');
}

}  // namespace

QStringList THIODialog::NameFilters(const std::string& filter) {
  QStringList filters;
  const std::vector<std::string> parts = SplitFilter(filter);
  // Entries are description/pattern pairs; the list ends at the first empty part.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() || parts[i + 1].empty()) break;
    const QString patterns = QtPatterns(parts[i + 1]);
    if (patterns.isEmpty()) break;
    filters << BytesToDisplay(parts[i]) + QStringLiteral(" (") + patterns + u')';
  }
  return filters;
}

namespace {

class TOpenDialog : public THIODialog::TView {
 public:
  explicit TOpenDialog(const THIODialog& owner) {
    auto* dialog = new QFileDialog(static_cast<QWidget*>(OwnerWindow()));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name need not exist.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowTitle(BytesToDisplay(owner.Title));
    startDir_ = QFile::decodeName(QByteArray::fromStdString(owner.StartDir.empty() ? "." : owner.StartDir));
    filters_ = THIODialog::NameFilters(owner.Filter);
    if (!filters_.isEmpty()) dialog->setNameFilters(filters_);
    dialog_ = dialog;
  }
  ~TOpenDialog() override { delete dialog_.data(); }

  QFileDialog* Dialog() const override { return dialog_.data(); }

  TResult Run(const std::string& name, std::string& path) override {
    if (!dialog_) return TResult::Gone;
    QFileDialog& dialog = *dialog_;
    // A relative start folder is taken in the current folder at each opening,
    // which a confirmed opening makes the chosen file's folder.
    dialog.setDirectory(QDir::current().absoluteFilePath(startDir_));
    // The filter picked at the last confirmed opening; a change made in a
    // cancelled opening does not count.
    if (filterIndex_ < filters_.size()) dialog.selectNameFilter(filters_[filterIndex_]);
    dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(name)));

    const bool confirmed = RunModalDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!dialog_) return TResult::Gone;  // the owner went away while the dialog was open
    if (!confirmed) return TResult::Cancelled;
    filterIndex_ = std::max<qsizetype>(0, filters_.indexOf(dialog.selectedNameFilter()));
    const QString chosen = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    QDir::setCurrent(QFileInfo(chosen).absolutePath());
    path = QFile::encodeName(chosen).toStdString();
    return TResult::Confirmed;
  }

 private:
  QPointer<QFileDialog> dialog_;
  QStringList filters_;
  QString startDir_;     // StartDir at the first opening
  int filterIndex_ = 0;  // the entry picked at the last confirmed opening
};

}  // namespace

std::unique_ptr<THIODialog::TView> MakeOpenDialog(THIODialog& dialog) { return std::make_unique<TOpenDialog>(dialog); }
