#include "hiLoadDropAsk.h"

#include "Language.h"
#include "LineCutter.h"
#include "Stream.h"
#include "hiMessage.h"

std::string THILoadDropAsk::Question(const std::string& name) {
  return Fill(TrQ("THILoadDropAsk", "В списке есть собранные строки. Заменить их строками файла «%1»?"), {name});
}

void THILoadDropAsk::doAsk(TData& d, uint16_t) {
  TData none;  // the incoming value goes on untouched
  const std::string name = ReadTextPoint(none, dataFileName);
  // A missing or empty file changes nothing, so there is nothing to ask.
  bool replaces = false;
  if (!name.empty() && FileExists(name)) {
    TFileStream file(name, TFileStream::Mode::Read);
    replaces = file.IsOpen() && file.Size() > 0;
  }
  if (replaces) {
    const std::vector<std::string> lines = TLineCutter::Split(ReadTextPoint(none, dataText));
    if (!lines.empty() && lines != TLineCutter::Split(Header)) {
      // Without a window there is nobody to ask: the collected rows stay.
      if (THIMessage::ShowBoxHook == nullptr) return;
      const int answer = THIMessage::ShowBoxHook(
          static_cast<QWidget*>(OwnerWindow()), Question(name), Tr("Window", "Загрузить дроп"),
          THIMessage::MB_YESNO | THIMessage::MB_ICONQUESTION | THIMessage::MB_DEFBUTTON2);
      if (answer != THIMessage::IDYES) return;
    }
  }
  SetTail(d, onGo);
}
