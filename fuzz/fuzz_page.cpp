// One downloaded page through the three paths the main window runs on it, as
// the schema wires them: the loot items become rows through the replace chain
// and the row check; the "Quick Facts" block of the map box goes to the info
// view with "Share" and "Patch Info:" cut out; the title goes to the title
// label. The loot path is the hand-wired one the tests use, with the row check
// put in where the schema has it. Input: the page's bytes.
//
// Checked: every line for the drop list is a VALUES row of five plain numbers
// in range or a comment line without control characters, and a title never
// runs over its end marker.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Stream.h"
#include "fuzz_check.h"
#include "hiDropRow.h"
#include "text_loot_wiring.h"

namespace {

// A block finder as the schema makes it: the text is kept, blocks come with
// their markers.
void SetFinder(THIBlockFind& f, std::string start, std::string end) {
  f.StartMarker = std::move(start);
  f.EndMarker = std::move(end);
  f.IncludeMarkers = true;
  f.Cut = false;
  f.AskCut = false;
}

void SetZeroCase(THICase& c) { MakeInteger(c.Value, 0); }

struct TPagePaths {
  TLootPath Loot{"215644", "0.001"};
  THIDropRow DropRow;
  TTextRecorder DropList;

  THIHub PageHub;
  THIConvertor InfoText, TitleText;
  THIBlockFind MapBoxFinder, FactsFinder, TitleFinder;
  THIMemory InfoMemory, TitleMemory;
  THICase InfoCase, TitleCase;
  THIDoData InfoData, TitleData;
  THIReplace CutShare, CutPatchInfo;
  TTextRecorder InfoView, TitleLabel;

  TPagePaths() {
    Loot.RowClose.onResult = Link<&THIDropRow::doRow>(&DropRow);
    DropRow.onChance = Link<&THIReplace::doReplace>(&Loot.RowZeroChance);
    Loot.RowZeroChance.onResult = TPointLink{};  // answers in the row check's record
    DropRow.onResult = DropList.Point();

    SetFinder(MapBoxFinder, "<div class=\"map-box middle\">", "Patch Info:");
    SetFinder(FactsFinder, "Quick Facts", "Patch Info:");
    SetFinder(TitleFinder, "<title>", "</title>");
    TitleFinder.IncludeMarkers = false;
    TitleFinder.Cut = true;
    SetZeroCase(InfoCase);
    SetZeroCase(TitleCase);
    CutShare.SubStr = "Share";
    CutPatchInfo.SubStr = "Patch Info:";
    PageHub.SetOutCount(2);

    Loot.ContentHub.onEvent[1] = Link<&THIHub::doEvent>(&PageHub);
    PageHub.onEvent[0] = Link<&THIConvertor::doConvert>(&InfoText);
    PageHub.onEvent[1] = Link<&THIConvertor::doConvert>(&TitleText);
    InfoText.onResult = Link<&THIBlockFind::doSearch>(&MapBoxFinder);
    MapBoxFinder.onFound = Link<&THIMemory::doValue>(&InfoMemory);
    InfoMemory.onData = Link<&THICase::doCase>(&InfoCase);
    InfoCase.onNext = Link<&THIDoData::doData>(&InfoData);
    InfoData.dataData = Link<&THIMemory::varValue>(&InfoMemory);
    InfoData.onData = Link<&THIBlockFind::doSearch>(&FactsFinder);
    FactsFinder.onFound = Link<&THIReplace::doReplace>(&CutShare);
    CutShare.onResult = Link<&THIReplace::doReplace>(&CutPatchInfo);
    CutPatchInfo.onResult = InfoView.Point();
    TitleText.onResult = Link<&THIBlockFind::doSearch>(&TitleFinder);
    TitleFinder.onFound = Link<&THIMemory::doValue>(&TitleMemory);
    TitleMemory.onData = Link<&THICase::doCase>(&TitleCase);
    TitleCase.onNext = Link<&THIDoData::doData>(&TitleData);
    TitleData.dataData = Link<&THIMemory::varValue>(&TitleMemory);
    TitleData.onData = TitleLabel.Point();
  }
  TPagePaths(const TPagePaths&) = delete;
  TPagePaths& operator=(const TPagePaths&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnableDispatch();
  TPagePaths paths;
  TMemoryStream page(std::string(reinterpret_cast<const char*>(data), size));
  paths.Loot.Page(&page);

  FUZZ_CHECK(paths.Loot.DropList.texts.empty(), "a row went past the row check");
  for (const std::string& line : paths.DropList.texts) fuzz_check::CheckDropLine(line);
  for (const std::string& title : paths.TitleLabel.texts)
    FUZZ_CHECK(title.find("</title>") == std::string::npos, title);
  return 0;
}
