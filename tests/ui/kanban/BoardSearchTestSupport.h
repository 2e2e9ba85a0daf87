#pragma once
// Labels and persons for the search panel's tests, and clicks on its painted rows.
#include <QTest>
#include <QWidget>

#include "core/kanban/KanbanData.h"
#include "core/rooms/Contact.h"

namespace searchtest {

inline BoardTagPtr label(qint64 id, const QString& title, int color) {
  auto tag = std::make_shared<BoardTag>();
  tag->tagId = id;
  tag->title = title;
  tag->setColor(color);
  return tag;
}

inline ContactPtr person(const QString& account, const QString& shownName) {
  auto contact = std::make_shared<Contact>();
  contact->accountName = account;
  contact->displayName = shownName;
  return contact;
}

inline void clickAt(QWidget* widget, const QPointF& point) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, point.toPoint());
}

}  // namespace searchtest
