/*
 * Connects the account's list model with the view and the rest of the application. Showing the
 * page takes the model if there is none yet and starts a load, whose result comes back through the
 * model's update callback into the view. If the source has no model at that time, the published
 * notification makes the page try again. Favourite clicks go to the model, while opening a kanban
 * and showing an error are posted as notifications.
 */
#include "ui/kanban/BoardMeViewController.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/foundation/NotificationNames.h"
#include "ui/kanban/BoardMeTexts.h"
#include "ui/kanban/BoardMeView.h"

BoardMeViewController::BoardMeViewController(ModelSource modelSource, QWidget* parent)
    : QWidget(parent), modelSource_(std::move(modelSource)) {
  setAttribute(Qt::WA_TranslucentBackground);
  myView_ = new BoardMeView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(myView_);
  // The callbacks hold a guarded pointer, so one that runs after the page is destroyed finds null
  // and does nothing.
  QPointer<BoardMeViewController> self(this);
  reloadObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kReloadMeKanbanNotification, QVariant(), platform::DispatchQueue::main(),
      [self](const platform::Notification&) {
        if (self) self->reload();
      });
  // Shown before the signed-in account's engine made its list model, the page had none to ask;
  // the model's first publish is the list that page would have shown.
  publishedObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kBoardMeListPublishedNotification, QVariant(), platform::DispatchQueue::main(),
      [self](const platform::Notification&) {
        if (!self || self->model_ || !self->appeared_ || !self->takeModel()) return;
        self->myView_->updateBoardDatas(self->model_->kanbanDatas());
      });
  setupUIHandler();
}

BoardMeViewController::~BoardMeViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(reloadObserver_);
  platform::NotificationCenter::defaultCenter().removeObserver(publishedObserver_);
}

void BoardMeViewController::setupUIHandler() {
  QPointer<BoardMeViewController> self(this);
  myView_->kanbanTapHandler = [self](const KanbanDataPtr& kanban) {
    if (self && kanban) self->goBoard(kanban);
  };
  myView_->favoriteTapHandler = [self](const KanbanDataPtr& kanban) {
    if (!self || !self->model_ || !kanban) return;
    // The kanban's state at the time of the click decides the direction, so one handler serves
    // both the star and the menu.
    if (kanban->favorite) {
      self->model_->deleteKanbanFromFavorite(kanban->kanbanId);
    } else {
      self->model_->addKanbanToFavorite(kanban->kanbanId);
    }
  };
}

void BoardMeViewController::viewWillAppear() {
  appeared_ = true;
  // Must come before reload(), which does nothing without a model.
  if (!model_) takeModel();
  reload();
}

// A source that returns null leaves model_ empty, so the next show or publish asks again. Once a
// model is held, both callers skip this, and the callbacks are installed once. They are set before
// viewWillAppear() starts its load, so that load's result reaches the view.
bool BoardMeViewController::takeModel() {
  if (!modelSource_) return false;
  model_ = modelSource_();
  if (!model_) return false;
  QPointer<BoardMeViewController> self(this);
  model_->setBoardsUpdate([self](const BoardMeModel::ItemList& list) {
    if (self) self->myView_->updateBoardDatas(list);
  });
  // A refused favourite change is told, not dropped: the main window's alert shows it.
  model_->setErrorAlert([self](const QString& text) {
    if (!self || text.isEmpty()) return;
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                       {{QString::fromLatin1(boardme::kAlertMessageKey), text}});
  });
  return true;
}

void BoardMeViewController::reload() {
  if (model_) model_->getMyBoardsFromServer();
}

void BoardMeViewController::goBoard(const KanbanDataPtr& kanban) {
  if (!kanban) return;
  platform::NotificationCenter::defaultCenter().post(
      foundation::kShowKanbanNotification,
      QVariantMap{{QString::fromLatin1(boardme::kShowKanbanRoomIdKey), kanban->roomId}});
}

// Runs on each show, so returning to the page refreshes the list.
void BoardMeViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  viewWillAppear();
}
