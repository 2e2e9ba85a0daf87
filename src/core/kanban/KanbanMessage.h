#pragma once
// The payload of a kanban event message (kinds 900 to 909) as a record, and the one-line text the
// chat list, desktop notifications, chat rows and kanban bubbles show for it.
//
// Absent texts are null QStrings, absent numbers empty optionals; a JSON null counts as absent,
// and a value of the wrong type too (numbers stand for texts as their decimal text).
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class KanbanMessage;
using KanbanMessagePtr = std::shared_ptr<KanbanMessage>;

class KanbanMessage {
 public:
  std::optional<qint64> kanbanId;  // "kanbanId"
  std::optional<qint64> cardId;    // "cardId"
  QString cardTitle;               // "cardTitle"
  QString title;                   // "title", else "cardTitle": the title card rows show
  QString boardTitle;              // "boardTitle": the list, or a move's source list
  QString secondBoardTitle;        // "newBoardTitle": a move's destination list
  QString msg;                     // "msg": a comment's text
  // "delegates" fills exactly one of these by its JSON type: a text of comma-separated account
  // names, or an array of {"userName", "nickname", "photo"} objects.
  QString delegates;
  std::optional<QJsonArray> delegateJsonObjects;
  std::optional<qint64> createTime;  // "createTime", milliseconds since 1970
  std::optional<qint64> modifyTime;  // "modifyTime", milliseconds since 1970
  QString kanbanTitle;               // "kanbanTitle"
  QString roomId;                    // "roomId"
  std::optional<qint64> expire;      // "expire": the due date, milliseconds since 1970

  static KanbanMessagePtr initWithJSONDic(const QJsonObject& dic);

  // The text of an event of `kind`, never null: the empty text without a message and for the
  // kinds without one. isNotifyMessage picks the activity wording (naming the card: chat list,
  // notifications) over the chat wording (the row shows the card) for 900 and 901.
  static QString getKanbanContent(int kind, const KanbanMessagePtr& message, const QString& displayName,
                                  bool isNotifyMessage = true);
};
