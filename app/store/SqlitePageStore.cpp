#include "SqlitePageStore.h"

#include <chrono>

#include <sys/stat.h>

#include <sqlite3.h>

#include "Language.h"

namespace {

// What a page is and its body apart, so that keeping a 304 rewrites only the
// small row and not the body beside it.
constexpr const char* kSchema =
    "CREATE TABLE page ("
    " url TEXT PRIMARY KEY NOT NULL,"
    " npc_id TEXT NOT NULL,"
    " fetched_at INTEGER NOT NULL DEFAULT 0,"
    " status INTEGER NOT NULL DEFAULT 0,"
    " etag TEXT NOT NULL DEFAULT '',"
    " last_modified TEXT NOT NULL DEFAULT '',"
    " failed_at INTEGER NOT NULL DEFAULT 0,"
    " failure TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE body ("
    " url TEXT PRIMARY KEY NOT NULL REFERENCES page (url),"
    " codec INTEGER NOT NULL,"
    " size INTEGER NOT NULL,"
    " hash TEXT NOT NULL,"
    " bytes BLOB NOT NULL)";

bool IsBusy(int code) { return code == SQLITE_BUSY || code == SQLITE_LOCKED; }

// One statement without results; its code.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The integer a one-value query gives; its code in code.
int64_t QueryInt(sqlite3* db, const char* sql, int& code) {
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  int64_t value = 0;
  if (code == SQLITE_OK) {
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
      value = sqlite3_column_int64(statement, 0);
      code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
      code = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return value;
}

// The text a one-value query gives; its code in code.
std::string QueryText(sqlite3* db, const char* sql, int& code) {
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  std::string value;
  if (code == SQLITE_OK) {
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      value = text != nullptr ? text : "";
      code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
      code = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return value;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                         : std::string();
}

void BindText(sqlite3_stmt* statement, int at, const std::string& text) {
  sqlite3_bind_text(statement, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

TSqlitePageStore::~TSqlitePageStore() {
  for (sqlite3_stmt* statement :
       {find_, keepPage_, keepBody_, keepUnchanged_, keepFailure_, begin_, commit_, rollback_})
    sqlite3_finalize(statement);
  if (db_ != nullptr) sqlite3_close(db_);
}

namespace {

// The SQLite results a store meets on a disk, in the program's words; English
// as SQLite says them.
struct TResultText {
  int Code;
  const char* Text;
};
constexpr TResultText kResultTexts[] = {
    {SQLITE_FULL, QT_TRANSLATE_NOOP("TPageStore", "база данных или диск заполнены")},
    {SQLITE_IOERR, QT_TRANSLATE_NOOP("TPageStore", "ошибка ввода-вывода диска")},
    {SQLITE_CANTOPEN, QT_TRANSLATE_NOOP("TPageStore", "не удаётся открыть файл базы данных")},
    {SQLITE_READONLY, QT_TRANSLATE_NOOP("TPageStore", "попытка записи в базу данных только для чтения")},
    {SQLITE_CORRUPT, QT_TRANSLATE_NOOP("TPageStore", "образ базы данных на диске повреждён")},
    {SQLITE_NOTADB, QT_TRANSLATE_NOOP("TPageStore", "файл не база данных")},
    {SQLITE_PERM, QT_TRANSLATE_NOOP("TPageStore", "доступ запрещён")},
    {SQLITE_BUSY, QT_TRANSLATE_NOOP("TPageStore", "база данных заблокирована")},
    {SQLITE_LOCKED, QT_TRANSLATE_NOOP("TPageStore", "таблица базы данных заблокирована")},
    {SQLITE_NOMEM, QT_TRANSLATE_NOOP("TPageStore", "не хватает памяти")},
};

}  // namespace

std::string TSqlitePageStore::Reason() const {
  const int code = db_ != nullptr ? sqlite3_errcode(db_) & 0xFF : SQLITE_NOMEM;
  for (const TResultText& known : kResultTexts)
    if (known.Code == code) return Tr("TPageStore", known.Text);
  return sqlite3_errmsg(db_);
}

TSqlitePageStore::TOpen TSqlitePageStore::Open(const std::string& path, bool readOnly, std::string& error) {
  path_ = path;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (readOnly && !exists) {
    error = Fill(TrQ("TPageStore", "нет хранилища страниц %1"), {path});
    return TOpen::Failed;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    error = Fill(TrQ("TPageStore", "%1 не файл, значит, не хранилище страниц"), {path});
    return TOpen::NotAStore;
  }
  const int flags = SQLITE_OPEN_READWRITE | (readOnly ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    error = Fill(TrQ("TPageStore", "не открыть хранилище страниц %1: %2"), {path, Reason()});
    return TOpen::Failed;
  }
  sqlite3_busy_timeout(db_, kBusyMs);
  const TOpen opened = Setup(readOnly, error);
  if (opened != TOpen::Opened) return opened;
  std::string prepareError;
  if (!Prepare(find_,
               "SELECT p.npc_id, p.fetched_at, p.status, p.etag, p.last_modified, b.codec, b.size, b.hash, b.bytes,"
               " p.failed_at, p.failure FROM page p LEFT JOIN body b ON b.url = p.url WHERE p.url = ?1",
               prepareError) ||
      (!readOnly &&
       (!Prepare(keepPage_,
                 "INSERT INTO page (url, npc_id, fetched_at, status, etag, last_modified, failed_at, failure)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, '')"
                 " ON CONFLICT(url) DO UPDATE SET npc_id = excluded.npc_id, fetched_at = excluded.fetched_at,"
                 " status = excluded.status, etag = excluded.etag, last_modified = excluded.last_modified,"
                 " failed_at = 0, failure = ''",
                 prepareError) ||
        !Prepare(keepBody_,
                 "INSERT INTO body (url, codec, size, hash, bytes) VALUES (?1, ?2, ?3, ?4, ?5)"
                 " ON CONFLICT(url) DO UPDATE SET codec = excluded.codec, size = excluded.size,"
                 " hash = excluded.hash, bytes = excluded.bytes",
                 prepareError) ||
        !Prepare(keepUnchanged_,
                 "UPDATE page SET fetched_at = ?2, status = ?3, etag = CASE WHEN ?4 = '' THEN etag ELSE ?4 END,"
                 " last_modified = CASE WHEN ?5 = '' THEN last_modified ELSE ?5 END, failed_at = 0, failure = ''"
                 " WHERE url = ?1",
                 prepareError) ||
        !Prepare(keepFailure_,
                 "INSERT INTO page (url, npc_id, failed_at, failure) VALUES (?1, ?2, ?3, ?4)"
                 " ON CONFLICT(url) DO UPDATE SET failed_at = excluded.failed_at, failure = excluded.failure",
                 prepareError) ||
        !Prepare(begin_, "BEGIN IMMEDIATE", prepareError) || !Prepare(commit_, "COMMIT", prepareError) ||
        !Prepare(rollback_, "ROLLBACK", prepareError)))) {
    error = Fill(TrQ("TPageStore", "хранилищем страниц %1 нельзя пользоваться: %2"), {path, prepareError});
    return TOpen::NotAStore;
  }
  return TOpen::Opened;
}

TSqlitePageStore::TOpen TSqlitePageStore::Setup(bool readOnly, std::string& error) {
  // The marks and the tables are read in one transaction, from one state of
  // the file: read one by one, they could straddle another program's making
  // of the store (its marks not yet there, then its tables), and a store just
  // made would look like another program's database.
  int code = Exec(db_, "BEGIN");
  int64_t application = 0, version = 0, tables = 0;
  if (code == SQLITE_OK) {
    application = QueryInt(db_, "PRAGMA application_id", code);
    if (code == SQLITE_OK) version = QueryInt(db_, "PRAGMA user_version", code);
    if (code == SQLITE_OK) tables = QueryInt(db_, "SELECT count(*) FROM sqlite_schema", code);
    // Nothing was written. After a failed read the transaction is left to the
    // store's close, so that the message below still names what failed.
    if (code == SQLITE_OK) code = Exec(db_, "ROLLBACK");
  }
  if (code == SQLITE_OK) {
    if (application == 0 && version == 0 && tables == 0) {
      if (readOnly) {
        error = Fill(TrQ("TPageStore", "%1 — пустой файл, а не хранилище страниц"), {path_});
        return TOpen::NotAStore;
      }
      // A new store: WAL first (it cannot change inside a transaction),
      // then the table and the marks, all at once or not at all.
      if ((code = UseWal()) == SQLITE_OK && (code = Exec(db_, "BEGIN IMMEDIATE")) == SQLITE_OK) {
        // Another program may have made it meanwhile.
        if (QueryInt(db_, "SELECT count(*) FROM sqlite_schema", code) == 0 && code == SQLITE_OK) {
          code = Exec(db_, kSchema);
          if (code == SQLITE_OK)
            code = Exec(db_, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
          if (code == SQLITE_OK) code = Exec(db_, ("PRAGMA user_version = " + std::to_string(kFormatVersion)).c_str());
        }
        code = code == SQLITE_OK ? Exec(db_, "COMMIT") : (Exec(db_, "ROLLBACK"), code);
      }
      if (code != SQLITE_OK) {
        if (IsBusy(code)) {
          error = Fill(TrQ("TPageStore", "хранилище страниц %1 занято другой программой"), {path_});
          return TOpen::InUse;
        }
        error = Fill(TrQ("TPageStore", "не создать хранилище страниц %1: %2"), {path_, Reason()});
        return TOpen::Failed;
      }
      return Setup(readOnly, error);  // read the new marks back like any store's
    }
    if (application != kApplicationId) {
      error = Fill(TrQ("TPageStore", "%1 — база данных SQLite, но не хранилище страниц этой программы"), {path_});
      return TOpen::NotAStore;
    }
    if (version != kFormatVersion) {
      error = Fill(TrQ("TPageStore", "у хранилища страниц %1 версия формата %2; эта программа читает версию %3"),
                   {path_, std::to_string(version), std::to_string(kFormatVersion)});
      return TOpen::OtherVersion;
    }
    if (!readOnly) code = UseWal();
    // A writer that holds the store longer than the busy timeout is known
    // now, before any page is fetched.
    if (!readOnly && code == SQLITE_OK && (code = Exec(db_, "BEGIN IMMEDIATE")) == SQLITE_OK)
      code = Exec(db_, "COMMIT");
    // A kill can lose no written page; a power cut at most the last pages
    // written before it, which the next walk fetches again.
    if (code == SQLITE_OK) code = Exec(db_, "PRAGMA synchronous = NORMAL");
    if (code == SQLITE_OK) return TOpen::Opened;
  }
  if (IsBusy(code)) {
    error = Fill(TrQ("TPageStore", "хранилище страниц %1 занято другой программой"), {path_});
    return TOpen::InUse;
  }
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
    error = Fill(TrQ("TPageStore", "%1 не хранилище страниц (%2)"), {path_, Reason()});
    return TOpen::NotAStore;
  }
  error = Fill(TrQ("TPageStore", "не прочитать хранилище страниц %1: %2"), {path_, Reason()});
  return TOpen::Failed;
}

int TSqlitePageStore::UseWal() {
  // Every program that has a store in WAL mode open keeps a shared lock on it
  // for as long as it is open, and the switch needs the file to itself: asked
  // for while another program walks into a store it has just made, the switch
  // would wait for that whole walk. So the mode is switched only when it is
  // not WAL yet, and looked at again whenever the switch is refused.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
  for (;;) {
    int code = SQLITE_OK;
    QueryInt(db_, "SELECT count(*) FROM sqlite_schema", code);  // reads the file's current header
    if (code != SQLITE_OK) return code;
    if (QueryText(db_, "PRAGMA journal_mode", code) == "wal" || code != SQLITE_OK) return code;
    sqlite3_busy_timeout(db_, kWalSwitchMs);
    code = Exec(db_, "PRAGMA journal_mode = WAL");
    sqlite3_busy_timeout(db_, kBusyMs);
    if (!IsBusy(code) || std::chrono::steady_clock::now() >= deadline) return code;
  }
}

bool TSqlitePageStore::Prepare(sqlite3_stmt*& statement, const char* sql, std::string& error) {
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) == SQLITE_OK) return true;
  error = Reason();
  return false;
}

bool TSqlitePageStore::Run(sqlite3_stmt* statement, std::string& error) {
  const int code = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (code == SQLITE_DONE) return true;
  error = IsBusy(code) ? Fill(TrQ("TPageStore", "хранилище страниц %1 занято другой программой"), {path_})
                       : Fill(TrQ("TPageStore", "не записать хранилище страниц %1: %2"), {path_, Reason()});
  return false;
}

bool TSqlitePageStore::Find(const std::string& url, TPage& page, std::string& error) {
  page = TPage{};
  BindText(find_, 1, url);
  const int code = sqlite3_step(find_);
  bool found = false;
  if (code == SQLITE_ROW) {
    found = true;
    page.Url = url;
    page.Id = ColumnText(find_, 0);
    page.FetchedAt = sqlite3_column_int64(find_, 1);
    page.Status = sqlite3_column_int(find_, 2);
    page.ETag = ColumnText(find_, 3);
    page.LastModified = ColumnText(find_, 4);
    page.HasBody = sqlite3_column_type(find_, 8) != SQLITE_NULL;
    if (page.HasBody) {
      page.Body.Codec = sqlite3_column_int(find_, 5);
      page.Body.Size = sqlite3_column_int64(find_, 6);
      page.Body.Hash = ColumnText(find_, 7);
      const auto* blob = static_cast<const char*>(sqlite3_column_blob(find_, 8));
      page.Body.Packed.assign(blob != nullptr ? blob : "", static_cast<size_t>(sqlite3_column_bytes(find_, 8)));
    }
    page.FailedAt = sqlite3_column_int64(find_, 9);
    page.Failure = ColumnText(find_, 10);
  } else if (code != SQLITE_DONE) {
    error = IsBusy(code) ? Fill(TrQ("TPageStore", "хранилище страниц %1 занято другой программой"), {path_})
                         : Fill(TrQ("TPageStore", "не прочитать хранилище страниц %1: %2"), {path_, Reason()});
  }
  sqlite3_reset(find_);
  sqlite3_clear_bindings(find_);
  return found;
}

bool TSqlitePageStore::KeepBody(const TPage& page, std::string& error) {
  // The page's row and its body go in together or not at all.
  if (!Run(begin_, error)) return false;
  BindText(keepPage_, 1, page.Url);
  BindText(keepPage_, 2, page.Id);
  sqlite3_bind_int64(keepPage_, 3, page.FetchedAt);
  sqlite3_bind_int(keepPage_, 4, page.Status);
  BindText(keepPage_, 5, page.ETag);
  BindText(keepPage_, 6, page.LastModified);
  BindText(keepBody_, 1, page.Url);
  sqlite3_bind_int(keepBody_, 2, page.Body.Codec);
  sqlite3_bind_int64(keepBody_, 3, page.Body.Size);
  BindText(keepBody_, 4, page.Body.Hash);
  sqlite3_bind_blob(keepBody_, 5, page.Body.Packed.data(), static_cast<int>(page.Body.Packed.size()), SQLITE_STATIC);
  if (Run(keepPage_, error) && Run(keepBody_, error) && Run(commit_, error)) return true;
  std::string ignored;
  Run(rollback_, ignored);
  return false;
}

bool TSqlitePageStore::KeepUnchanged(const std::string& url, int64_t at, int32_t status, const std::string& etag,
                                     const std::string& lastModified, std::string& error) {
  BindText(keepUnchanged_, 1, url);
  sqlite3_bind_int64(keepUnchanged_, 2, at);
  sqlite3_bind_int(keepUnchanged_, 3, status);
  BindText(keepUnchanged_, 4, etag);
  BindText(keepUnchanged_, 5, lastModified);
  return Run(keepUnchanged_, error);
}

bool TSqlitePageStore::KeepFailure(const std::string& url, const std::string& id, int64_t at, const std::string& reason,
                                   std::string& error) {
  BindText(keepFailure_, 1, url);
  BindText(keepFailure_, 2, id);
  sqlite3_bind_int64(keepFailure_, 3, at);
  BindText(keepFailure_, 4, reason);
  return Run(keepFailure_, error);
}
