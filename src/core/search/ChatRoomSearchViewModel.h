#pragma once
// The model behind a conversation's search panel: finds the conversation's messages containing a
// text (optionally only one sender's) and lists its members to pick that sender from. It keeps
// the current rows and tells its owner through its callbacks. GUI thread only; message searches
// and member photos are read off it (on the read-only pool or, for a group's photo, the contact it
// brings up to date on the write queue) and reach it once the answer is in.
#include <QCache>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/search/ChatRoomSearchDataModel.h"
#include "core/search/SearchShownMessages.h"

class ChatRoom;
class DNMRIMRetainMessageServicer;
class GroupInfo;
class MessageProtocol;

class ChatRoomSearchViewModel {
 public:
  ChatRoomSearchViewModel() = default;
  // Drops a search under way: its answer never reaches a gone model.
  ~ChatRoomSearchViewModel();
  ChatRoomSearchViewModel(const ChatRoomSearchViewModel&) = delete;
  ChatRoomSearchViewModel& operator=(const ChatRoomSearchViewModel&) = delete;

  QList<ChatRoomSearchDataModelPtr> dataSource;
  // After a search or listing replaced dataSource.
  std::function<void()> dataSourceNeedReload;
  // Member rows' photos came in after their listing: the rows are the same, to be drawn again.
  std::function<void()> rowsNeedRepaint;
  // A message search left dataSource empty.
  std::function<void()> notFound;
  // Exactly one of the two is set before each use.
  std::shared_ptr<ChatRoom> chatRoom;
  std::shared_ptr<GroupInfo> group;
  // Kept by the panel.
  ChatRoomSearchDataModelPtr selectedDataModel;
  bool searchMembering = false;
  // Account whose messages alone are searched; empty: every sender.
  QString searchSender;

  // The avatar key and display name of an account in this conversation; empty when unknown. A
  // one-to-one room's (and a group's photo) may read the database: not for the GUI thread.
  QString getPhotoKeyWithSender(const QString& accountName) const;
  QString getDisplayNameWithSender(const QString& accountName) const;

  // The rows of the messages containing the text (searchSender alone when set), newest first,
  // read off the GUI thread; dataSource keeps its rows until they come. A one-to-one room's rows
  // of a text come without their records (a common word finds every message): see shownRow. An
  // answer is dropped once a later search, listing or clearing replaced it. The sender argument
  // is not used: searchSender decides. Without a conversation the rows stay and the callbacks run
  // at once.
  void doSearchMessageWithText(const QString& text, const QString& sender = QString());
  // A message search's answer is still to come.
  bool searchPending() const { return pending_; }

  // What one message search reads, taken on the GUI thread: the room's id with the account's
  // servicer (its caches name the senders), or the group's id with a copy of its record (its
  // member list names them).
  struct SearchAsk {
    std::optional<int> roomId;
    std::shared_ptr<DNMRIMRetainMessageServicer> servicer;
    std::optional<int> groupId;
    std::shared_ptr<GroupInfo> groupCopy;
    QString text;
    QString sender;
  };
  using Search = std::function<QList<ChatRoomSearchDataModelPtr>(const SearchAsk& ask)>;
  // The rows of an ask, with their senders' names and photos: the records' queries on the read
  // pool (a one-to-one room's text search in its small form). Call it off the GUI thread.
  static QList<ChatRoomSearchDataModelPtr> searchRows(const SearchAsk& ask);
  // Tests wrap the search; it runs off the GUI thread either way. An empty search restores it.
  static void setSearchForTesting(Search search);

  // What one read of member photos is given, taken on the GUI thread (as SearchAsk).
  struct PhotoAsk {
    std::shared_ptr<DNMRIMRetainMessageServicer> servicer;
    std::shared_ptr<GroupInfo> groupCopy;
    QStringList accounts;
  };
  // Account name -> photo key ("" for none) of each asked account. Call it off the GUI thread.
  static QHash<QString, QString> readPhotoKeys(const PhotoAsk& ask);
  using PhotoRead = std::function<QHash<QString, QString>(const PhotoAsk& ask)>;
  // Tests wrap the read; an empty one restores it.
  static void setPhotoReadForTesting(PhotoRead read);
  // Message rows whose records a one-to-one room's answer brings: more than the panel shows at
  // once (four), so its first screen shows complete.
  static constexpr qsizetype kRowsReadWithAnswer = 8;
  // Member photos kept per conversation, the most recently read first to stay.
  static constexpr int kPhotoCacheLimit = 1000;
  // Every member: in a one-to-one room the signed-in account (when it has a display name) and the
  // peer; in a group its members in their order.
  void getMemberDataModels();
  // The members whose name (or, for the peer, public ID) contains the text; an empty text finds
  // none.
  void doSearchMemberWithText(const QString& text);
  void notifyDataReload();
  void clearData();

  // The row at `index` of dataSource as it is drawn: a message row without its record takes it
  // when read, else its read starts (rowsNeedRepaint runs once records come in); a row with its
  // record gets its shown text. GUI thread.
  ChatRoomSearchDataModelPtr shownRow(qsizetype index);
  // `done` with the row's record (null when the message is gone): at once when the row has it,
  // else once read; the row takes it too.
  void withRecord(const ChatRoomSearchDataModelPtr& row,
                  std::function<void(const std::shared_ptr<MessageProtocol>&)> done);

  // The shown text of a message record (searchtext::resultText).
  static QString checkSearchedMessageWithChat(const std::shared_ptr<MessageProtocol>& object);

 private:
  // The member rows; `query` null lists every member.
  void memberRows(const QString* query);
  // Rows are replaced: a search still under way no longer counts.
  void dropPendingSearch();
  void applyRows(QList<ChatRoomSearchDataModelPtr> rows);
  // The conversation the photo cache holds: "g" or "r" and its id; empty without one.
  QString conversationKey() const;
  // Member rows take the photos kept; the others are read once off the GUI thread.
  void fillMemberPhotos(const QList<ChatRoomSearchDataModelPtr>& rows);
  void photosRead(const QString& conversation, const QHash<QString, QString>& keys);
  // What a read of the current conversation's senders is given.
  std::shared_ptr<DNMRIMRetainMessageServicer> roomServicer() const;
  std::shared_ptr<GroupInfo> groupCopy() const;

  // Bumped whenever dataSource is replaced and when the model goes (both on the GUI thread); a
  // search's answer is taken only while it still holds the number the search started with.
  std::shared_ptr<std::atomic<quint64>> generation_ = std::make_shared<std::atomic<quint64>>(0);
  bool pending_ = false;
  // Cleared when the model goes: photo answers still count after a new listing.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  QString photoConversation_;
  QCache<QString, QString> photoKeys_{kPhotoCacheLimit};
  QSet<QString> photosAsked_;
  // The records of the message rows shown, read by id.
  globalsearch::ShownMessages shown_{[this] {
    if (rowsNeedRepaint) rowsNeedRepaint();
  }};
};
