// The page path that turns an NPC page into SQL VALUES rows, wired by hand
// from the text and flow components: converter, loot finder, item finder,
// memory, case, data, eight replace components. The NPC id and the zero-drop
// text are fixed replacement texts here instead of the two edit fields.
#pragma once

#include <string>
#include <vector>

#include "Share.h"
#include "TextRecorder.h"
#include "hiBlockFind.h"
#include "hiCase.h"
#include "hiConvertor.h"
#include "hiDoData.h"
#include "hiHub.h"
#include "hiMemory.h"
#include "hiReplace.h"

struct TLootPath {
  THIReplace RowOpen, RowColons;
  THIMemory ItemMemory;
  THICase ItemCase;
  THIDoData ItemData;
  THIConvertor LootText;
  THIReplace RowMobId, RowPct, RowMia, RowMxa, RowClose, RowZeroChance;
  THIBlockFind ItemFinder, LootFinder;
  THIHub ContentHub;
  TTextRecorder DropList;

  TLootPath(const std::string& npcId, const std::string& zeroDrop) {
    RowOpen.SubStr = "{\"";
    RowOpen.DestStr = "(";
    RowColons.SubStr = "\":";
    RowColons.DestStr = ", ";
    ItemCase.Value = IntegerValue(0);
    RowMobId.SubStr = "id";
    RowMobId.DestStr = npcId;
    RowPct.SubStr = "\"pct,";
    RowMia.SubStr = "\"mia,";
    RowMxa.SubStr = "\"mxa,";
    RowClose.SubStr = ",\"n, \"";
    RowClose.DestStr = "),";
    RowZeroChance.SubStr = "-1";
    RowZeroChance.DestStr = zeroDrop;
    ItemFinder.StartMarker = "{\"id\":";
    ItemFinder.EndMarker = ",\"n\":\"";
    ItemFinder.IncludeMarkers = true;
    LootFinder.StartMarker = "\"id\":\"loot\"";
    LootFinder.EndMarker = "],\"cols\":[";
    LootFinder.IncludeMarkers = true;
    ContentHub.SetOutCount(2);

    ContentHub.onEvent[0] = Link<&THIConvertor::doConvert>(&LootText);
    LootText.onResult = Link<&THIBlockFind::doSearch>(&LootFinder);
    LootFinder.onFound = Link<&THIBlockFind::doSearch>(&ItemFinder);
    ItemFinder.onFound = Link<&THIMemory::doValue>(&ItemMemory);
    ItemMemory.onData = Link<&THICase::doCase>(&ItemCase);
    ItemCase.onNext = Link<&THIDoData::doData>(&ItemData);
    ItemData.dataData = Link<&THIMemory::varValue>(&ItemMemory);
    ItemData.onData = Link<&THIReplace::doReplace>(&RowOpen);
    RowOpen.onResult = Link<&THIReplace::doReplace>(&RowMobId);
    RowMobId.onResult = Link<&THIReplace::doReplace>(&RowColons);
    RowColons.onResult = Link<&THIReplace::doReplace>(&RowPct);
    RowPct.onResult = Link<&THIReplace::doReplace>(&RowMia);
    RowMia.onResult = Link<&THIReplace::doReplace>(&RowMxa);
    RowMxa.onResult = Link<&THIReplace::doReplace>(&RowClose);
    RowClose.onResult = Link<&THIReplace::doReplace>(&RowZeroChance);
    RowZeroChance.onResult = DropList.Point();
  }
  TLootPath(const TLootPath&) = delete;
  TLootPath& operator=(const TLootPath&) = delete;

  // The page arrives as a Stream value on the content hub.
  void Page(TStream* page) { FireStream(Link<&THIHub::doEvent>(&ContentHub), page); }
};
