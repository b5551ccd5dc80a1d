// The table of host options against what reads it and what repeats it: every choice it
// offers is taken and nothing else, every file option is checked before the run, and the
// manual and both shells' completions list each option with its value as the table has it.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.hpp"
#include "pc/monitor.hpp"

namespace app {
namespace {

using Value = OptionRow::Value;

std::string source_file(const std::string& path) {
  std::ifstream in(std::string(DOMINO_SOURCE_DIR) + "/" + path);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> words_of(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::variant<Options, OptionError> parse(std::vector<std::string_view> arguments) {
  return parse_options(arguments);
}

// What an option takes, as the completions offer it: "flag", "text", "choice: WORDS" or
// "file: ENDINGS" with " and -" where standard input or output is offered too.
std::string offered_by_table(const OptionRow& row) {
  switch (row.value) {
    case Value::none:
      return "flag";
    case Value::text:
      return "text";
    case Value::choice:
      return "choice: " + std::string(row.words);
    case Value::file:
      return "file: " + std::string(row.words) + " and -";
  }
  return "";
}

// {A..B} as the shells expand it, in a list of words.
std::string expanded(const std::string& words) {
  std::smatch range;
  if (!std::regex_search(words, range, std::regex(R"(\{(\d+)\.\.(\d+)\})"))) return words;
  std::string numbers;
  for (int n = std::stoi(range[1]); n <= std::stoi(range[2]); ++n)
    numbers += (numbers.empty() ? "" : " ") + std::to_string(n);
  return range.prefix().str() + numbers + range.suffix().str();
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words)
    text += (text.empty() ? "" : " ") + word;
  return text;
}

TEST(OptionTable, EveryChoiceItOffersIsTakenAndNoOther) {
  // Some choices stand only beside another option.
  const std::vector<std::vector<std::string_view>> beside = {
      {}, {"--monitor", "composite"}, {"--contact-sheet-data", "-"},
      {"--contact-sheet", "s.png"}};
  for (const OptionRow& row : option_table()) {
    if (row.value != Value::choice) continue;
    SCOPED_TRACE(row.name);
    ASSERT_FALSE(row.words.empty());
    for (const std::string& word : words_of(row.words)) {
      bool taken = false;
      for (std::vector<std::string_view> arguments : beside) {
        arguments.insert(arguments.begin(), {row.name, word});
        taken = taken || std::holds_alternative<Options>(parse(arguments));
      }
      EXPECT_TRUE(taken) << word;
    }
    // Every other word that some option takes, the numbers near the ranges, and every
    // monitor's name: refused unless the table offers it.
    std::set<std::string> others = {"bogus", "all"};
    for (int n = 0; n <= 20; ++n)
      others.insert(std::to_string(n));
    for (const pc::MonitorKind kind : pc::kMonitorKinds)
      others.emplace(pc::monitor_name(kind));
    for (const OptionRow& other : option_table()) {
      for (const std::string& word : words_of(other.words))
        others.insert(word);
    }
    for (const std::string& word : words_of(row.words))
      others.erase(word);
    for (const std::string& word : others) {
      for (std::vector<std::string_view> arguments : beside) {
        arguments.insert(arguments.begin(), {row.name, word});
        EXPECT_TRUE(std::holds_alternative<OptionError>(parse(arguments))) << word;
      }
    }
  }
}

// --help reads whole on an 80-column terminal, and each option's description follows it
// in full, in order, with nothing but line breaks between its words.
TEST(OptionTable, TheHelpFitsEightyColumnsAndCarriesEveryDescription) {
  const std::string help(app::usage_text());
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 80u) << line;
  const auto words = [](std::string_view text) {
    std::string joined;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;)
      joined += word + " ";
    return joined;
  };
  const std::string flat = words(help);
  for (const app::OptionRow& row : app::option_table())
    EXPECT_NE(flat.find(words(row.help)), std::string::npos) << row.name;
}

TEST(OptionTable, EveryFileOptionIsCheckedBeforeTheRun) {
  for (const OptionRow& row : option_table()) {
    if (row.value != Value::file) continue;
    SCOPED_TRACE(row.name);
    const std::vector<std::string> endings = words_of(row.words);
    const std::string path = "out." + (endings.empty() ? std::string("txt") : endings.front());
    const auto parsed = parse({"--headless", row.name, path});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<OptionError>(parsed).message;
    const std::vector<FileOption> files = file_options(std::get<Options>(parsed));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].option, row.name);
    EXPECT_EQ(*files[0].path, path);
    EXPECT_FALSE(files[0].what.empty());
  }
}

// The arguments of a line of the manual's source, joined as the alternating font macros
// (.B, .BI, .BR) join them: without blanks, a quoted argument keeping its own; the font
// changes and escaped hyphens then plain.
std::string manual_tag(const std::string& line) {
  std::string text, argument;
  bool quoted = false;
  for (std::size_t i = line.find(' '); i != std::string::npos && i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      text += argument;
      argument.clear();
    } else {
      argument += c;
    }
  }
  text += argument;
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

TEST(OptionDocuments, TheManualHasAnEntryForEveryOptionWithItsValue) {
  std::map<std::string, std::string> manual, table;  // by the option's names, its value
  std::istringstream lines(source_file("packaging/domino-colors.1.in"));
  bool in_options = false, tag = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH")) in_options = line == ".SH OPTIONS";
    if (!in_options) continue;
    if (tag) {
      std::vector<std::string> names, value;
      for (std::string word : words_of(manual_tag(line))) {
        if (word.ends_with(',')) word.pop_back();
        (std::regex_match(word, std::regex("--?[a-z][a-z-]*")) ? names : value).push_back(word);
      }
      std::sort(names.begin(), names.end());
      manual[joined(names)] = lower(joined(value));
    }
    tag = line == ".TP";
  }
  for (const OptionRow& row : option_table()) {
    std::vector<std::string> names{std::string(row.name)};
    if (!row.short_name.empty()) names.emplace_back(row.short_name);
    std::sort(names.begin(), names.end());
    table[joined(names)] = lower(std::string(row.value_name));
  }
  EXPECT_EQ(manual, table);
}

// The manual's synopsis names every option with its value as --help names it: the words
// of a choice, not a word for them.
TEST(OptionDocuments, TheManualsSynopsisNamesEachOptionWithItsValue) {
  std::string synopsis;
  std::istringstream lines(source_file("packaging/domino-colors.1.in"));
  bool in_synopsis = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".SH")) in_synopsis = line == ".SH SYNOPSIS";
    if (in_synopsis && line.starts_with(".") && !line.starts_with(".SH")) {
      synopsis += " " + manual_tag(line);
    }
  }
  // One blank between words, none around the bars between choices.
  synopsis = std::regex_replace(lower(synopsis), std::regex(R"(\s+)"), " ");
  synopsis = std::regex_replace(synopsis, std::regex(R"( ?\| ?)"), "|");
  for (const OptionRow& row : option_table()) {
    SCOPED_TRACE(row.name);
    const std::string named = std::string(row.name) +
                              (row.value_name.empty() ? "" : " " + lower(std::string(row.value_name)));
    bool found = false;
    for (std::size_t at = synopsis.find(named); at != std::string::npos && !found;
         at = synopsis.find(named, at + 1)) {
      const std::size_t end = at + named.size();
      found = end == synopsis.size() || !(std::isalnum(static_cast<unsigned char>(synopsis[end])) ||
                                          synopsis[end] == '-');
    }
    EXPECT_TRUE(found) << synopsis;
  }
}

// The options that the manual says cannot stand beside the contact sheet are those the
// parser refuses there, and no others.
TEST(OptionDocuments, TheManualNamesTheOptionsRefusedWithTheContactSheet) {
  const std::string manual = source_file("packaging/domino-colors.1.in");
  const std::size_t from = manual.find("These run headless on their own: with");
  ASSERT_NE(from, std::string::npos);
  const std::size_t to = manual.find("they are a one", from);
  ASSERT_NE(to, std::string::npos);
  std::set<std::string> listed;
  const std::string text =
      std::regex_replace(manual.substr(from, to - from), std::regex(R"(\\-)"), "-");
  const std::regex option("--[a-z][a-z-]*");
  for (std::sregex_iterator word(text.begin(), text.end(), option), end; word != end; ++word)
    listed.insert(word->str());
  // Each option with a value it takes beside the composite monitor's sheet.
  std::set<std::string> refused;
  for (const OptionRow& row : option_table()) {
    if (row.name == "--contact-sheet") continue;
    std::string value;
    switch (row.value) {
      case Value::none:
        break;
      case Value::choice:
        value = words_of(row.words).front();
        break;
      case Value::file:
        value = "other." + (row.words.empty() ? std::string("txt") : words_of(row.words).front());
        break;
      case Value::text:
        value = row.name == "--setting" ? "1,0,3" : row.name == "--keys" ? "Q" : "10";
        break;
    }
    std::vector<std::string_view> arguments = {"--contact-sheet", "s.png", "--monitor",
                                               "composite", row.name};
    if (row.value != Value::none) arguments.push_back(value);
    if (std::holds_alternative<OptionError>(parse(arguments))) {
      refused.insert(std::string(row.name));
    }
  }
  EXPECT_EQ(listed, refused);
}

TEST(OptionDocuments, TheBashCompletionOffersEveryOptionAndWhatItTakes) {
  const std::string script = source_file("packaging/completion.bash");
  std::smatch listed;
  ASSERT_TRUE(std::regex_search(script, listed, std::regex("local options='([^']*)'")));
  std::vector<std::string> offered = words_of(listed[1].str()), names;
  for (const OptionRow& row : option_table())
    names.emplace_back(row.name);
  std::sort(offered.begin(), offered.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(offered, names);

  // Each option that takes a value has its arm in the completion of the word after it.
  std::map<std::string, std::string> completion, table;
  const std::size_t from = script.find("case $prev in"), to = script.find("esac", from);
  ASSERT_NE(from, std::string::npos);
  std::istringstream lines(script.substr(from, to - from));
  const std::regex arm(R"(^\s*(--[a-z-]+(\s*\|\s*--[a-z-]+)*)\)\s*$)");
  std::vector<std::string> arm_names;
  std::string body;
  for (std::string line; std::getline(lines, line);) {
    std::smatch head;
    if (std::regex_match(line, head, arm)) {
      arm_names = words_of(std::regex_replace(head[1].str(), std::regex(R"(\|)"), " "));
      body.clear();
      continue;
    }
    if (line.find(";;") == std::string::npos) {
      body += line + "\n";
      continue;
    }
    std::string takes = "text";
    std::smatch part;
    if (std::regex_search(body, part, std::regex(R"(compgen -W (['"])(.*?)\1)"))) {
      takes = "choice: " + joined(words_of(expanded(
                               std::regex_replace(part[2].str(), std::regex(R"(\$\(echo (.*)\))"),
                                                  "$1"))));
    } else if (std::regex_search(body, part, std::regex(R"(_filedir ?'?(@\()?([a-z|]*))"))) {
      takes = "file: " + std::regex_replace(part[2].str(), std::regex(R"(\|)"), " ");
      if (body.find("COMPREPLY+=(-)") != std::string::npos) takes += " and -";
    }
    for (const std::string& name : arm_names)
      completion[name] = takes;
    arm_names.clear();
  }
  for (const OptionRow& row : option_table())
    if (row.value != Value::none) table[std::string(row.name)] = offered_by_table(row);
  EXPECT_EQ(completion, table);
}

TEST(OptionDocuments, TheZshCompletionOffersEveryOptionAndWhatItTakes) {
  std::map<std::string, std::string> completion, table;
  std::istringstream lines(source_file("packaging/completion.zsh"));
  // An option's entry for zsh's _arguments: what it excludes, its names, =, its description,
  // then for a value its message and its action.
  const std::regex entry(
      R"(^\s*['"](?:\([^)]*\)|\$[a-z_]+)?['"]?(\{[-a-z,]+\}|--[a-z-]+)['"]?(=?)\[[^\]]*\](?::[^:]*:(.*?))?['"]\s*\\?$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, entry)) continue;
    std::string takes = "flag";
    if (match[2] == "=") {
      const std::string action = match[3].str();
      std::smatch part;
      if (std::regex_match(action, part, std::regex(R"(\((.*)\))"))) {
        takes = "choice: " + joined(words_of(expanded(part[1].str())));
      } else if (action.find("_files") != std::string::npos) {
        std::string endings;
        if (std::regex_search(action, part, std::regex(R"(\*\.\(?([a-z|]+)\)?\(-\.\))"))) {
          endings = std::regex_replace(part[1].str(), std::regex(R"(\|)"), " ");
        }
        takes = "file: " + endings;
        if (action.find("compadd -- -") != std::string::npos) takes += " and -";
      } else {
        takes = "text";
      }
    }
    for (const std::string& name :
         words_of(std::regex_replace(match[1].str(), std::regex(R"([{},])"), " ")))
      completion[name] = takes;
  }
  for (const OptionRow& row : option_table()) {
    table[std::string(row.name)] = offered_by_table(row);
    if (!row.short_name.empty()) table[std::string(row.short_name)] = offered_by_table(row);
  }
  EXPECT_EQ(completion, table);
}

}  // namespace
}  // namespace app
