/*
 * Routes what the user does in the archive view to the archive model and the model's results back
 * to the view, through two sets of callbacks installed at construction. Two notification observers
 * add outside changes, which lead to a fresh fetch when they concern the kanban shown and are
 * dropped while no kanban is set. Deletions wait for a confirmation and unarchiving waits for the
 * choice of a list, so the model is called only after that second step.
 */
#include "ui/kanban/BoardCardArchiveViewController.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/KanbanJson.h"
#include "ui/kanban/BoardCardArchiveView.h"
#include "ui/kanban/BoardSelectViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

using kanban::json::integerOf;

// The accepted codes do not form one continuous range, so each is listed: 405 gives true, while
// 406 and 407 fall to the default and give false.
bool BoardCardArchiveViewController::reloadsArchive(qint64 type) {
  switch (type) {
    case 400:
    case 404:
    case 405:
    case 408:
    case 409:
    case 410:
    case 411:
    case 413:
    case 414:
    case 417:
    case 421:
      return true;
    default:
      return false;
  }
}

BoardCardArchiveViewController::BoardCardArchiveViewController(BoardCardArchiveModel::Ptr model, QWidget* parent)
    : DNMRAlertBaseViewController(parent), model_(std::move(model)) {
  myView_ = new BoardCardArchiveView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(myView_);
  setMinimumSize(420, 520);

  // A QPointer turns null when the controller is destroyed, so a block delivered after that does
  // nothing. The main queue keeps the view work on the GUI thread.
  QPointer<BoardCardArchiveViewController> self(this);
  auto& center = platform::NotificationCenter::defaultCenter();
  archivedObserver_ = center.addObserver(foundation::kUpdateArchivedCardsNotification, QVariant(),
                                         platform::DispatchQueue::main(), [self](const platform::Notification& n) {
                                           if (self) self->reloadArchivedCards(n.object);
                                         });
  socketObserver_ = center.addObserver(foundation::kKanbanWebSocketNotification, QVariant(),
                                       platform::DispatchQueue::main(), [self](const platform::Notification& n) {
                                         if (self) self->receivedWebsocket(n.object);
                                       });
  setupViewCallbacks();
  // When no model was passed in, this call creates it, because setupModelCallbacks() fetches it
  // through model().
  setupModelCallbacks();
}

BoardCardArchiveViewController::~BoardCardArchiveViewController() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(archivedObserver_);
  center.removeObserver(socketObserver_);
  // The chooser window is created without a parent, so Qt's parent-child deletion does not reach
  // it and it has to be released here. The pointer is null when no chooser is open.
  if (boardSelectWindow_) boardSelectWindow_->deleteLater();
}

// Keeps the instance it creates, so later calls return the same model the callbacks were installed
// on.
BoardCardArchiveModel::Ptr BoardCardArchiveViewController::model() {
  if (!model_) model_ = BoardCardArchiveModel::create();
  return model_;
}

void BoardCardArchiveViewController::setupViewCallbacks() {
  QPointer<BoardCardArchiveViewController> self(this);
  myView_->cardDidSelected = [self](const CardDataPtr& card) {
    if (self) self->cardDidSelected(card);
  };
  myView_->cardDeletePressed = [self](const CardDataPtr& card) {
    if (!self) return;
    // The card is captured by value, so the answer still refers to the card that was pressed. The
    // controller is tested a second time because it may be gone when a button is pressed; only
    // index 0 deletes.
    self->showConfirm(foundation::localized(kDeleteCardKey), true, [self, card](PopupAlertViewController*, qint32 i) {
      if (self && i == 0) self->model()->deleteCardWithCard(card);
    });
  };
  myView_->loadMore = [self] {
    if (self) self->model()->loadMoreArchiveCards();
  };
  myView_->searchTitleConfirm = [self](const QString& text) {
    if (self) self->searchTitleConfirm(text);
  };
  myView_->searchEnd = [self] {
    if (self) self->model()->endSearch();
  };
  myView_->existEditMode = [self] {
    if (self) self->model()->clearAllSelectedCard();
  };
  myView_->pressDeleteAllCards = [self] {
    if (!self) return;
    self->showConfirm(foundation::localized(kDeleteAllKey), false, [self](PopupAlertViewController*, qint32 i) {
      if (self && i == 0) self->model()->deleteAllArchiveCards();
    });
  };
  myView_->multiCardsDeletePressed = [self] {
    if (!self) return;
    self->showConfirm(foundation::localized(kDeleteCardsKey), true, [self](PopupAlertViewController*, qint32 i) {
      if (self && i == 0) self->model()->deleteSelectedCard();
    });
  };
  myView_->multiCardsUnarchivePressed = [self] {
    if (self) self->showBoardSelected();
  };
}

void BoardCardArchiveViewController::setupModelCallbacks() {
  const BoardCardArchiveModel::Ptr m = model();
  QPointer<BoardCardArchiveViewController> self(this);
  m->setArchiveCardReceive([self](const BoardCardArchiveModel::CardList& cards) {
    if (self) self->myView_->setupWithCards(cards);
  });
  m->setDeleteCardFinish([self](const CardDataPtr& card) {
    if (self) self->myView_->removeCard(card);
  });
  m->setSelectedCardUpdate([self](const BoardCardArchiveModel::CardList& cards) {
    if (self) self->myView_->setupSelectedCards(cards);
  });
  m->setDeleteAllCardFinish([self] {
    if (self) self->myView_->setupWithCards({});
  });
  m->setMultiCardsUpdate([self] {
    if (self) self->myView_->setEditMode(BoardCardArchiveView::Normal);
  });
  m->setErrorAlert([self](const QString& text) {
    if (self) self->showAlert(text);
  });
  m->setDataLoading([self](bool loading) {
    if (self) self->hudShow(loading);
  });
}

void BoardCardArchiveViewController::setKanban(const KanbanDataPtr& kanban) {
  kanban_ = kanban;
  // The model gets the new kanban before the fetch is asked of it, and the old cards are cleared
  // from both model and view first, so they do not stay on show while the new page is awaited.
  const BoardCardArchiveModel::Ptr m = model();
  m->setKanban(kanban);
  m->clearAllArchiveCards();
  myView_->setupWithCards({});
  m->getBaseArchiveCards();
  m->clearAllSelectedCard();
  myView_->setEditMode(BoardCardArchiveView::Normal);
}

void BoardCardArchiveViewController::reload() {
  if (model()->kanban()) model()->getBaseArchiveCards();
}

void BoardCardArchiveViewController::reloadArchivedCards(const QVariant& object) {
  // An object that does not read as an integer gives an empty optional and is ignored. With kanban
  // 12 shown, an object of 12 reloads and 13 does nothing.
  const std::optional<qint64> kanbanId = integerOf(object);
  if (kanban_ && kanbanId && kanban_->kanbanId == kanbanId) reload();
}

void BoardCardArchiveViewController::receivedWebsocket(const QVariant& object) {
  const std::optional<kanban::json::RemoteControl> event = kanban::json::remoteControlOf(object);
  // The event is tested first because the later conditions read its fields; a payload that cannot
  // be parsed stops here.
  if (event && reloadsArchive(event->type) && kanban_ && kanban_->kanbanId == event->kanbanId) reload();
}

void BoardCardArchiveViewController::cardDidSelected(const CardDataPtr& card) {
  if (!card) return;
  if (myView_->editMode() == BoardCardArchiveView::Normal) {
    if (selectCard) selectCard(card);
    return;
  }
  const BoardCardArchiveModel::CardList& selected = model()->selectedCard();
  // A card counts as selected when it is the same object or carries the same id. If the selection
  // holds an object with id 7, a click on another object with id 7 removes it; cards without an id
  // match only by object. The answer is worked out before the model changes, since the loop reads
  // the model's own list.
  const bool held = std::any_of(selected.begin(), selected.end(), [&](const CardDataPtr& s) {
    return s == card || (s && s->cardId && s->cardId == card->cardId);
  });
  if (held)
    model()->removeSelectedCardData(card);
  else
    model()->addSelectedCardData(card);
}

void BoardCardArchiveViewController::searchTitleConfirm(const QString& text) {
  if (text.isEmpty()) {
    model()->endSearch();
    return;
  }
  // Search mode and title are set before the fetch, so that the request is made with both in
  // place.
  model()->startSearch();
  model()->setSearchTitle(text);
  model()->getBaseArchiveCards();
}

void BoardCardArchiveViewController::showBoardSelected() {
  if (!boardSelectWindow_) {
    auto* window = new CustomTittleWindowController(foundation::localized(kChooserTitleKey));
    auto* chooser = new BoardSelectViewController;
    window->setContentViewController(chooser);
    // Closing must not destroy the window by itself, because didCloseWindow() still compares it
    // and then schedules its deletion.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(window, &CustomTittleWindowController::didCloseWindow, this,
            [this](CustomTittleWindowController* closed) { didCloseWindow(closed); });
    connect(chooser, &BoardSelectViewController::boardSelect_didSelectBoard, this,
            &BoardCardArchiveViewController::boardSelect_didSelectBoard);
    boardSelectWindow_ = window;
    boardSelectVC_ = chooser;
  }
  // Runs on every call, also when the window is already open, so the lists are those of the
  // current kanban and an earlier choice does not linger.
  boardSelectVC_->setBorads(kanban_ ? kanban_->board : QList<BoardDataPtr>{});
  boardSelectVC_->clearSelectBoard();
  boardSelectWindow_->show();
  boardSelectWindow_->raise();
}

void BoardCardArchiveViewController::boardSelect_didSelectBoard(const BoardDataPtr& board, BoardSelectViewController*) {
  if (boardSelectWindow_) boardSelectWindow_->closeWindow();
  // Without a chosen list the window still closes, but the selected cards stay archived.
  if (board) model()->unarchiveSelectedCard(board);
}

void BoardCardArchiveViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (windowController && windowController == boardSelectWindow_) {
    // The next use builds a new chooser.
    boardSelectWindow_->deleteLater();
    // deleteLater() only takes effect once control is back in the event loop, and a QPointer stays
    // set until then. Clearing both now keeps showBoardSelected() from reusing a window about to
    // be deleted.
    boardSelectWindow_ = nullptr;
    boardSelectVC_ = nullptr;
    return;
  }
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}
