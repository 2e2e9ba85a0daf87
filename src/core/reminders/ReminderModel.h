#pragma once
// The reminder page's view model. It asks the service which days of a month carry reminders,
// lists one day's reminders as reminder records (the conversation, the message's text or media
// and the reminding times), deletes a reminder, gives a conversation's avatar and finds the
// stored message a reminder points to. It keeps no state between calls.
//
// Files of this class:
//   ReminderModel.cpp         the service calls: month overview, day list, delete
//   ReminderModelRecords.cpp  the records: stored message lookup, conversations, texts, avatars
//
// The calls are made on the main queue; their completions run on the service client's
// background queue, where the records are built (database reads block there, never on the GUI
// thread). Callers move to the main queue before they touch a view.
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/foundation/DNMRBaseModel.h"

class MessageProtocol;

class ReminderModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  // One reminder as the page shows it: the keys of reminderrecord (ReminderRecord.h), in the form
  // the Me window's rows group and draw (ReminderUIData).
  using Record = QJsonObject;
  using Records = std::vector<Record>;
  using ImageCompletion = std::function<void(const QImage& image)>;
  // A named picture of the application's images (the personal hideout's avatar).
  using NamedImageLoader = std::function<QImage(const QString& name)>;

  explicit ReminderModel(QObject* parent = nullptr);

  // Days (seconds since 1970, each the local midnight the service names) of the month holding
  // `date`. Always completes, with an empty list after a failure, which the error callback shows.
  void getMonthReminderOverViewByDate(double date, std::function<void(const QList<double>& days)> completion);
  // The reminders of the day holding `date`, in the service's order; entries that name no
  // conversation are left out. Always completes; empty after a failure.
  void getReminderListByDate(double date, std::function<void(const Records& records)> completion);
  // Deletes one reminder. Always completes: (true, null text) or (false, the text to show); the
  // error callback is not used.
  void deleteReminderListWithUUID(const QString& uuid, std::function<void(bool ok, const QString& message)> completion);

  // {"Text", "ImageKey"} of a message of `msgType` with its payload.
  static QJsonObject messageContent(int msgType, const QJsonObject& mediaInfo);
  // One service reminder as a record; an empty map when the entry is dropped. Reads and writes
  // the signed-in account's database: never on the GUI thread.
  static Record recordForReminder(const QJsonObject& reminder);
  // The stored, shown message of a global id: a one-to-one message, a group message or an album
  // photo, in that order; null when none. Blocks on the database: never on the GUI thread.
  static std::shared_ptr<MessageProtocol> getMessageChatObject(qint64 globalId);

  // Avatars through the avatar loader; the completion may run more than once (the initials
  // first, the photo later) and always on the main queue. An empty name calls nothing; a name
  // beginning with "#" (the personal hideout) gets the named image "icon_contacts_personal".
  void getAvatarImage(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                      ImageCompletion completion);
  void getGroupImage(qint64 groupId, const QString& photoKey, const QSize& viewSize, const QString& groupName,
                     ImageCompletion completion);

  // The named-image source of the interface (registered by the Me window's wiring). Until set,
  // the hideout's avatar completes with a null image and the view keeps what it shows.
  static void setNamedImageLoader(NamedImageLoader loader);

  // The service's "offset": seconds from GMT in whole hours, halves away from zero (+5:30 is 6,
  // -3:30 is -4).
  static qint64 utcOffsetHours(int secondsFromGmt);
};
