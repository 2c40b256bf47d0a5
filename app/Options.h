// The program's command-line options, kept once: the parser is built from
// this table, --help is printed from it, and the manual page describes every
// row. An option added later is one row here, its reading in the parser and
// its entry in the manual.
#pragma once

#include <string>
#include <vector>

struct TOption {
  enum class TId {
    Help,
    Version,
    List,
    Ids,
    Output,
    Resume,
    Restart,
    Failed,
    Interval,
    Retries,
    Timeout,
    Zero,
    BaseUrl,
    Quiet,
    Replace,
    Names,
    Table,
    NoCreate,
    Format,
    Store,
    Export,
    Demo,
    Proxy,
    NoProxy,
    UserAgent,
    Header,
    Cookies,
    CookieJar,
    Compressed,
    CaCert,
    RandomWait,
    Robots,
    Verbose,
    Lang
  };
  TId Id;
  std::vector<std::string> Names;    // one letter for "-x", else for "--name"; the last one names it in messages
  std::vector<std::string> Aliases;  // also accepted, never shown ("-?")
  std::string Value;                 // the value's name in --help; empty: the option takes none
  std::string Help;                  // what it does, one paragraph, in Russian (HelpText translates it)
  bool BatchOnly = false;            // only with --list or --ids; the window refuses it
  std::string HelpArg;               // what "%1" in Help stands for (a default of the build)
};

// The rows, in the order --help shows them.
const std::vector<TOption>& CommandLineOptions();
// The row of one option.
const TOption& CommandLineOption(TOption::TId id);
// "--name" of an option, as messages name it.
std::string OptionName(TOption::TId id);

// The whole --help text in the language of the messages: usage, the options,
// the exit statuses. No line is wider than kHelpWidth columns.
constexpr size_t kHelpWidth = 79;
std::string HelpText();

// words joined by single blanks into lines of at most width columns (UTF-8
// characters, a word is never split); the first word follows `first` at
// once, every further line starts after `hang` blanks. A word wider than a line stands on
// a line of its own. Ends without a line break.
std::string WrapWords(const std::vector<std::string>& words, const std::string& first, size_t hang, size_t width);
// The columns a UTF-8 text takes on a terminal: one a character.
size_t TextColumns(const std::string& text);
