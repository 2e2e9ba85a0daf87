#pragma once
// What a one-to-one message (Chat), a group message (GroupChat) and an album photo (AlbumMedia)
// share, so that the update queues, read receipts, reactions and views handle any of them alike.
// Records are held by std::shared_ptr; a record is not safe for use from several threads at once
// (the parsed payload is cached unguarded).
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"

class MessageProtocol : public std::enable_shared_from_this<MessageProtocol> {
 public:
  // The message kinds under the records' names (Chat::kTypeText, GroupChat::kTypeHidden, ...),
  // so that record code reads as before; the numbers live in core/foundation/MessageKinds.h.
  static constexpr int kTypeText = foundation::kTypeText;
  static constexpr int kTypeCall = foundation::kTypeCall;
  static constexpr int kTypeImage = foundation::kTypeImage;
  static constexpr int kTypeVoice = foundation::kTypeVoice;
  static constexpr int kTypeAnnouncement = foundation::kTypeAnnouncement;
  static constexpr int kTypeVideo = foundation::kTypeVideo;
  static constexpr int kTypeGif = foundation::kTypeGif;
  static constexpr int kTypeFile = foundation::kTypeFile;
  static constexpr int kTypeAlbum = foundation::kTypeAlbum;
  static constexpr int kTypePin = foundation::kTypePin;
  static constexpr int kTypeSticker = foundation::kTypeSticker;
  static constexpr int kTypeContactCard = foundation::kTypeContactCard;
  static constexpr int kTypeConference = foundation::kTypeConference;
  static constexpr int kTypeHidden = foundation::kTypeHidden;
  static constexpr int kTypeRemovedByTimer = foundation::kTypeRemovedByTimer;
  static constexpr int kTypeDecodeFailed = foundation::kTypeDecodeFailed;
  // Send status (CHAT_SEND_STATUS) of an own file or video message whose upload was cancelled.
  static constexpr int kStatusUploadCancelled = 404;
  // Own unfinished messages count as in progress this long after their time.
  static constexpr double kSendingGraceSeconds = 302;

  virtual ~MessageProtocol() = default;

  // Stored message properties; an empty optional (or a null QString) is nil. Dates are seconds
  // since 1970.
  QString sender;                   // account name of the author
  std::optional<int> chatroomId;    // the room's id, or the group's id for a group row
  std::optional<double> time;       // local creation time
  std::optional<int> readCount;     // 0 unread, > 0 read
  std::optional<int> sendStatus;    // CHAT_SEND_STATUS; -2 not yet decrypted
  std::optional<int> messageType;   // CHAT_MSG_TYPE (core/foundation/MessageKinds.h)
  std::optional<double> dueDate;    // moment the message expires
  std::optional<int> show;          // 1 shown, 0 hidden
  std::optional<qint64> global_id;  // the server's id; nil until accepted
  std::optional<double> server_time;
  std::optional<qint64> topicSequenceId;
  std::optional<int> fromDevice;  // this client writes 1

  // The payload (JSON text); null = nil. Setting it drops the parsed payload.
  const QString& text() const { return text_; }
  virtual void setText(const QString& value) {
    text_ = value;
    txtDict_.reset();
  }
  // The payload parsed as a JSON object on first use and kept; nullopt while it does not parse
  // (tried again on each call).
  std::optional<QJsonObject> txtDict() const;

  // Reaction summary (JSON text); null = nil.
  virtual QString feedback_record() const { return feedbackRecord_; }
  void setFeedback_record(const QString& value) { feedbackRecord_ = value; }

  // Row id; nullopt before the insert.
  virtual std::optional<qint64> chatId() const = 0;
  virtual bool isGroup() const = 0;

  // Same class family and the same non-zero global id, else the same row id.
  virtual bool isEqual(const MessageProtocol& other) const = 0;

  // One-line text of the message for lists and notices.
  virtual QString getMessageString() const = 0;
  // 0 plain text, 1 HTML, 2 custom style.
  virtual int getParseMode() const = 0;
  // Received but not decrypted: status -2 or kind 402.
  virtual bool notDecoded() const {
    return sendStatus == foundation::kSendStatusNotDecoded || messageType == kTypeDecodeFailed;
  }

  virtual bool checkIsSending() const = 0;
  virtual bool checkChatIsExpired() const = 0;
  virtual bool checkFileAliveByDays(int days) const = 0;
  virtual bool checkChatTypeCanForward() const = 0;
  virtual bool checkChatCanForward() const = 0;
  virtual bool checkChatCanKeep() const = 0;
  virtual bool isReadToDeleteMsg() const = 0;

  // Writes in the signed-in account's write queue (update: the record's own notion of a full
  // update), and the handle forms run inside a caller's block on that queue.
  virtual void update() = 0;
  virtual void updateText() = 0;
  // Deletes the payload's files, then scrubs the text in memory.
  virtual void clearWithDB(database::Connection& db) = 0;
  virtual void updateMsgTypeAndTextAndShowWithDB(database::Connection& db) = 0;

  // Members an album photo does not answer: it keeps these defaults, and callers must not rely
  // on them for one.
  // The stored row by own id, hidden or not; nullptr when there is none.
  virtual std::shared_ptr<MessageProtocol> readEvenHideByProtocol() const { return nullptr; }
  // Global id of the quoted message.
  virtual std::optional<qint64> getQuoteGlobalID() const { return std::nullopt; }
  virtual void updateNoteType() {}
  // Key under which an upload of this message's file is reused; "" when none.
  virtual QString uploadFileReuseKey() const { return QString(""); }

 protected:
  MessageProtocol() = default;
  // A copy is a new object with no shared ownership of its own yet.
  MessageProtocol(const MessageProtocol& other)
      : std::enable_shared_from_this<MessageProtocol>(),
        sender(other.sender),
        chatroomId(other.chatroomId),
        time(other.time),
        readCount(other.readCount),
        sendStatus(other.sendStatus),
        messageType(other.messageType),
        dueDate(other.dueDate),
        show(other.show),
        global_id(other.global_id),
        server_time(other.server_time),
        topicSequenceId(other.topicSequenceId),
        fromDevice(other.fromDevice),
        text_(other.text_),
        feedbackRecord_(other.feedbackRecord_) {}
  MessageProtocol& operator=(const MessageProtocol&) = delete;

  // The holder of this record, when it is held by a std::shared_ptr; nullptr otherwise.
  std::shared_ptr<MessageProtocol> selfPointer() { return weak_from_this().lock(); }

  QString text_;
  QString feedbackRecord_;

 private:
  mutable std::optional<QJsonObject> txtDict_;
};

inline std::optional<QJsonObject> MessageProtocol::txtDict() const {
  if (!txtDict_) {
    const QJsonDocument document = MiscUtil::receiveJson(text_);
    if (document.isObject()) txtDict_ = document.object();
  }
  return txtDict_;
}
