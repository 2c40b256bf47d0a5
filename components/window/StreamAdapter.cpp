/*
 * Offers a program stream through IStream-style methods that answer with result codes. Calls that
 * need the stream fetch it through Checked, whose exception ends in the calling method's catch
 * block like any other. CopyTo reads its own stream directly but writes through the target's
 * Write, so trouble in the target reaches it as a code or a short count.
 */
#include "StreamAdapter.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Stream.h"

namespace {

// The adapter's stream; an adapter without one fails every call that needs it.
TStream& Checked(TStream* stream) {
  if (!stream) throw std::logic_error("stream adapter without a stream");
  return *stream;
}

}  // namespace

HRESULT TStreamAdapter::QueryInterface(const TGUID& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IStream) {
    *object = this;
    // The pointer handed out carries its own reference, which the caller gives back with Release.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

uint32_t TStreamAdapter::AddRef() { return ++refs_; }

uint32_t TStreamAdapter::Release() {
  // The test keeps the unsigned count from wrapping. Release on an object that was never
  // referenced therefore deletes it too.
  if (refs_ > 0) --refs_;
  if (refs_ > 0) return refs_;
  delete this;
  return 0;
}

HRESULT TStreamAdapter::Read(void* pv, uint32_t cb, uint32_t* pcbRead) {
  try {
    if (!pv) return STG_E_INVALIDPOINTER;
    const size_t got = Checked(stream_).Read(pv, cb);
    // A short read is still S_OK, so the caller learns of the end from this count. After an
    // exception the count is not written.
    if (pcbRead) *pcbRead = static_cast<uint32_t>(got);
    return S_OK;
  } catch (...) {
    return S_FALSE;
  }
}

HRESULT TStreamAdapter::Write(const void* pv, uint32_t cb, uint32_t* pcbWritten) {
  try {
    if (!pv) return STG_E_INVALIDPOINTER;
    const size_t put = Checked(stream_).Write(pv, cb);
    if (pcbWritten) *pcbWritten = static_cast<uint32_t>(put);
    return S_OK;
  } catch (...) {
    return STG_E_CANTSAVE;
  }
}

HRESULT TStreamAdapter::Seek(int64_t dlibMove, uint32_t dwOrigin, uint64_t* plibNewPosition) {
  try {
    // The accepted values 0 to 2 are cast straight to TSeekOrigin below, so larger ones must stop
    // here.
    if (dwOrigin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
    // Only the low 32 bits of the move count, as a signed number.
    const auto move = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(dlibMove)));
    // A dlibMove of 0xFFFFFFFF arrives here as -1, one byte back from the origin.
    const int64_t pos = Checked(stream_).Seek(move, static_cast<TSeekOrigin>(dwOrigin));
    if (pos < 0) throw std::out_of_range("seek before the start of the stream");
    if (plibNewPosition) *plibNewPosition = static_cast<uint64_t>(pos);
    return S_OK;
  } catch (...) {
    return STG_E_INVALIDPOINTER;
  }
}

HRESULT TStreamAdapter::SetSize(uint64_t libNewSize) {
  try {
    TStream& stream = Checked(stream_);
    // A size of 4 GiB or more loses its upper bits here and fails the comparison below:
    // 0x100000005 sets 5 and returns E_FAIL.
    stream.SetSize(libNewSize & 0xFFFFFFFFu);
    return stream.Size() == libNewSize ? S_OK : E_FAIL;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT TStreamAdapter::CopyTo(TStreamAdapter* pstm, uint64_t cb, uint64_t* pcbRead, uint64_t* pcbWritten) {
  try {
    TStream& stream = Checked(stream_);
    if (!pstm) throw std::invalid_argument("no target stream");
    uint64_t totalRead = 0;
    uint64_t totalWritten = 0;
    HRESULT result = S_OK;
    // With cb 0 the buffer is empty and the loop does not run, so the result is S_OK with both
    // counts 0.
    std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(cb, CopyToBufferSize)));
    while (cb > 0) {
      const auto piece = static_cast<uint32_t>(std::min<uint64_t>(cb, buffer.size()));
      const auto got = static_cast<uint32_t>(stream.Read(buffer.data(), piece));
      // The end of the source is no error: the copy stops with S_OK and a smaller count.
      if (got == 0) break;
      totalRead += got;
      // Write leaves the count alone when it fails, so it must start at 0 for each piece.
      uint32_t put = 0;
      result = pstm->Write(buffer.data(), got, &put);
      totalWritten += put;
      if (result != S_OK) break;
      // Write reports S_OK for a short write too, so only the count reveals a full target. The
      // source has already advanced by got.
      if (put < got) {
        result = E_FAIL;
        break;
      }
      cb -= got;
    }
    // The totals are also delivered after a failed write, but not when reading throws.
    if (pcbRead) *pcbRead = totalRead;
    if (pcbWritten) *pcbWritten = totalWritten;
    return result;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT TStreamAdapter::Commit(uint32_t) { return S_OK; }

HRESULT TStreamAdapter::Revert() { return STG_E_REVERTED; }

HRESULT TStreamAdapter::LockRegion(uint64_t, uint64_t, uint32_t) { return STG_E_INVALIDFUNCTION; }

HRESULT TStreamAdapter::UnlockRegion(uint64_t, uint64_t, uint32_t) { return STG_E_INVALIDFUNCTION; }

HRESULT TStreamAdapter::Stat(TStatStg* pstatstg, uint32_t) {
  try {
    // A null target is accepted and nothing is filled in.
    if (!pstatstg) return S_OK;
    const uint64_t size = Checked(stream_).Size();
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize = size;
    pstatstg->mtime = 0;
    pstatstg->ctime = 0;
    pstatstg->atime = 0;
    pstatstg->grfLocksSupported = LOCK_WRITE;
    pstatstg->pwcsName = nullptr;
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT TStreamAdapter::Clone(TStreamAdapter** ppstm) {
  // The caller's pointer is cleared although cloning is not offered, so it never keeps a stale
  // value.
  if (ppstm) *ppstm = nullptr;
  return E_NOTIMPL;
}
