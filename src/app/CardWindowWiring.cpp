/*
 * Supplies the controller that a card window shows, making one on the first request and refilling
 * it on later ones. Its close signal goes back to the feature windows of the main window that
 * asked for it.
 */
#include "app/CardWindowWiring.h"

#include <QPointer>

#include "ui/kanban/BoardCardViewController.h"
#include "ui/main/MainFeatureWindows.h"

namespace app {

void cardWindowContent(MainViewController::FeatureWindows& features) {
  features.cardContent = [](MainViewController* main, QWidget* current,
                            const mainview::FeatureRequest& request) -> QWidget* {
    auto* card = qobject_cast<BoardCardViewController*>(current);
    if (!card) {
      card = new BoardCardViewController;
      // The card can outlive the main window, so the slot checks a guarded pointer.
      QPointer<MainViewController> owner(main);
      // The opener closes and forgets the window of that card and room.
      QObject::connect(card, &BoardCardViewController::cardDidClose, card,
                       [owner](std::optional<qint64> cardId, const QString& roomId) {
                         if (owner && owner->featureWindows()) owner->featureWindows()->cardDidClose(cardId, roomId);
                       });
    }
    // All values are set on a reused controller too, so nothing of the previous request remains
    // when reloadCard() runs.
    card->setRoomId(request.roomId);
    card->setBoardId(request.boardId);
    card->setCardId(request.cardId);
    card->setTitleNeedFill(request.titleNeedFill);
    card->setContentNeedFill(request.contentNeedFill);
    card->setPreFiles(request.preFiles);
    card->reloadCard();
    return card;
  };
}

}  // namespace app
