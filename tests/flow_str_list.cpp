/*
 * Tests THIStrList, which splits text or a file into lines, and THIArrayRW, which picks one of
 * those lines by index. The two meet in the array record that varArray hands out: the reader asks
 * for it through dataArray and sends the element found to onRead. A bad index, a missing array or
 * a file that cannot be loaded fires no event. The file tests share a fixture with a temporary
 * folder and a list that already holds two lines.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Probe.h"
#include "hiArrayRW.h"
#include "hiStrList.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

// The string list's own reading: the zero-byte rules and the blanks around
// an entry, on top of the common line ends.
TEST(StrListSplit, LineRules) {
  struct Row {
    const char* name;
    std::string text;
    Lines lines;
  };
  // A zero byte inside a line drops the rest of that line only, so "cd" goes and "ef" stays; a
  // zero where a line begins ends the whole text. The lengths 9, 11 and 3 keep the bytes after the
  // zero in the string. A final line break adds no empty line, but a second CR does.
  const Row rows[] = {
      {"empty", "", {}},
      {"crlf with final break", "a\r\nb\r\n", {"a", "b"}},
      {"lf ends lines too", "a\nb\nc\n", {"a", "b", "c"}},
      {"second cr adds empty line", "a\r\r", {"a", ""}},
      {"zero inside a line ends it", std::string("ab\0cd\r\nef", 9), {"ab", "ef"}},
      {"zero where a line begins ends the text", std::string("ab\r\n\0cd\r\nef", 11), {"ab"}},
      {"leading zero", std::string("\0ab", 3), {}},
      {"blanks and tabs around entries", " /1\t\r\n\t/2 \n", {"/1", "/2"}},
  };
  for (const Row& r : rows) {
    THIStrList list;
    list.SetStrings(r.text);
    EXPECT_EQ(list.Lines(), r.lines) << r.name;
  }
}

class StrListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    // The process number keeps test programs that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    dir = fs::temp_directory_path() / ("dm_strlist_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    list.onLoad = loaded.link();
    // These lines make a failed load visible: they must still be there afterwards.
    list.SetStrings("old1\r\nold2");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // Binary mode writes the line ends exactly as given. The stream is a temporary that closes at
    // the end of this statement, so the file is complete before it is loaded.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  void Load(const std::string& name) { FireString(Link<&THIStrList::doLoad>(&list), name); }
  int32_t Count() {
    TData d;
    list.varCount(d, 0);
    EXPECT_EQ(d.Tag, data_int);
    return static_cast<int32_t>(d.IntValue);
  }

  fs::path dir;
  THIStrList list;
  TEventLog log;
  TProbe loaded{&log, "load"};
};

TEST_F(StrListFile, LoadsCrLfFile) {
  Load(Write("npc.txt", "/1\r\n/22\r\n/333\r\n"));
  EXPECT_EQ(list.Lines(), (Lines{"/1", "/22", "/333"}));
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(log.lines, (Lines{"load:NULL:"}));
}

// Lists as editors on Linux and on Windows write them.
TEST_F(StrListFile, LoadsListsFromEveryEditor) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  // The byte order mark must not become part of the first entry, and the blanks after the last
  // line break must not add a fourth one.
  const Row rows[] = {
      {"LF", "/1\n/22\n/333\n"},
      {"LF, no final end", "/1\n/22\n/333"},
      {"CR", "/1\r/22\r/333\r"},
      {"byte order mark and CR LF", "\xEF\xBB\xBF/1\r\n/22\r\n/333\r\n"},
      {"byte order mark and LF", "\xEF\xBB\xBF/1\n/22\n/333\n"},
      {"blanks and tabs around entries", "  /1 \n\t/22\t\r\n /333\t \n  "},
  };
  for (const Row& r : rows) {
    // Every row expects the same three lines, so without this reset a load that did nothing would
    // pass on the result of the row before.
    list.SetStrings("old");
    Load(Write("npc.txt", r.bytes));
    EXPECT_EQ(list.Lines(), (Lines{"/1", "/22", "/333"})) << r.what;
  }
}

TEST_F(StrListFile, EmptyFileEmptiesTheList) {
  // An empty file still counts as loaded: the old lines go and the event fires, unlike with a
  // missing file.
  Load(Write("empty.txt", ""));
  EXPECT_TRUE(list.Lines().empty());
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(StrListFile, MissingFileOrFolderChangesNothingAndFiresNothing) {
  fs::create_directories(dir / "folder");
  for (const std::string& name : {(dir / "missing.txt").string(), (dir / "folder").string(), std::string()}) {
    Load(name);
  }
  EXPECT_EQ(list.Lines(), (Lines{"old1", "old2"}));
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(StrListFile, FileNamePropertyWinsAndLinkedPointWinsOverIt) {
  list.FileName = Write("prop.txt", "p");
  Load(Write("incoming.txt", "i"));
  EXPECT_EQ(list.Lines(), (Lines{"p"}));
  TSource src(StringValue(Write("linked.txt", "l")));
  list.dataFileName = src.link();
  // FileName is still set to the first file here, so getting "l" shows that the linked point comes
  // before the property.
  Load("");
  EXPECT_EQ(list.Lines(), (Lines{"l"}));
}

TEST_F(StrListFile, ArrayRecordIsBuiltOnceAndSeesNewLines) {
  TData a, b;
  list.varArray(a, 0);
  list.varArray(b, 0);
  ASSERT_EQ(a.Tag, data_array);
  // Both reads must give the same record, which works on the list itself and not on a snapshot:
  // after the load, the pointer taken earlier counts 3 lines instead of 2.
  ASSERT_EQ(ArrayOf(a), ArrayOf(b));
  TArrayRec* rec = ArrayOf(a);
  EXPECT_EQ(rec->Count(), 2);
  Load(Write("three.txt", "x\r\ny\r\nz"));
  EXPECT_EQ(rec->Count(), 3);
  TData item;
  ASSERT_TRUE(rec->Get(IntegerValue(2), item));
  EXPECT_EQ(item.StrValue, "z");
  EXPECT_FALSE(rec->Get(IntegerValue(3), item));
  EXPECT_EQ(item.StrValue, "z");  // untouched on a miss

  // Values are stored as text, so 42 becomes "42". Set at index 3 of three lines is ignored and
  // does not extend the list; only Add appends, here "1.5".
  rec->Set(IntegerValue(0), IntegerValue(42));
  rec->Set(IntegerValue(3), StringValue("ignored"));
  rec->Add(RealValue(1.5));
  EXPECT_EQ(list.Lines(), (Lines{"42", "y", "z", "1.5"}));
}

// The array reader over a string list of three lines.
struct IndexCase {
  const char* name;
  TData index;
  const char* line;  // nullptr: nothing fires
};

class ArrayRWIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ArrayRWIndex, ReadsTheLineNamedByTheIndex) {
  EnableDispatch();
  THIStrList list;
  list.SetStrings("zero\r\none\r\ntwo");
  THIArrayRW reader;
  reader.dataArray = Link<&THIStrList::varArray>(&list);
  TEventLog log;
  TProbe out(&log, "read");
  reader.onRead = out.link();
  TData d = GetParam().index;
  FireEvent(Link<&THIArrayRW::doRead>(&reader), d);
  if (GetParam().line == nullptr) {
    EXPECT_TRUE(log.lines.empty());
  } else {
    EXPECT_EQ(log.lines, (Lines{std::string("read:String:") + GetParam().line}));
  }
}

// Indexes are converted as ValueToIndex does it: 1.5 and 2.5 both round to 2 and read "two", while
// "abc", "" and null become -1 and read nothing. Index 3 equals the count and is already out of
// range.
INSTANTIATE_TEST_SUITE_P(
    Indexes, ArrayRWIndex,
    ::testing::Values(IndexCase{"String2", StringValue("2"), "two"}, IndexCase{"String0", StringValue("0"), "zero"},
                      IndexCase{"Integer1", IntegerValue(1), "one"}, IndexCase{"Letters", StringValue("abc"), nullptr},
                      IndexCase{"EmptyString", StringValue(""), nullptr}, IndexCase{"Real1_5", RealValue(1.5), "two"},
                      IndexCase{"Real2_5", RealValue(2.5), "two"}, IndexCase{"Minus1", IntegerValue(-1), nullptr},
                      IndexCase{"EqualToCount", IntegerValue(3), nullptr}, IndexCase{"Null", TData{}, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ArrayRW, NoArrayFiresNothing) {
  EnableDispatch();
  THIArrayRW reader;
  TEventLog log;
  TProbe out(&log, "read");
  reader.onRead = out.link();
  FireInteger(Link<&THIArrayRW::doRead>(&reader), 0);  // unlinked
  // This source does answer, but with an integer, so the reader has to check the tag before using
  // the value as an array.
  TSource notArray(IntegerValue(5));
  reader.dataArray = notArray.link();
  FireInteger(Link<&THIArrayRW::doRead>(&reader), 0);
  THIStrList empty;
  reader.dataArray = Link<&THIStrList::varArray>(&empty);
  FireInteger(Link<&THIArrayRW::doRead>(&reader), 0);  // index 0 of an empty list
  EXPECT_TRUE(log.lines.empty());
}

TEST(ArrayRW, IndexPropertyWinsAndElementGoesOnAsSingleValue) {
  EnableDispatch();
  THIStrList list;
  list.SetStrings("a\rb\rc");
  THIArrayRW reader;
  reader.dataArray = Link<&THIStrList::varArray>(&list);
  reader.Index = IntegerValue(2);
  TProbe out;
  reader.onRead = out.link();
  std::vector<TData> values{IntegerValue(0), IntegerValue(1)};
  // Index 2 from the property wins over the incoming 0, and the rest of the chain is not passed on
  // with the element.
  FireEvent(Link<&THIArrayRW::doRead>(&reader), Chain(values));
  EXPECT_EQ(out.last.StrValue, "c");
  EXPECT_FALSE(out.sawChain);

  reader.Index = TData{};  // NULL property: the incoming value
  std::vector<TData> again{IntegerValue(0), IntegerValue(1)};
  // The first value of the chain, 0, selects "a"; the 1 behind it is neither used as an index nor
  // sent on.
  FireEvent(Link<&THIArrayRW::doRead>(&reader), Chain(again));
  EXPECT_EQ(out.last.StrValue, "a");
  EXPECT_FALSE(out.sawChain);
}

}  // namespace
