// One language a stream: the real program in batch mode, in Russian (the C
// locale, or --lang ru) and in English (--lang en), over the situations that
// put its own texts on standard error (and --help on standard output). In
// English no Cyrillic letter appears; in Russian none of the English words
// the messages used to be made of, outside data (paths, addresses, option
// names). The script's bytes are the same in both languages.
#include <sstream>

#include <QRegularExpression>

#include "app_batch_pages.h"

namespace {

// Cyrillic letters, as UTF-8 (U+0400 to U+04FF: lead bytes 0xD0 to 0xD3).
bool HasCyrillic(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0xD0 && static_cast<unsigned char>(c) <= 0xD3) return true;
  return false;
}

// The English words of a Russian stream, once the data is taken out: every
// path and address (anything with a '/'), file and option names, and the
// protocol words the Russian texts keep (a cookie is one).
std::vector<std::string> EnglishWords(const std::string& text) {
  static const QRegularExpression data(
      QStringLiteral(R"(\S*/\S*|--?[a-z][a-z-]*|[\w.]+\.(txt|journal)|Crawl-delay|HTTP|GET|SQL)"));
  static const QRegularExpression word(QStringLiteral(
      R"(\b(the|a|an|cannot|not|no|and|of|to|in|is|was|by|with|entries|entry|rows|row|pages|page|done|failed|)"
      R"(fetched|warning|Usage|Try|option|journal|store|received|network|bytes|answer|connection|written|touched|)"
      R"(disallows|asks|pause|interval|lines|comment|more|standard|error|output|default|proxy|retry|resuming|)"
      R"(space|left|device|such|file|directory|line|holds|database)\b)"));
  const QString plain = QString::fromStdString(text).replace(data, QStringLiteral(" "));
  std::vector<std::string> found;
  for (auto it = word.globalMatch(plain); it.hasNext();) found.push_back(it.next().captured(1).toStdString());
  return found;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

class OneLanguage : public LongWalk {};

TEST_F(OneLanguage, EachStreamSpeaksTheLanguageAskedFor) {
  pages.Script("802", {Status("404 Not Found")});
  const std::string list = List("/801\n/802\n");
  const std::string cookies = Path("cookies.txt");
  Write(cookies, "not a cookie line\n");
  const std::string notAStore = Path("notes.txt");
  Write(notAStore, "some notes, no database\n");
  const std::string refused = "http://127.0.0.1:" + std::to_string(TTestServer::RefusingPort()) + "/npc/";
  const std::string journaled = Path("journaled.sql");
  Write(journaled + ".journal", "left by another run\n");

  const struct {
    const char* what;
    std::vector<std::string> args;  // after the base address and the interval
    int code;
    const char* russian;  // a part of what is said in Russian
    const char* english;  // and in English
    bool help = false;    // what is said goes to standard output
  } cases[] = {
      {"a finished walk", {"--list", List("/801\n/803\n", "whole.txt")}, 0, "готово: записей 2", "done: 2 entries"},
      {"a failed page", {"--list", list}, 3, "неудачных 1 (802)", "1 failed (802)"},
      {"a passing failure retried, its note whole",
       {"--list", List("/805\n", "retry.txt")},
       0,
       "[1/1] 805: страница пришла не целиком, повтор 1 из 2 через 2 с\n",
       "[1/1] 805: the page came incomplete, retry 1 of 2 in 2 s\n"},
      {"a usage error", {"--list", list, "--colour"}, 2, "неизвестный параметр", "Unknown option"},
      {"a bad value", {"--list", list, "--interval", "soon"}, 2, "--interval принимает", "--interval takes"},
      {"--help", {"--help"}, 0, "Коды завершения:", "Exit status:", true},
      {"a robots.txt refusal",
       {"--list", list, "--robots", "obey", "--base-url", refused},
       2,
       "robots.txt не прочитан (нет соединения)",
       "robots.txt could not be read (no connection)"},
      {"--verbose", {"--list", list, "--verbose"}, 3, " байт, ", " bytes, "},
      {"a journal in the way", {"--list", list, "--output", journaled}, 2, "оставил свой журнал", "left its journal"},
      {"a full disk", {"--list", list, "--output", "/dev/full"}, 1, "не осталось места", "No space left on device"},
      {"an output folder that is not there",
       {"--list", list, "--output", Path("gone/drops.sql")},
       2,
       "нет такого файла или каталога",
       "No such file or directory"},
      {"a cookie file without cookies", {"--list", list, "--cookies", cookies}, 3, "не семь полей", "not seven fields"},
      {"a page store that is none",
       {"--list", list, "--store", notAStore},
       2,
       "не хранилище страниц (файл не база данных)",
       "is not a page store (file is not a database)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string script;
    for (const char* lang : {"ru", "en"}) {
      pages.Script("805", {CutOff(), Page()});  // every run meets the failure
      std::vector<std::string> args{"--base-url", pages.Base(), "--interval", "0"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (std::string(lang) == "en") args.insert(args.end(), {"--lang", "en"});  // Russian: the C locale's
      const TRun run = RunProgram(args);
      const std::string& said = c.help ? run.out : run.err;
      EXPECT_EQ(run.code, c.code) << lang << ": " << run.err;
      if (std::string(lang) == "en") {
        EXPECT_TRUE(Contains(said, c.english)) << said;
        EXPECT_FALSE(HasCyrillic(said)) << said;
        if (!c.help) {
          EXPECT_EQ(run.out, script) << "the same script in both languages";
        }
      } else {
        EXPECT_TRUE(Contains(said, c.russian)) << said;
        EXPECT_EQ(Joined(EnglishWords(said)), "") << said;
        script = run.out;
      }
      if (c.help) {
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);)
          EXPECT_LE(TextColumns(line), kHelpWidth) << lang << ": " << line;
      }
    }
  }
}

}  // namespace

DM_APP_TEST_SETUP()
