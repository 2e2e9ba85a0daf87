#pragma once
// The view model of a conversation's own settings on this device: read receipts, mute, the
// wallpaper preview and the message delete timer. A new delete timer is stored in the record,
// noted in the chat by a local notice, applied to the stored messages (older ones cleared, newer
// ones given a due date) and queued as a chat-room clear job for the service.
//
// GUI thread, except the static operations marked as blocking: those wait for the account's
// database and run on a background queue (the model itself sends them there).
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "core/foundation/DNMRBaseModel.h"
#include "core/groupsettings/ChatroomSettingRoom.h"

class Contact;
class GroupInfo;

class AnonymousChatroomSettingModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit AnonymousChatroomSettingModel(QObject* parent = nullptr);
  ~AnonymousChatroomSettingModel() override;

  ChatroomSettingRoom room;
  // The delegate's one operation: the conversation's wallpaper (a null image: none).
  std::function<void(const QImage& image)> didLoadWallpaper;

  // Not noRead of the record; false without a conversation. Setting it stores and writes noRead.
  bool isSendRead() const;
  void setIsSendRead(bool sendRead);
  bool isMute() const;
  void setIsMute(bool mute);

  // Stores the delete time (seconds) in the record, writes the notice, applies it to the stored
  // messages and queues the clear job, then posts "D_NOTIFICATION_UPDATE_DELETE_TIME" and calls
  // `done`, both on the GUI thread. Nothing without a conversation.
  void updateDeleteTime(qint64 seconds, std::function<void()> done = {});

  // Blocking. Clears the messages at or before now (network clock) minus the delete time, gives
  // the later ones their due date and queues the chat-room clear job carrying that cut-off.
  static void updateContactDeleteTime(const std::shared_ptr<Contact>& contact, qint64 seconds);
  static void updateGroupDeleteTime(const std::shared_ptr<GroupInfo>& group, qint64 seconds);
  // Blocking. Writes the delete-time notice into the chat and hands it to the chat view.
  static void addDeleteTimeNotice(const std::shared_ptr<Contact>& contact, qint64 seconds);
  static void addDeleteTimeNotice(const std::shared_ptr<GroupInfo>& group, qint64 seconds);

  // Finds the conversation's wallpaper and hands it to didLoadWallpaper; nothing when it has none
  // or it cannot be read.
  void loadBackgroundImage();
  // The image of a built-in wallpaper name (the interface's image library; set once at start).
  static void setNamedImageLoader(std::function<QImage(const QString& name)> loader);

  // The cut-off time in milliseconds the clear job carries for a delete time at `nowSeconds`:
  // now minus the delete time, or the keep-forever mark for keeping forever.
  static qint64 clearJobTimeMs(double nowSeconds, qint64 seconds);
};
