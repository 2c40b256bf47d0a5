// The stream interface over the program's streams: result codes, bytes moved,
// positions and reference counting.
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Stream.h"
#include "StreamAdapter.h"

namespace {

// Deletes an adapter through its reference count.
struct Releaser {
  // Drops whatever references are still out, not just one: after
  // QueryInterfaceAnswersUnknownAndStream the count is 3, so Release returns 2, 1 and then 0. The
  // call that returns 0 has deleted the adapter, so the loop must not touch it again.
  void operator()(TStreamAdapter* a) const {
    while (a->Release() > 0) {
    }
  }
};
using AdapterPtr = std::unique_ptr<TStreamAdapter, Releaser>;

// The adapter does not own the stream, so each test declares the stream first and the adapter
// after it; locals are destroyed in reverse order, and the stream outlives the adapter.
AdapterPtr MakeAdapter(TStream* stream) {
  auto* a = new TStreamAdapter(stream);
  // A new adapter's count is 0. This is the one reference that the returned pointer holds and
  // Releaser gives back.
  a->AddRef();
  return AdapterPtr(a);
}

// A memory stream that records the size of every write and can refuse to
// take more than a fixed number of bytes per write, or fail outright.
class TRecordingStream : public TMemoryStream {
 public:
  size_t Write(const void* buf, size_t n) override {
    // Throws before the size is recorded, so a failed write leaves no entry in writes.
    if (throwOnWrite) throw std::bad_alloc();
    // Records the size asked for, before the limit cuts it: with n = 10 and maxWrite = 4 the entry
    // is 10, while 4 bytes go to the base class.
    writes.push_back(n);
    return TMemoryStream::Write(buf, std::min(n, maxWrite));
  }
  std::vector<size_t> writes;
  // The default sets no limit, since the smaller of n and SIZE_MAX is n.
  size_t maxWrite = SIZE_MAX;
  bool throwOnWrite = false;
};

// Marks an output the call never wrote. It must differ from each count and position the tables
// expect, and must fit in 32 bits because ReadCall and WriteCall keep it in a uint32_t.
constexpr uint64_t kUntouched = 777;

struct Outcome {
  HRESULT code;
  uint64_t out = kUntouched;  // the count or position the call reports
  std::string data;           // bytes read, when the call reads
};

struct CallCase {
  // Also used as the test's name suffix, so it must be unique within the table and made of letters
  // and digits.
  const char* name;
  uint64_t startPos;
  std::function<Outcome(TStreamAdapter&)> call;
  Outcome expect;
  std::string bytesAfter;  // stream contents afterwards
  uint64_t posAfter;
};

// Reads through the adapter and returns the bytes cut to the reported count. Reading 5 bytes at
// position 8 of the ten digits reports 2, so the five-byte buffer shrinks to "89".
Outcome ReadCall(TStreamAdapter& a, uint32_t cb, bool withBuffer = true, bool withCount = true) {
  std::string buf(cb, '\0');
  uint32_t count = kUntouched;
  const HRESULT hr = a.Read(withBuffer ? buf.data() : nullptr, cb, withCount ? &count : nullptr);
  // An unwritten count means no data. Without this test a refused read, or one without a count
  // pointer, would grow the buffer to 777 bytes and no longer match Code().
  buf.resize(count == kUntouched ? 0 : count);
  return {hr, count, buf};
}

Outcome WriteCall(TStreamAdapter& a, const char* text, bool withBuffer = true) {
  uint32_t count = kUntouched;
  // The length is passed even when the buffer is null, so the refusal is owed to the pointer and
  // not to a count of zero.
  const HRESULT hr = a.Write(withBuffer ? text : nullptr, static_cast<uint32_t>(strlen(text)), &count);
  return {hr, count, {}};
}

Outcome SeekCall(TStreamAdapter& a, int64_t move, uint32_t origin) {
  uint64_t pos = kUntouched;
  // The order matters: a braced list is evaluated from left to right, so pos is read after Seek
  // has stored it.
  return {a.Seek(move, origin, &pos), pos, {}};
}

// The outcome of a call that reports no count, position or data. It serves both as an expectation
// and as a wrapper for methods that return a code alone.
Outcome Code(HRESULT hr) { return {hr, kUntouched, {}}; }

const std::string kDigits = "0123456789";

class StreamAdapterCalls : public testing::TestWithParam<CallCase> {};

TEST_P(StreamAdapterCalls, CodeBytesAndPosition) {
  const CallCase& c = GetParam();
  TMemoryStream stream(kDigits);
  // Set on the stream directly, so a case does not depend on the adapter's own Seek.
  stream.SetPosition(c.startPos);
  AdapterPtr adapter = MakeAdapter(&stream);

  const Outcome got = c.call(*adapter);
  EXPECT_EQ(got.code, c.expect.code);
  EXPECT_EQ(got.out, c.expect.out);
  EXPECT_EQ(got.data, c.expect.data);
  // Contents and position are also read from the stream itself, so a wrong count from the adapter
  // cannot hide what really moved.
  EXPECT_EQ(stream.Bytes(), c.bytesAfter);
  EXPECT_EQ(stream.Position(), c.posAfter);
}

// Must stay below kDigits: both are built at start-up, in the order they are defined in this file.
const std::string kResized12 = kDigits + std::string(2, '\0');

// Sizes and moves keep only their low 32 bits. A move of 2^32 + 3 from the start lands on 3;
// 0xFFFFFFFF is read as -1, so from 5 it lands on 4. SetSize(2^32 + 1) returns E_FAIL, yet the
// stream has been cut to one byte. Shrinking to 4 pulls position 8 back to 4, while growing leaves
// the position alone.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamAdapterCalls,
    testing::Values(
        CallCase{"ReadFromStart", 0, [](auto& a) { return ReadCall(a, 4); }, {S_OK, 4, "0123"}, kDigits, 4},
        CallCase{"ReadPastEnd", 8, [](auto& a) { return ReadCall(a, 5); }, {S_OK, 2, "89"}, kDigits, 10},
        CallCase{"ReadAtEnd", 10, [](auto& a) { return ReadCall(a, 3); }, {S_OK, 0, ""}, kDigits, 10},
        CallCase{"ReadWithoutBuffer", 0, [](auto& a) { return ReadCall(a, 3, false); }, Code(STG_E_INVALIDPOINTER),
                 kDigits, 0},
        CallCase{"ReadWithoutCount", 2, [](auto& a) { return ReadCall(a, 3, true, false); }, Code(S_OK), kDigits, 5},
        CallCase{"WriteOver", 0, [](auto& a) { return WriteCall(a, "ab"); }, {S_OK, 2, ""}, "ab23456789", 2},
        CallCase{"WriteAppends", 10, [](auto& a) { return WriteCall(a, "xyz"); }, {S_OK, 3, ""}, kDigits + "xyz", 13},
        CallCase{"WriteWithoutBuffer", 0, [](auto& a) { return WriteCall(a, "ab", false); }, Code(STG_E_INVALIDPOINTER),
                 kDigits, 0},
        CallCase{
            "SeekFromStart", 7, [](auto& a) { return SeekCall(a, 3, STREAM_SEEK_SET); }, {S_OK, 3, ""}, kDigits, 3},
        CallCase{"SeekBack", 5, [](auto& a) { return SeekCall(a, -2, STREAM_SEEK_CUR); }, {S_OK, 3, ""}, kDigits, 3},
        CallCase{"SeekFromEnd", 0, [](auto& a) { return SeekCall(a, -1, STREAM_SEEK_END); }, {S_OK, 9, ""}, kDigits, 9},
        CallCase{"SeekUsesLow32Bits",
                 0,
                 [](auto& a) { return SeekCall(a, (int64_t{1} << 32) + 3, STREAM_SEEK_SET); },
                 {S_OK, 3, ""},
                 kDigits,
                 3},
        CallCase{"SeekLow32BitsAreSigned",
                 5,
                 [](auto& a) { return SeekCall(a, 0xFFFFFFFFLL, STREAM_SEEK_CUR); },
                 {S_OK, 4, ""},
                 kDigits,
                 4},
        CallCase{"SeekBadOrigin", 5, [](auto& a) { return SeekCall(a, 1, 3); }, Code(STG_E_INVALIDFUNCTION), kDigits,
                 5},
        CallCase{"SeekBeforeStart", 5, [](auto& a) { return SeekCall(a, -1, STREAM_SEEK_SET); },
                 Code(STG_E_INVALIDPOINTER), kDigits, 5},
        CallCase{"SeekWithoutResult", 5, [](auto& a) { return Code(a.Seek(2, STREAM_SEEK_CUR, nullptr)); }, Code(S_OK),
                 kDigits, 7},
        CallCase{"SetSizeShrinks", 8, [](auto& a) { return Code(a.SetSize(4)); }, Code(S_OK), "0123", 4},
        CallCase{"SetSizeGrows", 3, [](auto& a) { return Code(a.SetSize(12)); }, Code(S_OK), kResized12, 3},
        CallCase{"SetSizeAbove32Bits", 0, [](auto& a) { return Code(a.SetSize((uint64_t{1} << 32) + 1)); },
                 Code(E_FAIL), "0", 0},
        CallCase{"Commit", 4, [](auto& a) { return Code(a.Commit(0)); }, Code(S_OK), kDigits, 4},
        CallCase{"Revert", 4, [](auto& a) { return Code(a.Revert()); }, Code(STG_E_REVERTED), kDigits, 4},
        CallCase{"LockRegion", 4, [](auto& a) { return Code(a.LockRegion(0, 5, LOCK_WRITE)); },
                 Code(STG_E_INVALIDFUNCTION), kDigits, 4},
        CallCase{"UnlockRegion", 4, [](auto& a) { return Code(a.UnlockRegion(0, 5, LOCK_WRITE)); },
                 Code(STG_E_INVALIDFUNCTION), kDigits, 4},
        CallCase{"StatWithoutRecord", 4, [](auto& a) { return Code(a.Stat(nullptr, 0)); }, Code(S_OK), kDigits, 4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StreamAdapter, StatFillsOnlyItsFields) {
  TMemoryStream stream(kDigits);
  AdapterPtr adapter = MakeAdapter(&stream);
  char16_t name[] = u"x";
  TStatStg st;
  // The fields start with values other than the expected ones, so a field that Stat clears can be
  // told from one it leaves as it was.
  st.pwcsName = name;
  st.mtime = st.ctime = st.atime = 5;
  st.grfMode = 0x55;
  st.grfStateBits = 0x66;

  ASSERT_EQ(adapter->Stat(&st, 0), S_OK);
  EXPECT_EQ(st.type, STGTY_STREAM);
  EXPECT_EQ(st.cbSize, 10u);
  EXPECT_EQ(st.mtime, 0u);
  EXPECT_EQ(st.ctime, 0u);
  EXPECT_EQ(st.atime, 0u);
  EXPECT_EQ(st.grfLocksSupported, LOCK_WRITE);
  EXPECT_EQ(st.pwcsName, nullptr);
  EXPECT_EQ(st.grfMode, 0x55u);
  EXPECT_EQ(st.grfStateBits, 0x66u);
}

TEST(StreamAdapter, CloneIsNotImplemented) {
  TMemoryStream stream(kDigits);
  AdapterPtr adapter = MakeAdapter(&stream);
  // Starts as a live pointer, so finding null afterwards proves that Clone cleared it. It holds no
  // reference of its own.
  TStreamAdapter* clone = adapter.get();
  EXPECT_EQ(adapter->Clone(&clone), E_NOTIMPL);
  EXPECT_EQ(clone, nullptr);
  EXPECT_EQ(adapter->Clone(nullptr), E_NOTIMPL);
}

// Errors inside a method never leave it: an adapter without a stream, or a
// stream that throws, gives each method's failure code.
TEST(StreamAdapter, ErrorsInsideBecomeCodes) {
  AdapterPtr adapter = MakeAdapter(nullptr);
  char buf[4] = {};
  uint32_t count = 0;
  uint64_t pos = 0;
  TStatStg st;
  TMemoryStream other;
  // The target has a working stream, so the CopyTo failure below can come only from the source
  // side.
  AdapterPtr target = MakeAdapter(&other);
  // Unlike the other codes here, S_FALSE counts as success in COM, so a caller that tests only for
  // failure would not notice this one.
  EXPECT_EQ(adapter->Read(buf, 4, &count), S_FALSE);
  EXPECT_EQ(adapter->Write(buf, 4, &count), STG_E_CANTSAVE);
  EXPECT_EQ(adapter->Seek(0, STREAM_SEEK_SET, &pos), STG_E_INVALIDPOINTER);
  EXPECT_EQ(adapter->SetSize(3), E_UNEXPECTED);
  EXPECT_EQ(adapter->Stat(&st, 0), E_UNEXPECTED);
  EXPECT_EQ(adapter->CopyTo(target.get(), 4, nullptr, nullptr), E_UNEXPECTED);

  TRecordingStream throwing;
  throwing.throwOnWrite = true;
  AdapterPtr failing = MakeAdapter(&throwing);
  EXPECT_EQ(failing->Write("ab", 2, &count), STG_E_CANTSAVE);
}

TEST(StreamAdapter, QueryInterfaceAnswersUnknownAndStream) {
  TMemoryStream stream;
  AdapterPtr adapter = MakeAdapter(&stream);
  for (const TGUID& iid : {IID_IUnknown, IID_IStream}) {
    void* object = nullptr;
    // The count is compared with its value just before the call, because the reference from the
    // first pass is not released and is still there in the second.
    const uint32_t before = adapter->RefCount();
    EXPECT_EQ(adapter->QueryInterface(iid, &object), S_OK);
    EXPECT_EQ(object, adapter.get());
    EXPECT_EQ(adapter->RefCount(), before + 1);
  }
  const TGUID other{0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x47}};
  // Starts non-null to show that a refused interface clears the caller's pointer.
  void* object = adapter.get();
  EXPECT_EQ(adapter->QueryInterface(other, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(adapter->QueryInterface(IID_IStream, nullptr), E_POINTER);
}

TEST(StreamAdapter, ReferenceCountStartsAtZero) {
  TMemoryStream stream;
  // A raw pointer is used here because MakeAdapter would already have added a reference and hidden
  // the initial zero.
  auto* adapter = new TStreamAdapter(&stream);
  EXPECT_EQ(adapter->RefCount(), 0u);
  EXPECT_EQ(adapter->AddRef(), 1u);
  EXPECT_EQ(adapter->AddRef(), 2u);
  EXPECT_EQ(adapter->Release(), 1u);
  EXPECT_EQ(adapter->Release(), 0u);  // deletes the adapter; the stream is not owned
  EXPECT_EQ(stream.Size(), 0u);
}

// ---------------------------------------------------------------- CopyTo

struct CopyCase {
  const char* name;
  size_t sourceSize;
  // Must not exceed sourceSize, or substr in the test body would throw; equal is allowed and gives
  // an empty string.
  uint64_t startPos;
  uint64_t cb;
  size_t maxWrite;  // the target's per-write limit
  HRESULT code;
  // The two differ when the target takes less than it was given: ShortWriteFails reads 10 and
  // writes 4.
  uint64_t read, written;
  std::vector<size_t> pieces;  // sizes the target was asked to write
};

class StreamAdapterCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(StreamAdapterCopy, PiecesTotalsAndCode) {
  const CopyCase& c = GetParam();
  std::string bytes(c.sourceSize, '\0');
  // The pattern's period does not divide the copy buffer's size: byte 1048576 is 'w' (remainder
  // 22), not 'a'. Pieces that were repeated or swapped would therefore break the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  TMemoryStream source(bytes);
  source.SetPosition(c.startPos);
  TRecordingStream target;
  target.maxWrite = c.maxWrite;
  AdapterPtr from = MakeAdapter(&source);
  AdapterPtr to = MakeAdapter(&target);

  // Both start at the marker, so the zeros expected by NothingAsked and AtEnd must have been
  // stored by CopyTo.
  uint64_t read = kUntouched;
  uint64_t written = kUntouched;
  EXPECT_EQ(from->CopyTo(to.get(), c.cb, &read, &written), c.code);
  EXPECT_EQ(read, c.read);
  EXPECT_EQ(written, c.written);
  // An empty list means the target was never called, not even for a write of zero bytes.
  EXPECT_EQ(target.writes, c.pieces);
  EXPECT_EQ(target.Bytes(), bytes.substr(c.startPos, c.written));
  // The source moves by what was read, not by what was written; after a short write the bytes the
  // target did not take are not handed back.
  EXPECT_EQ(source.Position(), c.startPos + c.read);
}

constexpr size_t kMiB = 1048576;

// Pieces are at most one MiB. A 2.5 MiB source asked for 3 MiB gives two full pieces and a half,
// and running out of source is still S_OK. When the count ends first, the last piece is cut to it:
// kMiB + 7 gives kMiB, then 7. A short write ends the copy with E_FAIL.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamAdapterCopy,
    testing::Values(CopyCase{"PartOfStream", 10, 2, 5, SIZE_MAX, S_OK, 5, 5, {5}},
                    CopyCase{"MoreThanLeft", 10, 4, 100, SIZE_MAX, S_OK, 6, 6, {6}},
                    CopyCase{"NothingAsked", 10, 0, 0, SIZE_MAX, S_OK, 0, 0, {}},
                    CopyCase{"AtEnd", 10, 10, 5, SIZE_MAX, S_OK, 0, 0, {}},
                    CopyCase{"BufferIsOneMiB",
                             2 * kMiB + kMiB / 2,
                             0,
                             3 * kMiB,
                             SIZE_MAX,
                             S_OK,
                             2 * kMiB + kMiB / 2,
                             2 * kMiB + kMiB / 2,
                             {kMiB, kMiB, kMiB / 2}},
                    CopyCase{"StopsAtCount", 3 * kMiB, 0, kMiB + 7, SIZE_MAX, S_OK, kMiB + 7, kMiB + 7, {kMiB, 7}},
                    CopyCase{"ShortWriteFails", 10, 0, 10, 4, E_FAIL, 10, 4, {10}}),
    [](const auto& p) { return std::string(p.param.name); });

// The exception becomes the target's own Write code, which CopyTo hands on in place of the E_FAIL
// of a short write. The totals are still stored: 10 bytes had been read and none written.
TEST(StreamAdapter, CopyToStopsWithTheTargetsError) {
  TMemoryStream source(kDigits);
  TRecordingStream throwing;
  throwing.throwOnWrite = true;
  AdapterPtr from = MakeAdapter(&source);
  AdapterPtr to = MakeAdapter(&throwing);
  uint64_t read = 0;
  uint64_t written = kUntouched;
  EXPECT_EQ(from->CopyTo(to.get(), 10, &read, &written), STG_E_CANTSAVE);
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(written, 0u);

  EXPECT_EQ(from->CopyTo(nullptr, 10, &read, &written), E_UNEXPECTED);
}

}  // namespace
