#pragma once
// How a kind of conversation sorts the files sent into it (ChatFilesPlan.h reads them): the
// chats' rules by default; a broadcast list has its own.
#include <QImage>
#include <QList>
#include <QUrl>

#include "ui/chat/ChatFilesPlan.h"

namespace chatfiles {

struct Rules {
  // Nothing is sent unless the caches volume has more than kFreeSpaceNeeded bytes free.
  bool checksFreeSpace = true;
  // Videos of this many whole seconds or more are refused.
  qint64 videoSecondsRefused = kVideoSecondsRefused;
  // GIFs go as GIFs and WebP pictures as photos; otherwise both go as plain files.
  bool gifAndWebpArePictures = true;
  // A URL naming no readable file is counted with the refused ones; otherwise it is left out.
  bool unreadableRefused = false;
};

// makePlan (ChatFilesPlan.h) by the given rules. Reads the disk: never on the GUI thread.
Plan makePlan(const QList<QUrl>& fileURLs, const QList<QImage>& images, const Rules& rules);

}  // namespace chatfiles
