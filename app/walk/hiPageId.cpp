/*
 * Strips Base from the fetch address, falling back to dataId when that address is empty.
 */
#include "hiPageId.h"

void THIPageId::varId(TData& d, uint16_t) {
  TData none;
  std::string url = ReadTextPoint(none, dataURL);
  if (url.empty()) {
    MakeString(d, ReadTextPoint(none, dataId));
    return;
  }
  ReplaceAll(url, Base, "");
  MakeString(d, std::move(url));
}
