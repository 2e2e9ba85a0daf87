#include "ui/foundation/NoKeyBoardEventTableView.h"

#include <QKeyEvent>

NoKeyBoardEventTableView::NoKeyBoardEventTableView(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("NoKeyBoardEventTableView"));
  setTabKeyNavigation(false);
}

NoKeyBoardEventTableView::~NoKeyBoardEventTableView() = default;

void NoKeyBoardEventTableView::keyPressEvent(QKeyEvent* event) {
  event->accept();
}
