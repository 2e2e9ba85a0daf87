#pragma once
// The Me window's summary: for one chosen day, the messages the signed-in user sent in each
// one-to-one chat and group, read from the account's local database alone, and the days of the
// calendar on which the user sent any. It builds the display records the summary cards show,
// answers which actions a record's menu offers and carries them out (copy, keep in the safe box,
// delete for this account, save to the device, open).
//
// Files of this class:
//   SummaryModel.cpp         lists: month marks, day list, single-chat list, the records
//   SummaryModelActions.cpp  questions and actions: copy, keep, delete, save, open, avatars
//
// Threads: list loads run on the default background queue and complete there (callers move to
// the main queue); the model is held weakly and a load whose model is gone completes nothing.
// Questions are quick single-row reads through the read-only pool and may run on the GUI
// thread; deletes and saves write off the GUI thread and complete on the main queue.
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/foundation/DNMRBaseModel.h"
#include "core/schedule/BVMeDetailMessageUIModel.h"

class AlbumMedia;
class ChatRoom;
class GroupInfo;
class MessageAdapter;
class MessageProtocol;

class SummaryModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using Record = BVMeDetailMessageUIModel::Ptr;
  using Records = std::vector<Record>;
  // A record's message (Chat or GroupChat) or one album photo (AlbumMedia).
  using Item = std::shared_ptr<MessageProtocol>;
  using ImageCompletion = std::function<void(const QImage& image)>;
  // Asks the user where to save a file: the suggested name without its extension; `done` gets
  // the chosen path, or a null text when cancelled. Set by the page (a save panel).
  using SavePanel = std::function<void(const QString& suggestedName, std::function<void(const QString& path)> done)>;
  // Opens a local file for the user. Set by the page.
  using FileOpener = std::function<void(const QString& path)>;

  explicit SummaryModel(QObject* parent = nullptr);

  // Called with the server's key-backup reply when a keep waits for the safe-box password.
  std::function<void(const QJsonObject& reply)> showNeedSafeboxPasswordAlert;
  // Called after every delete, on the main queue.
  std::function<void()> deleteMessageCompletion;
  // The message whose keeping waits for the safe-box password (null: none).
  Item lastNeedKeepMessage;
  SavePanel savePanel;
  FileOpener fileOpener;

  // --- Lists ---
  // Local midnights (seconds since 1970) of the days with own shown messages, chat after chat
  // (a day of several chats is listed once per chat).
  void getAllOverViewCompletionLoadList(std::function<void(const QList<double>& days)> completion);
  // The local midnight of a "year-month-day" text; none for text that is no such date.
  static std::optional<double> convertStringToDate(const QString& dayText);
  // The records of the local calendar day holding `date`: chat after chat (rooms, then groups),
  // within a chat oldest first, at most ten per chat.
  void getMessageListByDate(double date, std::function<void(const Records& records)> completion);
  // Every record of the chat of `room` on the day of `date`, albums left out, oldest first.
  // Completes on a background queue; never call it with a wait on the GUI thread.
  void loadDetailMessages(const BVMeChatroomUIModel::Ptr& room, double date,
                          std::function<void(const Records& records)> completion);
  // Blocking form of the same list: never on the GUI thread.
  static Records loadDetailMessagesNow(const BVMeChatroomUIModel::Ptr& room, double date);

  // One record; null for an album without photos. `chat` is the room (ChatRoom) or the group
  // (GroupInfo) by `isGroup`.
  static Record createDetailUIModel(const Item& message, bool isGroup, const std::shared_ptr<void>& chat);
  static void checkThumbKey(BVMeDetailMessageUIModel& record, const MessageProtocol& message);
  static void checkHTMLMessage(BVMeDetailMessageUIModel& record, const MessageProtocol& message);
  // The message a summary record wraps, and its adapter.
  static Item messageOf(const BVMeDetailMessageUIModel& record);
  static std::shared_ptr<MessageAdapter> adapterOf(const BVMeDetailMessageUIModel& record);
  static std::shared_ptr<AlbumMedia> albumMediaAt(const BVMeDetailMessageUIModel& record, size_t index);
  // The start and end (exclusive) of the local calendar day holding `date`.
  static std::pair<double, double> dayBounds(double date);

  // --- Questions (quick reads; an album photo is asked as such) ---
  // The stored message with the item's global id that is still shown; null when none.
  static Item isMessageExist(const Item& item);
  static bool canCopyMessage(const Item& item);
  static bool canKeepMessage(const Item& item);
  static bool canUnKeepMessage(const Item&) { return true; }
  static bool canOpenFileMessage(const Item& item);
  static bool canViewLargeMessage(const Item& item);
  static bool canOpenLinkMessage(const Item& item, const QString& detail);
  static bool canForward(const Item&) { return true; }
  static bool canSaveToDevice(const Item& item);

  // --- Actions ---
  void onCopyWithData(const Item& item);
  void onKeepWithData(const Item& item);
  void doKeepLastMessage();
  void onDeleteWithData(const Item& item);
  // `done` (optional) runs on the main queue once the copy and the row's update are in, with
  // the destination (null when nothing was saved).
  void onSaveToDeviceWithData(const Item& item, std::function<void(const QString& path)> done = {});
  void onOpenFileWithData(const Item& item);

  // --- Avatars (completions on the main queue) ---
  void getGroupImage(qint64 groupId, const QString& photoKey, const QSize& viewSize, const QString& groupName,
                     ImageCompletion completion);
  void getAvatarImage(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                      ImageCompletion completion);

  // The safe box's keep step (build the item, store it, tell the views, upload): registered by
  // the safe box. Until then a keep is logged and nothing is kept.
  using KeepStep = std::function<void(const Item& item, const QString& accountName)>;
  static void setKeepStep(KeepStep step);
  static bool hasKeepStep();

 private:
  void runKeepStep(const Item& item);

  // Background work holds this weakly: once the model is gone it completes nothing.
  std::shared_ptr<int> alive_;
};
