#pragma once
// The desktop notification of a message the account has just received: whether it may notify
// (age, the account's switch, muting, membership of the group), its title and body in the
// account's preview mode, its sound and the data a click needs ({"data": {"sender": room key,
// "type": 1}, "account": the receiving account}: a click opens the chat only while that account
// is the signed-in one). It keeps nothing between calls: each chat shows one notification, which
// the notifier replaces as the chat's messages arrive, its body then counting them in the same
// preview mode.
//
// Its callers are the receive servicers, inside the account's database unit of work: every read
// goes through the handle they pass, never the account's queue again. Delivery happens on the
// calling thread (the notifier hands the call to the GUI thread itself) and only while the
// application is not the active one, which the application delegate tells it.
//
// Files: NotificationManager.cpp holds the decision and the delivery, NotificationManagerBody.cpp
// the body text.
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/MessageKinds.h"

class GroupInfo;

namespace database {
class Connection;
}

class NotificationManager {
 public:
  // Interface-text keys of the bodies; the English-sentence keys are their English text.
  static constexpr char kSelfModeKey[] = "notif_msg_self_mode";
  static constexpr char kSenderModeKey[] = "notif_msg_sender_mode";
  // A chat's notification once it holds several messages: in the mode that shows nothing, and
  // the count line above the newest message's text in the others.
  static constexpr char kSelfModeCountKey[] = "notif_msg_self_mode_count";
  static constexpr char kMessageCountKey[] = "notif_msg_count";
  static constexpr char kRepliedKey[] = "replied";
  static constexpr char kPhotoKey[] = "msg_receive_photo";
  static constexpr char kPhotoCaptionKey[] = "msg_receive_photo_caption";
  static constexpr char kVoiceKey[] = "msg_receive_voice";
  static constexpr char kVideoKey[] = "msg_receive_video";
  static constexpr char kGifKey[] = "msg_receive_gif";
  static constexpr char kFileKey[] = "msg_receive_file";
  static constexpr char kContactInfoKey[] = "msg_receive_contact_info";
  static constexpr char kStickerKey[] = "%@ sent a sticker.";
  static constexpr char kConferenceJoinKey[] = "%@ join conference call.";
  static constexpr char kConferenceLeaveKey[] = "%@ leave conference call.";
  static constexpr char kRemindSelfKey[] = "You have a message to remind yourself";
  static constexpr char kRemindedByKey[] = "%@ reminded you a message";
  static constexpr char kReminderNotReadKey[] = "You have sent a reminder message that has not been read";
  static constexpr char kReminderNotReadTextKey[] = "You have sent a reminder message that has not been read:\"%@\"";
  static constexpr char kReminderKey[] = "You have a reminder message";
  static constexpr char kReminderTextKey[] = "You have a reminder message:\"%@\"";
  static constexpr char kPostAddedKey[] = "Added a new post";
  static constexpr char kPostForwardedKey[] = "%@ forwarded a post.";
  static constexpr char kCommentOnYourPostKey[] = "%@ commented on your post";
  static constexpr char kCommentOnPostOfKey[] = "%@ commented on %@'s post.";
  static constexpr char kCommentOnPostKey[] = "%@ commented on a post.";

  // The room key of a group: this prefix and the decimal group id.
  static constexpr char kGroupRoomPrefix[] = "chatroom#";
  // User-info keys read by the click handler.
  static constexpr char kDataKey[] = "data";
  static constexpr char kSenderKey[] = "sender";
  static constexpr char kTypeKey[] = "type";
  static constexpr char kAccountKey[] = "account";
  static constexpr int kChatNotificationType = 1;

  // Payload keys of a post comment (702).
  static constexpr char kCreatorName[] = "creator_name";
  static constexpr char kCreatorDisplayName[] = "creator_display_name";

  // Kinds whose rules are their own: the reminders, and a text shown as it is.
  static constexpr int kTypeReminder = foundation::kNotificationListReminder;
  static constexpr int kTypeReminderNotRead = foundation::kNotificationListReminderUnread;
  static constexpr int kTypeReminderDue = foundation::kNotificationListRemindMe;
  static constexpr int kTypePlainText = 3000;

  // Preview modes: only the fact that a message arrived, or the sender too; any other shows it.
  static constexpr qint64 kPreviewNothing = 1;
  static constexpr qint64 kPreviewSenderOnly = 2;

  static constexpr qint64 kMaxAgeMinutes = 60;
  static constexpr qint64 kMaxReminderAgeDays = 1;

  static NotificationManager& instance();
  // Registers the manager as receiving's scheduler of desktop notifications. Once at start.
  static void install();

  // Step A: decides and delivers. The global id and skipDistrub are taken and not consulted: a
  // muted room stays silent whatever skipDistrub says. A null serverTime counts as now.
  void scheduleLocalNotificationByReceiveMessage(const QString& roomKey, bool isPrivate, int msgType,
                                                 const QString& message, const QString& sender,
                                                 std::optional<qint64> globalId, std::optional<double> serverTime,
                                                 bool addReplied, bool skipDistrub, const QString& checkAccount,
                                                 database::Connection& db);
  // Step B: the body text. `message` is null when the kind carries none; `groupInfo` is null for
  // a one-to-one room and for a group that is not stored.
  QString getNotificationStringFromType(int type, bool isPrivate, const QString& message, const QString& sender,
                                        bool isShowSenderName, bool addReplied, const QString& checkAccount,
                                        const std::shared_ptr<GroupInfo>& groupInfo, database::Connection& db);
  // True when the account's desktop notifications are switched off.
  bool globalMuteWithCheckAccountName(const QString& account);

  // Whether this application is the active one: the application delegate sets it as the state
  // changes (any thread may read it). While active, nothing is delivered.
  static void setApplicationActive(bool active);
  static bool applicationActive();

  // The line of a kanban event (kinds 900 to 909 but 905 and 908) naming its actor by
  // `displayName`; registered by the kanban work. Until then, and when it answers an empty text,
  // the body is the sender-only text with that name.
  using KanbanContentSource = std::function<QString(int kind, const QJsonObject& payload, const QString& displayName)>;
  static void setKanbanContentSource(KanbanContentSource source);

  // One notification as it goes to the desktop.
  struct UserNotification {
    QString title;  // null when the room's record is not stored
    QString informativeText;
    bool sound = true;
    QVariantMap userInfo;
    QString account;
    QString roomKey;
    // The body of the chat's notification once it counts `count` (2 and more) messages.
    std::function<QString(int count)> countedText;
    QString message;  // the message's global id, so that one told twice counts once
  };
  // Tests: where notifications go instead of the message hub's notifier (empty: back to it), and
  // the clock of the age checks, in seconds since 1970 (empty: the system clock).
  using Deliverer = std::function<void(const UserNotification&)>;
  static void setDelivererForTesting(Deliverer deliverer);
  static void setClockForTesting(std::function<double()> clock);

 private:
  NotificationManager() = default;
  void deliver(const UserNotification& notification);
  double now() const;
  // The counted body: the hidden modes keep hiding the text.
  static std::function<QString(int count)> countedTextFor(const QString& body, bool hidden);
};
