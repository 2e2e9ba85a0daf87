#pragma once
// The display records of the Me pages and of a room's scheduled-message list: one message
// (`BVMeDetailMessageUIModel`), one conversation's group of messages (`BVMeChatroomUIModel`) and
// one conversation's group of reminder entries (`ReminderUIData`). Values only: every producer
// fills what it knows and leaves the rest at none, NO or 0.
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

class BVMeDetailMessageUIModel {
 public:
  using Ptr = std::shared_ptr<BVMeDetailMessageUIModel>;

  // The peer's account name, or the group id in decimal; records are grouped by it. Null: none.
  QString chatRoomKey;
  // Schedule: the entry's "createTime" as given; summary: the server time in seconds.
  std::optional<double> sortNumber;
  bool isGroup = false;
  bool isAnonymousGroup = false;
  // The shown message and its conversation record, for the summary; held without a type here.
  std::shared_ptr<void> oriObject;
  std::shared_ptr<void> attachObject;
  bool isAlbum = false;
  std::vector<std::shared_ptr<void>> medias;
  // Present once the server has sent the message.
  std::optional<qint64> globalId;
  // The scheduled task's id on the server.
  QString uuid;
  bool bRead = false;
  QString displayName;
  QString photoKey;
  QString topString;
  // A storage key ("thumb_key") while unsent, a local path ("thumb_path") once on this machine.
  QString topImageKey;
  QString zipPassword;
  // Decoded content of a sticker or GIF, as JSON text.
  QString msgInfo;
  qint32 msgType = 0;
  qint32 videoDuration = 0;
  QString fileKey;
  QString fileName;
  // The content's "file_size" unchanged (decimal text for files this program schedules).
  QVariant fileSize;
  // A storage key ("gif_key") while unsent, a local path ("gif_path") once downloaded.
  QString gifKey;
  qint32 voiceDuration = 0;
  QString subString;
  bool isRepeat = false;
  QString repeatString;
  // Schedule: seconds since 1970 after which the entry has no sending left (a one-off's first
  // sending, a repetition's end); none when the entry does not say.
  std::optional<double> pendingUntil;
};

// Keeps the larger of two sort numbers, compared by their whole parts; on a tie the held value
// (and its fraction) stays. A missing argument changes nothing.
void updateBiggerSortNumber(std::optional<double>& held, const std::optional<double>& candidate);

class BVMeChatroomUIModel {
 public:
  using Ptr = std::shared_ptr<BVMeChatroomUIModel>;

  QString chatRoom;
  std::optional<double> sortNumber;
  // Created empty on first read.
  std::vector<BVMeDetailMessageUIModel::Ptr>& messages() { return messages_; }
  const std::vector<BVMeDetailMessageUIModel::Ptr>& messages() const { return messages_; }
  void updateBiggerSortNumber(const std::optional<double>& number) { ::updateBiggerSortNumber(sortNumber, number); }

  // The records grouped per conversation in delivery order (a record without a key gets a group
  // of its own), groups by sort number, largest first.
  static std::vector<Ptr> group(const std::vector<BVMeDetailMessageUIModel::Ptr>& records);

 private:
  std::vector<BVMeDetailMessageUIModel::Ptr> messages_;
};

class ReminderUIData {
 public:
  using Ptr = std::shared_ptr<ReminderUIData>;

  QString chatRoom;
  std::optional<double> sortNumber;
  std::vector<QJsonObject>& reminders() { return reminders_; }
  const std::vector<QJsonObject>& reminders() const { return reminders_; }
  void updateBiggerSortNumber(const std::optional<double>& number) { ::updateBiggerSortNumber(sortNumber, number); }

  // Reminder entries grouped by "ChatRoom", sorted by the largest "CreateTimeNumber".
  static std::vector<Ptr> group(const std::vector<QJsonObject>& entries);

 private:
  std::vector<QJsonObject> reminders_;
};
