/*
 * Passes the chosen file on through onOpen and expects the list to answer through doLoaded before
 * that call returns. The flag set there and a trial opening of the file then choose the note.
 */
#include "ListNote.h"

#include <QFile>
#include <QFileInfo>

#include "Language.h"
#include "WalkResume.h"
#include "hiStrList.h"

TListNote::TListNote(const THIStrList& list) : list_(list) {}

std::string TListNote::NoteFor(const std::string& path, bool read, int entries) {
  const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(path)));
  const std::string name = QFile::encodeName(info.fileName()).toStdString();
  if (!read) {
    const char* why = !info.exists() ? QT_TRANSLATE_NOOP("TListNote", "нет такого файла")
                      : info.isDir() ? QT_TRANSLATE_NOOP("TListNote", "это папка")
                                     : QT_TRANSLATE_NOOP("TListNote", "файл не читается");
    return Fill(TrQ("TListNote", "Список NPC не открыт (%1): %2"), {Tr("TListNote", why), path});
  }
  return Fill(TrQ("TListNote", "Открыт список NPC %1: записей %2"), {name, std::to_string(entries)});
}

void TListNote::doOpen(TData& d, uint16_t) {
  const std::string path = ValueToString(d);
  // Cleared before the event, because doLoaded sets it during the event; a value left from an
  // earlier file would count this one as loaded.
  loaded_ = false;
  FireString(onOpen, path);
  // The list passes over a file it cannot open and keeps its lines; so does
  // this note, by asking the file itself.
  QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
  // The list's answer alone is not enough: the file must also open for reading here.
  const bool read = loaded_ && file.open(QIODevice::ReadOnly);
  FireString(onNote, NoteFor(path, read, read ? TWalkResume::CountEntries(list_.Lines()) : 0));
}

void TListNote::doLoaded(TData& d, uint16_t) {
  loaded_ = true;
  SetTailNull(d, onLoaded);
}
