#pragma once
// One row of a message's read information: a member, and that member's newest reaction to the
// message when there is one; and what the read-info model tells its panel about reactions.
#include <QMap>
#include <QString>
#include <memory>

#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackMessage.h"

class MessageReadInfoDataModel {
 public:
  // The row of the contact with its reaction (none: no reaction); copies the contact's name
  // (its search key), account name and avatar key.
  static std::shared_ptr<MessageReadInfoDataModel> initWithContact(const ContactPtr& contact,
                                                                   const FeedbackMessagePtr& feedback);

  ContactPtr contact;
  FeedbackMessagePtr feedbackMsg;  // null: no reaction
  QString displayName;
  QString accountName;
  QString photoKey;

  // Whether the row carries a reaction that still stands (value above 0 and not taken back).
  bool hasLiveFeedback() const;
};
using MessageReadInfoDataModelPtr = std::shared_ptr<MessageReadInfoDataModel>;

class MessageReadInfoDataModelDelegate {
 public:
  virtual ~MessageReadInfoDataModelDelegate() = default;
  // The reacting accounts per reaction value (the value written as text), counted by the rule the
  // message's stored reaction summary is kept by. Called on the model's background queue.
  virtual void transferUpdatedFeedbackInfo(const QMap<QString, qint64>& feedbackInfo) = 0;
};
