// Live kanban events for the card shown, and Esc.
#include <QApplication>
#include <QKeyEvent>

#include "core/foundation/DictionaryUtil.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/kanban/BoardCardViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Event types that change one card, or several cards of one list.
bool isCardChange(qint64 type) {
  switch (type) {
    case 400:
    case 404:
    case 405:
    case 409:
    case 412:
    case 413:
    case 417:
    case 421:
    case 424:
    case 427:
      return true;
    default:
      return false;
  }
}

constexpr qint64 kListChanged = 408;
constexpr qint64 kListCardsChanged = 410;
constexpr qint64 kCardDeleted = 411;
constexpr qint64 kKanbanChanged = 414;
constexpr qint64 kListRenamed = 1002;

}  // namespace

// Decides from its arguments alone what an event means for the card shown; receivedWebsocket
// carries the decision out. The title is written only for RenameList and may be passed as null.
BoardCardViewController::LiveAction BoardCardViewController::liveActionFor(const QVariantMap& payload,
                                                                           const CardDataPtr& card,
                                                                           std::optional<qint64> kanbanId,
                                                                           QString* title) {
  const std::optional<qint64> timestamp = foundation::integerExistForKey(payload, QStringLiteral("timestamp"));
  // An event without a positive timestamp is dropped whatever its type, so timestamp 0 neither
  // reloads nor closes the card.
  if (!timestamp || *timestamp <= 0) return LiveAction::None;
  const std::optional<qint64> type = foundation::integerExistForKey(payload, QStringLiteral("remoteControlType"));
  if (!type) return LiveAction::None;
  // A list of card ids: the event is about several cards of a list.
  const QVariant cardValue = payload.value(QStringLiteral("cardId"));
  // An id list is reduced to 0, which sends the event to the list check further down. With type
  // 404, cardId [7, 8] and boardId 3, a card on board 3 reloads even if its own id is 9.
  const std::optional<qint64> cardId = cardValue.typeId() == QMetaType::QVariantList
                                           ? std::optional<qint64>(0)
                                           : foundation::integerExistForKey(payload, QStringLiteral("cardId"));
  const std::optional<qint64> boardId = foundation::integerExistForKey(payload, QStringLiteral("boardId"));
  const std::optional<qint64> eventKanbanId = foundation::integerExistForKey(payload, QStringLiteral("kanbanId"));
  // No card delivered yet: no card or list condition holds.
  const bool thisCard = card && cardId && card->cardId && *cardId == *card->cardId;
  // boardId identifies the list here. Both sides must be present, since two empty optionals would
  // otherwise compare equal.
  const bool thisList = card && boardId && card->boardId && *boardId == *card->boardId;

  if (isCardChange(*type)) {
    if (thisCard) return LiveAction::Reload;
    // Only a cardId of 0 widens the event to the whole list. A missing cardId matches nothing, and
    // another card's id leaves this card alone.
    if (cardId && *cardId == 0 && thisList) return LiveAction::Reload;
    return LiveAction::None;
  }
  switch (*type) {
    case kListChanged:
    case kListCardsChanged:
      return thisList ? LiveAction::Reload : LiveAction::None;
    case kCardDeleted:
      return thisCard ? LiveAction::Close : LiveAction::None;
    case kKanbanChanged:
      // This case needs no delivered card, only a kanban id on both sides, so it can reload while
      // card is still null.
      return eventKanbanId && kanbanId && *eventKanbanId == *kanbanId ? LiveAction::Reload : LiveAction::None;
    case kListRenamed:
      if (!thisList) return LiveAction::None;
      if (title) *title = foundation::stringExistForKey(payload, QStringLiteral("title"));
      return LiveAction::RenameList;
    default:
      return LiveAction::None;
  }
}

void BoardCardViewController::receivedWebsocket(const QVariant& object) {
  if (object.typeId() != QMetaType::QVariantMap) return;
  const QVariant payload = object.toMap().value(QStringLiteral("payload"));
  if (payload.typeId() != QMetaType::QVariantMap) return;
  QString title;
  // The model may hold no kanban yet; an empty id is then passed and kanban events are ignored.
  const KanbanDataPtr& held = model_->kanban;
  switch (liveActionFor(payload.toMap(), card_, held ? held->kanbanId : std::nullopt, &title)) {
    case LiveAction::Reload:
      reloadCard();
      return;
    case LiveAction::Close:
      closeCard();
      return;
    // card_ is not null here, because RenameList is returned only after thisList held, and that
    // requires a card.
    case LiveAction::RenameList:
      // Shown with the next delivery of the card.
      card_->boardTitle = title;
      return;
    case LiveAction::None:
      return;
  }
}

void BoardCardViewController::onShortCutPressed(QKeyEvent* event) {
  if (!event) return;
  auto* window = qobject_cast<CustomTittleWindowController*>(QApplication::activeWindow());
  // Acts only when the active window has this controller as its content, so Esc in a sub-window
  // does not close the card.
  if (!window || window->contentViewController() != this) return;
  if (ShortcutKeyUtil::isPressingCommand(event) || !ShortcutKeyUtil::isKeyEsc(event)) return;
  // The first Esc ends editing and keeps the window; a further one, with nothing being edited,
  // closes the card.
  if (cardViewIsEditing()) {
    stopCardViewEditing();
  } else {
    closeCard();
  }
}
