// The model's numbered results, the kanban notifications and the live kanban events.
#include <QKeyEvent>
#include <QVariantMap>

#include "core/foundation/NotificationNames.h"
#include "ui/kanban/BoardHomeViewController.h"
#include "ui/kanban/BoardHomeViewControllerTexts.h"

namespace {

// Routes the model's results, the kanban notifications and the live events into the kanban view.
// The model reports through one entry point, which picks its action by event type and reads the
// payload by its variant type, so a payload of another type is ignored. Notifications are filtered
// by kanban or room first, then turned into model reloads, view changes or calls on the live-event
// handler. The model's answers to those reloads come back through the same entry point.
template <class T>
const T* as(const BoardHomeModelPara& para) {
  return std::get_if<T>(&para);
}

// A kanban, list or card id of a notification: a number (a numeric text is not one).
std::optional<qint64> idOf(const QVariant& value) {
  // QVariant would convert the text "12" to 12 and true to 1, so both types are turned away before
  // the conversion gets a chance to succeed.
  if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::QString || value.typeId() == QMetaType::Bool)
    return std::nullopt;
  bool ok = false;
  const qint64 id = value.toLongLong(&ok);
  return ok ? std::optional<qint64>(id) : std::nullopt;
}

}  // namespace

void BoardHomeViewController::boardHomeModelEvent(BoardHomeModelEventType event, const BoardHomeModelPara& para1,
                                                  const BoardHomeModelPara& para2) {
  switch (event) {
    case BoardHomeModelEventType::KanbanLoaded: {
      const KanbanDataPtr* kanban = as<KanbanDataPtr>(para1);
      if (!kanban || !*kanban) return;
      if (awaitingKanban_) {
        awaitingKanban_ = false;
        // The awaiting flag is cleared first, but the window stays busy while other counted
        // requests are still running: with a busyCount_ of 1 the indicator remains.
        setBusy(busyCount_ > 0);
      }
      // lastReloadTime follows the newest kanban laid out, for the live events. The view always
      // takes the model's new records, even of a kanban that is not newer: the model replaced its
      // lists with them, and a request about the old ones would be dropped.
      live_->kanbanLoaded(**kanban);
      // Pointers are compared, not ids: a new record of the same kanban is laid out again, while
      // the very record already shown is left alone.
      if (myView_ && myView_->kanban() != *kanban) myView_->setupWithKanbanData(*kanban);
      setKanbanTitle((*kanban)->displayTitle);
      return;
    }
    case BoardHomeModelEventType::BoardCardsChanged:
      if (const BoardDataPtr* board = as<BoardDataPtr>(para1); board && *board && myView_)
        myView_->reloadWithBoard(*board);
      return;
    case BoardHomeModelEventType::CardReloaded:
      if (const QJsonObject* object = as<QJsonObject>(para1); object && myView_) {
        // Data that yields no card leaves the view untouched. Otherwise the card is given this
        // window's room before the view receives it.
        if (const CardDataPtr card = CardData::initWithData(*object)) {
          card->roomId = roomId_;
          myView_->reloadWithCard(card);
        }
      }
      return;
    case BoardHomeModelEventType::CardMoved:
      if (const BoardHomeCardMove* move = as<BoardHomeCardMove>(para1); move && myView_)
        myView_->changeCardPositionFromBoard(move->fromBoard, move->toBoard, move->toIndex);
      return;
    case BoardHomeModelEventType::CardMovingBetween: {
      const BoardDataPtr* from = as<BoardDataPtr>(para1);
      const BoardDataPtr* to = as<BoardDataPtr>(para2);
      // Both lists must be present; with only one of them the view changes nothing rather than
      // show half of a move.
      if (from && to && myView_) myView_->replaceBoard(*from, *to);
      return;
    }
    case BoardHomeModelEventType::BoardMoved:
      if (const BoardHomeBoardMove* move = as<BoardHomeBoardMove>(para1); move && myView_)
        myView_->moveBoard(move->kanban, move->board, move->toIndex);
      return;
    case BoardHomeModelEventType::BoardCreated:
      if (myView_) myView_->endBoardCreate();
      return;
    case BoardHomeModelEventType::QuickCardCreated:
      if (myView_) myView_->endQuickCardCreate();
      return;
    case BoardHomeModelEventType::TagsLoaded:
      if (const QList<BoardTagPtr>* tags = as<QList<BoardTagPtr>>(para1); tags && myView_)
        myView_->setupWithTags(*tags);
      return;
    case BoardHomeModelEventType::BackgroundChanged:
      if (!myView_) return;
      // The payload is either a picture or a background number; with neither, the current
      // background stays.
      if (const QImage* image = as<QImage>(para1)) {
        myView_->setupBackground(*image);
      } else if (const qint64* number = as<qint64>(para1)) {
        myView_->setupBackground(*number);
      }
      return;
    case BoardHomeModelEventType::Unused:
      return;
  }
}

// Both ids must exist, so two missing ids do not count as a match. With kanban 7 loaded, the
// number 7 matches, but the text "7" does not, because idOf refuses texts.
bool BoardHomeViewController::isLoadedKanban(const QVariant& kanbanId) const {
  const std::optional<qint64> loaded = loadedKanbanId();
  const std::optional<qint64> asked = idOf(kanbanId);
  return loaded && asked && *loaded == *asked;
}

void BoardHomeViewController::observeNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers capture a QPointer and not this, so a notification that comes after the window
  // is destroyed finds null and does nothing.
  QPointer<BoardHomeViewController> weak(this);
  using N = const platform::Notification&;
  observers_ << center.addObserver(foundation::kReloadKanbanNotification, QVariant(), nullptr, [weak](N n) {
    // Here the notification's object is the kanban id itself; the list, card and favourite
    // notifications carry a map instead.
    if (weak && weak->isLoadedKanban(n.object)) weak->reload();
  });
  observers_ << center.addObserver(foundation::kCardFavouriteChangeNotification, QVariant(), nullptr, [weak](N n) {
    if (!weak || n.object.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap object = n.object.toMap();
    // Favourites are matched by room, not by kanban id, so this works even before a kanban is
    // loaded, as long as the view exists.
    if (object.value(kanbanwindow::kRoomIdKey).toString() != weak->roomId_ || !weak->myView_) return;
    weak->myView_->changeFavorite(object.value(kanbanwindow::kIsFavoriteKey).toBool());
  });
  observers_ << center.addObserver(foundation::kReloadBoardNotification, QVariant(), nullptr, [weak](N n) {
    if (!weak || n.object.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap object = n.object.toMap();
    if (weak->isLoadedKanban(object.value(kanbanwindow::kKanbanIdKey)))
      weak->model_->reloadBoardWithBoardId(idOf(object.value(kanbanwindow::kBoardIdKey)));
  });
  observers_ << center.addObserver(foundation::kReloadCardInKanbanNotification, QVariant(), nullptr, [weak](N n) {
    if (!weak || n.object.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap object = n.object.toMap();
    const std::optional<qint64> cardId = idOf(object.value(kanbanwindow::kCardIdKey));
    if (cardId && weak->isLoadedKanban(object.value(kanbanwindow::kKanbanIdKey)))
      weak->model_->reloadCardWithCardId(cardId);
  });
  // Posted on the GUI thread, handled as it comes.
  observers_ << center.addObserver(foundation::kKanbanWebSocketNotification, QVariant(), nullptr, [weak](N n) {
    if (weak) weak->live_->receivedWebsocket(n.object);
  });
  observers_ << center.addObserver(foundation::kShortcutPressedNotification, QVariant(), nullptr, [weak](N n) {
    if (!weak) return;
    auto* event = n.object.value<QEvent*>();
    // The type check has to come before the cast: only a KeyPress is sure to be a QKeyEvent among
    // the events let through here.
    if (event && event->type() == QEvent::KeyPress) weak->onShortcut(static_cast<QKeyEvent*>(event));
  });
}
