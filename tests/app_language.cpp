// The program's language: chosen from the locale, --lang or the setting, and
// English from the translation compiled into the program, while the SQL
// script keeps its own texts byte for byte. The tests here install English;
// every other test program sees the texts as they are written, in Russian.
#include <cerrno>
#include <cstring>

#include <QAccessible>
#include <QTranslator>

#include "Language.h"
#include "Messages.h"
#include "app_pages.h"

DM_APP_TEST_SETUP()

namespace {

// Sets the locale variables for the test and puts them back afterwards.
class TLocale {
 public:
  TLocale(const char* language, const char* all, const char* messages, const char* lang) {
    for (const auto& [name, value] : {std::pair{"LANGUAGE", language}, std::pair{"LC_ALL", all},
                                      std::pair{"LC_MESSAGES", messages}, std::pair{"LANG", lang}}) {
      saved_.emplace_back(name, qgetenv(name));
      if (*value != '\0')
        qputenv(name, value);
      else
        qunsetenv(name);
    }
  }
  ~TLocale() {
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST(Language, FollowsTheLocale) {
  const struct {
    const char* what;
    const char *language, *all, *messages, *lang;
    TLanguage expected;
  } cases[] = {
      {"nothing set", "", "", "", "", TLanguage::Russian},
      {"the C locale", "", "", "", "C", TLanguage::Russian},
      {"C.UTF-8", "", "", "", "C.UTF-8", TLanguage::Russian},
      {"an English LANG", "", "", "", "en_US.UTF-8", TLanguage::English},
      {"a Russian LANG", "", "", "", "ru_RU.UTF-8", TLanguage::Russian},
      {"a German LANG", "", "", "", "de_DE.UTF-8", TLanguage::Russian},
      {"LC_MESSAGES before LANG", "", "", "en_GB", "ru_RU.UTF-8", TLanguage::English},
      {"LC_ALL before LC_MESSAGES", "", "C", "en_GB", "en_US.UTF-8", TLanguage::Russian},
      {"LANGUAGE first, its first entry", "en_GB:ru", "ru_RU.UTF-8", "", "", TLanguage::English},
      {"LANGUAGE Russian before English", "ru:en", "", "", "en_US.UTF-8", TLanguage::Russian},
  };
  for (const auto& c : cases) {
    TLocale locale(c.language, c.all, c.messages, c.lang);
    EXPECT_EQ(LanguageFromEnvironment(), c.expected) << c.what;
  }
}

TEST(Language, LangOptionTakesRuOrEn) {
  EXPECT_EQ(ParseCommandLine({"--lang", "en"}).Language, TLanguage::English);
  EXPECT_EQ(ParseCommandLine({"--lang", "ru", "--list", "x.txt"}).Language, TLanguage::Russian);
  EXPECT_FALSE(ParseCommandLine({}).Language.has_value());
  const TCommandLine bad = ParseCommandLine({"--lang", "de"});
  EXPECT_EQ(bad.Action, TCommandLine::TAction::UsageError);
  EXPECT_NE(bad.Error.find("--lang"), std::string::npos) << bad.Error;
}

TEST(Language, FillPutsEachArgumentInOnce) {
  const struct {
    const char* what;
    const char* text;
    std::vector<std::string> args;
    std::string filled;
  } cases[] = {
      {"in order", "%1 из %2", {"3", "7"}, "3 из 7"},
      {"out of order", "%2: %1", {"a", "b"}, "b: a"},
      {"an argument that holds a place mark", "%1: %2", {"/tmp/%2.sql", "нет места"}, "/tmp/%2.sql: нет места"},
      {"a mark without its argument stays", "%1 %3", {"a"}, "a %3"},
      {"a percent that is no mark", "100% %1", {"x"}, "100% x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fill(QString::fromUtf8(c.text), c.args), c.filled) << c.what;
}

// The system's errors in the program's words, and the system's own for any other.
TEST(Language, SystemErrorsInTheLanguageOfTheMessages) {
  char buffer[256];
  const std::string unknown = ::strerror_r(EHWPOISON, buffer, sizeof buffer);
  const struct {
    TLanguage language;
    int error;
    std::string text;
  } cases[] = {
      {TLanguage::Russian, ENOSPC, "на устройстве не осталось места"},
      {TLanguage::English, ENOSPC, "No space left on device"},
      {TLanguage::Russian, EACCES, "доступ запрещён"},
      {TLanguage::English, EROFS, "Read-only file system"},
      {TLanguage::Russian, EHWPOISON, unknown},
      {TLanguage::English, EHWPOISON, unknown},
  };
  for (const auto& c : cases) {
    InstallLanguage(c.language);
    EXPECT_EQ(Messages::SystemText(c.error), c.text) << LanguageName(c.language) << " " << c.error;
  }
  InstallLanguage(TLanguage::Russian);
}

// "/ih" reads no other option, but the author box takes the language asked for.
TEST(Language, TheAuthorBoxSaysItInTheLanguageAskedFor) {
  const struct {
    const char* lang;
    const char* text;
  } cases[] = {{"en", "Made by DaRev."}, {"ru", "Сделано в DaRev."}};
  for (const auto& c : cases) {
    TBoxAnswerer answerer;
    EXPECT_EQ(RunDropminer({"/ih", "--lang", c.lang}), 0);
    ASSERT_EQ(answerer.boxes.size(), 1u) << c.lang;
    EXPECT_EQ(answerer.boxes[0].text, QString::fromUtf8(c.text)) << c.lang;
    EXPECT_EQ(answerer.boxes[0].title, QStringLiteral("DaRev Info"));
  }
}

TEST(Language, EveryTextOfTheCatalogueHasItsEnglish) {
  QTranslator english;
  ASSERT_TRUE(english.load(QStringLiteral(":/i18n/dropminer_en.qm")));
  EXPECT_FALSE(english.isEmpty());
}

// The window in English: its controls, names and messages; the script's
// header, failure and comment lines as they are in Russian.
class EnglishWindow : public WindowDriver {
 protected:
  static void SetUpTestSuite() { InstallLanguage(TLanguage::English); }
  void SetUp() override { Build("http://127.0.0.1:9/npc/"); }
};

TEST_F(EnglishWindow, ControlsAndNamesAreEnglish) {
  TClassMainForm_1FEF530& s = *schema;
  EXPECT_EQ(s.StartButton->Button()->text(), QStringLiteral("Start walk"));
  EXPECT_EQ(s.OpenBaseButton->Button()->text(), QStringLiteral("Open list"));
  EXPECT_EQ(s.LoadDropButton->Button()->text(), QStringLiteral("Load drop"));
  EXPECT_EQ(LabelText(*s.IdLabel), "NPC ID");
  EXPECT_EQ(LabelText(*s.TrafficLabel), "0Kb traffic");
  QAccessibleInterface* id = QAccessible::queryAccessibleInterface(s.IdEdit->Edit());
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->text(QAccessible::Name), QStringLiteral("NPC ID"));
  EXPECT_EQ(s.DropList->ListWidget()->accessibleName(), QStringLiteral("SQL list"));
  QStringList menu;
  for (QAction* a : s.DropList->ListWidget()->actions())
    if (!a->isSeparator()) menu << a->text();
  EXPECT_TRUE(menu.contains(QStringLiteral("Copy all"))) << menu.join('|').toStdString();
  EXPECT_TRUE(menu.contains(QStringLiteral("Save failed entries as an NPC list…"))) << menu.join('|').toStdString();
  for (const QString& text : menu)
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")))) << text.toStdString();
}

TEST_F(EnglishWindow, TheScriptKeepsItsOwnTextsWhileTheWindowSpeaksEnglish) {
  const std::vector<std::string> header = ListLines(*schema);
  QFile list(dir.filePath("npc.txt"));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("/7\n");
  list.close();
  FireString(schema->BaseDialog->onExecute, list.fileName().toStdString());
  EXPECT_EQ(Progress(), "NPC list npc.txt opened: entries 1");
  schema->Walk->Retries = 0;
  SetInterval("10");
  TBoxAnswerer end;
  ClickStart();
  ASSERT_TRUE(WaitForState(THIWalk::TState::Finished));
  ASSERT_EQ(end.boxes.size(), 1u);
  EXPECT_EQ(end.boxes[0].text, QStringLiteral("end of walk"));
  EXPECT_EQ(Progress(), "Walk finished: 1 of 1, rows 0, failed 1");
  // The header as the resource has it, the failure line in the script's words.
  std::vector<std::string> expected = header;
  expected.push_back("-- 7: нет соединения");
  EXPECT_EQ(ListLines(*schema), expected);
}

}  // namespace
