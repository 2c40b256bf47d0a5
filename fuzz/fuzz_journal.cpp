// The batch journal's reader, which --resume runs over what a killed run (or
// anything else) left beside the output. Input: the journal's bytes after a
// fixed head, that of a run over the list /1, /2, /3 (a first byte of 0xFF
// leaves the head to the input too).
//
// Checked: a read gives at most one record a list entry, each naming the
// entry and the NPC id the list has at its position, in order; the records
// follow each other up to the end of the part it takes; and the records
// written again from what it gave read back as the same pages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BatchJournal.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TBatchJournal::THead head{TBatchJournal::HashEntries({"/1", "/2", "/3"}),
                                         3,
                                         {"zero=0.001", "base-url=http://127.0.0.1:1/npc/", "replace=0", "names=0"}};
  static const std::vector<TBatchJournal::TExpected> list = {{"/1", "1"}, {"/2", "2"}, {"/3", "3"}};
  const bool ownHead = size > 0 && data[0] == 0xFF;
  std::string text = ownHead ? std::string() : TBatchJournal::HeadText(head);
  text.append(reinterpret_cast<const char*>(data) + (ownHead ? 1 : 0), size - (ownHead ? 1 : 0));

  std::vector<TJournalPage> pages;
  std::vector<uint64_t> starts;
  size_t whole = 0;
  std::string error;
  const TBatchJournal::TRead read = TBatchJournal::Parse(text, head, list, pages, whole, error, &starts);
  if (read != TBatchJournal::TRead::Read) {
    FUZZ_CHECK(!error.empty(), "a refusal says why");
    FUZZ_CHECK(pages.empty(), "a refused journal gives no page");
    return 0;
  }
  FUZZ_CHECK(pages.size() <= list.size(), "no more records than entries");
  FUZZ_CHECK(starts.size() == pages.size(), "a start for every record");
  FUZZ_CHECK(whole <= text.size(), "the whole part lies in the text");
  if (whole == 0) {
    FUZZ_CHECK(pages.empty(), "a part of a head holds no record");
    return 0;
  }
  std::string again = TBatchJournal::HeadText(head);
  for (size_t i = 0; i < pages.size(); ++i) {
    FUZZ_CHECK(pages[i].Page.Entry == list[i].Entry && pages[i].Page.Id == list[i].Id, "each record fits the list");
    FUZZ_CHECK(starts[i] >= TBatchJournal::HeadText(head).size() && starts[i] < whole, "records lie in the whole part");
    again += TBatchJournal::RecordText(i + 1, pages[i]);
  }
  for (size_t i = 1; i < starts.size(); ++i) FUZZ_CHECK(starts[i - 1] < starts[i], "records follow each other");
  std::vector<TJournalPage> reread;
  size_t rewhole = 0;
  FUZZ_CHECK(TBatchJournal::Parse(again, head, list, reread, rewhole, error) == TBatchJournal::TRead::Read,
             "what was read writes a journal that reads");
  FUZZ_CHECK(rewhole == again.size() && reread.size() == pages.size(), "every record written is read");
  for (size_t i = 0; i < pages.size(); ++i) {
    const THIWalk::TPage &a = pages[i].Page, &b = reread[i].Page;
    FUZZ_CHECK(a.Id == b.Id && a.Entry == b.Entry && a.Failure == b.Failure && a.Rows == b.Rows &&
                   a.Comments == b.Comments && a.Status == b.Status && a.Bytes == b.Bytes && a.Attempts == b.Attempts &&
                   pages[i].Lines == reread[i].Lines,
               "a record reads back as it was written");
  }
  return 0;
}
