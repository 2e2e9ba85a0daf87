#pragma once
// The kanban of a chat room with its lists, viewers and labels, built from the service's replies
// and never stored. Built (with its database look-ups) off the GUI thread, then published to it:
// from then on only the GUI thread changes a record. A kanban's `board` list and each list are
// shared by reference with the board window's model.
//
// Room ids: a group's is its decimal group id (no "-"); a one-to-one room's is two decimal user
// ids joined by "-". Absent texts are null QStrings, absent numbers empty optionals; a JSON null
// counts as absent.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/kanban/CardData.h"
#include "core/rooms/Contact.h"

class BoardData;
class BoardViewerData;
class BoardTag;
class KanbanData;
using BoardDataPtr = std::shared_ptr<BoardData>;
using BoardViewerDataPtr = std::shared_ptr<BoardViewerData>;
using BoardTagPtr = std::shared_ptr<BoardTag>;
using KanbanDataPtr = std::shared_ptr<KanbanData>;

// One list ("board") of a kanban with the cards loaded so far and its card-paging state.
class BoardData {
 public:
  std::optional<qint64> boardId;    // "boardId"
  QString title;                    // "title"
  std::optional<double> position;   // "position"; fractional after moves
  std::optional<qint64> cardCount;  // "cardCount"
  // The loaded cards in the order received, no two with the same cardId.
  QList<CardDataPtr> cards;
  std::optional<qint64> searchCardCount;  // "count" of the latest card page
  qint64 afterPosition = 0;               // integer part of the greatest position paged; 0 = start
  bool firstLoaded = false;               // the first page arrived
  bool isLoading = false;                 // a page request is outstanding
  bool loadFinish = false;                // the last page arrived
};

// A user with whom the kanban is shared outside the room's members.
class BoardViewerData {
 public:
  std::optional<qint64> userId;  // "userId"
  QString userName;              // "userName"
  QString customId;              // "customId", set only when present
  int editAuth = 0;              // never read from the service: viewers have no edit right
  ContactPtr contact;            // the viewer's local contact, found or made while built

  // Reads the entry and finds or makes the viewer's contact in the signed-in account's database
  // (a blocking database call: never on the GUI thread).
  static BoardViewerDataPtr initWithData(const QJsonObject& data);
  // A name the contact table may take from the service (the checks names from messages pass).
  static bool acceptsUserName(const QString& name);
};

// One label of a kanban.
class BoardTag {
 public:
  std::optional<qint64> tagId;  // "tagId"
  QString title;                // "title"

  static BoardTagPtr initWithData(const QJsonObject& data);
  // Colour number of the kanban palette: none when none is stored, 19 for a stored 0 or one above
  // 19, else the stored number (negative numbers pass through).
  std::optional<int> color() const;
  void setColor(std::optional<int> color) { storedColor = color; }
  // The same record, or a label with an equal tagId.
  bool isEqual(const BoardTag& other) const;

 private:
  std::optional<int> storedColor;  // "color"
};

class KanbanData {
 public:
  std::optional<qint64> kanbanId;         // "kanbanId"
  std::optional<qint64> background;       // "background": built-in background index, 0 = none
  QString coverObject;                    // "coverObject": key of an uploaded background picture
  QString title;                          // "title"; may be empty
  std::optional<qint64> cardCount;        // "cardCount"
  std::optional<qint64> expireCardCount;  // "expireCardCount"
  std::optional<qint64> lastLogTime;      // "lastLogTime", ms since 1970
  bool favorite = false;                  // "favorite"
  QList<BoardDataPtr> board;              // "board", in the reply's order
  QList<BoardViewerDataPtr> viewer;       // "viewer", in the reply's order
  QString roomId;                         // "roomId"
  bool isGroup = false;                   // roomId holds no "-"
  // 0 none, 1 member of the room, 2 viewer with the edit right, 3 viewer without it.
  int userType = 0;
  QString displayTitle;            // set by the board model (getKanbanDisplayTitle)
  QList<ContactPtr> mentionUsers;  // set by the board model

  // Builds the kanban with its lists and viewers and derives isGroup and userType (database
  // look-ups in the signed-in account's database: never on the GUI thread).
  static KanbanDataPtr initWithData(const QJsonObject& data);

  qint64 readTime() const { return storedReadTime.value_or(0); }        // "readTime"
  qint64 readLogTime() const { return storedReadLogTime.value_or(0); }  // "readLogTime"
  void setReadTime(std::optional<qint64> time) { storedReadTime = time; }
  void setReadLogTime(std::optional<qint64> time) { storedReadLogTime = time; }
  // lastLogTime is present and later than readTime (readLogTime).
  bool haveNewActivity() const;
  bool haveNewLogActivity() const;
  // The signed-in user may change the kanban: a member of the room, and in a group only while the
  // group is not banned. Reads the database on each call (never in a tight loop).
  bool kanbanCanEdit() const;

  // Whose rule: the card window names a one-to-one room only when the signed-in user is one of
  // its two people, and offers every viewer, the signed-in account included.
  enum class TitleRule { Board, Card };
  // Fills displayTitle and mentionUsers from the room, the viewers and the title cache.
  // Database and file reads: never on the GUI thread.
  static void fillDisplayTitle(KanbanData& kanban, TitleRule rule = TitleRule::Board);

 private:
  std::optional<qint64> storedReadTime;
  std::optional<qint64> storedReadLogTime;
};
