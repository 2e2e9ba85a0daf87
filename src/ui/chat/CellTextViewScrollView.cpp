/*
 * Keeps a row's text still by ignoring wheel events without calling QScrollArea's handler; with
 * the bars merely hidden, that handler would still scroll the content.
 */
#include "ui/chat/CellTextViewScrollView.h"

#include <QWheelEvent>

CellTextViewScrollView::CellTextViewScrollView(QWidget* parent) : QScrollArea(parent) {}

CellTextViewScrollView::~CellTextViewScrollView() = default;

void CellTextViewScrollView::awakeFromNib() {
  hideScrollers();
}

void CellTextViewScrollView::hideScrollers() {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CellTextViewScrollView::wheelEvent(QWheelEvent* event) {
  event->ignore();
}
