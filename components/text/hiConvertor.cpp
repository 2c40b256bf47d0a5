#include "hiConvertor.h"

#include "Stream.h"

void THIConvertor::doConvert(TData& d, uint16_t) {
  TStream* stream = ReadStreamPoint(d, dataData);
  if (stream == nullptr) return;
  stream->SetPosition(0);
  // Exactly Size() bytes, zero bytes included; a short read leaves zeros.
  std::string text(static_cast<size_t>(stream->Size()), '\0');
  if (!text.empty()) stream->Read(text.data(), text.size());
  SetTailString(d, onResult, std::move(text));
}
