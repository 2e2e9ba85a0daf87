#pragma once
// How the chat list follows the message hub's three notifications: which changed chat a
// notification names, whether the list's top row is refreshed in place or the whole list is
// reloaded, and the re-sort after existing messages changed.
//
// The view controller observes the notifications on the main queue and asks this state machine
// for a decision; the decision's row (a private copy) is re-read off the main thread
// (ChatListLoader::requestReread, which runs rereadRow) and the result applied on the main
// thread with applyRefreshedRow / resortAfterUpdate. A full reload is a new load request on the
// loader. Every change of the shown list happens on the main thread.
//
// Rules: when a chat is remembered and the changed chat differs in id or kind, the list reloads;
// otherwise a changed chat found at row 0 is refreshed in place and remembered, anything else
// reloads. Every full reload asked for here forgets the remembered chat; one asked for by a
// changed chat names it, so the caller may move that chat's row instead where the result is the
// same.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "core/chatlist/ChatListRow.h"

namespace chatlist {

// Log texts of the handlers.
extern const QString kLogIncomingStart;
extern const QString kLogIncomingEnd;
extern const QString kLogImmediateStart;
extern const QString kLogImmediateEnd;
extern const QString kLogMultiStart;
extern const QString kLogMultiEnd;

// Kind and id of a changed chat: a room (0, chatRoomId), a group (1, groupId), a one-to-one
// message (0, its room id), a group message (1, its group id); anything else (-1, -1).
struct ChangedChat {
  RowKind kind = RowKind::None;
  qint64 id = -1;
  // A message or room of a known class that carries no id (the immediate handler stops then).
  bool knownWithoutId = false;
};

// Classifies a notification's "room" (ChatRoomPtr or GroupInfoPtr; message classes do not count).
ChangedChat classifyRoom(const QVariant& room);
// Classifies an immediate update's "chat": the room classes and the message classes.
ChangedChat classifyChat(const QVariant& chat);

struct LiveUpdateDecision {
  enum class Action {
    None,           // nothing to do
    RefreshTopRow,  // re-read `row` and redraw it in place (the whole table while searching);
                    // moved to its sorted place where a chat moved meanwhile orders after it
    FullReload,     // request a new load of the current filter
    ResortList,     // re-read `row` when set, then re-sort the shown list and redraw it
  };
  Action action = Action::None;
  // RefreshTopRow only: request a full reload after the refresh (update type 2).
  bool reloadAfterRefresh = false;
  // A private copy of the listed row to re-read; null when nothing is to be re-read.
  ChatListRow row = ChatRoomPtr();
  // The row's position when decided (0 for RefreshTopRow), -1 without row.
  int position = -1;
  // FullReload only: the one changed chat that asked for it, when known. Its row may then be read
  // and moved in place where that gives the whole load's list (ChatListRowMove.h).
  std::optional<ChangedChat> changed;

  bool needsReread() const { return !rowIsNull(row); }
  bool needsFullReload() const { return action == Action::FullReload || reloadAfterRefresh; }
};

class ChatListLiveUpdate {
 public:
  // "NOTIFICATION_MESSAGE_INCOMMING_MUTLI" with its userInfo {"room", "chats"}.
  LiveUpdateDecision messageIncoming(const QVariantMap& userInfo, const QList<ChatListRow>& dataSource);
  // "NOTIFICATION_MESSAGE_UPDATED_IMMEDIATE" with its userInfo {"type", "chat"}.
  LiveUpdateDecision messageUpdatedImmediate(const QVariantMap& userInfo, const QList<ChatListRow>& dataSource);
  // "NOTIFICATION_MESSAGE_UPDATED_MUTLI" with its userInfo {"room", "chats"}.
  LiveUpdateDecision messageUpdateMulti(const QVariantMap& userInfo, const QList<ChatListRow>& dataSource);

  // The chat last refreshed in place (lastUpdateRoomid / lastUpdateType); empty and -1 when none.
  std::optional<qint64> lastUpdateRoomid() const { return lastUpdateRoomid_; }
  int lastUpdateType() const { return lastUpdateType_; }
  void forgetRememberedChat();

  // Off the main thread: a fresh copy of the row read from the database (updateNewPropertyFromDB);
  // a tag or null row comes back unchanged. Blocks on the account's write queue.
  static ChatListRow rereadRow(const ChatListRow& row);
  // Main thread: puts the fresh row in place of the row showing the same chat; its position, or
  // -1 when the list no longer shows it.
  static int applyRefreshedRow(QList<ChatListRow>& dataSource, const ChatListRow& fresh);
  // Main thread, update-multi: the fresh row (when not null) replaces its listed row, then the
  // list is re-sorted; a chat not in the list is not added. The caller shows the result, then
  // clears the reload flag of DataBaseManager (setChatRoomDataUpdate(false)).
  static QList<ChatListRow> resortAfterUpdate(const QList<ChatListRow>& dataSource, const ChatListRow& fresh,
                                              bool disableDraftSync);

 private:
  LiveUpdateDecision topRowRule(const ChangedChat& chat, const QList<ChatListRow>& dataSource);
  LiveUpdateDecision fullReload(std::optional<ChangedChat> changed = std::nullopt);

  std::optional<qint64> lastUpdateRoomid_;
  int lastUpdateType_ = -1;
};

// A private copy of the row's record, for reading off the main thread while the list keeps the
// original.
ChatListRow copyRow(const ChatListRow& row);

}  // namespace chatlist
