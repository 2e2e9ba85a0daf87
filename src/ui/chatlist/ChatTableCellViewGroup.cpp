// The row of a group or anonymous group: identity badge by group kind, generated initials, name
// with member count, the invitation line of a group not yet joined, and a preview naming the
// sender of the last message.
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/ConferenceAttendance.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/chatlist/ChatTableCellViewSupport.h"
#include "ui/chatlist/ChatTableViewCellDisplayNameDelegate.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"

using namespace chatlistrow;

namespace {

// Badge images of the group kinds: {default, favourite}.
struct BadgeImages {
  const char* plain;
  const char* favorite;
};
constexpr BadgeImages kAnonymousBadge{"badge_identity_avatar_anonymous_default_17_light",
                                      "badge_identity_avatar_anonymous_favorite_hover_17_light"};
constexpr BadgeImages kSubgroupBadge{"badge_identity_avatar_subgroup_default_17_light",
                                     "badge_identity_avatar_subgroup_favorite_17_light"};
constexpr BadgeImages kGroupBadge{"badge_identity_avatar_group_default_17_light",
                                  "badge_identity_avatar_group_favorite_17_light"};
constexpr BadgeImages kLimitedBadge{"badge_identity_avatar_limited_default_17_light",
                                    "badge_identity_avatar_limited_favorite_17_light"};

const BadgeImages& badgeOfGroup(const GroupInfo& group) {
  if (group.type.value_or(0) == 1) return kAnonymousBadge;
  if (!group.disbandTimestamp || *group.disbandTimestamp != 0) return kLimitedBadge;
  if (group.mainGroupId && *group.mainGroupId >= 1) return kSubgroupBadge;
  return kGroupBadge;
}

// A comment on a post: who commented whose post, the account's own post named as such.
QString postCommentLine(const GroupChat& message, const QString& ownIdentity, bool own, const QString& senderName,
                        ChatTableViewCellDisplayNameDelegate* names) {
  const QString loginDisplayName = LoginManager::instance().loginDisplayName();
  const QString creator = payloadText(message, QStringLiteral("creator_name"));
  QString creatorName = QStringLiteral("");
  const bool ownPost = creator == ownIdentity;
  if (ownPost) {
    creatorName = loginDisplayName;
  } else if (names) {
    creatorName = names->chatTableViewCellGetDisplayNameFromAccountName(creator);
  }
  // Without the creator's name the line speaks of a post, as the one-to-one row does.
  if (own) {
    if (ownPost) return text(kYouCommentedYourPostKey);
    return creatorName.isEmpty() ? text(kYouCommentedPostKey)
                                 : platform::stringWithFormat(text(kYouCommentedOnsPostKey), creatorName);
  }
  if (creatorName.isEmpty()) return platform::stringWithFormat(text(kCommentedPostKey), senderName);
  return platform::stringWithFormat(text(kCommentedOnsPostKey), senderName, creatorName);
}

}  // namespace

QString ChatTableCellView::groupSenderName(GroupInfo& group, const QString& sender) const {
  // The chat list's delegate knows the account's own names for people; a bare account name means
  // it knows none, and the group's member list may. Without a delegate the member list answers.
  if (displayNameDelegate_) {
    const QString name = displayNameDelegate_->chatTableViewCellGetDisplayNameFromAccountName(sender);
    if (name != sender) return name;
  }
  return group.getMemberDisplayName(sender);
}

void ChatTableCellView::setDataUseGroup(const GroupInfoPtr& group, bool) {
  if (!group) return;
  const BadgeImages& badge = badgeOfGroup(*group);
  setIdentityBadge(QString::fromLatin1(group->favorite ? badge.favorite : badge.plain));

  showOfficialIconImageView(group->official_group && *group->official_group == 1, false);

  key_ = group->groupId ? QString::number(*group->groupId) : QString();

  const QImage picture = requestAvatar(group->photoKey, key_);
  if (!picture.isNull()) {
    initialsHidden_ = true;
    showPicture(picture, QString());
  } else if (!avatarImageSetup_) {
    showPicture(QImage(), QString());
    const QString searchKey = group->searchKey();
    showInitials(foundation::groupInitials(searchKey),
                 StyleUtil::getAvatarBGColor(static_cast<qint32>(group->groupId.value_or(0))));
  }

  if (!group->groupName.isNull()) {
    nameText_ = platform::stringWithFormat("%@ (%d)", group->groupName, group->getMemberCount());
    toolTip_ = nameText_;
  }

  if (group->isNotJoinGroup()) {
    const QString inviter = group->inviter.isEmpty() ? QStringLiteral("") : group->getMemberDisplayName(group->inviter);
    QString line = platform::stringWithFormat(text(kInvitedKey), inviter);
    if (line.startsWith(QLatin1Char(' '))) line.remove(0, 1);
    setPlainPreview(line);
    timeText_ = StyleUtil::chatCellDateString(group->receiveInviteTime);
    setBadge(QStringLiteral("N"), false);
  } else {
    if (!showDraft(group->getInputTextString(), group->draftServerTime)) {
      if (!group->lastMessage) {
        timeText_ = QStringLiteral("");
        setPlainPreview(QStringLiteral(""));
      } else if (group->lastMessage->notDecoded() && features_.showNeedDecodeMsg) {
        setPlainPreview(text(kDecodeFailKey));
        setMessageTime(*group->lastMessage);
      } else {
        setGroupPreview(group, *group->lastMessage);
      }
    }
    setUnreadBadge(group->badge);
  }
  muteHidden_ = !group->mute;
}

void ChatTableCellView::setGroupPreview(const GroupInfoPtr& holder, const GroupChat& message) {
  GroupInfo& group = *holder;
  const QString login = LoginManager::instance().loginAccountName();
  const bool anonymous = group.type.value_or(0) == 1;
  const QString ownIdentity = anonymous ? group.anonymous_name : login;
  const bool own = message.sender == ownIdentity;
  const QString senderName = groupSenderName(group, message.sender);
  const QString prefix = own ? text(kSelfLabelKey) : senderName;
  const auto withPrefix = [&prefix](const char* key) {
    return platform::stringWithFormat("%@ : %@", prefix, text(key));
  };
  const int kind = message.messageType.value_or(0);

  // Every kind shows the message time (kind 504 included, as in one-to-one rows).
  setMessageTime(message);
  if (const char* key = mediaKindKey(kind, true)) {
    setPlainPreview(withPrefix(key));
    return;
  }
  if (showCommonNotice(kind, message, login)) return;
  if (isKanbanEvent(kind)) {
    setPlainPreview(kanbanContent(kind, message, prefix));
    return;
  }
  switch (kind) {
    case GroupChat::kTypeAnnouncement:
      setPlainPreview(newlinesAsSpaces(groupAnnounceString(message, login, holder)));
      return;
    case GroupChat::kTypeHidden:
      setPlainPreview(text(message.isAdminDelete() ? kRemovedByAdminKey : kRemovedKey));
      return;
    case foundation::kTypeAnnouncementFile:
      setPlainPreview(text(message.sendStatus == -1 ? kLoadingKey : kUnknownAnnounceFileKey));
      return;
    case foundation::kTypePostAdded:
      setPlainPreview(foundation::shownFormat("%@ %@", senderName, text(kAddedPostKey)));
      return;
    case foundation::kTypePostShared:
      setPlainPreview(own ? text(kYouForwardedPostKey)
                          : platform::stringWithFormat(text(kForwardedPostKey), senderName));
      return;
    case foundation::kTypeKanbanDueDateAdded: {
      const QString actor = message.sender == login ? text(kSelfLabelKey) : senderName;
      setPlainPreview(foundation::shownFormat("%@: %@", actor, kanbanContent(kind, message, actor)));
      return;
    }
    case foundation::kTypePostCommented:
      setPlainPreview(postCommentLine(message, ownIdentity, own, senderName, displayNameDelegate_));
      return;
    case GroupChat::kTypeConference:
      setPlainPreview(platform::stringWithFormat(
          text(conferenceattendance::isLeave(message) ? kLeaveConferenceKey : kJoinConferenceKey), prefix));
      return;
    default:
      if (message.getParseMode() == 1) {
        setPlainPreview(message.getHTMLMessageWithoutTag());
      } else {
        setPlainPreview(platform::stringWithFormat("%@ : %@", prefix, flattened(message.getMessageString())));
      }
      return;
  }
}
