// Memory and file streams.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Stream.h"

namespace {

// Puts the in-memory and the file stream through one shared sequence of reads, writes, seeks and
// resizes, so both must answer alike. The memory tests then check when bytes are shared, parted or
// left in place. The file tests check open modes, failures and what ends up on disk, each in a
// temporary folder of its own. The helper here rewinds and reads the whole stream, which moves the
// position, so callers set it again before relying on it.
std::string ReadAll(TStream& s) {
  std::string out(static_cast<size_t>(s.Size()), '\0');
  s.SetPosition(0);
  // Cut to the count actually read, so a short read shows as a shorter string and not as trailing
  // zero bytes.
  out.resize(s.Read(out.data(), out.size()));
  return out;
}

// Reads through a separate ifstream, so the result is what the file holds, not what a TFileStream
// reports. A file that can't be opened gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs the same checks over both kinds of stream.
void CheckReadWriteSeek(TStream& s) {
  // The stream must come in empty and at position zero, since all later numbers build on that. It
  // is left holding "hello" and two zero bytes, which the callers check again.
  EXPECT_EQ(s.Size(), 0u);
  EXPECT_EQ(s.Write("hello world", 11), 11u);
  EXPECT_EQ(s.Position(), 11u);
  EXPECT_EQ(s.Size(), 11u);

  EXPECT_EQ(s.Seek(6, TSeekOrigin::Begin), 6);
  char buf[16] = {};
  EXPECT_EQ(s.Read(buf, sizeof buf), 5u);  // only what is there
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(s.Read(buf, sizeof buf), 0u);  // at the end

  // 11 - 5 = 6, the "w". The write moves on to 7, going back 2 gives 5, and reading 3 bytes ends
  // at 8, the position the refused seek below must keep.
  EXPECT_EQ(s.Seek(-5, TSeekOrigin::End), 6);
  EXPECT_EQ(s.Write("W", 1), 1u);  // overwrite in the middle
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::Current), 5);
  EXPECT_EQ(s.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), " Wo");

  EXPECT_EQ(s.Seek(-1, TSeekOrigin::Begin), -1);  // before the start: refused
  EXPECT_EQ(s.Position(), 8u);

  // Writing beyond the end fills the gap with zero bytes.
  EXPECT_EQ(s.Seek(13, TSeekOrigin::Begin), 13);
  // The size was 11, so bytes 11 and 12 become the gap, "!" lands at 13 and the size becomes 14.
  EXPECT_EQ(s.Write("!", 1), 1u);
  EXPECT_EQ(ReadAll(s), std::string("hello World\0\0!", 14));

  // Shrinking moves a position beyond the new end to the end; growing keeps it.
  s.SetPosition(12);
  EXPECT_TRUE(s.SetSize(5));
  EXPECT_EQ(s.Size(), 5u);
  EXPECT_EQ(s.Position(), 5u);
  s.SetPosition(2);
  EXPECT_TRUE(s.SetSize(7));
  EXPECT_EQ(s.Position(), 2u);
  // Bytes 5 and 6 held " W" before the shrink. Growing again must give zeros, not bring the cut
  // text back.
  EXPECT_EQ(ReadAll(s), std::string("hello\0\0", 7));
}

TEST(MemoryStream, ReadWriteSeekSize) {
  TMemoryStream s;
  CheckReadWriteSeek(s);
  EXPECT_EQ(s.Bytes(), std::string("hello\0\0", 7));
}

TEST(MemoryStream, StartsWithGivenBytesAtPositionZero) {
  TMemoryStream s("abc");
  EXPECT_EQ(s.Size(), 3u);
  EXPECT_EQ(s.Position(), 0u);
  EXPECT_EQ(ReadAll(s), "abc");
}

TEST(MemoryStream, WildPositionsAndSizesFailWithoutThrowing) {
  TMemoryStream s("abc");
  s.SetPosition(1);
  // 1 plus the largest int64_t doesn't fit, so the seek is refused. From the beginning the same
  // offset fits and is accepted, and it is the write there that fails.
  EXPECT_EQ(s.Seek(std::numeric_limits<int64_t>::max(), TSeekOrigin::Current), -1);
  EXPECT_EQ(s.Position(), 1u);
  EXPECT_EQ(s.Seek(std::numeric_limits<int64_t>::max(), TSeekOrigin::Begin), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(s.Write("x", 1), 0u);
  EXPECT_EQ(s.Size(), 3u);
  EXPECT_FALSE(s.SetSize(std::numeric_limits<uint64_t>::max()));
  EXPECT_EQ(s.Size(), 3u);
  char c;
  EXPECT_EQ(s.Read(&c, 1), 0u);
}

// Bytes handed out as a shared buffer stay as they were whatever the stream,
// or a copy of it, does next; the stream itself shows every change.
TEST(MemoryStream, BytesHandedOutNeverChange) {
  const std::vector<std::pair<const char*, std::function<void(TMemoryStream&)>>> changes = {
      {"append", [](TMemoryStream& s) { s.SetPosition(3), s.Write("de", 2); }},
      {"overwrite", [](TMemoryStream& s) { s.SetPosition(0), s.Write("X", 1); }},
      {"shrink", [](TMemoryStream& s) { s.SetSize(1); }},
      {"grow", [](TMemoryStream& s) { s.SetSize(5); }},
  };
  for (const auto& [name, change] : changes) {
    TMemoryStream s("abc");
    const std::shared_ptr<const std::string> handed = s.SharedBytes();
    // Compares addresses, not contents: the handed-out string is the stream's own, so the change
    // below has to part the two.
    EXPECT_EQ(handed.get(), &s.Bytes()) << name << ": handed out without a copy";
    change(s);
    EXPECT_EQ(*handed, "abc") << name;
    EXPECT_NE(s.Bytes(), "abc") << name;

    TMemoryStream original("abc");
    TMemoryStream copy = original;
    change(copy);
    EXPECT_EQ(original.Bytes(), "abc") << name << ": a copy's change stays in the copy";
    EXPECT_EQ(copy.Bytes(), s.Bytes()) << name;
  }
  // Nothing handed out: a write changes the bytes where they lie.
  TMemoryStream s("abc");
  const std::string* before = &s.Bytes();
  s.SetPosition(0);
  s.Write("X", 1);
  EXPECT_EQ(&s.Bytes(), before);
  EXPECT_EQ(s.Bytes(), "Xbc");
}

// Room made ahead keeps what the stream holds and where it stands, and
// writes up to it leave the bytes where they lie.
TEST(MemoryStream, ReserveMakesRoomWithoutChangingTheStream) {
  TMemoryStream s("abc");
  s.SetPosition(3);
  ASSERT_TRUE(s.Reserve(4096));
  EXPECT_EQ(s.Bytes(), "abc");
  EXPECT_EQ(s.Position(), 3u);
  // The address of the characters, not of the string object, because a string can move its buffer
  // while staying the same object. 3 + 4000 bytes fit in the 4096 reserved.
  const char* where = s.Bytes().data();
  const std::string more(4000, 'x');
  s.Write(more.data(), more.size());
  EXPECT_EQ(s.Bytes().data(), where);
  EXPECT_EQ(s.Bytes(), "abc" + more);
  EXPECT_TRUE(s.Reserve(10)) << "less than it holds: nothing to do";
  EXPECT_EQ(s.Size(), 4003u);
  EXPECT_FALSE(s.Reserve(std::numeric_limits<uint64_t>::max()));
  EXPECT_EQ(s.Size(), 4003u);
  // Handed-out bytes stay as they were.
  TMemoryStream shared("abc");
  const std::shared_ptr<const std::string> handed = shared.SharedBytes();
  ASSERT_TRUE(shared.Reserve(1 << 20));
  shared.SetPosition(3);
  shared.Write("d", 1);
  EXPECT_EQ(*handed, "abc");
  EXPECT_EQ(shared.Bytes(), "abcd");
}

class FileStream : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/dm_core_streamXXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { (void)std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(FileStream, ReadWriteSeekSize) {
  TFileStream s(Path("a.bin"), TFileStream::Mode::CreateTruncate);
  ASSERT_TRUE(s.IsOpen());
  CheckReadWriteSeek(s);
  // The refused seek and the reads at the end of the file don't count as failures.
  EXPECT_FALSE(s.Failed());
  // Closed before the file is read back through another handle, so the check doesn't depend on
  // data still held by the stream.
  s.Close();
  EXPECT_EQ(FileText(Path("a.bin")), std::string("hello\0\0", 7));
}

TEST_F(FileStream, WriteKeepKeepsTheOldTailAndTruncateEmpties) {
  { std::ofstream(Path("f.txt"), std::ios::binary) << "0123456789"; }
  {
    TFileStream s(Path("f.txt"), TFileStream::Mode::WriteKeep);
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.Position(), 0u);
    EXPECT_EQ(s.Size(), 10u);
    // Only the first two of ten bytes are overwritten. The scope then ends the stream before the
    // file is read back.
    s.Write("ab", 2);
  }
  EXPECT_EQ(FileText(Path("f.txt")), "ab23456789");
  {
    TFileStream s(Path("f.txt"), TFileStream::Mode::CreateTruncate);
    // Opening alone empties the file, before anything is written.
    EXPECT_EQ(s.Size(), 0u);
    s.Write("x", 1);
  }
  EXPECT_EQ(FileText(Path("f.txt")), "x");
  {  // WriteKeep creates a missing file
    TFileStream s(Path("new.txt"), TFileStream::Mode::WriteKeep);
    EXPECT_TRUE(s.IsOpen());
  }
  EXPECT_TRUE(FileExists(Path("new.txt")));
}

TEST_F(FileStream, ReadModeAndFailures) {
  { std::ofstream(Path("r.txt"), std::ios::binary) << "data"; }
  TFileStream r(Path("r.txt"), TFileStream::Mode::Read);
  ASSERT_TRUE(r.IsOpen());
  EXPECT_EQ(ReadAll(r), "data");
  EXPECT_EQ(r.Write("x", 1), 0u);  // read only
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(FileText(Path("r.txt")), "data");

  const struct {
    std::string path;
    TFileStream::Mode mode;
  } unopenable[] = {
      {Path("missing.txt"), TFileStream::Mode::Read},
      {dir_, TFileStream::Mode::Read},  // a folder is not a file
      {dir_, TFileStream::Mode::WriteKeep},
      {Path("no/such/dir.txt"), TFileStream::Mode::CreateTruncate},
  };
  for (const auto& c : unopenable) {
    TFileStream s(c.path, c.mode);
    EXPECT_FALSE(s.IsOpen()) << c.path;
    char buf[4];
    EXPECT_EQ(s.Read(buf, 4), 0u);
    EXPECT_EQ(s.Write("x", 1), 0u);
    EXPECT_EQ(s.Seek(0, TSeekOrigin::Begin), -1);
    EXPECT_EQ(s.Size(), 0u);
    EXPECT_EQ(s.Position(), 0u);
    // Refused even though 0 is the size the unopened stream already reports.
    EXPECT_FALSE(s.SetSize(0));
  }
}

TEST_F(FileStream, FileExists) {
  { std::ofstream(Path("e.txt")) << ""; }
  // An empty file still counts as existing, while a folder or an empty path does not.
  EXPECT_TRUE(FileExists(Path("e.txt")));
  EXPECT_FALSE(FileExists(Path("nope.txt")));
  EXPECT_FALSE(FileExists(dir_));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
