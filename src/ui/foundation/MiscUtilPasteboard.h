#pragma once
// The pasteboard reads of the toolbox, apart from MiscUtil because images need Qt Gui.
// The pasteboard is the clipboard's or a drop's QMimeData.
#include <QImage>
#include <QUrl>

class QMimeData;

class MiscUtilPasteboard {
 public:
  // The first file URL the pasteboard offers ("text/uri-list"); an empty QUrl when it offers none.
  static QUrl getFileURLFromePasteboard(const QMimeData* pasteboard);
  // An image from the pasteboard's TIFF data, else from any image it offers; a null QImage when none.
  static QImage getImageFromePasteboard(const QMimeData* pasteboard);
};
