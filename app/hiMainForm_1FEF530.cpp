#include "hiMainForm_1FEF530.h"

#include <QTimer>

#include "Language.h"
#include "NetLog.h"
#include "RobotsGate.h"
#include "hiPaceJitter.h"
#include "hiPageStore.h"

TClassMainForm_1FEF530* ClassMainForm_1FEF530 = nullptr;

namespace {

constexpr uint32_t kButtonFace = 0xFF00000F;
constexpr uint32_t kWindowColor = 0xFF000005;
constexpr uint32_t kButtonRed = 0x00000082;

// Settings every window control of the main window shares; only the position,
// size, colour, 3-D look and (for one label) the font differ.
void Place(THIWin& w, int left, int top, int width, int height, uint32_t color, uint8_t ctl3d,
           const char* font = "MS Sans Serif") {
  w.Left = left;
  w.Top = top;
  w.Width = width;
  w.Height = height;
  w.Color = color;
  w.Ctl3D = ctl3d;
  w.Font = TFontRec{font, 8, 0, 0, 1};
  w.ParentFont = 0;
  w.Visible = 1;
  w.Enabled = 1;
  w.Align = 0;
  w.TabOrder = 0;
  w.MouseCapture = 0;
  w.WinStyle = 0;
  w.Transparent = 0;
}

template <class T, class... Args>
std::unique_ptr<T> Make(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...);
}

std::unique_ptr<THIReplace> Replace(std::string sub, std::string dest) {
  auto r = Make<THIReplace>();
  r->SubStr = std::move(sub);
  r->DestStr = std::move(dest);
  return r;
}

std::unique_ptr<THIHub> Hub(int outputs) {
  auto h = Make<THIHub>();
  h->SetOutCount(outputs);
  return h;
}

// A block finder that keeps the text and reports blocks with their markers.
std::unique_ptr<THIBlockFind> Finder(std::string start, std::string end) {
  auto f = Make<THIBlockFind>();
  f->StartMarker = std::move(start);
  f->EndMarker = std::move(end);
  f->IncludeMarkers = true;
  f->Cut = false;
  f->AskCut = false;
  return f;
}

// Passes every value except the text '0'.
std::unique_ptr<THICase> ZeroCase() {
  auto c = Make<THICase>();
  c->Value = IntegerValue(0);
  return c;
}

std::unique_ptr<THIMath> Divider() {
  auto m = Make<THIMath>(TMathOp::Divide);
  m->Op1 = 0.0;
  m->Op2 = 1024.0;
  m->ResultType = 0;
  m->SetDefault(0.0);
  return m;
}

std::unique_ptr<THIMessage> Message(std::string text, uint8_t icon) {
  auto m = Make<THIMessage>();
  m->Message = std::move(text);
  // Without a title of its own a box is titled with the program file's name,
  // which the window manager cuts in a box as narrow as "конец перебора"; a
  // box made as wide as its title keeps this one whole.
  m->Caption = "Dropminer";
  m->Buttons = 0;
  m->Icon = icon;
  m->DefButton = 0;
  return m;
}

}  // namespace

TClassMainForm_1FEF530::TClassMainForm_1FEF530(std::string baseUrl, TSchemaMode mode)
    : baseUrl_(std::move(baseUrl)), mode_(mode) {
  ClassMainForm_1FEF530 = this;
  netLog_ = std::make_unique<THINetLog>();
  paceJitter_ = std::make_unique<THIPaceJitter>();
  CreateComponents();
  MakeLinks();
}

void TClassMainForm_1FEF530::AttachWindowParts(TWindowParts* parts, void (*drop)(TWindowParts*)) {
  windowParts_ = std::unique_ptr<TWindowParts, void (*)(TWindowParts*)>(parts, drop);
}

TScriptOptions TClassMainForm_1FEF530::ScriptOptions() const {
  TScriptOptions options;
  options.Replace = replace_;
  options.Names = RowNames->Enabled;
  options.DeliveredIds = Delivered->Ids();
  return options;
}

void TClassMainForm_1FEF530::UsePageStore(THIPageStore& store, bool exporting) {
  store.dataURL = Link<&THIEdit::varText>(UrlEdit.get());
  store.onContent = Link<&THIHub::doEvent>(ContentHub.get());
  if (!exporting) {
    // The getter asks the store for each request's validators; its content
    // goes through the store, where a 304 becomes the kept body.
    PageGetter->dataHeaders = Link<&THIPageStore::varHeaders>(&store);
    PageGetter->onContent = Link<&THIPageStore::doContent>(&store);
    store.dataStatus = Link<&THIHTTP_Get::varStatus>(PageGetter.get());
    store.dataETag = Link<&THIHTTP_Get::varETag>(PageGetter.get());
    store.dataLastModified = Link<&THIHTTP_Get::varLastModified>(PageGetter.get());
    return;
  }
  // The store delivers the pages and answers for them as the getter would.
  FetchHub->onEvent[1] = Link<&THIPageStore::doDownload>(&store);
  store.onEnd = Link<&THIDelivered::doPageEnd>(Delivered.get());
  PageId->dataURL = Link<&THIPageStore::varContentURL>(&store);
  Delivered->dataStatus = Link<&THIPageStore::varStatus>(&store);
  Delivered->dataFailure = Link<&THIPageStore::varFailure>(&store);
  Walk->dataURL = Link<&THIPageStore::varContentURL>(&store);
  Walk->dataStatus = Link<&THIPageStore::varStatus>(&store);
  Walk->dataFailure = Link<&THIPageStore::varFailure>(&store);
  Walk->dataTotal = Link<&THIPageStore::varTotal>(&store);
  Walk->dataRetryAfter = Link<&THIPageStore::varRetryAfter>(&store);
}

TLineSource TClassMainForm_1FEF530::ScriptLines() const {
  const THIListBox* list = DropList.get();
  return TLineSource{static_cast<size_t>(list->LineCount()),
                     [list](size_t i) { return list->LineView(static_cast<int>(i)); }};
}

TClassMainForm_1FEF530::~TClassMainForm_1FEF530() {
  // A schema that never started leaves start-up handlers of its components behind.
  ClearStartup();
  if (ClassMainForm_1FEF530 == this) ClassMainForm_1FEF530 = nullptr;
  // The members go in reverse declaration order: the window's parts first,
  // then the components in reverse creation order, the main form last.
}

std::string TClassMainForm_1FEF530::StartupText() {
  return Tr("Window", "Программа предназначена в ознакомительных целях.") + "\r\n" +
         Tr("Window", "Вставьте адрес страницы NPC в поле адреса или откройте список NPC и запустите перебор.") +
         "\r\n" +
         Tr("Window", "Строки SQL появляются в списке слева; правый щелчок по списку копирует или сохраняет их.") +
         "\r\n";
}

std::string TClassMainForm_1FEF530::LinkHelpText() const {
  return Tr("Window", "Парсер поддерживает ссылки стандарта:") + "\r\n" + baseUrl_ + "215644";
}

void TClassMainForm_1FEF530::CreateComponents() {
  QWidget* form = nullptr;
  // A run without a window shows no field: the texts its walk puts into them
  // are kept for the points but never laid out.
  const uint8_t unshown = mode_ == TSchemaMode::Batch ? 1 : 0;

  MainForm = Make<THIMainForm>(nullptr, unshown);
  Place(*MainForm, 0, 0, 760, 376, kButtonFace, 1);
  MainForm->Caption = "Dropminer 2.0";
  MainForm->BorderStyle = 2;
  MainForm->WindowState = 0;
  MainForm->Icon = ":/ASMA";
  MainForm->AlphaBlend = 255;
  MainForm->DragForm = 0;
  MainForm->NoTaskbarButton = 0;
  MainForm->PositionKey.clear();
  MainForm->ClientSize = 0;
  MainForm->Init();
  form = MainForm->Control();

  CutPatchInfo = Replace("Patch Info:", "");

  UrlEdit = Make<THIEdit>(form);
  Place(*UrlEdit, 90, 5, 285, 20, kWindowColor, 0);
  UrlEdit->Unshown = unshown;
  UrlEdit->Text.clear();
  // Typing an address key by key fetches it once, when the typing pauses.
  UrlEdit->TypingPauseMs = 500;
  UrlEdit->TrimPasted = 1;
  UrlEdit->Init();

  PageGetter = Make<THIHTTP_Get>();
  // A run without a window has no window to keep answering: its pages are
  // fetched on the main thread, which spares handing every piece of every
  // page over from a worker thread.
  PageGetter->Synchronous = mode_ == TSchemaMode::Batch ? 1 : 0;

  FetchHub = Hub(2);
  RowOpen = Replace("{\"", "(");
  RowColons = Replace("\":", ", ");
  ItemMemory = Make<THIMemory>();
  ItemCase = ZeroCase();
  ItemData = Make<THIDoData>();
  LootText = Make<THIConvertor>();

  StartButton = Make<THIButton>(form);
  Place(*StartButton, 380, 5, 120, 20, kButtonRed, 1);
  StartButton->Caption = Tr("Window", "Запустить перебор");
  StartButton->Init();

  BaseReader = Make<THIArrayRW>();

  StepTimer = Make<THITimer>();
  StepTimer->Interval = 6000;
  StepTimer->Enable = 0;
  StepTimer->AutoStop = 0;
  StepTimer->QueueTicks = 0;
  StepTimer->Init();

  CountData = Make<THIDoData>();
  StartHub = Hub(3);

  StepCounter = Make<THIMath>(TMathOp::Add);
  StepCounter->Op1 = 0.0;
  StepCounter->Op2 = 1.0;
  StepCounter->ResultType = 0;
  StepCounter->SetDefault(-1.0);

  EndMessage = Message(Tr("Window", "конец перебора"), 0);
  Walk = Make<THIWalk>();
  Walk->StartCaption = StartButton->Caption;
  Walk->StopCaption = Tr("Window", "Остановить перебор");

  BaseList = Make<THIStrList>();
  BaseList->SetStrings("");
  BaseList->FileName.clear();

  BaseDialog = Make<THIODialog>();
  BaseDialog->Filter = "*|*.*";
  BaseDialog->Title = Tr("Window", "Открыть список NPC");
  BaseDialog->StartDir = ".";
  BaseDialog->FileName.clear();

  OpenBaseButton = Make<THIButton>(form);
  Place(*OpenBaseButton, 505, 5, 90, 20, kButtonRed, 1);
  OpenBaseButton->Caption = Tr("Window", "Открыть базу");
  OpenBaseButton->Init();

  DropList = Make<THIListBox>(form);
  Place(*DropList, 15, 100, 370, 225, kWindowColor, 0);
  DropList->Strings = LoadTextResource("Str1");
  DropList->FileName.clear();
  DropList->AddType = 0;
  DropList->SelectAdd = 0;
  DropList->DataType = 0;
  DropList->Sort = 0;
  DropList->MultiSelect = 0;
  DropList->ItemHeight = 20;
  DropList->Init();

  RowMobId = Replace("id", "");
  PageId = Make<THIPageId>();
  PageId->Base = baseUrl_;
  UrlToId = Replace(baseUrl_, "");

  IdEdit = Make<THIEdit>(form);
  Place(*IdEdit, 310, 30, 50, 20, kWindowColor, 0);
  IdEdit->Unshown = unshown;
  IdEdit->Text.clear();
  IdEdit->Init();

  RowPct = Replace("\"pct,", "");
  RowMia = Replace("\"mia,", "");
  RowMxa = Replace("\"mxa,", "");
  RowClose = Replace(",\"n, \"", "),");
  UrlHub = Hub(2);
  RowZeroChance = Replace("-1", "");
  DropRow = Make<THIDropRow>();
  RowNames = Make<THIRowNames>();
  ItemFinder = Finder("{\"id\":", ",\"n\":\"");
  LineToUrl = Replace("/", baseUrl_);
  LootFinder = Finder("\"id\":\"loot\"", "],\"cols\":[");
  LoadDropHub = Hub(2);
  DropFileName = Make<THIMemory>();
  DropFileName->SetDefault(StringValue("lootatlasdrop.txt"));

  LoadDropButton = Make<THIButton>(form);
  Place(*LoadDropButton, 605, 5, 120, 20, kButtonRed, 1);
  LoadDropButton->Caption = Tr("Window", "Загрузить дроп");
  LoadDropButton->Init();
  LoadDropAsk = Make<THILoadDropAsk>();
  LoadDropAsk->Header = DropList->Strings;
  Delivered = Make<THIDelivered>();

  ZeroEdit = Make<THIEdit>(form);
  Place(*ZeroEdit, 160, 30, 50, 20, kWindowColor, 0);
  ZeroEdit->Unshown = unshown;
  ZeroEdit->Text = "0.001";
  ZeroEdit->Init();

  auto label = [form](int left, int top, int width, int height, std::string caption,
                      const char* font = "MS Sans Serif") {
    auto l = Make<THILabel>(form);
    Place(*l, left, top, width, height, kButtonFace, 1, font);
    l->Caption = std::move(caption);
    l->AutoSize = 1;
    l->Alignment = 0;
    l->HoverColor = 0;
    l->HoverUnderline = 0;
    l->Init();
    return l;
  };

  IdLabel = label(245, 30, 61, 17, Tr("Window", "ID монстра"));
  ZeroLabel = label(5, 30, 153, 17, Tr("Window", "% выпадения нулевого дропа"));

  IntervalEdit = Make<THIEdit>(form);
  Place(*IntervalEdit, 310, 60, 50, 20, kWindowColor, 0);
  IntervalEdit->Unshown = unshown;
  IntervalEdit->Text = "6000";
  IntervalEdit->Init();

  IntervalLabel = label(185, 60, 121, 17, Tr("Window", "таймер перебора  в мс"));
  NoteLabel = label(275, 325, 127, 17, Tr("Window", "Ctrl+S: сохранить SQL"));
  // In the free row between the interval field and the list.
  ProgressLabel = label(15, 82, 360, 15, "");

  SizeKb = Divider();
  TrafficFormat = Make<THIFormatStr>();
  TrafficFormat->SetCount(2);
  TrafficFormat->Mask = Tr("Window", "%2Kb Трафика");
  SizeMemory = Make<THIMemory>();
  ReceivedKb = Divider();

  TrafficLabel = label(10, 10, 75, 15, Tr("Window", "0Kb Трафика"), "Arial");
  // The count grows; the label stays in its gap left of the address field.
  TrafficLabel->MaxWidth = 75;

  InfoMemory = Make<THIMemory>();
  InfoCase = ZeroCase();
  InfoData = Make<THIDoData>();
  InfoText = Make<THIConvertor>();
  MapBoxFinder = Finder("<div class=\"map-box middle\">", "Patch Info:");
  ContentHub = Hub(3);

  // Building the web view starts the web engine, which a run without a window must not do.
  if (mode_ == TSchemaMode::Window) {
    InfoView = Make<THIWebBrowser>(form);
    Place(*InfoView, 400, 60, 325, 265, kButtonFace, 1);
    InfoView->URL.clear();
    InfoView->Silent = 1;
    InfoView->Init();
  }

  CutShare = Replace("Share", "");
  FactsFinder = Finder("Quick Facts", "Patch Info:");
  PageHub = Hub(2);
  TitleFinder = Finder("<title>", "</title>");
  TitleFinder->IncludeMarkers = false;
  // Cutting the titles out would give the same titles (no "<title>" can
  // begin inside a "</title>"), and the text left after them goes nowhere:
  // not cutting spares a copy of the whole page.
  TitleFinder->Cut = false;

  TitleLabel = label(400, 35, 320, 15, "");

  TitleMemory = Make<THIMemory>();
  TitleCase = ZeroCase();
  TitleData = Make<THIDoData>();
  TitleText = Make<THIConvertor>();
  InfoMessage = Message(StartupText(), 4);
  LinkHelpMessage = Message(LinkHelpText(), 4);

  InfoButton = Make<THIButton>(form);
  Place(*InfoButton, 115, 55, 55, 20, kButtonFace, 1);
  InfoButton->Caption = "INFO";
  InfoButton->Init();

  RetryHub = Hub(2);
  RetryTimer = Make<THITimer>();
  RetryTimer->Interval = 2000;
  RetryTimer->Enable = 0;
  RetryTimer->AutoStop = 1;
  RetryTimer->QueueTicks = 0;
  RetryTimer->Init();
  // A wait before a retry is never cut short (a coarse timer may fire 5 % early).
  RetryTimer->PlatformTimer().setTimerType(Qt::PreciseTimer);
  BlockedMessage = Message("", 3);
}

void TClassMainForm_1FEF530::MakeLinks() {
  const bool window = mode_ == TSchemaMode::Window;
  // SQL rows from a page, built with the id the page came with.
  ContentHub->onEvent[0] = Link<&THIPageId::doPage>(PageId.get());
  PageId->onPage = Link<&THIConvertor::doConvert>(LootText.get());
  // The page, each loot section and each item pass the names on their way.
  LootText->onResult = Link<&THIRowNames::doPage>(RowNames.get());
  RowNames->onPage = Link<&THIBlockFind::doSearch>(LootFinder.get());
  LootFinder->onFound = Link<&THIRowNames::doSection>(RowNames.get());
  RowNames->onSection = Link<&THIBlockFind::doSearch>(ItemFinder.get());
  ItemFinder->onFound = Link<&THIRowNames::doItem>(RowNames.get());
  RowNames->onItem = Link<&THIMemory::doValue>(ItemMemory.get());
  ItemMemory->onData = Link<&THICase::doCase>(ItemCase.get());
  ItemCase->onNext = Link<&THIDoData::doData>(ItemData.get());
  ItemData->dataData = Link<&THIMemory::varValue>(ItemMemory.get());
  ItemData->onData = Link<&THIReplace::doReplace>(RowOpen.get());
  RowOpen->onResult = Link<&THIReplace::doReplace>(RowMobId.get());
  // Each page's rows carry the id of the address that page was fetched from.
  RowMobId->dataDestStr = Link<&THIPageId::varId>(PageId.get());
  PageId->dataURL = Link<&THIHTTP_Get::varContentURL>(PageGetter.get());
  PageId->dataId = Link<&THIEdit::varText>(IdEdit.get());
  RowMobId->onResult = Link<&THIReplace::doReplace>(RowColons.get());
  RowColons->onResult = Link<&THIReplace::doReplace>(RowPct.get());
  RowPct->onResult = Link<&THIReplace::doReplace>(RowMia.get());
  RowMia->onResult = Link<&THIReplace::doReplace>(RowMxa.get());
  RowMxa->onResult = Link<&THIReplace::doReplace>(RowClose.get());
  // The zero-drop text goes into the chance field only, and only for an exact -1;
  // a row that is not five plain numbers becomes a comment line.
  RowClose->onResult = Link<&THIDropRow::doRow>(DropRow.get());
  DropRow->onChance = Link<&THIReplace::doReplace>(RowZeroChance.get());
  RowZeroChance->dataDestStr = Link<&THIEdit::varText>(ZeroEdit.get());
  // Rows pass the walk, which counts them for the page being delivered.
  // Rows get their names, and each page's first row its head lines.
  DropRow->onResult = Link<&THIRowNames::doRow>(RowNames.get());
  // A page's heads wait with its rows in the walk, so a retried attempt adds none.
  RowNames->onHead = Link<&THIWalk::doHead>(Walk.get());
  RowNames->onRow = Link<&THIWalk::doRow>(Walk.get());
  Walk->onRow = Link<&THIListBox::doAdd>(DropList.get());
  LoadDropButton->onClick = Link<&THIHub::doEvent>(LoadDropHub.get());
  LoadDropHub->onEvent[0] = Link<&THIMemory::doClear>(DropFileName.get(), 1);
  // Collected rows are not replaced without asking.
  LoadDropHub->onEvent[1] = Link<&THILoadDropAsk::doAsk>(LoadDropAsk.get());
  LoadDropAsk->dataFileName = Link<&THIMemory::varValue>(DropFileName.get());
  LoadDropAsk->dataText = Link<&THIListBox::varText>(DropList.get());
  // The rows of a loaded drop file count as delivered.
  LoadDropAsk->onGo = Link<&THIDelivered::doLoad>(Delivered.get());
  Delivered->onLoad = Link<&THIListBox::doLoad>(DropList.get(), 4);
  Delivered->dataFileName = Link<&THIMemory::varValue>(DropFileName.get());
  Delivered->dataText = Link<&THIListBox::varText>(DropList.get());
  DropList->dataFileName = Link<&THIMemory::varValue>(DropFileName.get());

  // Enumeration and page fetching.
  OpenBaseButton->onClick = Link<&THIODialog::doExecute>(BaseDialog.get());
  BaseDialog->onExecute = Link<&THIStrList::doLoad>(BaseList.get(), 4);
  // The start button starts a walk, or stops the one that runs.
  StartButton->onClick = Link<&THIWalk::doWalk>(Walk.get());
  Walk->dataArray = Link<&THIStrList::varArray>(BaseList.get(), 2);
  Walk->onStart = Link<&THIDoData::doData>(CountData.get());
  Walk->onHalt = Link<&THITimer::doStop>(StepTimer.get());
  Walk->onCaption = Link<&THIButton::doCaption>(StartButton.get());
  // The progress line is for the eye: a run without a window shows no label,
  // and fitting its text into the label for every page is font work.
  if (window) Walk->onProgress = Link<&THILabel::doText>(ProgressLabel.get());
  // The timer goes through the lines from the walk's first one (the list's first, or
  // the line after the entries a continued walk had done).
  CountData->dataData = Link<&THIWalk::varLines>(Walk.get());
  CountData->onData = Link<&THIHub::doEvent>(StartHub.get());
  StartHub->onEvent[0] = Link<&THIMath::doClear>(StepCounter.get(), 1);
  StartHub->onEvent[1] = Link<&THITimer::doAutoStop>(StepTimer.get(), 2);
  StartHub->onEvent[2] = Link<&THITimer::doTimer>(StepTimer.get());
  StepTimer->onTimer = Link<&THIMath::doOperation>(StepCounter.get());
  StepTimer->onStop = Link<&THIWalk::doFinish>(Walk.get());
  if (window) Walk->onEnd = Link<&THIMessage::doMessage>(EndMessage.get());
  StepCounter->dataOp1 = Link<&THIMath::varResult>(StepCounter.get());
  StepCounter->onResult = Link<&THIWalk::doLine>(Walk.get());
  Walk->onLine = Link<&THIArrayRW::doRead>(BaseReader.get());
  BaseReader->dataArray = Link<&THIStrList::varArray>(BaseList.get(), 2);
  // Each entry's page is the tick's work: the tick is held until the page has ended.
  BaseReader->onRead = Link<&THIWalk::doEntry>(Walk.get());
  Walk->onHold = Link<&THITimer::doHold>(StepTimer.get());
  Walk->onEntry = Link<&THIReplace::doReplace>(LineToUrl.get());
  LineToUrl->onResult = Link<&THIEdit::doText>(UrlEdit.get());
  UrlEdit->onChange = Link<&THIHub::doEvent>(UrlHub.get());
  UrlHub->onEvent[0] = Link<&THIReplace::doReplace>(UrlToId.get());
  UrlHub->onEvent[1] = Link<&THIHub::doEvent>(FetchHub.get());
  UrlToId->onResult = Link<&THIEdit::doText>(IdEdit.get());
  if (window) FetchHub->onEvent[0] = Link<&THIHTTP_Get::doGetSize>(PageGetter.get(), 2);
  FetchHub->onEvent[1] = Link<&THIHTTP_Get::doDownload>(PageGetter.get());
  PageGetter->dataURL = Link<&THIEdit::varText>(UrlEdit.get());
  if (window) {
    PageGetter->onSize = Link<&THIMath::doOperation>(SizeKb.get());
    SizeKb->onResult = Link<&THIMemory::doValue>(SizeMemory.get());
    PageGetter->onProgress = Link<&THIMath::doOperation>(ReceivedKb.get());
    ReceivedKb->onResult = Link<&THIFormatStr::doString>(TrafficFormat.get());
    TrafficFormat->dataArg[0] = Link<&THIMemory::varValue>(SizeMemory.get());
    TrafficFormat->onFormatted = Link<&THILabel::doText>(TrafficLabel.get());
  }
  IntervalEdit->onChange = Link<&THITimer::doInterval>(StepTimer.get(), 3);
  PageGetter->onContent = Link<&THIHub::doEvent>(ContentHub.get());
  // A page's end: a failed page is named in the list, then the timer goes on.
  // A page's end: the NPCs delivered whole are noted for a replacing script.
  PageGetter->onEnd = Link<&THIDelivered::doPageEnd>(Delivered.get());
  Delivered->dataId = Link<&THIPageId::varId>(PageId.get());
  Delivered->dataStatus = Link<&THIHTTP_Get::varStatus>(PageGetter.get());
  Delivered->dataFailure = Link<&THIHTTP_Get::varFailure>(PageGetter.get());
  Delivered->dataNpcPage = Link<&THIWalk::varNpcPage>(Walk.get());
  Delivered->onEnd = Link<&THIWalk::doPageEnd>(Walk.get());
  Walk->dataURL = Link<&THIHTTP_Get::varContentURL>(PageGetter.get());
  Walk->dataId = Link<&THIPageId::varId>(PageId.get());
  Walk->dataStatus = Link<&THIHTTP_Get::varStatus>(PageGetter.get());
  Walk->dataFailure = Link<&THIHTTP_Get::varFailure>(PageGetter.get());
  Walk->dataTotal = Link<&THIHTTP_Get::varTotal>(PageGetter.get());
  Walk->onComment = Link<&THIListBox::doAdd>(DropList.get());
  // A page has ended: the timer's tick goes on, after a random pause with --random-wait.
  Walk->onRelease = Link<&THIPaceJitter::doRelease>(paceJitter_.get());
  paceJitter_->dataInterval = Link<&THIEdit::varText>(IntervalEdit.get());
  paceJitter_->onInterval = Link<&THITimer::doInterval>(StepTimer.get(), 3);
  paceJitter_->onRelease = Link<&THITimer::doRelease>(StepTimer.get());
  // A page that failed for a passing reason is fetched again after a wait; a
  // page that is no NPC page is told from one without loot by its body.
  ContentHub->onEvent[2] = Link<&THIWalk::doContent>(Walk.get());
  Walk->dataRetryAfter = Link<&THIHTTP_Get::varRetryAfter>(PageGetter.get());
  // The request log: what each request gave, from the getter's report.
  Walk->dataWireBytes = Link<&THIHTTP_Get::varWireBytes>(PageGetter.get());
  Walk->dataElapsedMs = Link<&THIHTTP_Get::varElapsedMs>(PageGetter.get());
  Walk->dataRoute = Link<&THIHTTP_Get::varRoute>(PageGetter.get());
  Walk->onLog = Link<&THINetLog::doLine>(netLog_.get());
  Walk->onWait = Link<&THIHub::doEvent>(RetryHub.get());
  RetryHub->onEvent[0] = Link<&THITimer::doInterval>(RetryTimer.get(), 3);
  RetryHub->onEvent[1] = Link<&THITimer::doTimer>(RetryTimer.get());
  Walk->onWaitCancel = Link<&THITimer::doStop>(RetryTimer.get());
  RetryTimer->onTimer = Link<&THIWalk::doRetry>(Walk.get());
  if (window) Walk->onBlocked = Link<&THIMessage::doMessage>(BlockedMessage.get());

  // Page views and messages: the window's alone.
  if (!window) return;

  MainForm->onCreate = Link<&THIMessage::doMessage>(InfoMessage.get());
  InfoButton->onClick = Link<&THIMessage::doMessage>(LinkHelpMessage.get());
  ContentHub->onEvent[1] = Link<&THIHub::doEvent>(PageHub.get());
  PageHub->onEvent[0] = Link<&THIConvertor::doConvert>(InfoText.get());
  PageHub->onEvent[1] = Link<&THIConvertor::doConvert>(TitleText.get());
  InfoText->onResult = Link<&THIBlockFind::doSearch>(MapBoxFinder.get());
  MapBoxFinder->onFound = Link<&THIMemory::doValue>(InfoMemory.get());
  InfoMemory->onData = Link<&THICase::doCase>(InfoCase.get());
  InfoCase->onNext = Link<&THIDoData::doData>(InfoData.get());
  InfoData->dataData = Link<&THIMemory::varValue>(InfoMemory.get());
  InfoData->onData = Link<&THIBlockFind::doSearch>(FactsFinder.get());
  FactsFinder->onFound = Link<&THIReplace::doReplace>(CutShare.get());
  CutShare->onResult = Link<&THIReplace::doReplace>(CutPatchInfo.get());
  CutPatchInfo->onResult = Link<&THIWebBrowser::doLoadText>(InfoView.get(), 4);
  TitleText->onResult = Link<&THIBlockFind::doSearch>(TitleFinder.get());
  TitleFinder->onFound = Link<&THIMemory::doValue>(TitleMemory.get());
  TitleMemory->onData = Link<&THICase::doCase>(TitleCase.get());
  TitleCase->onNext = Link<&THIDoData::doData>(TitleData.get());
  TitleData->dataData = Link<&THIMemory::varValue>(TitleMemory.get());
  TitleData->onData = Link<&THILabel::doText>(TitleLabel.get());
}

void TClassMainForm_1FEF530::SetRandomWait(bool on) { paceJitter_->Enabled = on; }

void TClassMainForm_1FEF530::SetRobots(TNetCommand::TRobots mode, std::shared_ptr<const TNetOptions> net) {
  robotsGate_ = std::make_unique<TRobotsGate>(*this, mode, std::move(net));
  StartButton->onClick = Link<&TRobotsGate::doWalk>(robotsGate_.get());
}
