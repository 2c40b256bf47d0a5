/*
 * Checks the block finder by the events it fires: each block found, a search that fails, and the
 * text left at the end. Search links three probes to one log, fires the text at the finder and
 * shortens the log lines, so a test compares one list that holds both the values and their order.
 * A table of cases covers markers and cutting; the tests after it cover the question asked before
 * a cut, finders linked in a row, and where the text is taken from.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Probe.h"
#include "hiBlockFind.h"

namespace {

struct BlockCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  std::string text;
  std::string start, end;
  // include: the block is fired, and cut, together with its markers. cut: the block is replaced in
  // the result by replacement, which may be empty.
  bool include, cut;
  std::string replacement;
  std::vector<std::string> events;  // F: found, N: not found, R: result
};

class BlockFindTest : public ::testing::TestWithParam<BlockCase> {
 protected:
  void SetUp() override { EnableDispatch(); }
};

// The probes live only as long as this call, so the three points are linked anew each time; a
// finder used here should not be fired afterwards without new links.
std::vector<std::string> Search(THIBlockFind& bf, TData text) {
  TEventLog log;
  TProbe found(&log, "F"), notFound(&log, "N"), result(&log, "R");
  bf.onFound = found.link();
  bf.onNotFound = notFound.link();
  bf.onResult = result.link();
  THIBlockFind* target = &bf;
  TPointLink start = Link<&THIBlockFind::doSearch>(target);
  FireEvent(start, text);
  std::vector<std::string> out;
  for (const auto& line : log.lines) {
    // "F:String:[a]" -> "F:[a]", "N:NULL:" -> "N"
    const char kind = line[0];
    if (kind == 'N') {
      // A not-found event should carry no value; one that does is kept whole behind "N?", so the
      // comparison fails and shows it.
      out.push_back(line == "N:NULL:" ? "N" : "N?" + line);
    } else {
      // Searching from index 2 skips the colon after the kind and finds the one after the tag: in
      // "F:String:[a]" that is index 8, and "[a]" follows. Colons inside the value stay.
      const size_t colon = line.find(':', 2);
      out.push_back(std::string(1, kind) + ":" + line.substr(colon + 1));
    }
  }
  return out;
}

std::vector<std::string> Search(THIBlockFind& bf, const std::string& text) { return Search(bf, StringValue(text)); }

// The text as a String that shares its buffer, as a page from a memory stream comes.
TData SharedText(const std::shared_ptr<const std::string>& text) {
  // The caller's pointer still refers to the same string afterwards, which lets a test look for
  // changes in it.
  TData d;
  MakeSharedString(d, text);
  return d;
}

TEST_P(BlockFindTest, FiresBlocksThenNotFoundThenResult) {
  const BlockCase& c = GetParam();
  THIBlockFind bf;
  bf.StartMarker = c.start;
  bf.EndMarker = c.end;
  bf.IncludeMarkers = c.include;
  bf.Cut = c.cut;
  bf.Replacement = c.replacement;
  EXPECT_EQ(Search(bf, c.text), c.events);
  // A shared text gives the same events, and what is cut never reaches the
  // buffer, which other readers of the same page share.
  const auto shared = std::make_shared<const std::string>(c.text);
  // The same finder runs a second time, so anything left over from the first search would show
  // here too.
  EXPECT_EQ(Search(bf, SharedText(shared)), c.events) << "shared";
  EXPECT_EQ(*shared, c.text);
}

// "N" stands for a failed search, not for the end of the blocks: "x[a]y[b]z" ends without it,
// while "x[a]y[b" fires it after the first block because the second has no end. "R" comes last in
// every case, with or without blocks. With include off, a cut leaves the markers standing, so
// "x[a]y[b]z" with "-" gives "x[-]y[-]z"; with include on it gives "x-y-z".
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockFindTest,
    ::testing::Values(
        BlockCase{"WithMarkers", "x[a]y[b]z", "[", "]", true, false, "", {"F:[a]", "F:[b]", "R:x[a]y[b]z"}},
        BlockCase{"WithoutMarkers", "x[a]y[b]z", "[", "]", false, false, "", {"F:a", "F:b", "R:x[a]y[b]z"}},
        BlockCase{"EmptyBlock", "x[]y", "[", "]", false, false, "", {"F:", "R:x[]y"}},
        BlockCase{"LastStartUnclosed", "x[a]y[b", "[", "]", true, false, "", {"F:[a]", "N", "R:x[a]y[b"}},
        BlockCase{"NoStartMarker", "xyz", "[", "]", true, false, "", {"N", "R:xyz"}},
        BlockCase{"EmptyText", "", "[", "]", true, false, "", {"N", "R:"}},
        BlockCase{"EmptyEndMarker", "x[a]y", "[", "", true, false, "", {"N", "R:x[a]y"}},
        BlockCase{"EmptyStartMarker", "x[a]y", "", "]", true, false, "", {"N", "R:x[a]y"}},
        BlockCase{"CaseSensitive",
                  "<TITLE>t</TITLE><title>u</title>",
                  "<title>",
                  "</title>",
                  false,
                  false,
                  "",
                  {"F:u", "R:<TITLE>t</TITLE><title>u</title>"}},
        // The end marker is searched only after the whole start marker.
        BlockCase{"MarkersNeverOverlap", "aba", "ab", "ba", true, false, "", {"N", "R:aba"}},
        // The next block starts after the end marker; blocks do not nest.
        BlockCase{"NoNesting", "[[a]]", "[", "]", true, false, "", {"F:[[a]", "R:[[a]]"}},
        BlockCase{"MultiByteMarkers", "<<1>><<22>>", "<<", ">>", false, false, "", {"F:1", "F:22", "R:<<1>><<22>>"}},
        BlockCase{"CutWithoutMarkers", "x[a]y[b]z", "[", "]", false, true, "", {"F:a", "F:b", "R:x[]y[]z"}},
        BlockCase{"CutWithMarkers", "x[a]y[b]z", "[", "]", true, true, "", {"F:[a]", "F:[b]", "R:xyz"}},
        BlockCase{"CutWithReplacement", "x[a]y[b]z", "[", "]", true, true, "-", {"F:[a]", "F:[b]", "R:x-y-z"}},
        BlockCase{"CutWithReplacementInside", "x[a]y[b]z", "[", "]", false, true, "-", {"F:a", "F:b", "R:x[-]y[-]z"}},
        // An inserted replacement is not searched again.
        BlockCase{"ReplacementHoldsStartMarker", "x[a]y[b]z", "[", "]", true, true, "[", {"F:[a]", "F:[b]", "R:x[y[z"}},
        BlockCase{"CutThenUnclosed", "x[a]y[b", "[", "]", true, true, "", {"F:[a]", "N", "R:xy[b"}},
        BlockCase{"CutAtBothEnds", "[a]y[b]", "[", "]", true, true, "", {"F:[a]", "F:[b]", "R:y"}},
        BlockCase{"CutInsideAtBothEnds", "[a]y[b]", "[", "]", false, true, "-", {"F:a", "F:b", "R:[-]y[-]"}},
        BlockCase{"CutAdjacentBlocks", "[a][b]", "[", "]", true, true, "", {"F:[a]", "F:[b]", "R:"}}),
    [](const auto& p) { return std::string(p.param.name); });

// A finder set to cut whole blocks, but only after asking dataCutCheck about each; the tests
// differ in what answers.
class BlockFindCutCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    bf.StartMarker = "[";
    bf.EndMarker = "]";
    bf.IncludeMarkers = true;
    bf.Cut = true;
    bf.AskCut = true;
  }
  THIBlockFind bf;
};

// No answer counts as keep: both blocks are still fired, and the text comes out whole although Cut
// is on.
TEST_F(BlockFindCutCheck, UnlinkedCheckKeepsEveryBlock) {
  EXPECT_EQ(Search(bf, "x[a]y[b]z"), (std::vector<std::string>{"F:[a]", "F:[b]", "R:x[a]y[b]z"}));
}

TEST_F(BlockFindCutCheck, CheckIsAskedPerBlock) {
  // Answers 0 (keep) for the first block, 1 (cut) for the second.
  struct Alternate {
    int calls = 0;
    // calls is 0 at the first question, which answers 0, and 1 at the second, which answers 1; so
    // [a] stays and [b] goes, leaving "x[a]yz".
    void varCheck(TData& d, uint16_t) { MakeInteger(d, calls++ == 0 ? 0 : 1); }
  } check;
  bf.dataCutCheck = Link<&Alternate::varCheck>(&check);
  EXPECT_EQ(Search(bf, "x[a]y[b]z"), (std::vector<std::string>{"F:[a]", "F:[b]", "R:x[a]yz"}));
  // Two blocks, two questions: the answer for one block is not reused for the next.
  EXPECT_EQ(check.calls, 2);
}

TEST(BlockFind, ChainBehindFoundRunsBeforeTheSearchGoesOn) {
  EnableDispatch();
  // A second finder behind onFound: its events for block 1 come before block 2.
  THIBlockFind outer, inner;
  outer.StartMarker = "[";
  outer.EndMarker = "]";
  outer.IncludeMarkers = true;
  inner.StartMarker = "<";
  inner.EndMarker = ">";
  inner.IncludeMarkers = false;
  TEventLog log;
  TProbe item(&log, "item"), done(&log, "done");
  // The outer finder's block becomes the inner finder's text, so "[<1><2>]" yields 1 and 2 before
  // the outer one reaches "[<3>]".
  outer.onFound = Link<&THIBlockFind::doSearch>(&inner);
  inner.onFound = item.link();
  // Only the outer result is logged; the inner finder's own results go nowhere, so "done" appears
  // once, after all items.
  outer.onResult = done.link();
  FireString(Link<&THIBlockFind::doSearch>(&outer), "[<1><2>] [<3>]");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"item:String:1", "item:String:2", "item:String:3",
                                                 "done:String:[<1><2>] [<3>]"}));
}

TEST(BlockFind, TextPointLinkedWinsAndUnlinkedTakesIncomingValue) {
  EnableDispatch();
  THIBlockFind bf;
  // Digits as markers let a number be searched: 123 becomes "123", and the block between 1 and 3
  // is "2".
  bf.StartMarker = "1";
  bf.EndMarker = "3";
  TEventLog log;
  TProbe found(&log, "F");
  bf.onFound = found.link();

  // Unlinked: the incoming value, an Integer here, as text.
  FireInteger(Link<&THIBlockFind::doSearch>(&bf), 123);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"F:String:2"}));

  // Both texts hold a complete block, so the word found tells which of them was searched.
  TSource src(StringValue("1linked3"));
  bf.dataText = src.link();
  FireString(Link<&THIBlockFind::doSearch>(&bf), "1incoming3");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"F:String:2", "F:String:linked"}));
}

}  // namespace
