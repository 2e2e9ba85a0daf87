#pragma once
// The chat view base's contact card, contact chooser, forward-target chooser, the hand-over of a
// forward to the forwarding model, and the direct re-send of forwarded messages kind by kind.
// One per chat view (BaseMessageViewController owns it and forwards the named operations to
// it); it also works on a bare view that was never loaded. GUI thread only; the re-send reads
// group types and hands the messages to the sending managers off the GUI thread.
//
// Two parts come from other work through services registered once at start: the forwarding
// model's forward (forwardMessages) and the contact card's content (editContactViewController).
// Until each is set, its call is logged and nothing happens.
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "ui/cells/IMMessageUIModel.h"
#include "ui/forward/ChooseContactData.h"

class AlbumMedia;
class BaseMessageViewController;
class ChooseContactViewController;
class Contact;
class CustomTittleWindowController;
class GroupInfo;
class MessageProtocol;
class QWidget;

namespace forwarding {

// Interface-text keys of the windows.
extern const QString kContactCardTitleKey;
extern const QString kChooseContactsTitleKey;
extern const QString kForwardTitleKey;
extern const QString kShowMessageSourceKey;
// The forwarded-from value that hides the source.
extern const QString kHiddenSource;
// Member positions in a group.
inline constexpr int kPositionAdmin = 9;
inline constexpr int kPositionCreator = 10;
inline constexpr int kPositionOwner = 11;

// One forwarded message: a row model (its record is its tag), or a record (a one-to-one or group
// message, or an album photo).
using Message = std::variant<IMMessageUIModelPtr, std::shared_ptr<MessageProtocol>>;

// One entry of a direct re-send: the message (a record, or the photos of an album) and its target,
// a contact's account name or else a group id.
using ForwardedMessage = std::variant<std::shared_ptr<MessageProtocol>, QList<std::shared_ptr<AlbumMedia>>>;
struct ForwardInfo {
  ForwardedMessage message;
  QString accountName;
  std::optional<qint64> groupId;
};

// What the contact card is opened with.
struct ContactCardRequest {
  std::shared_ptr<Contact> contact;
  qint64 reason = 0;
  std::shared_ptr<GroupInfo> group;
  bool viewAsGroupAdmin = false;
  // Set only when the contact was found in the member list of a group the viewer administers.
  std::optional<bool> selectContactIsBanned;
  std::optional<bool> selectContactIsAdmin;
  bool viewShowRemoveUser = false;
  // The chat view answering the card's member actions (set with the admin view only).
  QPointer<BaseMessageViewController> groupDelegate;
};

// Decides how the card opens: none for a missing contact or the signed-in account's own; the admin
// view only for an admin, creator or owner of the group (by the anonymous name in an anonymous
// group) looking at a non-bot member who is not the owner.
std::optional<ContactCardRequest> contactCardRequest(const std::shared_ptr<Contact>& contact, qint64 reason,
                                                     const std::shared_ptr<GroupInfo>& group,
                                                     const QString& loginAccountName, bool showRemoveMemberInCard);

// One re-send, as handed to a sending manager.
struct ResendCall {
  int messageType = 0;
  std::optional<int> sendStatus;  // none for texts and contact cards
  QString text;                   // texts
  QJsonObject mediaInfo;          // image, voice, video, file
  QList<QJsonObject> mediaInfos;  // album photos (messageType 9)
  QString contactUserName;        // contact cards
  QString forwardFrom;            // none for contact cards
};
// Whether the group of that id is an anonymous group (reads the database: off the GUI thread).
using AnonymousGroupCheck = std::function<bool(qint64 groupId)>;
// What re-sending `message` gives, or none for kinds that are not re-sent.
std::optional<ResendCall> resendCall(const ForwardInfo& info, bool showMessageSource,
                                     const AnonymousGroupCheck& isAnonymousGroup);

struct Services {
  // The forwarding model's forward of the messages to the targets, in the order of choosing.
  std::function<void(BaseMessageViewController& base, const QList<choose::Entry>& targets, bool showSource,
                     const QList<Message>& messages)>
      forwardMessages;
  // The contact card's window content for the request; the window takes it over.
  std::function<QWidget*(const ContactCardRequest& request)> editContactViewController;
};

}  // namespace forwarding

class BaseMessageForward {
 public:
  using ChosenContacts = std::function<void(const QList<std::shared_ptr<Contact>>& contacts)>;
  using ChosenTargets = std::function<void(const QList<choose::Entry>& targets, bool showMessageSource)>;

  explicit BaseMessageForward(BaseMessageViewController& view);
  ~BaseMessageForward();

  static void setServices(forwarding::Services services);
  static const forwarding::Services& services();

  // --- Contact card ---
  void showContactInfo(const std::shared_ptr<Contact>& contact, qint64 reason, const std::shared_ptr<GroupInfo>& group);
  void showContactInfo(const std::shared_ptr<Contact>& contact, qint64 reason);
  void closeContactInfoCard();

  // --- Choosers ---
  // Contacts only; an open window is reused with the new callback.
  void showContactChooseViewControllerAndCallback(ChosenContacts callback);
  void showForwardChooseViewControllerWithSBContact(bool showSBContact, bool showForwardFromOption,
                                                    ChosenTargets callback);
  void showForwardChooseViewControllerWithSBContact(bool showSBContact, ChosenTargets callback);
  ChooseContactViewController* chooseForwardViewController() const;

  // --- Forwarding ---
  void onForwardButton(const QList<choose::Entry>& targets, bool showMessageSource,
                       const QList<forwarding::Message>& messages);
  void onForwardButton(const QList<choose::Entry>& targets, const std::shared_ptr<MessageProtocol>& chat);
  // Image, voice, video and file messages carry files.
  static bool isMessageTypeWithFile(int messageType);

  // --- Direct re-send ---
  // Each entry goes to its account name, else its group id; entries with neither are skipped.
  void sendMessageWithForwardInfos(const QList<forwarding::ForwardInfo>& infos, bool showMessageSource);
  void sendMessage(const forwarding::ForwardedMessage& message, const QString& accountName, bool showMessageSource);
  void sendMessage(const forwarding::ForwardedMessage& message, std::optional<qint64> groupId, bool showMessageSource);

  // Tests replace where the re-sends go (the sending managers) and how group types are read.
  using ResendPerformer = std::function<void(const forwarding::ResendCall& call, const QString& accountName,
                                             std::optional<qint64> groupId)>;
  static void setResendPerformerForTesting(ResendPerformer performer);
  static void setAnonymousGroupCheckForTesting(forwarding::AnonymousGroupCheck check);

 private:
  CustomTittleWindowController* makeChooserWindow(const QString& titleKey, ChooseContactViewController*& chooser);
  void resend(const forwarding::ForwardInfo& info, bool showMessageSource);

  BaseMessageViewController& view_;
  QPointer<ChooseContactViewController> chooseForwardViewController_;
};
