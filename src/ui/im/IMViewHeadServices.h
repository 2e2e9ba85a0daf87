#pragma once
// What the one-to-one chat view's header actions, settings menu and contact-card button ask of
// work built later (the contact card, the contact chooser, the in-chat search view, the
// scheduled-message list, outgoing calls, the report window's content, the chat in a window of
// its own, the pinned-message list), and the names and text keys those actions use. Later work
// registers its side once at start on the GUI thread with IMViewController::setHeadServices;
// until a service is set, its call is logged and nothing happens.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"

class ChatRoom;
class Contact;
class IMHeadView;
class IMViewController;
class QWidget;

namespace imhead {

// Reason the contact card is opened with from the header's photo or name.
inline constexpr int kContactInfoReasonHeader = 8;
// Page of the chat settings window: the personal hideout's and everybody else's.
inline constexpr int kSettingsPageHideout = 2;
inline constexpr int kSettingsPageContact = 1;
// Call types of an outgoing call.
inline constexpr int kCallTypeVoice = 0;
inline constexpr int kCallTypeVideo = 1;
// The contact's status once unfriended.
inline constexpr qint64 kUnfriendedStatus = 3;

using foundation::kShowGalleryNotification;
// userInfo keys of the main window's pop-up requests.
extern const QString kRoomInfoKey;
extern const QString kPreIndexKey;
extern const QString kTypeKey;
extern const QString kContactKey;
extern const QString kNormalGroupType;

// Interface-text keys.
extern const QString kOpenInWindowKey;
extern const QString kChatroomSettingsKey;
inline const QString& kAddFavoriteKey = foundation::textkey::kAddToFavorite;
inline const QString& kRemoveFavoriteKey = foundation::textkey::kRemoveFromFavorite;
extern const QString kCreateGroupKey;
extern const QString kMuteOnKey;
extern const QString kMuteOffKey;
extern const QString kPhotosKey;
extern const QString kDeleteAllChatsKey;
extern const QString kUnfriendKey;
extern const QString kBlockKey;
extern const QString kReportKey;
extern const QString kCallConfirmKey;
extern const QString kSuspiciousUserKey;
extern const QString kPhishingWarningKey;
extern const QString kUnfriendInfoKey;
extern const QString kDeleteAllInfoKey;
inline const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;

// An account or business id, or none: rows read back give 0 for an id they do not have.
inline std::optional<qint64> knownId(const std::optional<qint64>& id) {
  return id && *id > 0 ? id : std::nullopt;
}

struct Services {
  // The contact card of `contact`, opened for `reason`.
  std::function<void(IMViewController& vc, const std::shared_ptr<Contact>& contact, int reason)> showContactInfo;
  // The contact chooser. `done` runs on the GUI thread with the chosen contacts in their order, or
  // with none when the chooser closed without an answer.
  using ChosenContacts = std::function<void(const std::optional<QList<std::shared_ptr<Contact>>>& chosen)>;
  std::function<void(IMViewController& vc, ChosenContacts done)> showContactChooseViewController;
  // The in-chat search view over the header; showMember searches by member.
  std::function<void(IMViewController& vc, const std::shared_ptr<ChatRoom>& room, IMHeadView* headView,
                     bool showMember)>
      showSearchView;
  // The scheduled-message list.
  std::function<void(IMViewController& vc)> showScheduleListVC;
  // An outgoing call to the account (kCallTypeVoice or kCallTypeVideo); the call manager refuses
  // while another call runs and reports its own errors.
  std::function<void(const QString& accountName, int callType)> callFreeCallWithAccountName;
  // The report window's content for the target (a person's user id here), made once per view;
  // the window takes it over.
  std::function<QWidget*(bool isGroup, qint64 targetID)> illegalReportViewController;
  // The conversation opens in a window of its own.
  std::function<void(IMViewController& vc)> openInWindow;
};

}  // namespace imhead
