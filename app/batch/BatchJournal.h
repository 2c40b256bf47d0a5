// The journal of a batch run into a file: beside the output, one record per
// ended page, synced to the disk before the next page is asked for, so that a
// run killed at any moment can go on where it was (--resume) and still give
// the script an uninterrupted run gives.
//
// The file is text. A head names what the script depends on: the list (its
// entries' hash and count) and the options that shape the script's bytes.
// Each page record follows, from "page K" (K: the entries done with it) to
// "end K"; its lines are the page's id and list entry, whether it was
// delivered whole, its figures and the lines it added to the script. Texts
// are escaped ('\\', '\n', '\r' as \\, \n, \r) so that one value is one line.
// A record without its end (the page in flight at a kill) is no record: it
// is cut off when the journal is read, and its page is fetched again.
#pragma once

#include <cstdint>
#include <string>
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

  enum class TRead { Missing, Read, OtherRun, Damaged, Unreadable };

  explicit TBatchJournal(std::string path) : path_(std::move(path)) {}
  ~TBatchJournal();
  TBatchJournal(const TBatchJournal&) = delete;
  TBatchJournal& operator=(const TBatchJournal&) = delete;

  const std::string& Path() const { return path_; }
  bool Exists() const;

  // Reads the journal against the head this run would write. Read: pages
  // holds its whole records and the journal is opened for more, without the
  // torn record a kill may have left at its end. OtherRun and Damaged: why,
  // in error; the file is not touched.
  TRead Resume(const THead& head, std::vector<TJournalPage>& pages, std::string& error);
  // A new journal with only the head (an old one is replaced). False with the
  // system's reason in error.
  bool Create(const THead& head, std::string& error);
  // Appends one page record and syncs it to the disk. On a failure the
  // journal is cut back to its last whole record; the reason is in error.
  bool Append(const TJournalPage& page, std::string& error);
  // Closes and removes the journal (the script it led to is in place).
  bool Remove(std::string& error);
  void Close();

  // The hash the head names a list by: FNV-1a 64 of the entries, each ended by '\n'.
  static std::string HashEntries(const std::vector<std::string>& entries);
  static std::string Escape(const std::string& text);
  static bool Unescape(const std::string& text, std::string& out);

 private:
  static std::string HeadText(const THead& head);
  bool WriteAll(const std::string& text, std::string& error);

  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;   // bytes of the journal up to its last whole record
  size_t records_ = 0;  // its whole records
};
