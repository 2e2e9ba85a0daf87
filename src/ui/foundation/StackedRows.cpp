/*
 * Sets up a scroll area as a gapless column of rows, whose closing stretch takes the spare height
 * so few rows stay at the top.
 */
#include "ui/foundation/StackedRows.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace stackedrows {

QVBoxLayout* install(QScrollArea* area, QWidget* content) {
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addStretch(1);
  area->setWidget(content);
  return rows;
}

}  // namespace stackedrows
