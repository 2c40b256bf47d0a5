#include "hiODialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "DisplayText.h"
#include "ModalDialog.h"

namespace {

// The name field of the dialog takes at most this many bytes of a name.
constexpr size_t kMaxNameBytes = 261;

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

THIODialog::THIODialog() = default;

THIODialog::~THIODialog() { delete dialog_.data(); }

QFileDialog* THIODialog::Dialog() const { return dialog_.data(); }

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

void THIODialog::MakeDialog() {
  auto* dialog = new QFileDialog(static_cast<QWidget*>(OwnerWindow()));
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name need not exist.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setWindowTitle(BytesToDisplay(Title));
  startDir_ = QFile::decodeName(QByteArray::fromStdString(StartDir.empty() ? "." : StartDir));
  filters_ = NameFilters(Filter);
  if (!filters_.isEmpty()) dialog->setNameFilters(filters_);
  dialog_ = dialog;
}

void THIODialog::doExecute(TData& d, uint16_t) {
  if (!dialog_) MakeDialog();
  std::string name = ReadTextPoint(d, dataFileName, FileName);
  if (name.size() > kMaxNameBytes) name.resize(kMaxNameBytes);

  QFileDialog& dialog = *dialog_;
  // A relative start folder is taken in the current folder at each opening,
  // which a confirmed opening makes the chosen file's folder.
  dialog.setDirectory(QDir::current().absoluteFilePath(startDir_));
  // The filter picked at the last confirmed opening; a change made in a
  // cancelled opening does not count.
  if (filterIndex_ < filters_.size()) dialog.selectNameFilter(filters_[filterIndex_]);
  dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(name)));

  const bool confirmed = RunModalDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  if (!dialog_) return;  // the owner went away while the dialog was open
  if (!confirmed) {
    SetTailNull(d, onCancel);
    return;
  }
  filterIndex_ = std::max<qsizetype>(0, filters_.indexOf(dialog.selectedNameFilter()));
  const QString path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
  QDir::setCurrent(QFileInfo(path).absolutePath());
  SetTailString(d, onExecute, QFile::encodeName(path).toStdString());
}
