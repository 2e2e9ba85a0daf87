// The message menu's rules: what one message (a row, or one album photo) of the group allows.
// The capability table decides them with the group's facts (its kind, suspension and switches,
// the user's role, the edition); the safe box, bans and quick unsend are the group's own, and a
// sticker's saving is the rule every chat view shares. Every fact is read when a rule is asked, and a missing value
// makes its test answer no.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/Numbers.h"
#include "ui/chat/ChatMessageRules.h"
#include "ui/chat/ConversationSource.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"

namespace {

using chatmenu::Entry;

int messageKind(const MessageProtocol& record) {
  return record.messageType.value_or(-1);
}

}  // namespace

bool GroupMessageMenu::suspended() const {
  return vc_.roomInfo_ && groupfeatures::switchesFor(*vc_.roomInfo_).groupSupsend;
}

chatmenu::Context GroupMessageMenu::context() const {
  GroupIMViewController& vc = vc_;
  chatmenu::Facts facts = chatmenu::editionFacts();
  if (suspended()) facts |= chatmenu::kSuspended;
  // No group record read yet: no reminders either.
  if (!vc.roomInfo_ || groupfeatures::switchesFor(*vc.roomInfo_).disableReminder) facts |= chatmenu::kGroupRemindersOff;
  if (vc.disablePost()) facts |= chatmenu::kPostsOff;
  if (vc.disableBoard()) facts |= chatmenu::kBoardOff;
  if (!vc.isAdmin()) facts |= chatmenu::kNotAdmin;
  const conversation::Kind kind = vc.source() ? vc.source()->kind() : conversation::Kind::Group;
  // The acting identity edits, resends and deletes for everyone.
  return chatmenu::Context{kind, facts, vc.senderId(), vc.senderId()};
}

bool GroupMessageMenu::allows(Entry entry, const Subject& subject) {
  switch (entry) {
    case Entry::SafeBox:
      // Anonymous groups keep nothing in the safe box.
      if (vc_.roomInfo_ && groupfeatures::switchesFor(*vc_.roomInfo_).disableSaveToSafeBox) return false;
      return hookAllows(entry, subject);
    case Entry::SaveSticker:
      return hookAllows(entry, subject);
    case Entry::Ban:
      return canBeBannedOrUnBannned(subject) == kCanBan;
    case Entry::BanRelease:
      return canBeBannedOrUnBannned(subject) == kCanRelease;
    default:
      return chatmenu::allows(entry, subject, context());
  }
}

bool GroupMessageMenu::checkModelCanQuote(const Subject& subject) {
  return allows(Entry::Reply, subject);
}

bool GroupMessageMenu::checkModelCanEdit(const Subject& subject) {
  return allows(Entry::Edit, subject);
}

bool GroupMessageMenu::checkModelCanForward(const Subject& subject) {
  return allows(Entry::Forward, subject);
}

bool GroupMessageMenu::checkModelCanCopy(const Subject& subject) {
  return allows(Entry::Copy, subject);
}

bool GroupMessageMenu::checkModelCanMultiCopy(const Subject& subject) {
  return allows(Entry::MultiCopy, subject);
}

bool GroupMessageMenu::checkModelCanPin(const Subject& subject) {
  return allows(Entry::Pin, subject);
}

bool GroupMessageMenu::canReminderMessage(const Subject& subject) {
  return allows(Entry::Reminder, subject);
}

bool GroupMessageMenu::canPostMessage(const Subject& subject) {
  return allows(Entry::AddToPost, subject);
}

bool GroupMessageMenu::canAddToAlbumMessage(const Subject& subject) {
  return allows(Entry::AddToAlbum, subject);
}

bool GroupMessageMenu::canAddToKanban(const Subject& subject) {
  return allows(Entry::AddToKanban, subject);
}

bool GroupMessageMenu::checkModelCanDownload(const Subject& subject) {
  return allows(Entry::Download, subject);
}

bool GroupMessageMenu::checkModelCanResend(const Subject& subject) {
  return allows(Entry::Resend, subject);
}

bool GroupMessageMenu::checkModelCanCopyPhoto(const Subject& subject) {
  return allows(Entry::CopyPicture, subject);
}

bool GroupMessageMenu::checkModelCanCopyPhotoCaption(const Subject& subject) {
  return allows(Entry::CopyCaption, subject);
}

bool GroupMessageMenu::canInfoMessage(const Subject& subject) {
  return allows(Entry::ReadInfo, subject);
}

bool GroupMessageMenu::canDeleteForAll(const MessageProtocol& record) {
  // The rule reads the record's own kind and sender, so a borrowed row of it will do.
  IMMessageUIModel row(record.sender, QString(), record.time);
  row.tag = std::shared_ptr<MessageProtocol>(std::shared_ptr<MessageProtocol>(), const_cast<MessageProtocol*>(&record));
  row.msgType = messageKind(record);
  return checkModelCanDeleteForAll(chatmenu::borrowed(row));
}

bool GroupMessageMenu::checkModelCanDeleteForAll(const ChatMessageSubject& subject) {
  return allows(Entry::DeleteForAll, subject);
}

bool GroupMessageMenu::canAdminDeleteMessage(const Subject& subject) {
  // Holders of a role may use it on their own messages as well.
  return allows(Entry::AdminDelete, subject);
}

int GroupMessageMenu::canBeBannedOrUnBannned(const Subject& subject) {
  const auto record = subject.record();
  if (!record || !vc_.roomInfo_) return kNoBanItem;
  const QString sender = record->sender;
  if (sender.isEmpty() || sender == vc_.senderId()) return kNoBanItem;
  if (!vc_.isAdmin()) return kNoBanItem;
  // Creators and administrators can be banned; the owner cannot.
  const QJsonValue position = vc_.roomInfo_->memberPositionWithUserName(sender);
  if (position.isDouble() && position.toInteger() == kOwnerPosition) return kNoBanItem;
  return isBannedMember(sender) ? kCanRelease : kCanBan;
}

bool GroupMessageMenu::isBannedMember(const QString& accountName) {
  if (!vc_.roomInfo_ || accountName.isEmpty()) return false;
  const QJsonArray members = QJsonDocument::fromJson(vc_.roomInfo_->memberList.toUtf8()).array();
  for (const QJsonValue& value : members) {
    const QJsonObject member = value.toObject();
    if (member.value(QStringLiteral("userName")).toString() != accountName) continue;
    // The whole number as it is: a time in milliseconds cut to 32 bits could turn 0 or negative.
    if (platform::checkedInt64(member.value(QStringLiteral("banExpiredTime")).toVariant()).value_or(0) > 0) return true;
  }
  return false;
}

bool GroupMessageMenu::canQuickUnsend(const IMMessageUIModel& row) {
  if (!row.tag) return false;
  const MessageProtocol& record = *row.tag;
  // In an anonymous group deleting for everyone decides alone.
  if (vc_.source() && vc_.source()->kind() == conversation::Kind::AnonymousGroup) return canDeleteForAll(record);
  if (row.msgType == MessageProtocol::kTypeAlbum) {
    const auto* chat = dynamic_cast<const GroupChat*>(&record);
    // An album with no photo loaded has nothing to withdraw: no button, whoever sent it.
    if (!chat || chat->medias.isEmpty()) return false;
    return std::all_of(chat->medias.begin(), chat->medias.end(), [this](const AlbumMediaPtr& photo) {
      return photo && (canDeleteForAll(*photo) || photo->checkChatIsExpired());
    });
  }
  return vc_.BaseMessageViewController::canQuickUnsend(row);
}
