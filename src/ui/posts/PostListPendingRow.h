#pragma once
// The row of a pending upload in the room post list (a post or album whose files are still being
// uploaded): the signed-in account's name and photo, the album mark for albums, the files done
// over all files, and a cancel button. Painted by the list; GUI thread only.
#include <QImage>
#include <QRect>
#include <QString>

#include "core/filetransfer/CreatingNote.h"

namespace postlistpending {

// The note's files, and those already uploaded (they carry a storage object id).
int allFileCount(const filetransfer::CreatingNote& note);
int doneFileCount(const filetransfer::CreatingNote& note);

struct Row {
  QString name;
  QImage avatar;  // null: the initial on a coloured disc
  QString initial;
  bool album = false;
  int done = 0;
  int total = 0;
};

// The cancel button inside a row's rectangle.
QRect cancelRect(const QRect& rowRect);
void paint(QPainter* painter, const QRect& rowRect, const Row& row, bool hovered);

}  // namespace postlistpending
