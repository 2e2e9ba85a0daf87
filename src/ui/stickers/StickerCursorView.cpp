/*
 * Keeps the optional cursor as given and applies it to the widget, or unsets the widget's own.
 */
#include "ui/stickers/StickerCursorView.h"

StickerCursorView::StickerCursorView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void StickerCursorView::setCursorShape(const std::optional<QCursor>& cursor) {
  cursor_ = cursor;
  if (cursor)
    setCursor(*cursor);
  else
    unsetCursor();
}
