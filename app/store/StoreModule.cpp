// The page store's module, libdm_store.so: the SQLite store behind the
// interface the program knows (PageStore.h).
#include "SqlitePageStore.h"

extern "C" __attribute__((visibility("default"))) TPageStore* dm_make_page_store() { return new TSqlitePageStore; }
