// State, opening, wiring of view and model, loading, the event table, closing, showing and hiding.
#include "ui/kanban/BoardCardViewController.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/dialogs/DNMRDatePickViewController.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/kanban/BoardCardViewControllerTexts.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace texts = cardwindowtexts;

BoardCardViewController::Hooks& BoardCardViewController::hooks() {
  static Hooks hooks;
  return hooks;
}

BoardCardViewController::BoardCardViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  model_ = new BoardCardModel(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  myView_ = new BoardCardView(this);
  layout->addWidget(myView_);
  startObserving();
  setupHandler();
}

BoardCardViewController::~BoardCardViewController() {
  stopObserving();
  if (myView_) {
    myView_->delegate = nullptr;
    myView_->uiHandler = nullptr;
  }
  if (boardTagViewController_) boardTagViewController_->setDelegate(nullptr);
  closeAllSubWindow();
  // Windows and contents this controller made and no window holds any more.
  for (QWidget* window :
       {static_cast<QWidget*>(datePickWindowViewController_.data()),
        static_cast<QWidget*>(chooseDelegatesWindowController_.data()),
        static_cast<QWidget*>(shareWindowController_.data()), static_cast<QWidget*>(tagWindowController_.data()),
        static_cast<QWidget*>(cardStyleWindowController_.data()),
        static_cast<QWidget*>(postGalleryWindowController_.data())})
    delete window;
  for (QWidget* content :
       {static_cast<QWidget*>(datePickViewController_.data()),
        static_cast<QWidget*>(chooseDelegatesViewController_.data()),
        static_cast<QWidget*>(shareViewController_.data()), static_cast<QWidget*>(boardTagViewController_.data()),
        static_cast<QWidget*>(cardStyleViewController_.data()),
        static_cast<QWidget*>(postGalleryViewController_.data())})
    delete content;
}

// ---------------------------------------------------------------- State

void BoardCardViewController::setBoardId(qint64 boardId) {
  boardId_ = boardId;
  if (myView_) myView_->setBoardId(boardId);
}

void BoardCardViewController::setKanban(const KanbanDataPtr& kanban) {
  kanban_ = kanban;
  model_->kanban = kanban;
  if (myView_) myView_->setKanban(kanban);
}

void BoardCardViewController::setTitleNeedFill(const QString& text) {
  if (myView_) myView_->setTitleNeedFill(text);
}

void BoardCardViewController::setContentNeedFill(const QString& text) {
  if (myView_) myView_->setContentNeedFill(text);
}

void BoardCardViewController::setPreFiles(const QVariantList& files) {
  if (myView_) myView_->setPreFiles(files);
}

bool BoardCardViewController::isLoading() const {
  return myView_ && myView_->isLoading();
}

// ---------------------------------------------------------------- Wiring

void BoardCardViewController::setupHandler() {
  myView_->delegate = this;
  QPointer<BoardCardViewController> weak(this);
  myView_->uiHandler = [weak](int code, const QVariant& value) {
    if (weak) weak->handleUIEvent(code, value);
  };
  model_->setErrorAlert([](const QString& text) {
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                       {{texts::kAlertMessageKey, text}});
  });
  model_->updateCardDetail = [weak](const CardDataPtr& card, bool scrollToComment) {
    if (!weak || !weak->myView_) return;
    weak->card_ = card;
    weak->myView_->updateCard(card, scrollToComment);
    weak->updateCardStylePicker();
  };
  model_->updateLog = [weak](const QList<BoardActivityLogPtr>& logs) {
    if (weak && weak->myView_) weak->myView_->updateActivityLogs(logs);
  };
  model_->updateKanbanData = [weak](const KanbanDataPtr& kanban) {
    if (!weak || !kanban) return;
    weak->setKanban(kanban);
    if (weak->myView_) weak->myView_->setKanban(kanban);
    weak->reloadCard();
  };
  model_->cardNotFound = [weak] {
    if (!weak) return;
    weak->showAlert(foundation::localized(texts::kCardDeletedKey));
    weak->closeCard();
  };
  // An upload of attached files shows the view's progress overlay until it ends, however it ends.
  model_->attachingFiles = [weak](bool attaching) {
    if (weak && weak->myView_) weak->myView_->hudShow(attaching);
  };
  model_->creatingCard = [weak](bool creating) {
    platform::DispatchQueue::main()->async([weak, creating] {
      if (weak && weak->myView_) weak->myView_->hudShow(creating);
    });
  };
}

// ---------------------------------------------------------------- Loading

void BoardCardViewController::reloadCard() {
  reloadCardToComment(false);
}

void BoardCardViewController::reloadCardToComment(bool scrollToComment) {
  if (!model_->kanban) {
    // The kanban comes back through updateKanbanData, which loads the card then.
    if (!roomId_.isEmpty()) model_->getKanbanInfoWithRoomId(roomId_);
    return;
  }
  if (cardId_) {
    model_->getCardDetailWithKanbanId(model_->kanban->kanbanId, cardId_, model_->kanban->roomId, scrollToComment);
    model_->getBaseLog();
    return;
  }
  if (myView_) myView_->setCard(nullptr);
}

// ---------------------------------------------------------------- Events

void BoardCardViewController::handleUIEvent(int code, const QVariant& value) {
  const auto isText = [&] { return value.typeId() == QMetaType::QString; };
  const auto isNumber = [&] {
    switch (value.typeId()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Double:
        return true;
      default:
        return false;
    }
  };
  switch (code) {
    case BoardCardUIEventReload:
      reloadCard();
      return;
    case BoardCardUIEventClose:
      closeCard();
      return;
    case BoardCardUIEventCreate:
      if (value.typeId() == QMetaType::QVariantMap) createCard(value.toMap());
      return;
    case BoardCardUIEventArchive:
      doArchive();
      return;
    case BoardCardUIEventUnarchive:
      doUnarchive();
      return;
    case BoardCardUIEventPickDueDate:
      goExpirePicker();
      return;
    case BoardCardUIEventChooseDelegates:
      goDelegater();
      return;
    case BoardCardUIEventMoveToBoard:
      if (isNumber()) doChangeBoard(value.toLongLong());
      return;
    case BoardCardUIEventReply:
      if (isText()) doReply(value.toString());
      return;
    case BoardCardUIEventDeleteReply:
      if (isNumber()) deDeleteReply(value.toLongLong());
      return;
    case BoardCardUIEventTitleChangedReload:
    case BoardCardUIEventTitleChanged:
      if (isText()) doChangeCardTitle(value.toString(), code == BoardCardUIEventTitleChangedReload);
      return;
    case BoardCardUIEventDescChangedReload:
    case BoardCardUIEventDescChanged:
      if (isText()) doChangeCardContent(value.toString(), code == BoardCardUIEventDescChangedReload);
      return;
    case BoardCardUIEventAddFiles: {
      if (!value.canConvert<QList<CardAttachItemPtr>>() || value.typeId() != qMetaTypeId<QList<CardAttachItemPtr>>())
        return;
      QPointer<BoardCardViewController> weak(this);
      model_->addCardFile(value.value<QList<CardAttachItemPtr>>(), [weak](bool done) {
        if (!weak) return;
        if (done) weak->reloadCardInKanban();
        weak->reloadCard();
      });
      return;
    }
    case BoardCardUIEventRemoveFile:
    case BoardCardUIEventRenameFile: {
      if (value.typeId() != qMetaTypeId<CardFileDataPtr>()) return;
      const CardFileDataPtr file = value.value<CardFileDataPtr>();
      if (!file) return;
      QPointer<BoardCardViewController> weak(this);
      auto done = [weak](bool changed) {
        if (!weak) return;
        if (changed) weak->reloadCardInKanban();
        weak->reloadCard();
      };
      if (code == BoardCardUIEventRemoveFile)
        model_->removeCardFile(file, done);
      else
        model_->renameCardFile(file, done);
      return;
    }
    case BoardCardUIEventChooseTags:
      showTagViewController();
      return;
    case BoardCardUIEventShare:
      goCardShare();
      return;
    case BoardCardUIEventChooseStyle:
      showStyleViewController();
      return;
    case BoardCardUIEventClearDueDate:
      doClearExpire();
      return;
    default:
      // 7, 11 and codes outside the table are not events of this window.
      return;
  }
}

// ---------------------------------------------------------------- Closing and the kanban window

void BoardCardViewController::closeCard() {
  Q_EMIT cardDidClose(cardId_, roomId_);
}

void BoardCardViewController::postReload(const QString& name, const QVariant& object) {
  platform::NotificationCenter::defaultCenter().post(name, object);
}

void BoardCardViewController::reloadCardInKanban() {
  // The card record carries no kanban id: the card's kanban is the one the window loaded.
  const std::optional<qint64> kanbanId = kanban_ ? kanban_->kanbanId : std::nullopt;
  if (!card_ || !kanbanId || !card_->cardId) return;
  postReload(foundation::kReloadCardInKanbanNotification,
             QVariantMap{{texts::kKanbanIdKey, *kanbanId}, {texts::kCardIdKey, *card_->cardId}});
}

void BoardCardViewController::reloadBoardInKanbanWithBoardID(std::optional<qint64> boardId) {
  const std::optional<qint64> kanbanId = kanban_ ? kanban_->kanbanId : std::nullopt;
  if (kanbanId && boardId) {
    postReload(foundation::kReloadBoardNotification,
               QVariantMap{{texts::kKanbanIdKey, *kanbanId}, {texts::kBoardIdKey, *boardId}});
  } else {
    postReload(foundation::kReloadKanbanNotification, kanbanId ? QVariant(*kanbanId) : QVariant());
  }
}

void BoardCardViewController::reloadBoardInKanban() {
  reloadBoardInKanbanWithBoardID(model_->card ? model_->card->boardId : std::nullopt);
}

void BoardCardViewController::cardVCUpdateTodo(const CardTodoPtr& todo) {
  if (myView_) myView_->cardViewUpdateTodo(todo);
}

bool BoardCardViewController::cardViewIsEditing() {
  return myView_ && myView_->checkMainCellIsEditing();
}

void BoardCardViewController::stopCardViewEditing() {
  if (myView_) myView_->stopMainCellEditing();
}

void BoardCardViewController::updateWindowTitleDelegate(const QString& title) {
  if (auto* window = qobject_cast<CustomTittleWindowController*>(this->window())) window->setTitleStr(title);
}

// ---------------------------------------------------------------- Showing and hiding

void BoardCardViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  if (event->spontaneous()) return;
  // A window shown again after it was closed follows its card and Esc again.
  startObserving();
  if (myView_) {
    myView_->addGlobalDragMonitor();
    myView_->updateMainCellViewWidth();
  }
}

void BoardCardViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  if (event->spontaneous()) return;
  if (myView_) myView_->removeGlobalDragMonitor();
  closeAllSubWindow();
  stopObserving();
}

void BoardCardViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  if (myView_) myView_->updateMainCellViewWidth();
}

void BoardCardViewController::startObserving() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  QPointer<BoardCardViewController> weak(this);
  if (!kanbanObserver_) {
    kanbanObserver_ = center.addObserver(foundation::kKanbanWebSocketNotification, QVariant(), nullptr,
                                         [weak](const platform::Notification& n) {
                                           if (weak) weak->receivedWebsocket(n.object);
                                         });
  }
  if (!shortcutObserver_) {
    shortcutObserver_ = center.addObserver(foundation::kShortcutPressedNotification, QVariant(), nullptr,
                                           [weak](const platform::Notification& n) {
                                             if (!weak) return;
                                             auto* event = n.object.value<QEvent*>();
                                             if (event && event->type() == QEvent::KeyPress)
                                               weak->onShortCutPressed(static_cast<QKeyEvent*>(event));
                                           });
  }
}

void BoardCardViewController::stopObserving() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  if (kanbanObserver_) center.removeObserver(std::exchange(kanbanObserver_, 0));
  if (shortcutObserver_) center.removeObserver(std::exchange(shortcutObserver_, 0));
}
