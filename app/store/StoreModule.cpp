// The page store's module, libdm_store.so: the SQLite store behind the
// interface the program knows (PageStore.h).
#include "Language.h"
#include "SqlitePageStore.h"

namespace {

const TPageStoreHost* g_host = nullptr;

}  // namespace

// The store's texts are the program's, in the language it has installed:
// these stand for Language.cpp's, which the module does not link.
std::string Tr(const char* context, const char* text) { return g_host->Tr(context, text); }
QString TrQ(const char* context, const char* text) { return g_host->TrQ(context, text); }
std::string Fill(const QString& text, const std::vector<std::string>& args) { return g_host->Fill(text, args); }

extern "C" __attribute__((visibility("default"))) TPageStore* dm_make_page_store(const TPageStoreHost* host) {
  g_host = host;
  return new TSqlitePageStore;
}
