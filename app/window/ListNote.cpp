#include "ListNote.h"

#include <QFile>
#include <QFileInfo>

#include "WalkResume.h"
#include "hiStrList.h"

TListNote::TListNote(const THIStrList& list) : list_(list) {}

std::string TListNote::NoteFor(const std::string& path, bool read, int entries) {
  const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
  const std::string name = QFile::encodeName(info.fileName()).toStdString();
  if (!read) {
    const char* why = !info.exists() ? "нет такого файла" : info.isDir() ? "это папка" : "файл не читается";
    return "Список NPC не открыт (" + std::string(why) + "): " + path;
  }
  return "Открыт список NPC " + name + ": записей " + std::to_string(entries);
}

void TListNote::doOpen(TData& d, uint16_t) {
  const std::string path = ValueToString(d);
  loaded_ = false;
  FireString(onOpen, path);
  // The list passes over a file it cannot open and keeps its lines; so does
  // this note, by asking the file itself.
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  const bool read = loaded_ && file.open(QIODevice::ReadOnly);
  FireString(onNote, NoteFor(path, read, read ? TWalkResume::CountEntries(list_.Lines()) : 0));
}

void TListNote::doLoaded(TData& d, uint16_t) {
  loaded_ = true;
  SetTailNull(d, onLoaded);
}
