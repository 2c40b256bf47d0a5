// TStreamAdapter: the stream interface through which the web view's document
// reads an HTML text, over one of the program's own streams (core/Stream.h).
//
// The object is reference counted: its count is 0 after construction, AddRef
// and Release move it, and the Release that brings it back to 0 deletes the
// object. It must therefore be created with new. The stream is not owned.
//
// Every method returns one of the result codes below and never lets an error
// out: anything thrown inside is turned into that method's failure code.
#pragma once

#include <cstdint>

class TStream;

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102u);
constexpr HRESULT STG_E_CANTSAVE = static_cast<HRESULT>(0x80030103u);

constexpr uint32_t STREAM_SEEK_SET = 0;
constexpr uint32_t STREAM_SEEK_CUR = 1;
constexpr uint32_t STREAM_SEEK_END = 2;
constexpr uint32_t STGTY_STREAM = 2;
constexpr uint32_t LOCK_WRITE = 1;

// Largest buffer CopyTo uses; bigger copies go in pieces of this size.
constexpr uint32_t CopyToBufferSize = 1048576;

struct TGUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

// {00000000-0000-0000-C000-000000000046}
constexpr TGUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000000C-0000-0000-C000-000000000046}
constexpr TGUID IID_IStream{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// What Stat describes; Stat writes only type, size, the three times and the
// supported locks, and sets the name to null.
struct TStatStg {
  char16_t* pwcsName = nullptr;
  uint32_t type = 0;
  uint64_t cbSize = 0;
  uint64_t mtime = 0;
  uint64_t ctime = 0;
  uint64_t atime = 0;
  uint32_t grfMode = 0;
  uint32_t grfLocksSupported = 0;
  TGUID clsid;
  uint32_t grfStateBits = 0;
  uint32_t reserved = 0;
};

class TStreamAdapter {
 public:
  explicit TStreamAdapter(TStream* stream) : stream_(stream) {}
  TStreamAdapter(const TStreamAdapter&) = delete;
  TStreamAdapter& operator=(const TStreamAdapter&) = delete;

  HRESULT QueryInterface(const TGUID& iid, void** object);
  uint32_t AddRef();
  uint32_t Release();

  HRESULT Read(void* pv, uint32_t cb, uint32_t* pcbRead);
  HRESULT Write(const void* pv, uint32_t cb, uint32_t* pcbWritten);
  HRESULT Seek(int64_t dlibMove, uint32_t dwOrigin, uint64_t* plibNewPosition);
  HRESULT SetSize(uint64_t libNewSize);
  HRESULT CopyTo(TStreamAdapter* pstm, uint64_t cb, uint64_t* pcbRead, uint64_t* pcbWritten);
  HRESULT Commit(uint32_t grfCommitFlags);
  HRESULT Revert();
  HRESULT LockRegion(uint64_t libOffset, uint64_t cb, uint32_t dwLockType);
  HRESULT UnlockRegion(uint64_t libOffset, uint64_t cb, uint32_t dwLockType);
  HRESULT Stat(TStatStg* pstatstg, uint32_t grfStatFlag);
  HRESULT Clone(TStreamAdapter** ppstm);

  uint32_t RefCount() const { return refs_; }

 private:
  ~TStreamAdapter() = default;  // only Release destroys the object

  TStream* stream_;
  uint32_t refs_ = 0;
};
