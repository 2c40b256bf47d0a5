/*
 * Builds page text by plain joining: items become the data list, the list goes into a Listview
 * call, and NpcPageOf sets a finished script into a page. No value is escaped on the way, so a
 * quote in a name ends the string early in the page.
 */
#include "NpcPage.h"

std::string LootListview(const std::vector<TLootItem>& items, const TListview& view) {
  std::string data;
  for (size_t i = 0; i < items.size(); ++i) {
    const TLootItem& item = items[i];
    if (i) data += ",";
    data += "{\"id\":" + item.id + ",\"pct\":" + item.pct + ",\"mia\":" + item.mia + ",\"mxa\":" + item.mxa;
    if (!item.name.empty()) data += ",\"n\":\"" + item.name + "\"";
    data += item.more + "}";
  }
  return LootListviewOf(data, view);
}

std::string LootListviewOf(const std::string& data, const TListview& view) {
  std::string s = "new Listview({\"template\":\"item\",\"id\":\"" + view.id + "\"" + view.more + ",\"data\":[" + data +
                  "]";
  // An empty string still writes "cols":[]; only an unset one leaves the member out.
  if (view.cols) s += ",\"cols\":[" + *view.cols + "]";
  return s + "});";
}

std::string NpcPageOf(const TNpcPage& page) {
  std::string s = "<html><head><title>" + page.title + "</title></head><body>" + page.newline +
                  "<div class=\"map-box middle\"><table><tr><th>Quick Facts</th></tr>" + page.facts + "</table></div>" +
                  page.newline + page.beforeLoot;
  if (page.loot) s += "<script>" + *page.loot + "</script>" + page.newline;
  return s + page.afterLoot + "</body></html>";
}
