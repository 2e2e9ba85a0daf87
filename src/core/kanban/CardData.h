#pragma once
// One card of a kanban list, as the service's card objects give it. The board side reads the
// identity, list, position, room and title and keeps the list column's cached row heights; the
// card window's fields join these when the card side is built.
//
// Absent texts are null QStrings, absent numbers empty optionals. Built on the thread of the
// reply, then handed to the GUI thread, which alone changes it afterwards.
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class CardData;
using CardDataPtr = std::shared_ptr<CardData>;

class CardData {
 public:
  std::optional<qint64> cardId;    // "cardId": the identity of a card
  std::optional<qint64> boardId;   // "boardId": its list; written after a move
  QString boardTitle;              // the list's title, written by the list column
  std::optional<double> position;  // "position" among the list's cards; written after a move
  QString roomId;                  // written when a card page is loaded
  QString title;                   // "title"
  // The list column's cache of the row height in the large and the small style.
  std::optional<double> normalHeight;
  std::optional<double> smallHeight;

  // A card object of the service; a JSON null counts as absent.
  static CardDataPtr initWithData(const QJsonObject& data);
  // The same card: the same object or an equal cardId.
  bool isEqual(const CardData& other) const;
};
