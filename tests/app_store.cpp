// The page store's parts on a real SQLite file: the body record (hash,
// compression, damage found), the store itself (pages kept, a 304 kept,
// failures, foreign and damaged files, other versions, a second program),
// and the module the program loads it from.
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "Entry.h"
#include "Language.h"
#include "PageStore.h"
#include "Sha256.h"
#include "SqlitePageStore.h"
#include "StoredBody.h"
#include "TestFiles.h"

namespace {

// The store's messages are read in English here, as --lang en gives them.
class TEnglish : public ::testing::Environment {
 public:
  void SetUp() override {
    InstallResources();
    InstallLanguage(TLanguage::English);
  }
};
// The initializer does the work: it registers the environment while static objects are built, so
// SetUp runs before the first test. GoogleTest owns the object from then on, so nothing here may
// delete it.
const auto* const kEnglish = ::testing::AddGlobalTestEnvironment(new TEnglish);

// A failed ASSERT leaves just this helper, and the calling test runs on. It can be used here
// because the function returns void. The file is closed when the QFile goes out of scope, so the
// bytes are there for whoever opens the path next.
void WriteTextFile(const std::string& path, const std::string& bytes) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

struct TShaCase {
  const char* what;
  std::string input;
  const char* hex;
};

TEST(Sha256, KnownDigests) {
  // SHA-256 pads a message with one byte of 0x80 and an eight-byte length, in blocks of 64. With
  // 55 bytes that makes 55 + 1 + 8 = 64, exactly one block; with 56 it makes 65, so a second block
  // is needed. An error in the padding shows at these two lengths first.
  const TShaCase cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"55 bytes: the length fits the block", std::string(55, 'a'),
       "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"56 bytes: the length needs a block more", std::string(56, 'a'),
       "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {"a million", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const TShaCase& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.hex) << c.what;
}

TEST(StoredBody, GivesBackTheVeryBytes) {
  std::string binary;
  // 7919 leaves 239 modulo 256, an odd number, so each run of 256 steps goes through all 256 byte
  // values, zero bytes included. The largest product, 69999 * 7919, is about 554 million and still
  // fits an int.
  for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>(i * 7919 % 256));
  // An empty body must survive the round trip as well, the long run of one letter packs very well,
  // and the binary one would be cut short by code that stops at a zero byte.
  for (const std::string& body : {std::string(), std::string("<html>") + std::string(41000, 'x'), binary}) {
    const TStoredBody record = TStoredBody::Pack(body);
    EXPECT_EQ(record.Size, static_cast<int64_t>(body.size()));
    std::string back, error;
    ASSERT_TRUE(record.Unpack(back, error)) << error;
    EXPECT_EQ(back, body);
  }
}

TEST(StoredBody, RefusesADamagedRecord) {
  // The run of 5000 equal letters gives the compressor something to shorten, and the record must
  // hold enough packed bytes for the cuts and changes below.
  const TStoredBody good = TStoredBody::Pack("<html><title>NPC</title>" + std::string(5000, 'y') + "</html>");
  struct TDamage {
    const char* what;
    void (*change)(TStoredBody&);
  };
  // Each case spoils one field and leaves the others true, so Unpack has to check codec, size,
  // packed bytes and hash against one another. The hash case picks '1' when the first digit is '0'
  // and '0' otherwise, so the digit differs whatever the hash is.
  const TDamage damages[] = {
      {"unknown codec", [](TStoredBody& r) { r.Codec = 2; }},
      {"size too small", [](TStoredBody& r) { --r.Size; }},
      {"size too large", [](TStoredBody& r) { ++r.Size; }},
      {"negative size", [](TStoredBody& r) { r.Size = -1; }},
      {"size beyond any body", [](TStoredBody& r) { r.Size = TStoredBody::kMostBytes + 1; }},
      {"compressed bytes cut", [](TStoredBody& r) { r.Packed.resize(r.Packed.size() / 2); }},
      {"compressed bytes with more after them", [](TStoredBody& r) { r.Packed += "tail"; }},
      {"a byte changed", [](TStoredBody& r) { r.Packed[r.Packed.size() / 2] ^= 0x20; }},
      {"another hash", [](TStoredBody& r) { r.Hash[0] = r.Hash[0] == '0' ? '1' : '0'; }},
  };
  for (const TDamage& d : damages) {
    // A fresh copy for each case, so that one damage does not hide behind the one before it.
    TStoredBody record = good;
    d.change(record);
    // The body starts as "old" to prove that a refusal empties it. A caller that overlooks the
    // false result then gets no stale text that looks like a page.
    std::string body = "old", error;
    EXPECT_FALSE(record.Unpack(body, error)) << d.what;
    EXPECT_TRUE(body.empty()) << d.what;
    EXPECT_FALSE(error.empty()) << d.what;
  }
}

class PageStoreTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.filePath("pages.store").toStdString(); }
  static TPageStore::TPage Page(const std::string& url, const std::string& body) {
    TPageStore::TPage page;
    page.Url = url;
    page.Id = url.substr(url.rfind('/') + 1);
    page.FetchedAt = 1798761600;
    page.Status = 200;
    page.ETag = "\"e-" + page.Id + "\"";
    page.LastModified = "Fri, 01 Jan 2027 04:00:00 GMT";
    page.HasBody = true;
    page.Body = TStoredBody::Pack(body);
    return page;
  }
  // Runs SQL on the file with a connection of its own, as another program would.
  void Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // SQLite leaves the message null on success, and a null char pointer must not be streamed,
    // hence the empty string. EXPECT rather than ASSERT lets the function go on to free the
    // message and close the connection after a failure.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
  }
  // GoogleTest builds a new fixture for each test, so each gets an empty folder of its own,
  // removed with its contents at the end.
  QTemporaryDir dir;
};

TEST_F(PageStoreTest, KeepsPagesAcrossOpeningsInWalMode) {
  const std::string a = "http://127.0.0.1/npc/1", b = "http://127.0.0.1/npc/2";
  {
    // The inner scope closes the writing store before the next one opens. What is read afterwards
    // therefore comes from the file and not from the memory of the first object.
    TSqlitePageStore store;
    std::string error;
    ASSERT_EQ(store.Open(Path(), false, error), TPageStore::TOpen::Opened) << error;
    ASSERT_TRUE(store.KeepBody(Page(a, "page one"), error)) << error;
    ASSERT_TRUE(store.KeepBody(Page(b, "page two"), error)) << error;
    ASSERT_TRUE(store.KeepBody(Page(a, "page one, changed"), error)) << error;  // replaces, adds no row
    // Stands for a 304 that came without ETag and Last-Modified: status and time must move on,
    // while the body and the old validators stay.
    ASSERT_TRUE(store.KeepUnchanged(b, 1798765200, 304, "", "", error)) << error;
  }
  TSqlitePageStore store;
  std::string error;
  ASSERT_EQ(store.Open(Path(), true, error), TPageStore::TOpen::Opened) << error;
  TPageStore::TPage page;
  ASSERT_TRUE(store.Find(a, page, error));
  std::string body;
  ASSERT_TRUE(page.Body.Unpack(body, error));
  EXPECT_EQ(body, "page one, changed");
  ASSERT_TRUE(store.Find(b, page, error));
  EXPECT_EQ(page.Status, 304);
  EXPECT_EQ(page.FetchedAt, 1798765200);
  EXPECT_EQ(page.ETag, "\"e-2\"") << "a 304 without validators keeps the old ones";
  ASSERT_TRUE(page.Body.Unpack(body, error));
  EXPECT_EQ(body, "page two");
  // A page that was not kept gives false with an empty error. That is how a caller tells "not
  // there" from a read that failed.
  EXPECT_FALSE(store.Find("http://127.0.0.1/npc/3", page, error));
  EXPECT_TRUE(error.empty()) << error;

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* mode = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr);
  ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
  sqlite3_finalize(mode);
  sqlite3_close(db);
}

TEST_F(PageStoreTest, AFailureKeepsTheBodyKeptBefore) {
  const std::string url = "http://127.0.0.1/npc/7";
  TSqlitePageStore store;
  std::string error;
  ASSERT_EQ(store.Open(Path(), false, error), TPageStore::TOpen::Opened) << error;
  // This page fails before it was ever fetched, so it gets a record with a failure and no body.
  // The other page, below, fails after a good fetch.
  ASSERT_TRUE(store.KeepFailure("http://127.0.0.1/npc/8", "8", 1798761700, "HTTP 503", error)) << error;
  ASSERT_TRUE(store.KeepBody(Page(url, "good"), error)) << error;
  ASSERT_TRUE(store.KeepFailure(url, "7", 1798761800, "нет соединения", error)) << error;
  TPageStore::TPage page;
  ASSERT_TRUE(store.Find(url, page, error));
  EXPECT_EQ(page.Failure, "нет соединения");
  EXPECT_EQ(page.FailedAt, 1798761800);
  ASSERT_TRUE(page.HasBody);
  std::string body;
  ASSERT_TRUE(page.Body.Unpack(body, error));
  EXPECT_EQ(body, "good");
  // The same page object still holds the values of npc/7, HasBody set among them. Find has to
  // overwrite these for a page without a body, or the old ones would show through.
  ASSERT_TRUE(store.Find("http://127.0.0.1/npc/8", page, error));
  EXPECT_FALSE(page.HasBody);
  EXPECT_EQ(page.Failure, "HTTP 503");
  // The next whole page clears the failure.
  ASSERT_TRUE(store.KeepBody(Page(url, "good again"), error)) << error;
  ASSERT_TRUE(store.Find(url, page, error));
  EXPECT_TRUE(page.Failure.empty());
  EXPECT_EQ(page.FailedAt, 0);
}

TEST_F(PageStoreTest, RefusesWhatIsNoStoreOfThisVersionAndLeavesItAlone) {
  struct TCase {
    const char* what;
    // A std::function and not a plain function pointer, because two of the cases capture this to
    // reach the fixture's Sql.
    std::function<void(const std::string&)> make;
    TPageStore::TOpen expected;
    const char* says;
  };
  const std::vector<TCase> cases = {
      {"a text file", [](const std::string& p) { WriteTextFile(p, "just some text, not a database at all\n"); },
       TPageStore::TOpen::NotAStore, "not a page store"},
      {"another program's database",
       [this](const std::string& p) { Sql(p, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine');"); },
       TPageStore::TOpen::NotAStore, "not a page store"},
      {"a store of a later version",
       [this](const std::string& p) {
         // The file carries the store's own application id, so it is recognised as a page store,
         // and user_version 2 is then the reason to refuse it. With another id the answer would be
         // NotAStore.
         Sql(p, "CREATE TABLE page (url TEXT); PRAGMA application_id = " + std::to_string(TPageStore::kApplicationId) +
                    "; PRAGMA user_version = 2;");
       },
       TPageStore::TOpen::OtherVersion, "format version 2; this program reads version 1"},
      {"a folder", [](const std::string& p) { ::mkdir(p.c_str(), 0700); }, TPageStore::TOpen::NotAStore,
       "is not a file"},
  };
  for (const TCase& c : cases) {
    const std::string path = dir.filePath(QString::fromUtf8(c.what)).toStdString();
    c.make(path);
    struct stat before {};
    ::stat(path.c_str(), &before);
    const std::string bytes = ReadFile(path);
    // Opening for writing is the mode that could create tables or switch the journal mode in a
    // stranger's file, so both modes are tried before the bytes are compared.
    for (const bool readOnly : {false, true}) {
      TSqlitePageStore store;
      std::string error;
      EXPECT_EQ(store.Open(path, readOnly, error), c.expected) << c.what;
      EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    EXPECT_EQ(ReadFile(path), bytes) << c.what << " was changed";
  }
}

TEST_F(PageStoreTest, ADamagedStoreIsRefusedOrItsBodiesFoundDamaged) {
  {
    TSqlitePageStore store;
    std::string error;
    ASSERT_EQ(store.Open(Path(), false, error), TPageStore::TOpen::Opened) << error;
    ASSERT_TRUE(store.KeepBody(Page("http://h/npc/1", std::string(20000, 'z')), error)) << error;
  }
  // Its first page overwritten: the header is gone.
  const std::string wrecked = dir.filePath("wrecked").toStdString();
  // ReadFile sees the main file alone. In WAL mode new pages can sit in the -wal file beside it
  // until SQLite writes them back, which it does when the last connection closes; so the store
  // above has to be gone by now.
  std::string bytes = ReadFile(Path());
  ASSERT_GT(bytes.size(), 4096u);
  std::string copy = bytes;
  // The header of an SQLite file is its first 100 bytes and begins with the text that marks the
  // format. With it overwritten, SQLite no longer takes the file for a database.
  for (size_t i = 0; i < 100; ++i) copy[i] = static_cast<char>(0xA5);
  WriteTextFile(wrecked, copy);
  TSqlitePageStore store;
  std::string error;
  EXPECT_EQ(store.Open(wrecked, true, error), TPageStore::TOpen::NotAStore) << error;
  // A body changed inside the file: the store opens, the body reads as damaged.
  const std::string edited = dir.filePath("edited").toStdString();
  WriteTextFile(edited, bytes);
  // The zeros have the same length as the packed bytes they replace, so the database itself stays
  // sound and the size and hash kept with the body no longer match it. Opening and Find succeed;
  // Unpack is the step that notices.
  Sql(edited, "UPDATE body SET bytes = zeroblob(length(bytes))");
  TSqlitePageStore other;
  ASSERT_EQ(other.Open(edited, true, error), TPageStore::TOpen::Opened) << error;
  TPageStore::TPage page;
  ASSERT_TRUE(other.Find("http://h/npc/1", page, error));
  std::string body;
  EXPECT_FALSE(page.Body.Unpack(body, error));
}

TEST_F(PageStoreTest, ASecondProgramWaitsItsTurnOrHearsTheStoreIsInUse) {
  TSqlitePageStore first;
  std::string error;
  ASSERT_EQ(first.Open(Path(), false, error), TPageStore::TOpen::Opened) << error;
  // Two writers on one file, page after page in turn: every page arrives.
  TSqlitePageStore second;
  ASSERT_EQ(second.Open(Path(), false, error), TPageStore::TOpen::Opened) << error;
  for (int i = 0; i < 20; ++i) {
    // Both stores write from one thread, so neither can let go of a lock while the other waits. If
    // a KeepBody kept its lock after returning, the next call on the other store would fail.
    ASSERT_TRUE(first.KeepBody(Page("http://h/npc/a" + std::to_string(i), "a"), error)) << error;
    ASSERT_TRUE(second.KeepBody(Page("http://h/npc/b" + std::to_string(i), "b"), error)) << error;
  }
  TPageStore::TPage page;
  EXPECT_TRUE(first.Find("http://h/npc/b19", page, error));
  // A program that holds the store's write lock longer than the wait.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &holder), SQLITE_OK);
  // On a WAL database this takes the write lock and leaves readers alone. That is why the writers
  // below are turned away while Find and a read-only Open still work.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  TSqlitePageStore third;
  EXPECT_EQ(third.Open(Path(), false, error), TPageStore::TOpen::InUse);
  EXPECT_NE(error.find("in use by another program"), std::string::npos) << error;
  EXPECT_FALSE(first.KeepBody(Page("http://h/npc/c", "c"), error));
  EXPECT_NE(error.find("in use by another program"), std::string::npos) << error;
  // Reading goes on meanwhile (WAL), and an export can open it.
  EXPECT_TRUE(first.Find("http://h/npc/a0", page, error)) << error;
  TSqlitePageStore reader;
  EXPECT_EQ(reader.Open(Path(), true, error), TPageStore::TOpen::Opened) << error;
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // The refused write must leave the first store usable: once the lock is released the same page
  // is kept through the same connection.
  EXPECT_TRUE(first.KeepBody(Page("http://h/npc/c", "c"), error)) << error;
}

TEST_F(PageStoreTest, AnExportNeedsAnExistingStore) {
  TSqlitePageStore store;
  std::string error;
  EXPECT_EQ(store.Open(Path(), true, error), TPageStore::TOpen::Failed);
  EXPECT_NE(error.find("there is no page store"), std::string::npos) << error;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path()))) << "an export makes no store";
}

// The program's way to a store: the module beside it gives one that keeps
// pages in the same file format and says its messages in the program's
// language; a module that is not there is said.
TEST_F(PageStoreTest, TheModuleGivesAStoreAndAMissingOneIsSaid) {
  std::string error;
  std::unique_ptr<TPageStore> loaded = TPageStore::Load(error);
  ASSERT_TRUE(loaded) << error;
  // A folder is an easy way to provoke a message. The next line compares its full English text,
  // which shows that the module uses the language installed by the test program.
  EXPECT_EQ(loaded->Open(dir.path().toStdString(), false, error), TPageStore::TOpen::NotAStore);
  EXPECT_EQ(error, dir.path().toStdString() + " is not a file, so no page store");
  loaded = TPageStore::Load(error);
  ASSERT_TRUE(loaded) << error;
  ASSERT_EQ(loaded->Open(Path(), false, error), TPageStore::TOpen::Opened) << error;
  ASSERT_TRUE(loaded->KeepBody(Page("http://h/npc/7", "page seven"), error)) << error;
  EXPECT_EQ(loaded->Path(), Path());
  // Closes the module's store before the class linked into the test opens the file, so the page
  // must have reached the disk in the format both share.
  loaded.reset();
  TSqlitePageStore direct;
  ASSERT_EQ(direct.Open(Path(), true, error), TPageStore::TOpen::Opened) << error;
  TPageStore::TPage page;
  ASSERT_TRUE(direct.Find("http://h/npc/7", page, error)) << error;
  std::string body;
  ASSERT_TRUE(page.Body.Unpack(body, error)) << error;
  EXPECT_EQ(body, "page seven");

  const std::string missing = dir.filePath("no-such-module.so").toStdString();
  // Empties the text left by earlier calls, so the comparison below sees what LoadFrom itself
  // wrote.
  error.clear();
  EXPECT_FALSE(TPageStore::LoadFrom(missing, error));
  EXPECT_EQ(error, "the page store's module cannot be loaded: there is no file " + missing);
}

}  // namespace
