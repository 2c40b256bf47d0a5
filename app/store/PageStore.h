// The page store: an SQLite database file that keeps, for every page a walk
// fetched, its address and NPC id, when it was fetched, its HTTP status, its
// ETag and Last-Modified, its body (TStoredBody: compressed, with its hash)
// and, for a page whose last fetch failed, that failure and its reason.
//
// The file is in WAL mode; every page is written in a transaction of its own,
// so a process killed at any moment leaves every page that was written and
// nothing half-written. A second program on the same file waits up to
// BusyMs for its turn; a store that stays locked longer is reported as in
// use. A file that is no store (another SQLite database, or no database at
// all) and a store of another format version are refused when opened.
#pragma once

#include <cstdint>
#include <string>

#include "StoredBody.h"

struct sqlite3;
struct sqlite3_stmt;

class TPageStore {
 public:
  static constexpr int32_t kFormatVersion = 1;
  static constexpr int32_t kApplicationId = 0x444D5053;  // "DMPS" in the file's header
  static constexpr int32_t kBusyMs = 5000;
  static constexpr int32_t kWalSwitchMs = 100;  // one try at switching to WAL mode

  // What the store holds for one address.
  struct TPage {
    std::string Url;
    std::string Id;         // the NPC id
    int64_t FetchedAt = 0;  // seconds since 1970 of the last response taken whole
    int32_t Status = 0;     // its HTTP status (200, or 304 when the kept body was still current)
    std::string ETag;       // as the server sent them; empty without
    std::string LastModified;
    bool HasBody = false;  // a body was taken whole at some fetch
    TStoredBody Body;
    int64_t FailedAt = 0;  // the last fetch that failed; 0 when the last one did not
    std::string Failure;   // its reason
  };

  enum class TOpen { Opened, InUse, NotAStore, OtherVersion, Failed };

  TPageStore() = default;
  ~TPageStore();
  TPageStore(const TPageStore&) = delete;
  TPageStore& operator=(const TPageStore&) = delete;

  // Opens the file, making a new store when it does not exist or is empty.
  // readOnly: an existing store is only read (export); a missing file is
  // then Failed. Anything but Opened leaves a message in error.
  TOpen Open(const std::string& path, bool readOnly, std::string& error);

  // The page kept for an address; false when there is none (or on an error,
  // which is then in error).
  bool Find(const std::string& url, TPage& page, std::string& error);
  // Keeps a page taken whole: its body, validators and status, clearing an
  // earlier failure. One transaction.
  bool KeepBody(const TPage& page, std::string& error);
  // Keeps that the body kept for url is still current (a 304): the time, the
  // status and any validators sent with it. One transaction.
  bool KeepUnchanged(const std::string& url, int64_t at, int32_t status, const std::string& etag,
                     const std::string& lastModified, std::string& error);
  // Keeps the failure of a page's last fetch; a body kept before stays. One transaction.
  bool KeepFailure(const std::string& url, const std::string& id, int64_t at, const std::string& reason,
                   std::string& error);

  const std::string& Path() const { return path_; }

 private:
  TOpen Setup(bool readOnly, std::string& error);
  // Puts the store into WAL mode unless it is already; an SQLite code.
  int UseWal();
  bool Prepare(sqlite3_stmt*& statement, const char* sql, std::string& error);
  bool Run(sqlite3_stmt* statement, std::string& error);
  std::string Reason() const;

  sqlite3* db_ = nullptr;
  std::string path_;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* keepPage_ = nullptr;
  sqlite3_stmt* keepBody_ = nullptr;
  sqlite3_stmt* keepUnchanged_ = nullptr;
  sqlite3_stmt* keepFailure_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
};
