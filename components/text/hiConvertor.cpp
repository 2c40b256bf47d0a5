#include "hiConvertor.h"

#include "Stream.h"

void THIConvertor::doConvert(TData& d, uint16_t) {
  TStream* stream = ReadStreamPoint(d, dataData);
  if (stream == nullptr) return;
  stream->SetPosition(0);
  std::string text;
  if (const auto* memory = dynamic_cast<const TMemoryStream*>(stream)) {
    // The bytes are at hand: one copy, without zeroing a page-sized buffer
    // first. The position ends where a read of the whole stream leaves it.
    text = memory->Bytes();
    if (!text.empty()) stream->SetPosition(text.size());
  } else {
    // Exactly Size() bytes, zero bytes included; a short read leaves zeros.
    text.assign(static_cast<size_t>(stream->Size()), '\0');
    if (!text.empty()) stream->Read(text.data(), text.size());
  }
  SetTailString(d, onResult, std::move(text));
}
