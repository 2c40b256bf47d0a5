// What the window says and shows beside the rows: "Открыть базу" tells what
// it loaded, the facts view never keeps an earlier page beside a later title,
// and the failed entries of a walk are saved as an NPC list.
#include <QFileDialog>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "DropListMenu.h"
#include "app_pages.h"

DM_APP_TEST_SETUP()

namespace {

class NotesTest : public WindowDriver {
 protected:
  void SetUp() override { Build("http://127.0.0.1:9/npc/"); }

  // The open dialog confirmed with path, as the user does.
  void Choose(const QString& path) { FireString(schema->BaseDialog->onExecute, path.toStdString()); }
  void Write(const QString& name, const std::string& text) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
};

TEST_F(NotesTest, OpeningAListSaysWhatItLoaded) {
  Write("npc.txt", "\xEF\xBB\xBF/101\r\n\r\n  /102 \n/103\n");
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  const struct {
    const char* what;
    QString path;
    std::string note;  // "%": the path as given
    size_t lines;      // the list's lines afterwards
  } cases[] = {
      {"entries, not blank lines", dir.filePath("npc.txt"), "Открыт список NPC npc.txt: записей 3", 4},
      {"no such file: the list stays", dir.filePath("gone.txt"), "Список NPC не открыт (нет такого файла): %", 4},
      {"a folder: the list stays", dir.filePath("folder"), "Список NPC не открыт (это папка): %", 4},
  };
  for (const auto& c : cases) {
    Choose(c.path);
    std::string note = c.note;
    if (const size_t at = note.find('%'); at != std::string::npos) note.replace(at, 1, c.path.toStdString());
    EXPECT_EQ(Progress(), note) << c.what;
    EXPECT_EQ(schema->BaseList->Lines().size(), c.lines) << c.what;
  }
}

TEST_F(NotesTest, AnEmptyListSaysSo) {
  Write("empty.txt", "\r\n\r\n");
  Choose(dir.filePath("empty.txt"));
  EXPECT_EQ(Progress(), "Открыт список NPC empty.txt: записей 0");
}

// The view's document, read back from the engine.
QString ShownHtml(TClassMainForm_1FEF530& s) {
  QString html;
  bool done = false;
  s.InfoView->View()->page()->toHtml([&](const QString& h) {
    html = h;
    done = true;
  });
  RunUntil([&] { return done; }, 5000);
  return html;
}

TEST_F(NotesTest, APageWithoutFactsEmptiesTheViewBesideItsTitle) {
  DeliverPage(*schema, NpcPage("101"));
  ASSERT_TRUE(RunUntil([&] { return schema->InfoView->View() && ShownHtml(*schema).contains("Level: 101"); }, 20000));

  // A page of another kind: a title, no facts block.
  DeliverPage(*schema, "<html><head><title>Maintenance</title></head><body>back soon</body></html>");
  EXPECT_EQ(LabelText(*schema->TitleLabel), "Maintenance");
  EXPECT_TRUE(RunUntil([&] { return !ShownHtml(*schema).contains("Level: 101"); }, 20000));

  // The next NPC page shows its own facts again.
  DeliverPage(*schema, NpcPage("102"));
  EXPECT_TRUE(RunUntil([&] { return ShownHtml(*schema).contains("Level: 102"); }, 20000));
  EXPECT_EQ(LabelText(*schema->TitleLabel), "NPC 102");
}

TEST_F(NotesTest, FailedEntriesOfAWalkAreSavedAsAList) {
  // Nothing answers on the base address: every page fails at once.
  Write("npc.txt", "/7\n  /8\n\n/9\n");
  Choose(dir.filePath("npc.txt"));
  schema->Walk->Retries = 0;
  SetInterval("10");
  TBoxAnswerer end;
  ClickStart();
  ASSERT_TRUE(WaitForState(THIWalk::TState::Finished));

  const QString path = dir.filePath("failed.txt");
  QString error;
  ASSERT_TRUE(schema->DropListMenu()->SaveFailedTo(path, error)) << error.toStdString();
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll().toStdString(), "/7\n/8\n/9\n");

  // Walked again, the saved list asks for the same pages.
  Choose(path);
  EXPECT_EQ(Progress(), "Открыт список NPC failed.txt: записей 3");
}

TEST_F(NotesTest, SavingFailedEntriesIsOfferedInTheListMenuAndSaysWhenThereAreNone) {
  QListView* list = schema->DropList->ListWidget();
  ASSERT_TRUE(list->actions().contains(schema->DropListMenu()->SaveFailedAction()));
  TBoxAnswerer boxes;
  bool dialog = false;
  TModalAnswerer<QFileDialog> noDialog([&](QFileDialog* d) {
    dialog = true;
    d->reject();
  });
  schema->DropListMenu()->SaveFailedAction()->trigger();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8("В последнем переборе нет неудачных записей."));
  EXPECT_FALSE(dialog);
}

TEST_F(NotesTest, AFailedListThatCannotBeWrittenSaysWhy) {
  QString error;
  EXPECT_FALSE(schema->DropListMenu()->SaveFailedTo(dir.filePath("no/such/folder/failed.txt"), error));
  EXPECT_TRUE(error.startsWith(QString::fromUtf8("Не удалось сохранить файл:"))) << error.toStdString();
}

}  // namespace
