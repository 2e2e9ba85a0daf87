#pragma once
// Who has read one message, who has not, and who reacted with what: the read-info model of the
// read-info panel. The message is a one-to-one message, a group message or one album photo.
// One-to-one read state comes from the message itself, group read state from the stored read
// times of the group's members (GroupRead), reactions from the reaction records.
//
// The panel binds the inputs on the GUI thread and calls getMessageInfoDatas. Each computation
// runs on a background queue on its own copy of the inputs (the message, the room's peer, the
// group's member list), so the records the chat view shows are never touched off the GUI thread;
// its rows reach messageDatasUpdate on the GUI thread, and a computation overtaken by a newer
// binding is dropped.
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/readinfo/MessageReadInfoDataModel.h"
#include "core/receiving/BVIMMessageReceiveServicerEmojiInfo.h"

class ChatRoom;
class DNMRModelProtocol;
class GroupInfo;
class MessageProtocol;

class MessageInfoModel : public std::enable_shared_from_this<MessageInfoModel> {
 public:
  using Rows = QList<MessageReadInfoDataModelPtr>;
  using DatasUpdate = std::function<void(const Rows& readRows, const Rows& unreadRows)>;

  // Inputs, set on the GUI thread before getMessageInfoDatas.
  std::shared_ptr<MessageProtocol> chat;  // Chat, GroupChat or AlbumMedia
  std::optional<qint64> globalId;
  bool isGroup = false;
  std::shared_ptr<DNMRModelProtocol> roomInfo;  // ChatRoom (one-to-one) or GroupInfo (group)
  std::weak_ptr<MessageReadInfoDataModelDelegate> delegate;
  DatasUpdate messageDatasUpdate;  // called on the GUI thread

  // Starts one computation; nothing without a global id or a message.
  void getMessageInfoDatas();

  // The steps of a computation, in this order (run by getMessageInfoDatas off the GUI thread).
  void loadFeedbackMsg();
  void setupReadMemberSource();
  void setupFeedbackMessageCellDatas();
  void handleChatRoomRead(const std::shared_ptr<ChatRoom>& room);
  void handleGroupRead(const std::shared_ptr<GroupInfo>& group);
  bool isMessageOwner(const ContactPtr& contact) const;
  void addToReadMembers(const ContactPtr& contact);
  void addToUnreadMembers(const ContactPtr& contact);
  void addToFeedbackInfo(std::optional<int> value);

  // The signed-in account as a contact, made on first use.
  ContactPtr selfContact();
  // The photo's room, the group message's group, else the message's room; kept once computed.
  std::optional<int> chatroom_id();

  // Results of the last computation.
  QList<FeedbackMessagePtr> feedbackMsgs;  // newest first, one per reacting account
  QList<ContactPtr> readMembers;
  QList<ContactPtr> unreadMembers;
  Rows feedbackMessageCellDatas;        // read rows, in display order
  Rows unReadFeedbackMessageCellDatas;  // unread rows, in display order
  QMap<QString, int> feedbackInfo;      // reaction value as text -> rows carrying it
  // Reaction value as text -> reacting accounts, over every loaded reaction: the rule by which the
  // message's stored reaction summary is kept, handed to the delegate.
  BVIMMessageReceiveServicerEmojiInfo::EmojiTable summaryCounts;

 private:
  ContactPtr selfContact_;
  std::optional<int> chatroomId_;
  quint64 generation_ = 0;
};
using MessageInfoModelPtr = std::shared_ptr<MessageInfoModel>;

namespace readinfo {

// The stored reaction summary for the counts: {"feedback_type": 1, "feedback_value": counts
// without "4"} as compact JSON; a null text when there is no count at all (as the receive side
// keeps it).
QString reactionSummaryText(const BVIMMessageReceiveServicerEmojiInfo::EmojiTable& counts);
// A copy of a Chat, GroupChat or AlbumMedia record for work off the GUI thread; null for others.
std::shared_ptr<MessageProtocol> copyOfMessage(const std::shared_ptr<MessageProtocol>& message);
// The log line of a reaction whose owner was found among the unread members.
inline constexpr char kFeedbackInUnreadLog[] = "feedback msg in unread";

}  // namespace readinfo
