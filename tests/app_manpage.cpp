// The manual page and the program's --help name the same options: an option
// added to one and not the other fails here.

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Options.h"

namespace {

using TNames = std::set<std::string>;

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

// The manual is English: so is the help it is compared with.
std::string Help() { return Output(std::string("'") + DM_DROPMINER + "' --help --lang en"); }

std::string ReadManual() {
  std::ifstream in(DM_MANPAGE, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Option names as a reader sees them: "-h", "--base-url"; a word such as
// "UTF-8" or an SQL comment "-- 200102" is none.
TNames OptionNames(const std::string& text) {
  static const std::regex option(R"((^|[\s\[|,"(])(--?[A-Za-z?][A-Za-z0-9-]*))");
  TNames names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
    names.insert((*it)[2].str());
  return names;
}

// A line of troff as printed: "\-" is a hyphen, "\fB" and the like change
// the font, and a leading request such as ".BR" is not text.
std::string Printed(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\f[A-Z])"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  return std::regex_replace(line, std::regex(R"(^\.[A-Z]+\s*)"), "");
}

// The lines of one ".SH" section of the manual.
std::vector<std::string> Section(const std::string& manual, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(manual);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) {
      inside = line == ".SH " + name;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// The entries of the OPTIONS section: each ".TP" tag line as printed, with
// the text that follows it up to the next entry.
std::vector<std::pair<std::string, std::string>> OptionEntries(const std::string& manual) {
  std::vector<std::pair<std::string, std::string>> entries;
  const std::vector<std::string> lines = Section(manual, "OPTIONS");
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    entries.emplace_back(Printed(lines[i + 1]), "");
    for (size_t j = i + 2; j < lines.size() && lines[j] != ".TP"; ++j) entries.back().second += Printed(lines[j]) + " ";
  }
  return entries;
}

// The options the OPTIONS section describes: the tag line after each ".TP".
TNames DescribedOptions(const std::string& manual) {
  std::string tags;
  const std::vector<std::string> lines = Section(manual, "OPTIONS");
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == ".TP") tags += Printed(lines[i + 1]) + "\n";
  return OptionNames(tags);
}

TNames SectionOptions(const std::string& manual, const std::string& name) {
  std::string text;
  for (const std::string& line : Section(manual, name)) text += Printed(line) + "\n";
  return OptionNames(text);
}

TNames Missing(const TNames& from, const TNames& in) {
  TNames missing;
  for (const std::string& name : from)
    if (!in.count(name)) missing.insert(name);
  return missing;
}

std::string Join(const TNames& names) {
  std::string text;
  for (const std::string& name : names) text += " " + name;
  return text;
}

TEST(ManualPage, DescribesEveryOptionOfHelpAndNoOther) {
  const TNames help = OptionNames(Help());
  const TNames described = DescribedOptions(ReadManual());
  // A reading that finds nothing would make the comparison pass on its own.
  ASSERT_TRUE(help.count("--help") && help.count("--list")) << "help:" << Join(help);
  ASSERT_TRUE(described.count("--help") && described.count("--list")) << "manual:" << Join(described);

  EXPECT_EQ(Missing(help, described), TNames{})
      << "options in --help that the OPTIONS section of " << DM_MANPAGE << " does not describe";
  EXPECT_EQ(Missing(described, help), TNames{}) << "options the manual describes that --help does not show";
}

// Every row of the program's option table has its entry, under all its
// shown names and with its value, and the entry says whether it needs a walk.
TEST(ManualPage, DescribesEveryRowOfTheOptionTable) {
  const auto entries = OptionEntries(ReadManual());
  for (const TOption& option : CommandLineOptions()) {
    const TNames names = [&] {
      TNames shown;
      for (const std::string& name : option.Names) shown.insert((name.size() == 1 ? "-" : "--") + name);
      return shown;
    }();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& e) { return OptionNames(e.first) == names; });
    ASSERT_NE(entry, entries.end()) << "no entry tagged" << Join(names) << " in " << DM_MANPAGE;
    if (!option.Value.empty()) {
      EXPECT_NE(entry->first.find(" " + option.Value), std::string::npos) << entry->first << ": " << option.Value;
    }
    const bool needs = entry->second.find("Needs --list") != std::string::npos ||
                       entry->second.find("Needs --output") != std::string::npos;
    EXPECT_EQ(needs, option.BatchOnly) << entry->first << ": batch-only " << option.BatchOnly;
  }
}

TEST(ManualPage, SynopsisAndExamplesUseOnlyOptionsThatExist) {
  const TNames help = OptionNames(Help());
  const std::string manual = ReadManual();
  for (const char* section : {"SYNOPSIS", "EXAMPLES", "EXIT STATUS", "FILES"}) {
    const TNames used = SectionOptions(manual, section);
    EXPECT_EQ(Missing(used, help), TNames{}) << section;
  }
  EXPECT_FALSE(SectionOptions(manual, "SYNOPSIS").empty());
}

TEST(ManualPage, ListsEveryExitStatusOfHelp) {
  const std::string help = Help();
  const size_t from = help.find("Exit status:");
  ASSERT_NE(from, std::string::npos) << help;
  TNames codes;
  static const std::regex code(R"((^|[\s;:])([0-9]+) )");
  const std::string statusText = help.substr(from);
  for (auto it = std::sregex_iterator(statusText.begin(), statusText.end(), code); it != std::sregex_iterator(); ++it)
    codes.insert((*it)[2].str());
  ASSERT_TRUE(codes.count("0") && codes.count("2")) << statusText;

  TNames listed;
  const std::vector<std::string> lines = Section(ReadManual(), "EXIT STATUS");
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == ".TP") listed.insert(Printed(lines[i + 1]));
  EXPECT_EQ(Missing(codes, listed), TNames{}) << "exit statuses in --help that the manual's EXIT STATUS does not list";
}

}  // namespace
