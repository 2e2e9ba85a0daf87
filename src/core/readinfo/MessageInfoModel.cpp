/*
 * Works out who has read a message and who has reacted to it, and turns that into two sorted lists
 * of rows. getMessageInfoDatas copies the inputs into a second model, runs three steps on it in
 * the background (reactions, member lists, rows) and takes the results over on the main queue. The
 * steps pass data through the model's fields, so their order matters: the rows are built from the
 * reactions and members the earlier steps left there. A generation number drops results that a
 * newer call has overtaken.
 */
#include "core/readinfo/MessageInfoModel.h"

#include "core/database/records/Chat.h"
#include "core/database/records/RecordSupport.h"
#include "core/engine/GroupRead.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/readinfo/ReadMessageDataUtility.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"

namespace {

constexpr qint64 kAnonymousGroupType = 1;
constexpr int kFeedbackTypeEmoji = 1;

QString loginName() {
  return LoginManager::instance().loginAccountName();
}

// What the background work needs of the room, copied: the peer, or the group and its members
// (their list is parsed off the GUI thread, as parsing reads the account's contacts).
std::shared_ptr<DNMRModelProtocol> snapshotOf(const std::shared_ptr<DNMRModelProtocol>& room) {
  // Contacts are copied too, not just the pointers to them; otherwise the background work would
  // read records the GUI may be changing. A room of any other type gives null, and the read
  // handlers then leave their lists empty.
  if (const auto chatRoom = std::dynamic_pointer_cast<ChatRoom>(room)) {
    auto copy = std::make_shared<ChatRoom>();
    if (chatRoom->ownContact) copy->ownContact = chatRoom->ownContact->copy();
    return copy;
  }
  if (const auto group = std::dynamic_pointer_cast<GroupInfo>(room)) {
    // Just the listed fields are carried over. A background step that starts to read another field
    // of the group needs it added here, or it will see the default value.
    auto copy = std::make_shared<GroupInfo>();
    copy->type = group->type;
    copy->anonymous_name = group->anonymous_name;
    copy->groupName = group->groupName;
    copy->memberCount = group->memberCount;
    copy->memberModifyTime = group->memberModifyTime;
    copy->memberList = group->memberList;
    copy->bot_ids = group->bot_ids;
    // An unset member array stays unset in the copy, which keeps it distinct from an array that is
    // present but empty.
    if (group->memberContactArray) {
      QList<ContactPtr> members;
      for (const ContactPtr& member : *group->memberContactArray)
        if (member) members << member->copy();
      copy->memberContactArray = members;
    }
    return copy;
  }
  return nullptr;
}

QString optionalText(const auto& value) {
  return value ? QString::number(*value) : QStringLiteral("(null)");
}

}  // namespace

namespace readinfo {

// Null for a message type not listed here; getMessageInfoDatas then works on the original record.
std::shared_ptr<MessageProtocol> copyOfMessage(const std::shared_ptr<MessageProtocol>& message) {
  if (const auto chat = std::dynamic_pointer_cast<Chat>(message)) return chat->copy();
  if (const auto groupChat = std::dynamic_pointer_cast<GroupChat>(message)) return groupChat->copy();
  if (const auto media = std::dynamic_pointer_cast<AlbumMedia>(message)) return media->copy();
  return nullptr;
}

// Null rather than the text of an empty record when there are no reactions.
QString reactionSummaryText(const BVIMMessageReceiveServicerEmojiInfo::EmojiTable& counts) {
  if (counts.isEmpty()) return QString();
  QJsonObject values;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) values.insert(it.key(), it.value());
  return MiscUtil::ObjToString(IMManager::feedbackRecordWithType(kFeedbackTypeEmoji, values));
}

}  // namespace readinfo

ContactPtr MessageInfoModel::selfContact() {
  // Built on first use and kept. A background job receives the contact if the model already has
  // one, and otherwise builds its own, which the model adopts with the results.
  if (!selfContact_) {
    auto contact = std::make_shared<Contact>();
    contact->accountName = loginName();
    contact->displayName = LoginManager::instance().loginDisplayName();
    contact->setSearchKey(contact->displayName);
    contact->isFriend = true;
    contact->photoKey = AccountPreferenceManager::instance().getPhotoKeyByAccountName(contact->accountName);
    selfContact_ = contact;
  }
  return selfContact_;
}

std::optional<int> MessageInfoModel::chatroom_id() {
  // Album media is tested before the group flag because it carries its room id in chatroomId even
  // in a group; a group chat message answers through groupID. An id that comes out empty is not
  // kept, so the next call looks again.
  if (!chatroomId_ && chat) {
    if (std::dynamic_pointer_cast<AlbumMedia>(chat)) {
      chatroomId_ = chat->chatroomId;
    } else if (const auto group = std::dynamic_pointer_cast<GroupChat>(chat); isGroup && group) {
      chatroomId_ = group->groupID();
    } else {
      chatroomId_ = chat->chatroomId;
    }
  }
  return chatroomId_;
}

// The model must be owned by a shared_ptr: otherwise weak_from_this gives an expired pointer and
// the job ends before its first step. Without a message or its id nothing starts, and the earlier
// rows stay.
void MessageInfoModel::getMessageInfoDatas() {
  if (!globalId || !chat) return;
  auto job = std::make_shared<MessageInfoModel>();
  // The background work reads its own copy while the chat view keeps the record.
  job->chat = readinfo::copyOfMessage(chat);
  if (!job->chat) job->chat = chat;
  job->globalId = globalId;
  job->isGroup = isGroup;
  job->roomInfo = snapshotOf(roomInfo);
  job->delegate = delegate;
  job->selfContact_ = selfContact_;
  job->chatroomId_ = chatroomId_;
  // Each call takes the next number and its job remembers it. If calls 1 and 2 overlap, the answer
  // of call 1 finds generation_ at 2 and is thrown away, whichever job finishes first.
  const quint64 generation = ++generation_;
  const std::weak_ptr<MessageInfoModel> weak = weak_from_this();
  platform::DispatchQueue::global()->async([job, weak, generation] {
    // Saves the database work when the model has gone before the job gets its turn.
    if (weak.expired()) return;
    job->loadFeedbackMsg();
    job->setupReadMemberSource();
    job->setupFeedbackMessageCellDatas();
    platform::DispatchQueue::main()->async([job, weak, generation] {
      const MessageInfoModelPtr self = weak.lock();
      // A newer binding has started its own computation: this one's rows are another message's.
      if (!self || self->generation_ != generation) return;
      // Values the model found for itself in the meantime win over the job's.
      if (!self->selfContact_) self->selfContact_ = job->selfContact_;
      if (!self->chatroomId_) self->chatroomId_ = job->chatroomId_;
      // All results are taken over in one main-queue task, before the callback, so GUI code never
      // sees rows of one run beside counts of another.
      self->feedbackMsgs = job->feedbackMsgs;
      self->readMembers = job->readMembers;
      self->unreadMembers = job->unreadMembers;
      self->feedbackMessageCellDatas = job->feedbackMessageCellDatas;
      self->unReadFeedbackMessageCellDatas = job->unReadFeedbackMessageCellDatas;
      self->feedbackInfo = job->feedbackInfo;
      self->summaryCounts = job->summaryCounts;
      if (self->messageDatasUpdate)
        self->messageDatasUpdate(self->feedbackMessageCellDatas, self->unReadFeedbackMessageCellDatas);
    });
  });
}

void MessageInfoModel::loadFeedbackMsg() {
  feedbackMsgs.clear();
  if (!globalId) return;
  const qint64 id = *globalId;
  const bool group = isGroup;
  // The lambda captures by reference and the next steps use feedbackMsgs at once, so this relies
  // on the read having finished when inReadPool returns.
  records::inReadPool([&](database::Connection& db) {
    feedbackMsgs.append(group ? FeedbackGroupMessge::readWithDB(db, id, false)
                              : FeedbackMessage::readWithDB(db, id, false));
  });
}

void MessageInfoModel::setupReadMemberSource() {
  readMembers.clear();
  unreadMembers.clear();
  // Album media is asked first, because it knows by itself whether it belongs to a group; isGroup
  // decides for the other messages. If roomInfo is of the other kind, the cast gives null and both
  // lists stay empty.
  if (const auto media = std::dynamic_pointer_cast<AlbumMedia>(chat)) {
    if (media->isGroup())
      handleGroupRead(std::dynamic_pointer_cast<GroupInfo>(roomInfo));
    else
      handleChatRoomRead(std::dynamic_pointer_cast<ChatRoom>(roomInfo));
  } else if (isGroup) {
    handleGroupRead(std::dynamic_pointer_cast<GroupInfo>(roomInfo));
  } else if (std::dynamic_pointer_cast<Chat>(chat)) {
    handleChatRoomRead(std::dynamic_pointer_cast<ChatRoom>(roomInfo));
  }
}

bool MessageInfoModel::isMessageOwner(const ContactPtr& contact) const {
  return contact && chat && contact->accountName == chat->sender;
}

void MessageInfoModel::addToReadMembers(const ContactPtr& contact) {
  if (contact) readMembers << contact;
}

void MessageInfoModel::addToUnreadMembers(const ContactPtr& contact) {
  // The sender is filtered out here, so the handlers can pass any member without testing for it.
  if (contact && !isMessageOwner(contact)) unreadMembers << contact;
}

void MessageInfoModel::addToFeedbackInfo(std::optional<int> value) {
  if (!value) return;
  const QString key = QString::number(*value);
  // A value not seen before starts from 0: values 3, 3 and 5 give "3" = 2 and "5" = 1.
  feedbackInfo[key] = feedbackInfo.value(key) + 1;
}

void MessageInfoModel::handleChatRoomRead(const std::shared_ptr<ChatRoom>& room) {
  if (!room || !room->ownContact || !chat) return;
  addToReadMembers(selfContact());
  bool peerRead = false;
  // For an own message the peer's state comes from the message's read mark; for a received one it
  // comes from the read count.
  if (isMessageOwner(selfContact())) {
    if (const auto message = std::dynamic_pointer_cast<Chat>(chat))
      peerRead = message->isReadedMsg();
    else if (const auto media = std::dynamic_pointer_cast<AlbumMedia>(chat))
      peerRead = media->isReadedMsg(loginName());
  } else {
    peerRead = chat->readCount == 1;
  }
  const ContactPtr peer = room->ownContact;
  // The account's personal hideout is not a reader.
  if (peer->isSBAccount()) return;
  // Whoever sent the message has read it, whatever the marks say. An own message the peer has not
  // opened gives the account as reader and the peer as unread.
  if (peerRead || isMessageOwner(peer))
    addToReadMembers(peer);
  else
    addToUnreadMembers(peer);
}

void MessageInfoModel::handleGroupRead(const std::shared_ptr<GroupInfo>& group) {
  if (!group || !chat) return;
  const bool anonymous = group->type == kAnonymousGroupType;
  // In an anonymous group the account goes by its anonymous name, so it is not added under the
  // login name; the loop below finds it among the members instead.
  if (!anonymous) addToReadMembers(selfContact());
  // The server's time is preferred, with the local time as fallback. The same value selects the
  // read record and is compared for each member.
  const std::optional<double> time = chat->server_time ? chat->server_time : chat->time;
  std::optional<qint64> groupId;
  if (const auto media = std::dynamic_pointer_cast<AlbumMedia>(chat)) {
    if (media->chatroomId) groupId = *media->chatroomId;
  } else if (const auto message = std::dynamic_pointer_cast<GroupChat>(chat)) {
    if (message->groupID()) groupId = *message->groupID();
  } else {
    DLogInfo("handleGroupRead wrong class");
    return;
  }
  // Without a sender, a group id or a time the members cannot be judged. In a group that is not
  // anonymous the account, added above, is then the one reader listed.
  if (chat->sender.isEmpty() || !groupId || !time) return;

  const GroupReadPtr reads = GroupRead::readGroupID(groupId, *time);
  const QList<ContactPtr> members = group->getMemberUsers();
  DLogInfo(
      "MessageInfoModel setupReadMemberSource groupName: %@, memberListCount: %lu, memberCount: %@, modifyTime: %@",
      group->groupName, static_cast<unsigned long>(members.size()), optionalText(group->memberCount),
      optionalText(group->memberModifyTime));
  const QString ownName = anonymous ? group->anonymous_name : loginName();
  for (const ContactPtr& member : members) {
    if (!member) continue;
    if (member->accountName == ownName) {
      // In a group that is not anonymous the account is already listed first.
      if (anonymous) addToReadMembers(member);
      continue;
    }
    // With no read record for the group, every other member counts as unread.
    if (reads && reads->checkThisUser(member->accountName, *time))
      addToReadMembers(member);
    else
      addToUnreadMembers(member);
  }
}

void MessageInfoModel::setupFeedbackMessageCellDatas() {
  Rows readRows;
  Rows unreadRows;
  feedbackInfo.clear();
  QHash<QString, ContactPtr> readIndex;
  QHash<QString, ContactPtr> unreadIndex;
  // The indexes serve as the pool of people who have no row yet: take removes the contact it
  // returns, so nobody gets two rows.
  for (const ContactPtr& contact : readMembers) readIndex.insert(contact->accountName, contact);
  for (const ContactPtr& contact : unreadMembers) unreadIndex.insert(contact->accountName, contact);

  for (const FeedbackMessagePtr& feedback : feedbackMsgs) {
    if (!feedback) continue;
    // The first reaction of a person decides their row and a later one finds nobody left. With
    // readers A and B, C unread, and reactions from C, C and the outsider D, the read rows are C,
    // A, B and the unread list is empty.
    ContactPtr owner = readIndex.take(feedback->owner);
    if (!owner) {
      // A reaction shows that the message was seen, so its owner moves from the unread to the read
      // rows.
      owner = unreadIndex.take(feedback->owner);
      if (owner) DLogInfo(readinfo::kFeedbackInUnreadLog);
    }
    // Someone who is no longer a member: no row, no count.
    if (!owner) continue;
    readRows << MessageReadInfoDataModel::initWithContact(owner, feedback);
    addToFeedbackInfo(feedback->feedback_value);
  }
  // Members in list order, each name once (the index holds the later contact of a repeated name).
  for (const ContactPtr& contact : readMembers) {
    if (const ContactPtr left = readIndex.take(contact->accountName))
      readRows << MessageReadInfoDataModel::initWithContact(left, nullptr);
  }
  // Whoever is still in this index neither read the message nor reacted to it.
  for (const ContactPtr& contact : unreadMembers) {
    if (const ContactPtr left = unreadIndex.take(contact->accountName))
      unreadRows << MessageReadInfoDataModel::initWithContact(left, nullptr);
  }
  feedbackMessageCellDatas = ReadMessageDataUtility::sortMessageReadInfoByDisplaynameWithSource(readRows);
  unReadFeedbackMessageCellDatas = ReadMessageDataUtility::sortMessageReadInfoByDisplaynameWithSource(unreadRows);

  BVIMMessageReceiveServicerEmojiInfo tally;
  // Takes the full list of reactions, including those skipped above, so summaryCounts can cover
  // more of them than feedbackInfo, which counts one per listed person.
  tally.setupEmojiInfoWithFeedbackMessage(feedbackMsgs);
  summaryCounts = tally.emojiInfo().value_or(BVIMMessageReceiveServicerEmojiInfo::EmojiTable{});
  if (const auto target = delegate.lock()) target->transferUpdatedFeedbackInfo(summaryCounts);
}
