#pragma once
// How the painted lists set up their table: whole rows chosen one at a time, no grid, frame or
// headers, one column as wide as the table, rows of fixed height scrolled by pixel, hover
// tracked and the pointing hand over every row.
#include <QHeaderView>
#include <QTableView>

namespace listtable {

inline void setUp(QTableView* table) {
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setShowGrid(false);
  table->setFrameShape(QFrame::NoFrame);
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table->setMouseTracking(true);
  table->viewport()->setAttribute(Qt::WA_Hover);
  table->viewport()->setCursor(Qt::PointingHandCursor);
}

}  // namespace listtable
