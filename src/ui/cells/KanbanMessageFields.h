#pragma once
// The fields of a kanban event that the message list reads from a message's JSON text (card
// added, moved, shared, due dates), read once through the kanban event record; the event's
// display texts come from the kanban boards through a seam.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace cells {

// One assignee of a card: "userName", "nickname", "photo" (empty when missing).
struct KanbanDelegate {
  QString userName;
  QString nickname;
  QString photo;
};

class KanbanMessageFields {
 public:
  // None for an empty object (no event: a missing or unreadable payload).
  static std::optional<KanbanMessageFields> fromJSON(const QJsonObject& payload);

  QJsonObject payload;  // as received; the texts of the kanban boards read it
  // Null when the key is missing, null or neither a text nor a number (a number is its decimal
  // text).
  QString kanbanTitle;       // "kanbanTitle"
  QString boardTitle;        // "boardTitle", the list's title
  QString secondBoardTitle;  // "newBoardTitle", the other list's title
  QString cardTitle;         // "cardTitle"
  QString title;             // "title", else "cardTitle"
  QJsonValue cardId;         // "cardId" as given (undefined when missing)
  // Milliseconds since 1970; none when missing or not a number.
  std::optional<qint64> createTime;
  std::optional<qint64> modifyTime;
  std::optional<qint64> expire;
  // "delegates" when it is an array: one entry per dictionary in it.
  QList<KanbanDelegate> delegateJsonObjects;
  // "delegates" when it is a text.
  QString delegates;

  // The display text of the event as a message of `kind` in the chat wording, with the display
  // name put in front where the kind names one; the empty text until the kanban boards register
  // their texts (kind, payload, display name).
  using ContentSource = std::function<QString(int kind, const QJsonObject& payload, const QString& displayName)>;
  static void setKanbanContentSource(ContentSource source);
  QString getKanbanContent(int kind, const QString& displayName) const;
};

}  // namespace cells
