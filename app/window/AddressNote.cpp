/*
 * Fires onNote for a new address only when NoteFor has something to say, and stays silent
 * otherwise.
 */
#include "AddressNote.h"

#include "Language.h"
#include "hiWalk.h"

TAddressNote::TAddressNote(const THIWalk& walk, std::string base) : walk_(walk), base_(std::move(base)) {}

std::string TAddressNote::NoteFor(const std::string& address) const {
  if (address.empty()) return {};
  if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
    return Fill(TrQ("TAddressNote", "Адрес не http:// и не https://, страница не загружена: %1"), {address});
  if (address == base_)
    return Fill(TrQ("TAddressNote", "В адресе нет номера NPC, страница не загружена: %1"), {address});
  return {};
}

void TAddressNote::doAddress(TData& d, uint16_t) {
  if (walk_.Running()) return;
  const std::string note = NoteFor(ValueToString(d));
  if (!note.empty()) FireString(onNote, note);
}
