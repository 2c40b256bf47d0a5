#include "hiConvertor.h"

#include "Stream.h"

void THIConvertor::doConvert(TData& d, uint16_t) {
  TStream* stream = ReadStreamPoint(d, dataData);
  if (stream == nullptr) return;
  stream->SetPosition(0);
  if (const auto* memory = dynamic_cast<const TMemoryStream*>(stream)) {
    // The bytes are at hand: the String shares them with the stream instead
    // of copying them. The position ends where a read of the whole stream
    // leaves it.
    std::shared_ptr<const std::string> bytes = memory->SharedBytes();
    if (!bytes->empty()) stream->SetPosition(bytes->size());
    SetTailSharedString(d, onResult, std::move(bytes));
    return;
  }
  // Exactly Size() bytes, zero bytes included; a short read leaves zeros.
  std::string text(static_cast<size_t>(stream->Size()), '\0');
  if (!text.empty()) stream->Read(text.data(), text.size());
  SetTailString(d, onResult, std::move(text));
}
