#pragma once
// The model behind a conversation's search panel: finds the conversation's messages containing a
// text (optionally only one sender's) and lists its members to pick that sender from. It keeps
// the current rows and tells its owner through two callbacks. GUI thread only; every search reads
// the account's database synchronously on the read-only pool and calls back before it returns.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/search/ChatRoomSearchDataModel.h"

class ChatRoom;
class GroupInfo;
class MessageProtocol;

class ChatRoomSearchViewModel {
 public:
  QList<ChatRoomSearchDataModelPtr> dataSource;
  // After a search or listing replaced dataSource.
  std::function<void()> dataSourceNeedReload;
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

  // The avatar key and display name of an account in this conversation; empty when unknown.
  QString getPhotoKeyWithSender(const QString& accountName) const;
  QString getDisplayNameWithSender(const QString& accountName) const;

  // The rows of the messages containing the text (searchSender alone when set), newest first.
  // The sender argument is not used: searchSender decides. Without a conversation the rows stay.
  void doSearchMessageWithText(const QString& text, const QString& sender = QString());
  // Every member: in a one-to-one room the signed-in account (when it has a display name) and the
  // peer; in a group its members in their order.
  void getMemberDataModels();
  // The members whose name (or, for the peer, public ID) contains the text; an empty text finds
  // none.
  void doSearchMemberWithText(const QString& text);
  void notifyDataReload();
  void clearData();

  // The shown text of a message record (searchtext::resultText).
  static QString checkSearchedMessageWithChat(const std::shared_ptr<MessageProtocol>& object);

 private:
  // The member rows; `query` null lists every member.
  void memberRows(const QString* query);
};
