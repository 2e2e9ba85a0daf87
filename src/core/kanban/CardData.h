#pragma once
// One card of a kanban list, as the service's card objects give it (the card detail, a list's
// cards, the archived cards), with the values the client works out: the assignees' contacts,
// the room, the list's title, the list column's row heights and the decrypted description.
//
// Absent texts are null QStrings, absent numbers empty optionals; values are read as KanbanJson.h
// reads them (a JSON null counts as absent). Built off the GUI thread: resolving the
// assignees waits on the signed-in account's database queue (never build one inside that queue).
// Then handed to the GUI thread, which alone changes it afterwards.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/kanban/CardItems.h"
#include "core/rooms/Contact.h"

class BoardTag;
class CardData;
using BoardTagPtr = std::shared_ptr<BoardTag>;
using CardDataPtr = std::shared_ptr<CardData>;

class CardData {
 public:
  std::optional<qint64> cardId;    // "cardId": the identity of a card
  std::optional<qint64> boardId;   // "boardId": its list; written after a move
  QString boardTitle;              // the list's title, written by the list column or the card page
  std::optional<double> position;  // "position" among the list's cards; written after a move
  QString roomId;                  // "roomId" when sent; else written when a card page is loaded
  QString title;                   // "title"
  // The list column's cache of the row height in the large and the small style.
  std::optional<double> normalHeight;
  std::optional<double> smallHeight;

  std::optional<qint64> color;        // "color": kept by the service, unused by the views
  std::optional<qint64> expire;       // "expire", ms; below 1: no due date
  std::optional<qint64> creatorId;    // "creatorId"
  QString creatorName;                // "creatorName": an account name
  std::optional<qint64> createTime;   // "createTime", ms
  std::optional<qint64> archiveTime;  // "archiveTime", ms
  std::optional<qint64> lastLogTime;  // "lastLogTime", ms
  // "coverObject": empty or "0" none; one or two characters a palette colour number; longer the
  // object id of one of the card's pictures.
  QString coverObjectID;
  QString payload;                   // "payload": the encrypted description
  std::optional<qint64> modifyTime;  // "modifyTime", ms
  // "delegates", else "delegate": the assignee objects as sent ({"userName", "userId",
  // "customId"}); empty when neither is a list.
  QJsonArray delegates;
  QList<CardReplyPtr> replys;        // "reply", in order
  std::optional<qint64> isArchive;   // "isArchive": 1 archived
  QList<CardFileDataPtr> cardFiles;  // "files", in order
  QList<BoardTagPtr> tags;           // "tags", in order
  // The assignees that resolved to a contact, in order: the signed-in account made in memory,
  // the others read from the database (added as non-friend contacts when unknown).
  QList<ContactPtr> delegateContacts;
  QList<CardTodoPtr> checkList;                  // "checklist", in order
  std::optional<qint64> checklistCount;          // "checklistCount" -> "total"
  std::optional<qint64> checklistFinishedCount;  // "checklistCount" -> "checked"

  // A card object of the service; never fails. Waits on the database queue for each assignee
  // other than the signed-in account.
  static CardDataPtr initWithData(const QJsonObject& data);
  // The same card: the same object or an equal cardId.
  bool isEqual(const CardData& other) const;

  // The cover's palette colour number (1 the first colour) when coverObjectID is one or two
  // characters other than "0"; none otherwise.
  std::optional<int> coverColor() const;
  // The object id of the picture attachment used as cover when coverObjectID has three or more
  // characters; a null QString otherwise.
  QString coverPictureID() const;

  // The decrypted description for the card's room, cached once it decrypted to a non-empty
  // text; the empty text for a missing or unsealed payload, a null QString when it did not
  // decrypt (tried again on the next read).
  QString displayPayload();

 private:
  QString cachedDisplayPayload;
};
