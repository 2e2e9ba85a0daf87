#include "ui/chatlist/ChatListEventTableView.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ChatListEventTableView::ChatListEventTableView(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("ChatListEventTableView"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setUniformItemSizes(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The right click is reported as such; no context-menu event follows it.
  setContextMenuPolicy(Qt::PreventContextMenu);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
}

ChatListEventTableView::~ChatListEventTableView() = default;

void ChatListEventTableView::mousePressEvent(QMouseEvent* event) {
  // No selection of its own: rows are chosen by the click reports.
  event->accept();
  if (event->button() == Qt::RightButton) {
    singleClickPressed_ = false;
    Q_EMIT tableViewRightClick(event->position().toPoint(), event->globalPosition().toPoint());
    return;
  }
  singleClickPressed_ = event->button() == Qt::LeftButton;
}

void ChatListEventTableView::mouseMoveEvent(QMouseEvent* event) {
  // Dragging with a button down selects nothing; plain moves keep the hover up to date.
  if (event->buttons() != Qt::NoButton) {
    event->accept();
    return;
  }
  QListView::mouseMoveEvent(event);
}

void ChatListEventTableView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !singleClickPressed_) return;
  singleClickPressed_ = false;
  Q_EMIT tableViewClickGestureClick(event->position().toPoint());
}

void ChatListEventTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  // The second press of a double click is not another single click.
  singleClickPressed_ = false;
  if (event->button() != Qt::LeftButton) return;
  Q_EMIT tableViewClickGestureDoubleClick(event->position().toPoint());
}

void ChatListEventTableView::keyPressEvent(QKeyEvent* event) {
  // Keys never move the selection.
  event->ignore();
}

void ChatListEventTableView::focusInEvent(QFocusEvent* event) {
  // Rows are not editable, so no input method, as the item view's own handler would decide.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  event->accept();
}

void ChatListEventTableView::focusOutEvent(QFocusEvent* event) {
  event->accept();
}
