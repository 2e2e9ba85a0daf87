/*
 * The record makers return a new shared object with a few fields set, which a test then completes
 * before giving it to a view. Everything is inline, so several test sources can include it.
 */
#pragma once
// Cards, labels and assignees for the kanban row tests, made in memory.
#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"

namespace kanbantest {

inline BoardTagPtr tag(const QString& title, int color) {
  auto made = std::make_shared<BoardTag>();
  made->title = title;
  made->setColor(color);
  return made;
}

// The name goes in through the search key, not a display name field.
inline ContactPtr person(const QString& account, const QString& name) {
  auto made = std::make_shared<Contact>();
  made->accountName = account;
  made->setSearchKey(name);
  return made;
}

inline CardFileDataPtr file(const QString& objectID, const QString& name) {
  auto made = std::make_shared<CardFileData>();
  made->objectID = objectID;
  made->fileName = name;
  made->creatorId = 7;
  return made;
}

inline CardTodoPtr todo(bool checked) {
  auto made = std::make_shared<CardTodo>();
  made->checked = checked;
  return made;
}

// Cards made without an id all share 1; pass distinct ids where cards must be told apart.
inline CardDataPtr card(const QString& title, qint64 id = 1) {
  auto made = std::make_shared<CardData>();
  made->cardId = id;
  made->title = title;
  return made;
}

// A due time `seconds` from now, in ms.
inline qint64 dueIn(qint64 seconds) {
  // A negative argument gives a time already past: -60 is a minute ago.
  return (QDateTime::currentSecsSinceEpoch() + seconds) * 1000;
}

inline QByteArray pngBytes(const QSize& size, const QColor& color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer must be open for writing before the image can be encoded into it.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace kanbantest
