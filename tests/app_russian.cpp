// Qt's own texts in the program's language: the translation that the
// program installs at start, and English when it is missing.
#include <QDialogButtonBox>
#include <QFileDialog>

#include "app_support.h"

namespace {

// The button texts of a Yes/No box and of an open dialog, without the
// keyboard accelerator marks.
QStringList StandardTexts() {
  QStringList texts;
  QMessageBox box(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
  texts << box.button(QMessageBox::Yes)->text() << box.button(QMessageBox::No)->text();
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const auto* buttons = dialog.findChild<QDialogButtonBox*>();
  texts << buttons->button(QDialogButtonBox::Open)->text() << buttons->button(QDialogButtonBox::Cancel)->text();
  for (QString& t : texts) t.remove(u'&');
  return texts;
}

// One process, so the order matters: first the missing translation, then the
// installed one.
TEST(QtTranslation, MissingTranslationKeepsEnglishThenInstalledOneGivesRussian) {
  QTemporaryDir empty;
  EXPECT_FALSE(InstallQtTranslation(empty.path()));
  EXPECT_EQ(StandardTexts(), (QStringList{"Yes", "No", "Open", "Cancel"}));

  if (!QFile::exists(QtTranslationsFolder() + "/qtbase_ru.qm"))
    GTEST_SKIP() << "Qt's Russian translation is not installed (qt6-translations-l10n)";
  EXPECT_TRUE(InstallQtTranslation(QtTranslationsFolder()));
  EXPECT_EQ(StandardTexts(), (QStringList{"Да", "Нет", "Открыть", "Отмена"}));
  // The web view's menu, from the web engine's own translation.
  if (QFile::exists(QtTranslationsFolder() + "/qtwebengine_ru.qm")) {
    EXPECT_EQ(QCoreApplication::translate("RenderViewContextMenuQt", "Reload"), QString::fromUtf8("Перезагрузить"));
  }
  EXPECT_TRUE(InstallQtTranslation(QtTranslationsFolder())) << "a second call keeps the one installed";
}

}  // namespace

DM_APP_TEST_SETUP()
