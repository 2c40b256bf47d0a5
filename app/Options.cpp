#include "Options.h"

#include <cstdlib>
#include <sstream>

#include "NetOptions.h"

namespace {

using TId = TOption::TId;

// The option's names and value as --help shows them, e.g. "-h, --help" or
// "--list FILE".
std::string Shown(const TOption& option) {
  std::string text;
  for (const std::string& name : option.Names) {
    if (!text.empty()) text += ", ";
    text += (name.size() == 1 ? "-" : "--") + name;
  }
  if (!option.Value.empty()) text += " " + option.Value;
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Where the descriptions of --help begin; a longer option stands on a line
// of its own above its description.
constexpr size_t kHelpColumn = 21;
constexpr const char* kIndent = "  ";

// The lines of the exit statuses, the code and what it means.
const std::vector<std::pair<const char*, const char*>>& ExitStatuses() {
  static const std::vector<std::pair<const char*, const char*>> statuses{
      {"0", "every page fetched"},
      {"1", "the script or the journal could not be written"},
      {"2",
       "bad usage, an unreadable list, an output folder that cannot be written, a journal in the way, damaged "
       "or not a regular file, or another run writing the same output (nothing written)"},
      {"3",
       "script written but some pages failed; or the walk stopped itself on blocked pages or a site that does "
       "not answer, or no page came in whole (FILE untouched; after a stop --resume goes on)"},
      {"129",
       "interrupted by SIGHUP (FILE untouched, --resume goes on; without --output the script so far goes to "
       "standard output)"},
      {"130", "interrupted by SIGINT (Ctrl+C), as 129; a second Ctrl+C a second or more later ends at once"},
      {"143", "interrupted by SIGTERM, as 129"},
  };
  return statuses;
}

}  // namespace

const std::vector<TOption>& CommandLineOptions() {
  static const std::vector<TOption> options{
      {TId::List, {"list"}, {}, "FILE", "the NPC list, one \"/ID\" entry a line; - reads standard input", false},
      {TId::Ids, {"ids"}, {}, "RANGES", "the list as ids and ranges instead, e.g. 200100-200150,200200", false},
      {TId::Output,
       {"output"},
       {},
       "FILE",
       "write the script into FILE (replaced only when the whole list is walked); each page is journaled in "
       "FILE.journal until then",
       true},
      {TId::Resume,
       {"resume"},
       {},
       "",
       "go on after the last page of FILE.journal (a new run when there is none)",
       true},
      {TId::Restart, {"restart"}, {}, "", "throw FILE.journal away and start again", true},
      {TId::Failed,
       {"failed"},
       {},
       "FILE",
       "write the entries of the failed pages into FILE, as a list for --list",
       true},
      {TId::Interval,
       {"interval"},
       {},
       "MS",
       "pause between pages in milliseconds (default 6000; 0: next page at once); the first page is fetched at "
       "once",
       true},
      {TId::Retries,
       {"retries"},
       {},
       "N",
       "fetch a page again up to N times after a passing failure (default 2; 0: never)",
       true},
      {TId::Timeout,
       {"timeout"},
       {},
       "SECONDS",
       "give up on a request after this long without a byte (default 60)",
       true},
      {TId::Zero, {"zero"}, {}, "NUMBER", "chance written for a zero-drop item (default 0.001)", true},
      {TId::BaseUrl,
       {"base-url"},
       {},
       "URL",
       "NPC page base address, http(s) and ending in /npc/ (default " DROPMINER_BASE_URL ")",
       false},
      {TId::Quiet, {"quiet"}, {}, "", "print only errors on standard error", true},
      {TId::Replace,
       {"replace"},
       {},
       "",
       "delete the rows of the NPCs fetched before inserting them (one transaction)",
       true},
      {TId::Names, {"names"}, {}, "", "end each row with its item's name, each NPC's rows with its page title", true},
      {TId::Table,
       {"table"},
       {},
       "NAME",
       "name the table NAME instead of droplist in CREATE TABLE, INSERT and DELETE (a letter or _, then letters, "
       "digits and _, at most 64)",
       true},
      {TId::NoCreate, {"no-create"}, {}, "", "leave the CREATE TABLE statement out of the script", true},
      {TId::Format,
       {"format"},
       {},
       "FORMAT",
       "sql (default), csv (RFC 4180, a header line) or jsonl (one JSON object a line): the rows as data; comment "
       "lines then go to standard error",
       true},
      {TId::Store,
       {"store"},
       {},
       "FILE",
       "keep every page fetched in the page store FILE (SQLite); a page it holds is asked for with its "
       "If-None-Match and If-Modified-Since, and a 304 gives the kept page",
       true},
      {TId::Export,
       {"export"},
       {},
       "",
       "take the pages from --store FILE instead of fetching them: nothing is sent; a page it lacks is a failure",
       true},
      {TId::Demo,
       {"demo"},
       {},
       "",
       "use a built-in server with invented sample pages; \"--list demo\" walks its list",
       false},
      {TId::Proxy,
       {"proxy"},
       {},
       "URL",
       "send every request through this proxy, http://[USER:PASSWORD@]HOST:PORT, instead of the one http_proxy, "
       "https_proxy or all_proxy names (no_proxy still names the hosts reached directly); the user and password go "
       "to the proxy only, as Basic authentication",
       false},
      {TId::NoProxy, {"noproxy"}, {}, "", "use no proxy at all, whatever the environment names", false},
      {TId::UserAgent,
       {"user-agent"},
       {},
       "TEXT",
       "the agent text every request carries (default: " + std::string(TNetOptions::DefaultAgent) + ")",
       false},
      {TId::Header,
       {"header"},
       {},
       "'NAME: VALUE'",
       "one more header line in every request, e.g. 'Accept-Language: ru'; may be given again",
       false},
      {TId::Cookies,
       {"cookies"},
       {},
       "FILE",
       "send the cookies of this Netscape cookie file (as curl, wget and browser add-ons write it) to their own "
       "hosts and paths; the file is read at the start and never written",
       false},
      {TId::CookieJar,
       {"cookie-jar"},
       {},
       "FILE",
       "at the end, write the cookies held (those read and those the site set) into FILE, readable by its owner "
       "only",
       false},
      {TId::Compressed,
       {"compressed"},
       {},
       "",
       "ask for the pages compressed (gzip, deflate, br); the rows are those of the whole page",
       false},
      {TId::CaCert,
       {"cacert"},
       {},
       "FILE",
       "trust the certificate authorities of this PEM file for the site and an https proxy, instead of the "
       "system's",
       false},
      {TId::RandomWait,
       {"random-wait"},
       {},
       "",
       "make each pause between pages the interval times a random factor from 0.5 to 1.5",
       false},
      {TId::Robots,
       {"robots"},
       {},
       "warn|obey",
       "read the site's robots.txt before the first page: warn says when it disallows NPC pages or asks a longer "
       "pause (Crawl-delay) and walks; obey stops before the first page when it disallows any (exit 2) and takes "
       "a longer Crawl-delay as the interval",
       false},
      {TId::Verbose,
       {"verbose"},
       {},
       "",
       "one line per request on standard error: address, status, bytes, time, and what the walk made of it",
       false},
      {TId::Lang,
       {"lang"},
       {},
       "ru|en",
       "the language of the window and of the messages (default: English for a locale that begins with \"en\" "
       "in LANGUAGE, LC_ALL, LC_MESSAGES or LANG, Russian for any other); the SQL script is the same in both",
       false},
      {TId::Help, {"h", "help"}, {"?"}, "", "show this help", false},
      {TId::Version, {"v", "version"}, {}, "", "show the version", false},
  };
  return options;
}

const TOption& CommandLineOption(TId id) {
  for (const TOption& option : CommandLineOptions())
    if (option.Id == id) return option;
  std::abort();  // every id has its row
}

std::string OptionName(TId id) { return "--" + CommandLineOption(id).Names.back(); }

size_t TextColumns(const std::string& text) {
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

std::string WrapWords(const std::vector<std::string>& words, const std::string& first, size_t hang, size_t width) {
  std::string text = first;
  size_t column = TextColumns(first.substr(first.rfind('\n') + 1));  // npos + 1: the whole text
  bool lineEmpty = true;
  for (const std::string& word : words) {
    const size_t wide = TextColumns(word);
    if (!lineEmpty && column + 1 + wide > width) {
      text += "\n" + std::string(hang, ' ');
      column = hang;
      lineEmpty = true;
    }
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
  std::string text = "Usage: dropminer [--base-url URL] [NETWORK OPTION]...\n";
  // The batch line names every option a walk without a window takes.
  std::vector<std::string> batch{"--list", "FILE|-", "|", "--ids", "RANGES"};
  for (const TOption& option : options) {
    if (!option.BatchOnly) continue;
    batch.push_back("[" + Shown(option) + "]");
  }
  batch.push_back("[" + Shown(CommandLineOption(TId::BaseUrl)) + "]");
  batch.insert(batch.end(), {"[NETWORK", "OPTION]..."});  // --proxy to --verbose, below
  text += WrapWords(batch, "       dropminer ", 17, kHelpWidth) + "\n";
  text += "       dropminer --demo [--list demo [OPTION]...]\n\n";
  text += WrapWords(Words("Without --list, opens the window. With --list, walks the NPC list without a window and "
                          "writes the whole SQL script (as \"Копировать всё\" gives it) to standard output or FILE."),
                    "", 0, kHelpWidth) +
          "\n\n";
  for (const TOption& option : options) {
    const std::string shown = kIndent + Shown(option);
    const bool apart = TextColumns(shown) + 2 > kHelpColumn;
    const std::string first = apart ? shown + "\n" + std::string(kHelpColumn, ' ')
                                    : shown + std::string(kHelpColumn - TextColumns(shown), ' ');
    text += WrapWords(Words(option.Help), first, kHelpColumn, kHelpWidth) + "\n";
  }
  text += "\nExit status:\n";
  for (const auto& [code, meaning] : ExitStatuses()) {
    std::string first = std::string(kIndent) + code;
    first += std::string(8 - first.size(), ' ');
    text += WrapWords(Words(meaning), first, 8, kHelpWidth) + "\n";
  }
  return text;
}
