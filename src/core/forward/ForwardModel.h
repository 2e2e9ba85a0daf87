#pragma once
// Sends copies of chosen messages to chosen contacts and groups. A forward collects the messages
// (Chat, GroupChat and AlbumMedia records; a chat view hands its row models' records) with the
// storage keys of their files, has the file service copy those files, then builds one new
// message per item and target through the one-to-one and group sending managers and publishes
// them in batches of ten.
//
// GUI thread: setMessages, forwardMessageWithContact and `forwarding`. Collection runs on the
// GUI thread (memory only); the copy answers on any thread and is moved to the GUI thread; the
// building, storing and hand-over run on the model's own serial queue (the builders store rows and
// read contacts and groups, which the GUI thread must not wait for), target after target, and
// `forwarding` is cleared back on the GUI thread once every target was handed over. Once the
// service has answered for every batch, the targets that did not get everything (a message that
// could not be stored, or a batch the service did not take) are reported on the GUI thread.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/forward/ForwardDataModel.h"
#include "core/foundation/DNMRBaseModel.h"
#include "platform/DispatchQueue.h"

class Contact;
class GroupInfo;

class ForwardModel : public DNMRBaseModel, public std::enable_shared_from_this<ForwardModel> {
  Q_OBJECT

 public:
  using RowPtr = std::shared_ptr<MessageProtocol>;
  // One chosen target: a contact (people, bots, the secret base) or a group; anything else
  // (monostate) gets nothing.
  using Target = std::variant<std::monostate, std::shared_ptr<Contact>, std::shared_ptr<GroupInfo>>;
  using CopyCompletion = std::function<void(qint64 code, const std::optional<QJsonObject>& reply)>;
  // (text, account name or group id, kind, media info, extra info, target index) -> stored row.
  using OneToOneBuilder = std::function<RowPtr(const QString&, const QString&, int, const std::optional<QJsonObject>&,
                                               const std::optional<QJsonObject>&, int)>;
  using GroupBuilder = std::function<RowPtr(const QString&, qint64, int, const std::optional<QJsonObject>&,
                                            const std::optional<QJsonObject>&, int)>;
  // Told once per handed-over batch, on any thread: whether the service took every message of it.
  using Published = std::function<void(bool taken)>;
  // The targets, in the order of choosing, that did not get all their messages.
  using FailedTargets = std::function<void(const QList<Target>& failed)>;

  // What a forward calls; defaultServices() reaches the file-transfer handler and the sending
  // managers. Tests record the calls instead.
  struct Services {
    std::function<void(const QStringList& keys, CopyCompletion done)> fileForward;
    OneToOneBuilder createMessage;
    OneToOneBuilder createAlbumMessage;
    GroupBuilder createGroupMessage;
    GroupBuilder createGroupAlbumMessage;
    std::function<void(const QList<RowPtr>& batch, qint64 chatRoomId, Published done)> publishChats;
    std::function<void(const QList<RowPtr>& batch, Published done)> publishGroupChats;
    std::chrono::milliseconds pause{50};
  };
  static Services defaultServices();

  static constexpr int kBatchSize = 10;
  static constexpr qint64 kCopied = 1;

  explicit ForwardModel(Services services = defaultServices());
  ~ForwardModel() override;

  const QList<RowPtr>& messages() const { return messages_; }
  void setMessages(const QList<RowPtr>& messages) { messages_ = messages; }
  bool forwarding() const { return forwarding_; }
  void setForwarding(bool forwarding) { forwarding_ = forwarding; }
  // Called on the GUI thread after a forward in which some target failed; nothing is called when
  // every target got its messages. Set on the GUI thread.
  void setFailedTargetsHandler(FailedTargets handler) { failedTargets_ = std::move(handler); }

  // Targets in the order of choosing. Ignored while a forward is being prepared.
  void forwardMessageWithContact(const QList<Target>& targets, bool showMessageSource);

  // Image, voice, video and file messages.
  static bool isMessageTypeWithFile(int kind);
  // Builds and publishes per target on the model's queue (call on the GUI thread); clears
  // `forwarding` when done.
  void sendForwardMessageWithForwardList(const QList<ForwardDataModelPtr>& forwardList, const QList<Target>& targets,
                                         bool showMessageSource);
  RowPtr getChatFromMessage(const ForwardDataModelPtr& item, const QString& accountName, bool showMessageSource,
                            const QString& albumID, int contactIndex);
  RowPtr getGroupChatFromMessage(const ForwardDataModelPtr& item, qint64 groupID, bool showMessageSource,
                                 const QString& albumID, int contactIndex);
  // {"forward_from", "forward_from_display_name" when known}; none for a null source.
  static std::optional<QJsonObject> composeExtraInfo(const QString& source);
  // The contact-card information of an account.
  static QJsonObject getMediaInfo(const QString& accountName);
  // Hands one target's new messages over in batches (a chat-room id: one-to-one; none: group),
  // pausing after each; `done` runs after the last hand-over (at once for an empty list), and
  // `published` (when set) with each batch's answer.
  void forwardMessage(const QList<RowPtr>& chats, std::optional<qint64> chatRoomID, std::function<void()> done,
                      Published published = {});

  // The source shown on a new message: "*" when hidden or for an anonymous group's message.
  static QString sourceOf(const RowPtr& message, bool showMessageSource);
  // The new album id of a regrouped album: "<account>_<uuid>_<milliseconds with fraction>".
  static QString newAlbumID();

  platform::DispatchQueue::Ptr queue() const { return queue_; }

 private:
  // One forward's working data, handed from step to step.
  struct Run {
    QList<ForwardDataModelPtr> items;  // sorted
    QList<Target> targets;
    bool showMessageSource = false;
    // Stored key -> key of the service's copy (from the copy reply).
    QMap<QString, QString> copiedKeys;
    // Per target: some message was not stored or not taken by the service.
    QList<bool> failed;
    // Batches handed over whose answer has not come yet; whether every target was handed over.
    int unanswered = 0;
    bool handedOver = false;
    bool reported = false;
  };
  void startSending(const std::shared_ptr<Run>& run);
  void sendTarget(const std::shared_ptr<Run>& run, int index);
  RowPtr build(const ForwardDataModelPtr& item, const QString& account, std::optional<qint64> groupID,
               bool showMessageSource, const QString& albumID, int contactIndex);
  void finishOnMain();
  // On the model's queue: one batch of target `index` answered.
  void batchAnswered(const std::shared_ptr<Run>& run, int index, bool taken);
  // On the model's queue: once every target was handed over and every batch answered, the
  // failed targets go to the GUI thread.
  void reportWhenAnswered(const std::shared_ptr<Run>& run);

  Services services_;
  platform::DispatchQueue::Ptr queue_;
  QList<RowPtr> messages_;
  bool forwarding_ = false;
  FailedTargets failedTargets_;
  // The run being sent (read on the model's queue only).
  std::shared_ptr<Run> current_;
  // Keeps the model alive while a run sends, so that a chat view closed meanwhile does not leave
  // stored messages unpublished; set and cleared on the GUI thread.
  std::shared_ptr<ForwardModel> running_;
};
