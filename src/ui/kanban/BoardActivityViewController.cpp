/*
 * Joins the activity model to its view: new logs flow from the model into the view, while requests
 * for older entries flow back to the model. Row clicks and the close button go on to a delegate,
 * looked up afresh for each event.
 */
#include "ui/kanban/BoardActivityViewController.h"

#include <QVBoxLayout>

#include "core/kanban/BoardActivityModel.h"
#include "ui/kanban/BoardActivityView.h"

BoardActivityViewController::BoardActivityViewController(QWidget* parent)
    : QWidget(parent), model_(std::make_unique<BoardActivityModel>()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  myView_ = new BoardActivityView(this);
  layout->addWidget(myView_);
  // Every callback runs on the GUI thread while this controller, which owns model and view, lives.
  model_->updateLog = [this](const QList<BoardActivityItem>& logs) { myView_->updateActivityLogs(logs); };
  myView_->loadMoreEvent = [this] { model_->loadMoreLog(); };
  myView_->tableDidSelectedEvent = [this](std::optional<qint64> cardId) {
    if (BoardActivityViewControllerDelegate* d = delegate()) d->didSelectActivity(cardId);
  };
  myView_->backButtonTap = [this] {
    if (BoardActivityViewControllerDelegate* d = delegate()) d->didPressCloseButton(this);
  };
}

// Defined here, where BoardActivityModel is a complete type, as model_ needs that to delete it.
BoardActivityViewController::~BoardActivityViewController() = default;

void BoardActivityViewController::setDelegate(BoardActivityViewControllerDelegate* delegate, QObject* guard) {
  delegate_ = delegate;
  delegateGuard_ = guard;
}

// Null once the guard object is destroyed, and also if setDelegate was given a null guard, so
// callers must test the result each time.
BoardActivityViewControllerDelegate* BoardActivityViewController::delegate() const {
  return delegateGuard_ ? delegate_ : nullptr;
}

void BoardActivityViewController::setKanbanId(std::optional<qint64> kanbanId) {
  kanbanId_ = kanbanId;
  model_->kanbanId = kanbanId;
}

void BoardActivityViewController::setKanbanData(const KanbanDataPtr& kanban) {
  kanbanData_ = kanban;
  model_->kanbanData = kanban;
}

void BoardActivityViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->getBaseLog();
  model_->setReadLog();
}
