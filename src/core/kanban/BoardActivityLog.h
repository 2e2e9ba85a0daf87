#pragma once
// One entry of the activity log the service keeps for a kanban and for each of its cards: who
// did what, to which card or list, and when; it renders itself as one line of either log.
//
// Absent texts are null QStrings, absent numbers empty optionals; a JSON null counts as absent.
// Numbers sent where text is expected are kept as their decimal text ("actionValue" 0 reads "0").
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/rooms/Contact.h"

class BoardActivityLog;
using BoardActivityLogPtr = std::shared_ptr<BoardActivityLog>;

class BoardActivityLog {
 public:
  std::optional<qint64> logId;       // "id": identity, also the log's paging cursor
  std::optional<qint64> kanbanId;    // "kanbanId"
  std::optional<qint64> userId;      // "userId": the acting user
  QString userName;                  // "userName": the acting user's account name
  std::optional<qint64> cardId;      // "cardId": absent for list and kanban events
  QString cardTitle;                 // "cardTitle" at the time of the event
  std::optional<qint64> boardId;     // "boardId": the list
  QString boardTitle;                // "boardTitle"
  std::optional<qint64> createTime;  // "createTime", milliseconds since 1970
  std::optional<qint64> actionType;  // "actionType": the kind of event
  QString actionValue;               // "actionValue": its meaning depends on the kind
  QString customID;                  // "customId" of the acting user

  // Set by the log models, never read from JSON.
  bool isSelfLog = false;         // the acting user is the signed-in account
  ContactPtr contact;             // the acting user's contact, for name and avatar
  bool isNewActivityLog = false;  // newer than the kanban's last read log time
  bool showForCardLog = false;    // render the card form of the text

  static BoardActivityLogPtr initWithDict(const QJsonObject& dict);

  // The card form when showForCardLog is set, else the kanban form. Kind 10 names its accounts
  // through the signed-in account's display names, which may read the database: call it off
  // the GUI thread.
  QString displayPayload() const;
  QString getKanbanLogDisplayString() const;
  QString getCardLogDisplayString() const;

  // The kinds shown in a kanban's activity panel and in a card's log.
  static const QList<int>& kanbanDisplayLog();
  static const QList<int>& cardDisplayLog();

  // Equal logIds; an entry without one equals nothing, itself included.
  bool isEqual(const BoardActivityLog& other) const;
};
