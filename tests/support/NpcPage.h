// NPC pages for the tests and benchmarks: a loot section made from a list of
// items, and a page around it with a title and a facts block.
#pragma once

#include <optional>
#include <string>
#include <vector>

// One loot item, each field as it stands in a page (a number, or any text for
// a field that is not one).
struct TLootItem {
  std::string id{}, pct{}, mia{}, mxa{};
  std::string name{};  // the "n" member; none when empty
  std::string more{};  // members after the name, each with its leading comma
};

// How the Listview around the items is written.
struct TListview {
  std::string id = "loot";                       // "loot" is the section the program reads
  std::string more{};                            // members after the id, each with its leading comma
  std::optional<std::string> cols = "\"name\"";  // the "cols" list; none: no such member
};

// new Listview({"template":"item","id":…,"data":[items],"cols":[…]});
std::string LootListview(const std::vector<TLootItem>& items, const TListview& view = {});

// The same around data as given, the text between the brackets of "data".
std::string LootListviewOf(const std::string& data, const TListview& view = {});

// The parts of a page around its loot section.
struct TNpcPage {
  std::string title{};                // the <title>
  std::string facts{};                // the rows of the Quick Facts table after its heading
  std::optional<std::string> loot{};  // the script's text; none: a page without a script
  std::string beforeLoot{};           // filler between the facts block and the script
  std::string afterLoot{};            // filler between the script and </body>
  std::string newline = "\r\n";       // after the body tag, the facts block and the script
};

// <html><head><title>…</title></head><body>, the facts block, <script>loot</script>,
// filler, </body></html>.
std::string NpcPageOf(const TNpcPage& page);
