/*
 * Keeps the table of command-line options and prints the --help text out of it. The table is built
 * at its first use and then stays, so the lookups by id work on the same rows that the help is
 * made from. HelpText goes over the rows twice, once for the usage line of a run without a window
 * and once for the descriptions, and puts the exit statuses last. The tables hold source texts,
 * translated on each call and not when the tables are built. Lines are broken by WrapWords, which
 * counts columns and not bytes, because a Cyrillic letter takes two bytes in UTF-8.
 */
#include "Options.h"

#include <cstdlib>
#include <sstream>

#include "Language.h"
#include "NetOptions.h"

namespace {

using TId = TOption::TId;

// The option's names and value as --help shows them, e.g. "-h, --help" or
// "--list FILE".
std::string Shown(const TOption& option) {
  std::string text;
  for (const std::string& name : option.Names) {
    if (!text.empty()) text += ", ";
    // One letter gets one dash and a longer name two, so the names stand in the table without
    // dashes.
    text += (name.size() == 1 ? "-" : "--") + name;
  }
  if (!option.Value.empty()) text += " " + option.Value;
  return text;
}

// Splits at any whitespace, so double blanks and line breaks in a translation do not reach the
// output, and an empty text gives no words. The breaks of the printed text come from WrapWords.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Where the descriptions of --help begin; a longer option stands on a line
// of its own above its description.
constexpr size_t kHelpColumn = 21;
// The indent counts toward kHelpColumn: with these two blanks and a gap of at least two before the
// description, an option's names and value may take 17 columns and still share its line.
constexpr const char* kIndent = "  ";

// The lines of the exit statuses, the code and what it means.
const std::vector<std::pair<const char*, const char*>>& ExitStatuses() {
  // QT_TRANSLATE_NOOP marks a literal for the translation tools and leaves it as it is; HelpText
  // looks it up later under the same context, "TOption", so the two must agree. The three highest
  // codes follow the shell's custom of 128 plus the signal number, e.g. 128 + 2 = 130 for SIGINT.
  static const std::vector<std::pair<const char*, const char*>> statuses{
      {"0", QT_TRANSLATE_NOOP("TOption", "все страницы загружены")},
      {"1", QT_TRANSLATE_NOOP("TOption", "сценарий или журнал не удалось записать")},
      {"2", QT_TRANSLATE_NOOP("TOption",
                              "неверный вызов, нечитаемый список, папка вывода, в которую нельзя писать, журнал, "
                              "который мешает, повреждён или не обычный файл, или другой запуск, пишущий тот же вывод "
                              "(ничего не записано)")},
      {"3", QT_TRANSLATE_NOOP("TOption",
                              "сценарий записан, но некоторые страницы не удались; или перебор остановился сам на "
                              "закрытых страницах или на сайте, который не отвечает, или ни одна страница не пришла "
                              "целиком (FILE не тронут; после остановки --resume продолжает)")},
      {"129", QT_TRANSLATE_NOOP("TOption",
                                "прерван сигналом SIGHUP (FILE не тронут, --resume продолжает; без --output сценарий "
                                "на этот момент идёт в стандартный вывод)")},
      {"130", QT_TRANSLATE_NOOP("TOption",
                                "прерван сигналом SIGINT (Ctrl+C), как 129; второй Ctrl+C через секунду или позже "
                                "завершает сразу")},
      {"143", QT_TRANSLATE_NOOP("TOption", "прерван сигналом SIGTERM, как 129")},
  };
  return statuses;
}

}  // namespace

// Each row fills TOption by position: id, names, aliases, value name, description, BatchOnly and
// the text for %1, so the rows depend on the order of the struct's fields. A row with BatchOnly
// enters the usage line in HelpText by itself; --list, --ids and --base-url have it false and are
// put there by hand. A description that holds %1 needs its text in the last field, as --base-url
// and --user-agent have it.
const std::vector<TOption>& CommandLineOptions() {
  // The descriptions are written in Russian; HelpText gives them in the
  // language of the messages.
  static const std::vector<TOption> options{
      {TId::List,
       {"list"},
       {},
       "FILE",
       QT_TRANSLATE_NOOP("TOption", "список NPC, по записи \"/ID\" в строке; - читает стандартный ввод"),
       false,
       {}},
      {TId::Ids,
       {"ids"},
       {},
       "RANGES",
       QT_TRANSLATE_NOOP("TOption", "список в виде номеров и диапазонов, например 200100-200150,200200"),
       false,
       {}},
      {TId::Output,
       {"output"},
       {},
       "FILE",
       QT_TRANSLATE_NOOP("TOption",
                         "записать сценарий в FILE (он заменяется, только когда пройден весь список); до тех пор "
                         "каждая страница записывается в журнал FILE.journal"),
       true,
       {}},
      {TId::Resume,
       {"resume"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption",
                         "продолжить после последней страницы FILE.journal (новый запуск, если журнала нет)"),
       true,
       {}},
      {TId::Restart,
       {"restart"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption", "выбросить FILE.journal и начать сначала"),
       true,
       {}},
      {TId::Failed,
       {"failed"},
       {},
       "FILE",
       QT_TRANSLATE_NOOP("TOption", "записать записи неудавшихся страниц в FILE, списком для --list"),
       true,
       {}},
      {TId::Interval,
       {"interval"},
       {},
       "MS",
       QT_TRANSLATE_NOOP("TOption",
                         "пауза между страницами в миллисекундах (по умолчанию 6000; 0: следующая страница сразу); "
                         "первая страница загружается сразу"),
       true,
       {}},
      {TId::Retries,
       {"retries"},
       {},
       "N",
       QT_TRANSLATE_NOOP("TOption",
                         "загрузить страницу ещё раз, до N раз, после преходящей ошибки (по умолчанию 2; 0: никогда)"),
       true,
       {}},
      {TId::Timeout,
       {"timeout"},
       {},
       "SECONDS",
       QT_TRANSLATE_NOOP("TOption", "бросить запрос, если столько секунд не пришло ни байта (по умолчанию 60)"),
       true,
       {}},
      {TId::Zero,
       {"zero"},
       {},
       "NUMBER",
       QT_TRANSLATE_NOOP("TOption", "шанс, записываемый для предмета с нулевым шансом (по умолчанию 0.001)"),
       true,
       {}},
      {TId::BaseUrl,
       {"base-url"},
       {},
       "URL",
       QT_TRANSLATE_NOOP("TOption", "базовый адрес страниц NPC, http(s) и на конце /npc/ (по умолчанию %1)"),
       false,
       DROPMINER_BASE_URL},
      {TId::Quiet,
       {"quiet"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption", "писать в стандартный поток ошибок только ошибки"),
       true,
       {}},
      {TId::Replace,
       {"replace"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption", "удалить строки загруженных NPC перед вставкой (одной транзакцией)"),
       true,
       {}},
      {TId::Names,
       {"names"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption",
                         "заканчивать каждую строку названием её предмета, строки каждого NPC — заголовком его "
                         "страницы"),
       true,
       {}},
      {TId::Table,
       {"table"},
       {},
       "NAME",
       QT_TRANSLATE_NOOP("TOption",
                         "назвать таблицу NAME вместо droplist в CREATE TABLE, INSERT и DELETE (буква или _, затем "
                         "буквы, цифры и _, не больше 64)"),
       true,
       {}},
      {TId::NoCreate,
       {"no-create"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption", "не писать в сценарий оператор CREATE TABLE"),
       true,
       {}},
      {TId::Format,
       {"format"},
       {},
       "FORMAT",
       QT_TRANSLATE_NOOP("TOption",
                         "sql (по умолчанию), csv (RFC 4180, строка заголовка) или jsonl (по объекту JSON в строке): "
                         "строки как данные; строки-комментарии тогда идут в стандартный поток ошибок"),
       true,
       {}},
      {TId::Store,
       {"store"},
       {},
       "FILE",
       QT_TRANSLATE_NOOP("TOption",
                         "хранить каждую загруженную страницу в хранилище страниц FILE (SQLite); страница, которая в "
                         "нём есть, запрашивается с её If-None-Match и If-Modified-Since, а ответ 304 даёт "
                         "сохранённую страницу"),
       true,
       {}},
      {TId::Export,
       {"export"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption",
                         "брать страницы из --store FILE вместо загрузки: ничего не отправляется; страница, которой "
                         "там нет, — неудача"),
       true,
       {}},
      {TId::Demo,
       {"demo"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption",
                         "работать со встроенным сервером с придуманными образцами страниц; \"--list demo\" проходит "
                         "его список"),
       false,
       {}},
      {TId::Proxy,
       {"proxy"},
       {},
       "URL",
       QT_TRANSLATE_NOOP("TOption",
                         "отправлять каждый запрос через этот прокси, http://[USER:PASSWORD@]HOST:PORT, вместо того, "
                         "что называют http_proxy, https_proxy или all_proxy (no_proxy по-прежнему называет узлы, к "
                         "которым идут напрямую); имя и пароль получает только прокси, как Basic-аутентификацию"),
       false,
       {}},
      {TId::NoProxy,
       {"noproxy"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption", "не использовать прокси вовсе, что бы ни называло окружение"),
       false,
       {}},
      {TId::UserAgent,
       {"user-agent"},
       {},
       "TEXT",
       QT_TRANSLATE_NOOP("TOption", "текст агента в каждом запросе (по умолчанию: %1)"),
       false,
       TNetOptions::DefaultAgent},
      {TId::Header,
       {"header"},
       {},
       "'NAME: VALUE'",
       QT_TRANSLATE_NOOP("TOption",
                         "ещё одна строка заголовка в каждом запросе, например 'Accept-Language: ru'; можно давать "
                         "несколько раз"),
       false,
       {}},
      {TId::Cookies,
       {"cookies"},
       {},
       "FILE",
       QT_TRANSLATE_NOOP("TOption",
                         "отправлять cookie из этого файла в формате Netscape (как его пишут curl, wget и дополнения "
                         "браузеров) их собственным узлам и путям; файл читается в начале и никогда не "
                         "записывается"),
       false,
       {}},
      {TId::CookieJar,
       {"cookie-jar"},
       {},
       "FILE",
       QT_TRANSLATE_NOOP("TOption",
                         "в конце записать имеющиеся cookie (прочитанные и установленные сайтом) в FILE, доступный "
                         "для чтения только владельцу"),
       false,
       {}},
      {TId::Compressed,
       {"compressed"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption", "просить страницы сжатыми (gzip, deflate, br); строки те же, что у всей страницы"),
       false,
       {}},
      {TId::CaCert,
       {"cacert"},
       {},
       "FILE",
       QT_TRANSLATE_NOOP("TOption",
                         "доверять центрам сертификации из этого файла PEM для сайта и https-прокси вместо "
                         "системных"),
       false,
       {}},
      {TId::RandomWait,
       {"random-wait"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption",
                         "делать каждую паузу между страницами равной интервалу, умноженному на случайный "
                         "множитель от 0.5 до 1.5"),
       false,
       {}},
      {TId::Robots,
       {"robots"},
       {},
       "warn|obey",
       QT_TRANSLATE_NOOP("TOption",
                         "прочитать robots.txt сайта перед первой страницей: warn сообщает, если он запрещает "
                         "страницы NPC или просит паузу длиннее (Crawl-delay), и идёт дальше; obey останавливается "
                         "перед первой страницей, если он запрещает хоть одну (код 2), и берёт более длинный "
                         "Crawl-delay за интервал"),
       false,
       {}},
      {TId::Verbose,
       {"verbose"},
       {},
       "",
       QT_TRANSLATE_NOOP("TOption",
                         "строка на каждый запрос в стандартный поток ошибок: адрес, статус, байты, время и что "
                         "из этого сделал перебор"),
       false,
       {}},
      {TId::Lang,
       {"lang"},
       {},
       "ru|en",
       QT_TRANSLATE_NOOP("TOption",
                         "язык окна и сообщений (по умолчанию: английский для локали, которая начинается с \"en\" в "
                         "LANGUAGE, LC_ALL, LC_MESSAGES или LANG, русский для любой другой); сценарий SQL на обоих "
                         "языках один и тот же"),
       false,
       {}},
      {TId::Help, {"h", "help"}, {"?"}, "", QT_TRANSLATE_NOOP("TOption", "показать эту справку"), false, {}},
      {TId::Version, {"v", "version"}, {}, "", QT_TRANSLATE_NOOP("TOption", "показать версию"), false, {}},
  };
  return options;
}

// A linear search that returns a reference into the static table, which the caller may keep. An id
// added to TId without a row ends the program at its first lookup instead of yielding some other
// option's row.
const TOption& CommandLineOption(TId id) {
  for (const TOption& option : CommandLineOptions())
    if (option.Id == id) return option;
  std::abort();  // every id has its row
}

// The two dashes are added whatever the name's length, so a row with a short name must list the
// long one last: {"h", "help"} gives "--help".
std::string OptionName(TId id) { return "--" + CommandLineOption(id).Names.back(); }

size_t TextColumns(const std::string& text) {
  size_t columns = 0;
  // Every byte counts except the UTF-8 continuation bytes, whose top bits are 10. The letter Ж is
  // D0 96: D0 & C0 is C0 and counts, 96 & C0 is 80 and does not, so it takes one column.
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// Fills each line greedily: a word goes on the current line if it fits with its blank, else on a
// new one. The column is carried along in step with the text, so the text never has to be measured
// again.
std::string WrapWords(const std::vector<std::string>& words, const std::string& first, size_t hang, size_t width) {
  std::string text = first;
  // Only what follows the last line break in first takes up room on the current line. HelpText
  // relies on this when it passes an option on a line of its own, a break and 21 blanks: the
  // column starts at 21.
  size_t column = TextColumns(first.substr(first.rfind('\n') + 1));  // npos + 1: the whole text
  // True although first may hold text: it means that no word stands on the line yet. The first
  // word therefore gets neither a break nor a blank before it, and first has to bring its own gap.
  bool lineEmpty = true;
  for (const std::string& word : words) {
    const size_t wide = TextColumns(word);
    // The 1 is the blank that would come before the word. At column 70 and width 79 a word of 8
    // columns still fits (79), while one of 9 makes 80 and moves to the next line.
    if (!lineEmpty && column + 1 + wide > width) {
      text += "\n" + std::string(hang, ' ');
      column = hang;
      lineEmpty = true;
    }
    // Adds the blank that the test above has already allowed for; after a break none is wanted,
    // since the hang has placed the word.
    if (!lineEmpty) {
      text += ' ';
      ++column;
    }
    text += word;
    column += wide;
    lineEmpty = false;
  }
  return text;
}

std::string HelpText() {
  const std::vector<TOption>& options = CommandLineOptions();
  const std::string networkOption = Tr("TOption", "[СЕТЕВОЙ ПАРАМЕТР]...");
  std::string text = Fill(TrQ("TOption", "Использование: dropminer [--base-url URL] %1"), {networkOption}) + "\n";
  // The columns before the program's name in the translated usage line, so that the lines below
  // start under it. "Использование: " takes 15 columns but 28 bytes, hence TextColumns. A
  // translation has to keep the word "dropminer", or the whole line would be taken for the indent.
  const std::string indent(TextColumns(text.substr(0, text.find("dropminer"))), ' ');
  // The batch line names every option a walk without a window takes.
  std::vector<std::string> batch{"--list", "FILE|-", "|", "--ids", "RANGES"};
  for (const TOption& option : options) {
    if (!option.BatchOnly) continue;
    // The brackets, the name and the value go in as one word, so that WrapWords cannot break a
    // line inside "[--output FILE]". Running this list through Words would lose that.
    batch.push_back("[" + Shown(option) + "]");
  }
  // The window takes --base-url too, so its row is not BatchOnly and the loop has passed it over.
  batch.push_back("[" + Shown(CommandLineOption(TId::BaseUrl)) + "]");
  batch.push_back(networkOption);  // --proxy to --verbose, below
  // The 10 is the length of "dropminer " with its blank: further lines begin under the first
  // option, in the Russian text at column 15 + 10 = 25.
  text += WrapWords(batch, indent + "dropminer ", indent.size() + 10, kHelpWidth) + "\n";
  text += indent + "dropminer --demo [--list demo " + Tr("TOption", "[ПАРАМЕТР]...") + "]\n\n";
  text += WrapWords(Words(Tr("TOption",
                             "Без --list открывает окно. С --list проходит список NPC без окна и пишет весь "
                             "сценарий SQL (как его даёт «Копировать всё») в стандартный вывод или в FILE.")),
                    "", 0, kHelpWidth) +
          "\n\n";
  for (const TOption& option : options) {
    const std::string shown = kIndent + Shown(option);
    // The 2 is the smallest gap before a description. "--user-agent TEXT" comes to 19 columns with
    // the indent, 19 + 2 = 21, and shares its line; "--robots warn|obey" comes to 20, 22 is over
    // 21, and its description starts on the next line. This also keeps the subtraction below from
    // going under zero.
    const bool apart = TextColumns(shown) + 2 > kHelpColumn;
    const std::string first = apart ? shown + "\n" + std::string(kHelpColumn, ' ')
                                    : shown + std::string(kHelpColumn - TextColumns(shown), ' ');
    // The value for %1 goes in before the text is split, so its words are measured and wrapped
    // with the rest.
    const std::string help = Fill(TrQ("TOption", option.Help.c_str()), {option.HelpArg});
    text += WrapWords(Words(help), first, kHelpColumn, kHelpWidth) + "\n";
  }
  text += "\n" + Tr("TOption", "Коды завершения:") + "\n";
  for (const auto& [code, meaning] : ExitStatuses()) {
    std::string first = std::string(kIndent) + code;
    // Pads to column 8, where the meaning starts and its further lines hang: "  0" gets five
    // blanks, "  129" three. A code may have at most six characters, because the size_t difference
    // would wrap around beyond that.
    first += std::string(8 - first.size(), ' ');
    text += WrapWords(Words(Tr("TOption", meaning)), first, 8, kHelpWidth) + "\n";
  }
  return text;
}
