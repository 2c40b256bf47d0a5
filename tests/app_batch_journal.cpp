// The batch journal as a file: the bytes of its records, their CRC, and its
// sync thread, which syncs every record appended by itself, however long the
// walk paused before it, and reads back as written.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "BatchJournal.h"
#include "TestFiles.h"

namespace {

// CRC-32 one bit at a time, straight from its definition.
uint32_t BitwiseCrc32(std::string_view bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return ~crc;
}

TEST(BatchJournalCrc, IsCrc32AtEveryLengthAlignmentAndSplit) {
  EXPECT_EQ(TBatchJournal::Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(TBatchJournal::Crc32("", 0), 0u);
  std::string bytes;
  for (int i = 0; i < 80; ++i) bytes += static_cast<char>((i * 151 + 7) & 0xFF);
  for (size_t at = 0; at < 8; ++at) {
    for (size_t size = 0; at + size <= bytes.size(); ++size) {
      const std::string_view piece = std::string_view(bytes).substr(at, size);
      ASSERT_EQ(TBatchJournal::Crc32(piece.data(), piece.size()), BitwiseCrc32(piece))
          << "at " << at << ", " << size << " bytes";
    }
  }
  // A CRC goes on from the CRC of what came before.
  for (size_t split = 0; split <= bytes.size(); ++split)
    ASSERT_EQ(
        TBatchJournal::Crc32(bytes.data() + split, bytes.size() - split, TBatchJournal::Crc32(bytes.data(), split)),
        BitwiseCrc32(bytes))
        << "split at " << split;
}

// The bytes the journal's format gives these pages (worked out apart from the
// program, with zlib's CRC-32).
TEST(BatchJournalRecord, BytesAreTheJournalsFormat) {
  TJournalPage failed;
  failed.Page = {
      .Id = "7", .Comments = 1, .Status = 404, .Bytes = 1234, .Failure = "HTTP 404\r\nx", .Entry = "/7", .Attempts = 2};
  failed.Lines = {"-- 7: HTTP 404", "a\\b\nc"};
  TJournalPage whole;
  whole.Page = {.Id = "1004", .Rows = 2, .Status = 200, .Bytes = 41671, .Failure = {}, .Entry = "/1004", .Attempts = 1};
  whole.Lines = {"(1004, 17, 7.0, 1, 2),", "(1004, 18, 0.001, 1, 1),"};
  const struct {
    const char* what;
    size_t number;
    const TJournalPage& page;
    const char* bytes;
  } cases[] = {
      {"a failed page, its texts escaped", 3, failed,
       "page 3 105 7e67aac5\nid 7\nentry /7\noutcome failed HTTP 404\\r\\nx\nfigures 0 1 404 1234 2\n"
       "line -- 7: HTTP 404\nline a\\\\b\\nc\nend 3\n"},
      {"a page delivered whole", 12, whole,
       "page 12 123 f0ed2307\nid 1004\nentry /1004\noutcome whole\nfigures 2 0 200 41671 1\n"
       "line (1004, 17, 7.0, 1, 2),\nline (1004, 18, 0.001, 1, 1),\nend 12\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TBatchJournal::RecordText(c.number, c.page), c.bytes);
    // The encoder used for appending gives the same bytes, also into a buffer
    // that held a longer record before.
    std::string out(5000, 'x');
    const std::vector<std::string_view> lines(c.page.Lines.begin(), c.page.Lines.end());
    const size_t at = TBatchJournal::EncodeRecord(c.number, c.page.Page, lines, out);
    EXPECT_EQ(out.substr(at), c.bytes);
  }
}

// A backslash, CR or LF anywhere in a line, among the bytes next to it in
// value or none, is escaped: the line stays one line of the record.
TEST(BatchJournalRecord, EscapesTheLineBreaksAndBackslashesWhereverTheyStand) {
  const auto lineOf = [](const std::string& line) {
    TJournalPage page;
    page.Page.Id = "1";
    page.Page.Entry = "/1";
    page.Lines = {line};
    const std::string record = TBatchJournal::RecordText(1, page);
    const size_t at = record.find("\nline ") + 6;
    return record.substr(at, record.find('\n', at) - at);
  };
  for (size_t size = 1; size <= 24; ++size) {
    for (size_t at = 0; at < size; ++at) {
      for (const char c : {'\\', '\r', '\n', '\x5d', '\x0c', '\x0b', '\xdc', '\x8a', '\x8d', '\0'}) {
        std::string line(size, 'x');
        line[at] = c;
        ASSERT_EQ(lineOf(line), EscapeLineBreaks(line))
            << size << " bytes, byte " << static_cast<int>(static_cast<unsigned char>(c)) << " at " << at;
      }
    }
  }
}

// However long the walk pauses before a page (none, shorter than a sync,
// long enough for the sync thread to go to sleep), the thread syncs its
// record by itself; the journal then reads back as written.
TEST(BatchJournalFile, EveryRecordIsSyncedWithoutAFlushAndReadsBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("drops.sql.journal").toStdString();
  const std::vector<std::chrono::milliseconds> pauses = {std::chrono::milliseconds(0),   std::chrono::milliseconds(0),
                                                         std::chrono::milliseconds(1),   std::chrono::milliseconds(5),
                                                         std::chrono::milliseconds(100), std::chrono::milliseconds(0),
                                                         std::chrono::milliseconds(300)};
  std::vector<std::string> entries;
  std::vector<TBatchJournal::TExpected> list;
  for (size_t i = 0; i < pauses.size(); ++i) {
    entries.push_back("/" + std::to_string(100 + i));
    list.push_back({entries.back(), std::to_string(100 + i)});
  }
  const TBatchJournal::THead head{
      TBatchJournal::HashEntries(entries), static_cast<int32_t>(entries.size()), {"zero=0.001"}};
  TBatchJournal journal(path);
  pid_t holder = 0;
  std::string error;
  ASSERT_EQ(journal.Open(holder, error), TBatchJournal::TOpen::Mine) << error;
  ASSERT_TRUE(journal.Start(head, error)) << error;
  std::vector<TJournalPage> written;
  for (size_t i = 0; i < pauses.size(); ++i) {
    std::this_thread::sleep_for(pauses[i]);
    TJournalPage page;
    page.Page = {
        .Id = list[i].Id, .Rows = 1, .Status = 200, .Bytes = 100, .Failure = {}, .Entry = list[i].Entry, .Attempts = 1};
    page.Lines = {"(" + list[i].Id + ", 1, 5, 1, 2),"};
    ASSERT_TRUE(journal.Append(page, error)) << error;
    written.push_back(page);
    EXPECT_EQ(journal.Records(), i + 1);
    ASSERT_TRUE(journal.WaitSynced(i + 1, std::chrono::seconds(10))) << "record " << i + 1 << " was never synced";
  }
  ASSERT_TRUE(journal.Flush(error)) << error;
  journal.Close();

  std::vector<TJournalPage> read;
  size_t whole = 0;
  ASSERT_EQ(TBatchJournal::Parse(ReadFile(path), head, list, read, whole, error), TBatchJournal::TRead::Read) << error;
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Page.Id, written[i].Page.Id);
    EXPECT_EQ(read[i].Page.Entry, written[i].Page.Entry);
    EXPECT_EQ(read[i].Lines, written[i].Lines);
  }
}

// After a power cut the journal is whole up to its last finished sync; of the
// tail after it, sectors may be missing (read back as zeros, the room the
// file grows ahead by) while later ones arrived. A journal never holds a zero
// byte: the record a hole of whole sectors begins in, and all after it, are
// cut off as a record that runs past the end; a few zeros, or bytes that are
// not zeros, stay damage.
TEST(BatchJournalRead, AHoleOfZeroSectorsBeginsTheUnwrittenTailAndOtherBytesAreDamage) {
  constexpr size_t kSector = 512;
  std::vector<std::string> entries;
  std::vector<TBatchJournal::TExpected> list;
  for (int i = 1; i <= 4; ++i) {
    entries.push_back("/" + std::to_string(i));
    list.push_back({entries.back(), std::to_string(i)});
  }
  const TBatchJournal::THead head{TBatchJournal::HashEntries(entries), 4, {"zero=0.001"}};
  std::string text = TBatchJournal::HeadText(head);
  const size_t headBytes = text.size();
  // Three records of some sectors each, as pages with many rows make.
  std::vector<size_t> starts;
  for (size_t i = 0; i < 3; ++i) {
    starts.push_back(text.size());
    TJournalPage page;
    page.Page = {.Id = list[i].Id,
                 .Rows = 100,
                 .Status = 200,
                 .Bytes = 41000,
                 .Failure = {},
                 .Entry = list[i].Entry,
                 .Attempts = 1};
    for (int row = 0; row < 100; ++row)
      page.Lines.push_back("(" + list[i].Id + ", " + std::to_string(row) + ", 5, 1, 2),");
    text += TBatchJournal::RecordText(i + 1, page);
  }
  const size_t end = text.size();
  starts.push_back(end);
  ASSERT_GT(starts[2] - starts[1], 4 * kSector);
  const auto sector = [](size_t at) { return at / kSector * kSector; };
  const size_t inSecond = sector(starts[1]) + 2 * kSector;  // a sector wholly inside the second record
  struct TFill {
    size_t from, to;
    char with;
  };
  const struct {
    const char* what;
    std::vector<TFill> fills;
    TBatchJournal::TRead read;
    size_t pages;
  } cases[] = {
      {"the room grown ahead of the last record", {{end, end + 4096, '\0'}}, TBatchJournal::TRead::Read, 3},
      {"a few zeros at the end", {{end, end + 5, '\0'}}, TBatchJournal::TRead::Read, 3},
      {"a hole inside the second record", {{inSecond, inSecond + kSector, '\0'}}, TBatchJournal::TRead::Read, 1},
      {"a hole between records, a whole record after it",
       {{sector(starts[1]) + kSector, sector(starts[2]), '\0'}},
       TBatchJournal::TRead::Read,
       1},
      {"a hole across the end of the first record",
       {{sector(starts[1]), sector(starts[1]) + kSector, '\0'}},
       TBatchJournal::TRead::Read,
       0},
      {"a hole in the last record, the room after it",
       {{sector(starts[2]) + kSector, end + 4096, '\0'}},
       TBatchJournal::TRead::Read,
       2},
      {"a hole from the head on", {{0, kSector, '\0'}}, TBatchJournal::TRead::Read, 0},
      {"a zero byte inside the second record", {{inSecond + 9, inSecond + 10, '\0'}}, TBatchJournal::TRead::Damaged, 0},
      {"zeros short of a sector inside the second record",
       {{inSecond - 200, inSecond + 300, '\0'}},
       TBatchJournal::TRead::Damaged,
       0},
      {"garbage inside the second record", {{inSecond, inSecond + kSector, 'x'}}, TBatchJournal::TRead::Damaged, 0},
      {"garbage, then a hole in the next record",
       {{inSecond, inSecond + kSector, 'x'}, {sector(starts[2]) + kSector, end, '\0'}},
       TBatchJournal::TRead::Damaged,
       0},
      {"garbage in the record a hole cuts off goes with it",
       {{inSecond, inSecond + kSector, 'x'}, {inSecond + kSector, inSecond + 2 * kSector, '\0'}},
       TBatchJournal::TRead::Read,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string journal = text;
    for (const TFill& fill : c.fills) {
      if (journal.size() < fill.to) journal.resize(fill.to, '\0');
      std::fill(journal.begin() + static_cast<std::ptrdiff_t>(fill.from),
                journal.begin() + static_cast<std::ptrdiff_t>(fill.to), fill.with);
    }
    std::vector<TJournalPage> pages;
    std::vector<uint64_t> read;
    size_t whole = 0;
    std::string error;
    ASSERT_EQ(TBatchJournal::Parse(journal, head, list, pages, whole, error, &read), c.read) << error;
    ASSERT_EQ(pages.size(), c.pages);
    if (c.read == TBatchJournal::TRead::Damaged) {
      EXPECT_NE(error.find(std::to_string(starts[1])), std::string::npos) << "where: " << error;
      continue;
    }
    const size_t kept = c.pages > 0 ? starts[c.pages] : c.fills[0].from < headBytes ? 0 : headBytes;
    EXPECT_EQ(whole, kept) << "cut back to the last whole record before the hole";
    EXPECT_EQ(read, std::vector<uint64_t>(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(c.pages)));
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].Lines.size(), 100u);
  }
}

}  // namespace
