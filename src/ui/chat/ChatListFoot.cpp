/*
 * Measures how much of a message list a bar covers and hands that height to the table as its
 * bottom inset. An event filter watches both widgets and measures afresh on each show, hide, move
 * or resize, so no earlier inset has to be remembered.
 */
#include "ui/chat/ChatListFoot.h"

#include <QEvent>
#include <QPointer>
#include <algorithm>

#include "ui/chat/IMTableView.h"

namespace chatlistfoot {

namespace {

class FootFollower : public QObject {
 public:
  FootFollower(IMTableView& table, QWidget& bar) : QObject(&bar), table_(&table), bar_(&bar) {
    bar.installEventFilter(this);
    table.installEventFilter(this);
    apply();
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
        apply();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void apply() {
    if (table_ && bar_) table_->setBottomContentInset(coveredHeight(*table_, *bar_));
  }
  // The bar owns this filter, so the table may go first; the guarded pointer then reads null and
  // apply() does nothing.
  QPointer<IMTableView> table_;
  QPointer<QWidget> bar_;
};

}  // namespace

int coveredHeight(const IMTableView& table, const QWidget& bar) {
  if (bar.isHidden()) return 0;
  const QWidget* viewport = table.viewport();
  const QWidget* window = viewport->window();
  const int listTop = viewport->mapTo(window, QPoint(0, 0)).y();
  const int listBottom = listTop + viewport->height();
  const int barTop = bar.mapTo(window, QPoint(0, 0)).y();
  const int barBottom = barTop + bar.height();
  // Only a bar reaching the list's foot covers it.
  if (barBottom < listBottom || barTop >= listBottom) return 0;
  // A list from 100 to 600 under a bar from 560 to 610 gives 40.
  return std::clamp(listBottom - std::max(barTop, listTop), 0, viewport->height());
}

void keepListClearOf(IMTableView& table, QWidget& bar) {
  // The filter found among the children marks a bar already followed.
  for (QObject* child : bar.children())
    if (dynamic_cast<FootFollower*>(child)) return;
  new FootFollower(table, bar);
}

}  // namespace chatlistfoot
