/*
 * Feeds NPC pages through TLootPath and compares the recorded SQL rows as whole strings. RowsOf
 * gives each page a fresh path and a stream, and Section supplies the loot section for handmade
 * pages. The last test watches the hub's second output instead, to pin down the firing order.
 */
#include <gtest/gtest.h>

#include "NpcPage.h"
#include "Stream.h"
#include "TestFiles.h"
#include "text_loot_wiring.h"

namespace {

using Rows = std::vector<std::string>;

// The path lives only for this call, so the rows are returned as a copy and none carry over
// between pages.
Rows RowsOf(const std::string& page, const std::string& id = "215644", const std::string& zero = "0.001") {
  EnableDispatch();
  TLootPath path(id, zero);
  TMemoryStream stream(page);
  path.Page(&stream);
  return path.DropList.texts;
}

std::string Section(const std::string& items) { return LootListviewOf(items); }

const std::string kItem1 = R"({"id":110000001,"pct":12.5,"mia":1,"mxa":2,"n":"Ember-Singed Hide","q":2})";
// The -1 is the text that the last replace step swaps for the zero-drop text.
const std::string kItem2 = R"({"id":110000002,"pct":-1,"mia":1,"mxa":1,"n":"Gleaming Vial"})";

TEST(LootPath, SamplePageGivesOneRowPerLootItem) {
  const std::string page = ReadFile(DM_TEST_DATA "/npc-215644.html");
  ASSERT_FALSE(page.empty());
  // The "skinning" section gives no rows.
  EXPECT_EQ(RowsOf(page), (Rows{"(215644, 110000001, 12.5, 1, 2),", "(215644, 110000002, 0.001, 1, 1),",
                                "(215644, 110000017, 0.35, 1, 1),", "(215644, 110000023, 48.1, 2, 5),"}));
}

TEST(LootPath, RowsFollowTheReplaceSteps) {
  struct Row {
    const char* name;
    std::string page, id, zero;
    Rows rows;
  };
  // In the first row the finder cuts the item after ,"n":" and the replaces do the rest: {"
  // becomes (, id becomes 215644, ": becomes a comma and blank, the three labels vanish and the
  // tail becomes ),
  const Row rows[] = {
      {"worked example", Section(kItem1), "215644", "0.001", {"(215644, 110000001, 12.5, 1, 2),"}},
      {"zero-drop chance", Section(kItem2), "215644", "0.001", {"(215644, 110000002, 0.001, 1, 1),"}},
      {"empty id field", Section(kItem1), "", "0.001", {"(, 110000001, 12.5, 1, 2),"}},
      {"empty zero-drop field", Section(kItem2), "215644", "", {"(215644, 110000002, , 1, 1),"}},
      {"name never reaches the row",
       Section(R"({"id":7,"pct":1,"mia":1,"mxa":1,"n":"id -1 {\"id\":"})"),
       "5",
       "Z",
       {"(5, 7, 1, 1, 1),"}},
      {"no loot section",
       R"({"id":"skinning","data":[{"id":1,"pct":2,"mia":1,"mxa":1,"n":"x"}],"cols":[)",
       "1",
       "0",
       {}},
      {"loot section without items", Section(R"({"x":1})"), "1", "0", {}},
      {"loot section never closed", R"("id":"loot","data":[{"id":1,"pct":2,"mia":1,"mxa":1,"n":"x"}])", "1", "0", {}},
      {"two sections in page order",
       Section(kItem2) + "\r\n" + Section(kItem1),
       "9",
       "0.5",
       {"(9, 110000002, 0.5, 1, 1),", "(9, 110000001, 12.5, 1, 2),"}},
  };
  for (const Row& r : rows) EXPECT_EQ(RowsOf(r.page, r.id, r.zero), r.rows) << r.name;
}

TEST(LootPath, ContentHubRunsTheLootPathBeforeItsSecondOutput) {
  EnableDispatch();
  TLootPath path("1", "0");
  struct Views {
    const TLootPath* path = nullptr;
    size_t rowsSeen = 0;
    TData got;
    void doShow(TData& d, uint16_t) {
      rowsSeen = path->DropList.texts.size();
      got = d;
    }
  } views;
  views.path = &path;
  // The constructor has already linked output 0 to the loot path. That output runs to its end
  // first, so both rows are recorded when output 1 fires.
  path.ContentHub.onEvent[1] = Link<&Views::doShow>(&views);
  TMemoryStream stream(Section(kItem1 + "," + kItem2));
  path.Page(&stream);
  EXPECT_EQ(views.rowsSeen, 2u);
  EXPECT_EQ(views.got.Tag, data_stream);
  EXPECT_EQ(StreamOf(views.got), &stream);
}

}  // namespace
