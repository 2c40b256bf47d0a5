// The NPC id a page's rows are built with: the address the page came from
// without the base address, asked for again for every row; the id field's text
// for a page that came from no address.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Probe.h"
#include "hiPageId.h"

namespace {

TEST(PageId, EachAskGivesTheIdOfTheAddressAskedFor) {
  EnableDispatch();
  THIPageId id;
  id.Base = "http://127.0.0.1:8/npc/";
  TSource url, field(StringValue("777"));
  id.dataURL = url.link();
  id.dataId = field.link();
  const struct {
    const char* what;
    std::string url;
    std::string base;  // empty: the one before
    std::string id;
  } asks[] = {
      {"an address", "http://127.0.0.1:8/npc/215644", "", "215644"},
      {"the same address again", "http://127.0.0.1:8/npc/215644", "", "215644"},
      {"the next page's address", "http://127.0.0.1:8/npc/3", "", "3"},
      {"back to an earlier one", "http://127.0.0.1:8/npc/215644", "", "215644"},
      {"no address: the id field", "", "", "777"},
      {"every occurrence of the base goes", "http://127.0.0.1:8/npc/9http://127.0.0.1:8/npc/", "", "9"},
      {"the base changed", "http://127.0.0.1:8/npc/215644", "http://127.0.0.1:8/", "npc/215644"},
  };
  for (const auto& a : asks) {
    SCOPED_TRACE(a.what);
    if (!a.base.empty()) id.Base = a.base;
    url.answer = StringValue(a.url);
    TData d;
    id.varId(d, 0);
    EXPECT_EQ(ValueToString(d), a.id);
  }
  DisableDispatch();
}

// While a page's rows are built, each row gets the id the page came in with,
// even where the address has moved on meanwhile; a page delivered during that
// (a modal box runs the loop) has its own, and after the page every ask finds
// the id again.
TEST(PageId, APageHoldsItsIdWhileItsRowsAreBuilt) {
  EnableDispatch();
  THIPageId id;
  id.Base = "http://127.0.0.1:8/npc/";
  TSource url(StringValue("http://127.0.0.1:8/npc/1"));
  id.dataURL = url.link();
  std::vector<std::string> seen;
  const auto ask = [&] {
    TData d;
    id.varId(d, 0);
    seen.push_back(ValueToString(d));
  };
  struct TRows {
    std::function<void()> build;
    void doRows(TData&, uint16_t) { build(); }
  } rows;
  id.onPage = Link<&TRows::doRows>(&rows);
  int depth = 0;
  rows.build = [&] {
    ask();
    url.answer = StringValue("http://127.0.0.1:8/npc/2");
    ask();
    if (depth++ == 0) {
      FireNull(Link<&THIPageId::doPage>(&id));  // the second page, inside the first
      ask();
    }
  };
  FireNull(Link<&THIPageId::doPage>(&id));
  ask();
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "1", "2", "2", "1", "2"}));
  // Only the page's start asked for the address, not each row.
  EXPECT_EQ(url.asked, 3);
  DisableDispatch();
}

}  // namespace
