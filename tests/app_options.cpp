// The option table, the --help text made from it and the messages on
// standard error.

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Messages.h"
#include "Options.h"

namespace {

// Checks the command-line option table, the help text and word wrapping, and what the message
// functions write. The table and help tests loop over CommandLineOptions() itself, so a new option
// is checked without an edit here. The message tests point Messages at a temporary file, make a
// list of calls in order and compare the file's whole content, control sequences included.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The dash count follows the name's length: "o" becomes "-o" and "output" becomes "--output".
std::string Spelled(const std::string& name) { return (name.size() == 1 ? "-" : "--") + name; }

TEST(OptionTable, EachIdHasOneRowAndEachNameOneOption) {
  std::set<TOption::TId> ids;
  // Shared by the names and aliases of all options, so an alias equal to another option's name
  // fails just as two equal names do.
  std::set<std::string> names;
  for (const TOption& option : CommandLineOptions()) {
    EXPECT_TRUE(ids.insert(option.Id).second) << "a second row for " << OptionName(option.Id);
    // The help test calls front() and back() on this list, which is undefined for an empty one.
    EXPECT_FALSE(option.Names.empty());
    EXPECT_FALSE(option.Help.empty()) << OptionName(option.Id);
    for (const auto* list : {&option.Names, &option.Aliases})
      for (const std::string& name : *list) EXPECT_TRUE(names.insert(name).second) << name << " is taken twice";
  }
  // The walk's options are the batch-only ones; the window takes the others.
  for (const TOption::TId id : {TOption::TId::Output, TOption::TId::Quiet, TOption::TId::Names})
    EXPECT_TRUE(CommandLineOption(id).BatchOnly) << OptionName(id);
  for (const TOption::TId id : {TOption::TId::List, TOption::TId::Ids, TOption::TId::BaseUrl, TOption::TId::Demo})
    EXPECT_FALSE(CommandLineOption(id).BatchOnly) << OptionName(id);
  EXPECT_EQ(OptionName(TOption::TId::Help), "--help");
}

TEST(HelpText, ShowsEveryOptionWithItsValueAndNoAlias) {
  const std::string help = HelpText();
  for (const TOption& option : CommandLineOptions()) {
    // The value stands after the last name only: names "o" and "output" with value "DIR" must
    // start a help line as "  -o, --output DIR".
    const std::string last = Spelled(option.Names.back()) + (option.Value.empty() ? "" : " " + option.Value);
    EXPECT_NE(help.find("\n  " + (option.Names.size() > 1 ? Spelled(option.Names.front()) + ", " : "") + last),
              std::string::npos)
        << last << " in:\n"
        << help;
    if (option.BatchOnly) {
      EXPECT_NE(help.find("[" + last + "]"), std::string::npos) << last << " in the usage";
    }
    // The blanks on both sides keep an alias from matching as the beginning of a longer option.
    for (const std::string& alias : option.Aliases)
      EXPECT_EQ(help.find(" " + Spelled(alias) + " "), std::string::npos) << alias;
  }
  EXPECT_NE(help.find(DROPMINER_BASE_URL), std::string::npos) << "the default base address";
}

TEST(HelpText, NoLineIsWiderThanTheTerminal) {
  for (const std::string& line : Lines(HelpText())) {
    EXPECT_LE(TextColumns(line), kHelpWidth) << line;
    // The empty check comes first because back() on an empty string is undefined.
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "a blank at the end of '" << line << "'";
  }
}

TEST(WrapWords, Table) {
  const struct {
    const char* what;
    std::vector<std::string> words;
    std::string first;
    // Both count columns, and a line may fill the width exactly. With hang 4 and width 8, "> aa
    // bb" takes 7 columns and " cc" would make 10, so "cc" moves to a new line behind four blanks.
    // The Cyrillic case is 14 columns but 27 bytes in UTF-8, and must stay on one line.
    size_t hang, width;
    std::string wrapped;
  } cases[] = {
      {"fits on one line", {"ab", "cd"}, "", 0, 10, "ab cd"},
      {"exactly the width", {"abcd", "efgh"}, "", 0, 9, "abcd efgh"},
      {"one column too many", {"abcd", "efghi"}, "", 0, 9, "abcd\nefghi"},
      {"after a first part, hanging", {"aa", "bb", "cc"}, "> ", 4, 8, "> aa bb\n    cc"},
      {"a word wider than a line stands alone", {"a", "0123456789", "b"}, "", 1, 5, "a\n 0123456789\n b"},
      {"letters, not bytes", {"Копировать", "всё"}, "", 0, 14, "Копировать всё"},
      {"the first part's last line counts", {"aa", "bb"}, "x\nyyyy", 0, 8, "x\nyyyyaa\nbb"},
      {"nothing", {}, "> ", 2, 8, "> "},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapWords(c.words, c.first, c.hang, c.width), c.wrapped) << c.what;
}

// What the message functions wrote into a file standing in for standard error.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { file = std::tmpfile(); }
  void TearDown() override {
    // Comes before the fclose, so that Messages is not left with a closed stream. The quiet flag
    // is reset because it would otherwise last into later tests.
    Messages::UseStandardError();
    Messages::SetQuiet(false);
    std::fclose(file);
  }
  std::string Written() {
    // Writing leaves the position at the end, so the file is flushed and rewound before it is read
    // from the start.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[256];
    // Appends by count, since fread puts no terminating null in the buffer.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
    return text;
  }
  std::FILE* file = nullptr;
};

TEST_F(MessagesTest, Table) {
  using TSay = void (*)(const std::string&);
  const struct {
    const char* what;
    bool quiet, terminal;
    std::vector<std::pair<TSay, std::string>> said;
    // On a terminal a progress line has no newline, so the next output must first clear it with
    // "\r\x1b[K". In the last case the alert clears "[2/3] b" and ends its own line, so the error
    // after it needs no clearing. In the quiet case no progress was shown, so the alert clears
    // nothing.
    std::string written;
  } cases[] = {
      {"one prefix for errors and warnings",
       false,
       false,
       {{&Messages::Error, "cannot write x"}, {&Messages::Warning, "settings y"}, {&Messages::Note, "done: 1"}},
       "dropminer: cannot write x\ndropminer: предупреждение: settings y\ndone: 1\n"},
      {"quiet keeps errors and alerts only",
       true,
       true,
       {{&Messages::Note, "n"},
        {&Messages::Warning, "w"},
        {&Messages::Progress, "[1/2] 1: 3 rows"},
        {&Messages::Alert, "[2/2] 2: HTTP 404"},
        {&Messages::Error, "e"}},
       "[2/2] 2: HTTP 404\ndropminer: e\n"},
      {"progress off a terminal is a line each",
       false,
       false,
       {{&Messages::Progress, "[1/2] a"}, {&Messages::Progress, "[2/2] b"}},
       "[1/2] a\n[2/2] b\n"},
      {"on a terminal the progress line is replaced, then cleared before a message",
       false,
       true,
       {{&Messages::Progress, "[1/3] a"},
        {&Messages::Progress, "[2/3] b"},
        {&Messages::Alert, "[3/3] c: HTTP 500"},
        {&Messages::Error, "e"}},
       "\r\x1b[K[1/3] a\r\x1b[K[2/3] b\r\x1b[K[3/3] c: HTTP 500\ndropminer: e\n"},
  };
  for (const auto& c : cases) {
    // Each case gets an empty file, so Written() returns that case's output alone. After the swap,
    // fresh holds the previous file and is closed, while the new one stays in the fixture for
    // TearDown to close. SetStream must follow before any message is sent, as Messages may still
    // point at the closed file.
    std::FILE* fresh = std::tmpfile();
    std::swap(file, fresh);
    std::fclose(fresh);
    Messages::SetStream(file, c.terminal);
    Messages::SetQuiet(c.quiet);
    for (const auto& [say, text] : c.said) say(text);
    EXPECT_EQ(Written(), c.written) << c.what;
  }
}

}  // namespace
