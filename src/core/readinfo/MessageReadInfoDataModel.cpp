/*
 * Builds a row by copying the contact's texts next to the reaction, and judges from the stored
 * value whether that reaction still stands.
 */
#include "core/readinfo/MessageReadInfoDataModel.h"

namespace {
// The value of a reaction taken back.
constexpr int kFeedbackValueWithdrawn = 4;
}  // namespace

MessageReadInfoDataModelPtr MessageReadInfoDataModel::initWithContact(const ContactPtr& contact,
                                                                      const FeedbackMessagePtr& feedback) {
  auto row = std::make_shared<MessageReadInfoDataModel>();
  row->contact = contact;
  row->feedbackMsg = feedback;
  // Without a contact the row is still made, with its three texts left empty.
  if (contact) {
    row->displayName = contact->searchKey();
    row->accountName = contact->accountName;
    row->photoKey = contact->photoKey;
  }
  return row;
}

bool MessageReadInfoDataModel::hasLiveFeedback() const {
  if (!feedbackMsg || !feedbackMsg->feedback_value) return false;
  // For example 3 stands, while 0, 4 and a missing value do not.
  const int value = *feedbackMsg->feedback_value;
  return value > 0 && value != kFeedbackValueWithdrawn;
}
