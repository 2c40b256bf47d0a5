// The page store (PageStore.h) in an SQLite database file, in WAL mode.
// It is built into the store's module (StoreModule.cpp), and into the tests
// that look at the file itself.
#pragma once

#include <cstdint>
#include <string>

#include "PageStore.h"

struct sqlite3;
struct sqlite3_stmt;

class TSqlitePageStore final : public TPageStore {
 public:
  TSqlitePageStore() = default;
  ~TSqlitePageStore() override;
  TSqlitePageStore(const TSqlitePageStore&) = delete;
  TSqlitePageStore& operator=(const TSqlitePageStore&) = delete;

  TOpen Open(const std::string& path, bool readOnly, std::string& error) override;
  bool Find(const std::string& url, TPage& page, std::string& error) override;
  bool KeepBody(const TPage& page, std::string& error) override;
  bool KeepUnchanged(const std::string& url, int64_t at, int32_t status, const std::string& etag,
                     const std::string& lastModified, std::string& error) override;
  bool KeepFailure(const std::string& url, const std::string& id, int64_t at, const std::string& reason,
                   std::string& error) override;
  const std::string& Path() const override { return path_; }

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
