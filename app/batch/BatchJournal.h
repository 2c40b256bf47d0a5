// The journal of a batch run into a file: beside the output, one record per
// ended page, so that a run killed at any moment can go on where it was
// (--resume) and still give the script an uninterrupted run gives. A record is
// in the file (and survives a kill) when Append returns; a thread of the
// journal's own syncs it to the disk (fdatasync) meanwhile, so the walk does not
// wait for the disk: every record is covered by a sync begun after it was
// written, and Flush waits for the last one. Append only counts its record in
// for that thread: it wakes the thread only when the thread has gone to sleep
// for lack of records (a walk with pauses), so a walk without pauses pays no
// wake-up a page. On such a walk one sync covers the records of a few pages
// (syncs begin at most every 2 ms); a walk with pauses gets a sync a page.
// While a run has it open it holds a write lock on it (fcntl): a second run on
// the same output learns the first one's process id and stops; the lock of a
// killed run goes with its process.
//
// The file is text. A head names what the script depends on: the list (its
// entries' hash and count) and the options that shape the script's bytes; its
// last line "begin CRC" carries the CRC-32 of the lines before it. Each page
// record follows: a line "page K LENGTH CRC" (K: the entries done with it,
// LENGTH: the bytes of the body after this line, CRC: the CRC-32 of
// "page K LENGTH\n" and the body), then the body: the page's id and list
// entry, whether it was delivered whole, its figures, the lines it added to
// the script, and "end K". Texts are escaped ('\\', '\n', '\r' as \\, \n, \r)
// so that one value is one line.
//
// Reading checks every record: its number, its CRC, its layout, and that it
// names the entry and NPC id the list has at its position. A record that runs
// past the end of the file (the page in flight at a kill) is no record: it is
// cut off, and its page is fetched again. So is a record that runs into a
// hole of zeros covering a whole sector, with all after it: a journal never
// holds a zero byte, such a hole is where a power cut left blocks of the not
// yet synced tail unwritten (the file grows ahead by zeros) while later ones
// arrived. A few zeros are no hole.
// Anything else that does not fit is damage, reported with the byte and
// record where it was found.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "hiWalk.h"

// One page as the journal keeps it.
struct TJournalPage {
  THIWalk::TPage Page;             // id, entry, figures, failure (empty: delivered whole)
  std::vector<std::string> Lines;  // the lines it added to the script, in order
};

class TBatchJournal {
 public:
  // What a resume must find unchanged, as the head's lines.
  struct THead {
    std::string ListHash;  // of the entries, hex
    int32_t Entries = 0;
    std::vector<std::string> Options;  // "key=value", in a fixed order
  };
  // What the list has at one position: the entry, and the NPC id its page is
  // reported under.
  struct TExpected {
    std::string Entry;
    std::string Id;
  };

  enum class TOpen {
    Mine,     // opened (made when there was none) and locked by this process
    Busy,     // another process holds its lock
    NotFile,  // the name is a FIFO, device, folder or link
    Failed,   // it could not be opened or made
  };
  enum class TRead { Read, OtherRun, Damaged, Unreadable };

  explicit TBatchJournal(std::string path) : path_(std::move(path)) {}
  ~TBatchJournal();
  TBatchJournal(const TBatchJournal&) = delete;
  TBatchJournal& operator=(const TBatchJournal&) = delete;

  const std::string& Path() const { return path_; }

  // Opens the journal, making an empty one when there is none, and takes its
  // lock without waiting. Busy: holder is the process that has it. NotFile,
  // Failed: why, in error. Nothing is written or cut in any case.
  TOpen Open(pid_t& holder, std::string& error);
  // After Open: the journal holds no whole page record (it is new, or a run
  // was killed before its first page); it is free to be started again.
  bool Empty() const { return empty_; }
  // Reads the opened journal against the head and the list this run would
  // use. Read: pages holds its whole records and the journal is ready for
  // more, without the torn record a kill may have left at its end. OtherRun,
  // Damaged: why and where, in error; the file is not touched.
  TRead Resume(const THead& head, const std::vector<TExpected>& list, std::vector<TJournalPage>& pages,
               std::string& error);
  // Empties the opened journal down to a new head. False with the system's
  // reason in error.
  bool Start(const THead& head, std::string& error);
  // Appends one page record: the page and the lines it added to the script;
  // its sync to the disk follows on the journal's thread. False, with the
  // reason in error, when the write fails (the journal is cut back to its last
  // whole record) or an earlier sync failed.
  bool Append(const THIWalk::TPage& page, std::span<const std::string_view> lines, std::string& error);
  bool Append(const TJournalPage& page, std::string& error);
  // Waits until every record appended is synced to the disk; false with the
  // reason in error when a sync failed.
  bool Flush(std::string& error);
  // Waits until the first records records are covered by a finished sync,
  // without hurrying the sync thread as Flush does; false when within passed
  // first.
  bool WaitSynced(uint64_t records, std::chrono::milliseconds within);
  // Cuts the last count records off (their pages are fetched again).
  bool DropLast(size_t count, std::string& error);
  size_t Records() const { return starts_.size(); }
  // Removes the journal (the script it led to is in place) and lets go of it.
  bool Remove(std::string& error);
  // Lets go of the journal; it stays as it is.
  void Close();

  // Reads a journal's text: the head must be head's, each record must fit
  // list at its position. Read: pages and, in whole, the bytes up to the end
  // of the last whole record, and in starts (when given) where each begins.
  // A text that is a part of head alone is Read with no pages and whole 0.
  static TRead Parse(const std::string& text, const THead& head, const std::vector<TExpected>& list,
                     std::vector<TJournalPage>& pages, size_t& whole, std::string& error,
                     std::vector<uint64_t>* starts = nullptr);

  // The hash the head names a list by: FNV-1a 64 of the entries, each ended by '\n'.
  static std::string HashEntries(const std::vector<std::string>& entries);
  static std::string HeadText(const THead& head);
  static std::string RecordText(size_t number, const TJournalPage& page);
  // The same record into out, which is emptied first; its bytes begin at the
  // offset returned (the room before them is for the first line, whose
  // length is known only once the body is).
  static size_t EncodeRecord(size_t number, const THIWalk::TPage& page, std::span<const std::string_view> lines,
                             std::string& out);
  static std::string Escape(const std::string& text);
  static bool Unescape(const std::string& text, std::string& out);
  static uint32_t Crc32(const char* data, size_t size, uint32_t crc = 0);

 private:
  bool CutTo(uint64_t size, std::string& error);
  void MakeRoom(uint64_t need);
  void SyncLoop();
  void StopSyncing();

  std::string path_;
  std::string text_;  // what Open read
  int fd_ = -1;
  bool empty_ = true;
  uint64_t size_ = 0;             // bytes of the journal up to its last whole record
  uint64_t room_ = 0;             // the file's size: zeros after size_
  std::vector<uint64_t> starts_;  // where each whole record begins

  std::string record_;  // the bytes of the record being appended, kept for the next one

  // The sync thread and what it shares with the walk's thread. The walk's
  // thread takes no lock to append: it counts the record in written_ and
  // wakes the thread only when asleep_ says it sleeps until woken.
  std::thread syncer_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::atomic<uint64_t> written_{0};  // records appended ...
  uint64_t synced_ = 0;               // ... and those of them a finished sync covers (under lock_)
  std::atomic<int> syncErrno_{0};     // the first sync that failed
  std::atomic<bool> asleep_{false};   // the thread waits for a wake-up, not for its next look
  bool stopping_ = false;             // under lock_
  bool hurry_ = false;                // under lock_: Flush waits, the next sync begins at once
};
