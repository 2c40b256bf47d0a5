// The page store: a file that keeps, for every page a walk fetched, its
// address and NPC id, when it was fetched, its HTTP status, its ETag and
// Last-Modified, its body (TStoredBody: compressed, with its hash) and, for a
// page whose last fetch failed, that failure and its reason.
//
// Every page is written in a transaction of its own, so a process killed at
// any moment leaves every page that was written and nothing half-written. A
// second program on the same file waits up to kBusyMs for its turn; a store
// that stays locked longer is reported as in use. A file that is no store and
// a store of another format version are refused when opened.
//
// The store is an SQLite database (TSqlitePageStore). SQLite lives in a module
// of its own (libdm_store.so), loaded by Load only when a walk uses a store:
// every other start of the program goes without loading that library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "StoredBody.h"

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

  virtual ~TPageStore() = default;

  // A store not yet opened, made by the module in the program's module folder
  // (ModuleFolder.h). Null when the module cannot be loaded, with the reason
  // in error.
  static std::unique_ptr<TPageStore> Load(std::string& error);
  // The same from the module file given.
  static std::unique_ptr<TPageStore> LoadFrom(const std::string& module, std::string& error);

  // Opens the file, making a new store when it does not exist or is empty.
  // readOnly: an existing store is only read (export); a missing file is
  // then Failed. Anything but Opened leaves a message in error.
  virtual TOpen Open(const std::string& path, bool readOnly, std::string& error) = 0;

  // The page kept for an address; false when there is none (or on an error,
  // which is then in error).
  virtual bool Find(const std::string& url, TPage& page, std::string& error) = 0;
  // Keeps a page taken whole: its body, validators and status, clearing an
  // earlier failure. One transaction.
  virtual bool KeepBody(const TPage& page, std::string& error) = 0;
  // Keeps that the body kept for url is still current (a 304): the time, the
  // status and any validators sent with it. One transaction.
  virtual bool KeepUnchanged(const std::string& url, int64_t at, int32_t status, const std::string& etag,
                             const std::string& lastModified, std::string& error) = 0;
  // Keeps the failure of a page's last fetch; a body kept before stays. One transaction.
  virtual bool KeepFailure(const std::string& url, const std::string& id, int64_t at, const std::string& reason,
                           std::string& error) = 0;

  virtual const std::string& Path() const = 0;
};

// What the module takes from the program: its texts in the language the
// program has installed (Language.h), so that the store's messages follow it.
struct TPageStoreHost {
  std::string (*Tr)(const char* context, const char* text);
  QString (*TrQ)(const char* context, const char* text);
  std::string (*Fill)(const QString& text, const std::vector<std::string>& args);
};

// The module's entry point: a new store, not yet opened, that says its texts
// through host (which outlives it).
using TMakePageStore = TPageStore* (*)(const TPageStoreHost* host);
inline constexpr const char* kMakePageStoreSymbol = "dm_make_page_store";
inline constexpr const char* kPageStoreModuleName = "libdm_store.so";
