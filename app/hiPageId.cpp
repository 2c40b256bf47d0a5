/*
 * Works out the id afresh on each read, cutting Base from the URL text.
 */
#include "hiPageId.h"

void THIPageId::varId(TData& d, uint16_t) {
  TData none;
  std::string url = ReadTextPoint(none, dataURL);
  ReplaceAll(url, Base, "");
  MakeString(d, std::move(url));
}
