// The application schema: creates every component of the program in a fixed
// order, gives each its settings, builds the window controls, and wires all
// points together. Everything the program does is these components plus the
// links made here.
#pragma once

#include <memory>
#include <string>

#include "If_arg.h"
#include "NetSetup.h"
#include "SqlScript.h"
#include "hiArrayRW.h"
#include "hiBlockFind.h"
#include "hiButton.h"
#include "hiCase.h"
#include "hiConvertor.h"
#include "hiDelivered.h"
#include "hiDoData.h"
#include "hiDropRow.h"
#include "hiEdit.h"
#include "hiFormatStr.h"
#include "hiHTTP_Get.h"
#include "hiHub.h"
#include "hiLabel.h"
#include "hiListBox.h"
#include "hiLoadDropAsk.h"
#include "hiMainForm.h"
#include "hiMath.h"
#include "hiMemory.h"
#include "hiMessage.h"
#include "hiODialog.h"
#include "hiPageId.h"
#include "hiReplace.h"
#include "hiRowNames.h"
#include "hiStrList.h"
#include "hiTimer.h"
#include "hiWalk.h"
#include "hiWebBrowser.h"

class THINetLog;
class THIPaceJitter;
class TRobotsGate;
class THIPageStore;
class TDropListEdit;
class TDropListMenu;
class TListGuard;
class TWalkAgainAsk;
class TWalkResume;
class TWindowAccess;
class TWindowParts;

// Window: the program's window. Batch: the same components and row path for a
// run without a window: no component makes a widget, the page views (web
// view, title) are not built, no message box is linked, and a page is fetched
// with its download alone (the size query and the received-bytes count feed
// only the traffic label).
//
// The window's own parts (the list's menu and keeping, the continued walk,
// the growing window) are widgets beside the components: MakeWindowSchema
// (WindowParts.h) makes a Window schema with them.
enum class TSchemaMode { Window, Batch };

class TClassMainForm_1FEF530 {
 public:
  // baseUrl: the NPC page base address, ending in "/npc/".
  explicit TClassMainForm_1FEF530(std::string baseUrl, TSchemaMode mode = TSchemaMode::Window);
  ~TClassMainForm_1FEF530();
  TClassMainForm_1FEF530(const TClassMainForm_1FEF530&) = delete;
  TClassMainForm_1FEF530& operator=(const TClassMainForm_1FEF530&) = delete;

  const std::string& BaseUrl() const { return baseUrl_; }
  static std::string StartupText();
  std::string LinkHelpText() const;
  // The window's parts, null without them (batch mode). Defined with them.
  TDropListMenu* DropListMenu() const;
  // The window's keeping of the list: its unsaved state and close question,
  // deleting and clearing lines.
  TListGuard* ListGuard() const;
  TDropListEdit* DropListEdit() const;
  TWalkResume* WalkResume() const;
  // The question before NPCs are walked again; null in batch mode.
  TWalkAgainAsk* WalkAgainAsk() const;
  // The window's tab order, names and smallest size; null in batch mode.
  TWindowAccess* WindowAccess() const;
  // Takes the window's parts, which go before the components.
  void AttachWindowParts(TWindowParts* parts, void (*drop)(TWindowParts*));
  TSchemaMode Mode() const { return mode_; }
  // The network side of the window's walk: random pauses, robots.txt before a start.
  void SetRandomWait(bool on);
  void SetRobots(TNetCommand::TRobots mode, std::shared_ptr<const TNetOptions> net);
  TRobotsGate* RobotsGate() const { return robotsGate_.get(); }

  // What shapes the script besides the list's lines: replace mode, names,
  // and the NPCs delivered so far.
  TScriptOptions ScriptOptions() const;
  void SetReplace(bool on) { replace_ = on; }
  // Rows collected from now on carry names; the rows already there stay.
  void SetNames(bool on) { RowNames->Enabled = on; }
  // The SQL list's lines, read in place.
  TLineSource ScriptLines() const;
  // Puts the page store on the road of the pages (batch mode): refreshing,
  // between the getter and the rows; exporting, in the getter's place.
  void UsePageStore(THIPageStore& store, bool exporting);

  // The components, in creation order; as members they are destroyed in the
  // reverse order. Keep the declarations in creation order.
  std::unique_ptr<THIMainForm> MainForm;
  std::unique_ptr<THIReplace> CutPatchInfo;
  std::unique_ptr<THIEdit> UrlEdit;
  std::unique_ptr<THIHTTP_Get> PageGetter;
  std::unique_ptr<THIHub> FetchHub;
  std::unique_ptr<THIReplace> RowOpen;
  std::unique_ptr<THIReplace> RowColons;
  std::unique_ptr<THIMemory> ItemMemory;
  std::unique_ptr<THICase> ItemCase;
  std::unique_ptr<THIDoData> ItemData;
  std::unique_ptr<THIConvertor> LootText;
  std::unique_ptr<THIButton> StartButton;
  std::unique_ptr<THIArrayRW> BaseReader;
  std::unique_ptr<THITimer> StepTimer;
  std::unique_ptr<THIDoData> CountData;
  std::unique_ptr<THIHub> StartHub;
  std::unique_ptr<THIMath> StepCounter;
  std::unique_ptr<THIMessage> EndMessage;
  std::unique_ptr<THIWalk> Walk;  // start and stop, one page a tick, progress, failed pages
  std::unique_ptr<THIStrList> BaseList;
  std::unique_ptr<THIODialog> BaseDialog;
  std::unique_ptr<THIButton> OpenBaseButton;
  std::unique_ptr<THIListBox> DropList;
  std::unique_ptr<THIReplace> RowMobId;
  std::unique_ptr<THIPageId> PageId;  // the id of the page being delivered, for its rows
  std::unique_ptr<THIReplace> UrlToId;
  std::unique_ptr<THIEdit> IdEdit;
  std::unique_ptr<THIReplace> RowPct;
  std::unique_ptr<THIReplace> RowMia;
  std::unique_ptr<THIReplace> RowMxa;
  std::unique_ptr<THIReplace> RowClose;
  std::unique_ptr<THIHub> UrlHub;
  std::unique_ptr<THIReplace> RowZeroChance;
  std::unique_ptr<THIDropRow> DropRow;    // zero-drop chance and the plain-number check
  std::unique_ptr<THIRowNames> RowNames;  // item names and page titles, when asked for
  std::unique_ptr<THIBlockFind> ItemFinder;
  std::unique_ptr<THIReplace> LineToUrl;
  std::unique_ptr<THIBlockFind> LootFinder;
  std::unique_ptr<THIHub> LoadDropHub;
  std::unique_ptr<THIMemory> DropFileName;
  std::unique_ptr<THIButton> LoadDropButton;
  std::unique_ptr<THILoadDropAsk> LoadDropAsk;  // asks before collected rows are replaced
  std::unique_ptr<THIDelivered> Delivered;      // the NPCs whose pages came in whole
  std::unique_ptr<THIEdit> ZeroEdit;
  std::unique_ptr<THILabel> IdLabel;
  std::unique_ptr<THILabel> ZeroLabel;
  std::unique_ptr<THIEdit> IntervalEdit;
  std::unique_ptr<THILabel> IntervalLabel;
  std::unique_ptr<THILabel> NoteLabel;
  std::unique_ptr<THILabel> ProgressLabel;  // the walk's progress
  std::unique_ptr<THIMath> SizeKb;
  std::unique_ptr<THIFormatStr> TrafficFormat;
  std::unique_ptr<THIMemory> SizeMemory;
  std::unique_ptr<THIMath> ReceivedKb;
  std::unique_ptr<THILabel> TrafficLabel;
  std::unique_ptr<THIMemory> InfoMemory;
  std::unique_ptr<THICase> InfoCase;
  std::unique_ptr<THIDoData> InfoData;
  std::unique_ptr<THIConvertor> InfoText;
  std::unique_ptr<THIBlockFind> MapBoxFinder;
  std::unique_ptr<THIHub> ContentHub;
  std::unique_ptr<THIWebBrowser> InfoView;  // not built in batch mode
  std::unique_ptr<THIReplace> CutShare;
  std::unique_ptr<THIBlockFind> FactsFinder;
  std::unique_ptr<THIHub> PageHub;
  std::unique_ptr<THIBlockFind> TitleFinder;
  std::unique_ptr<THILabel> TitleLabel;
  std::unique_ptr<THIMemory> TitleMemory;
  std::unique_ptr<THICase> TitleCase;
  std::unique_ptr<THIDoData> TitleData;
  std::unique_ptr<THIConvertor> TitleText;
  std::unique_ptr<THIMessage> InfoMessage;
  std::unique_ptr<THIMessage> LinkHelpMessage;
  std::unique_ptr<THIButton> InfoButton;
  std::unique_ptr<THIHub> RetryHub;
  std::unique_ptr<THITimer> RetryTimer;        // the wait before a page is fetched again
  std::unique_ptr<THIMessage> BlockedMessage;  // the walk stopped itself on blocked pages

 private:
  void CreateComponents();
  void MakeLinks();

  std::string baseUrl_;
  TSchemaMode mode_;
  bool replace_ = false;
  std::unique_ptr<TWindowParts, void (*)(TWindowParts*)> windowParts_{nullptr, nullptr};
  std::unique_ptr<THINetLog> netLog_;          // the request log
  std::unique_ptr<THIPaceJitter> paceJitter_;  // --random-wait: the pause after each page
  std::unique_ptr<TRobotsGate> robotsGate_;
};

// The one schema object of the program while it exists.
extern TClassMainForm_1FEF530* ClassMainForm_1FEF530;
