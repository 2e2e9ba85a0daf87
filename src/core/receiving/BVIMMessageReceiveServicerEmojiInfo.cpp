/*
 * Counts records per reaction value and replaces the former table in one step; before the first
 * set-up, allRecordEmpty answers false.
 */
#include "core/receiving/BVIMMessageReceiveServicerEmojiInfo.h"

#include "core/rooms/FeedbackMessage.h"

void BVIMMessageReceiveServicerEmojiInfo::setupEmojiInfoWithFeedbackMessage(
    const QList<std::shared_ptr<FeedbackMessage>>& records) {
  EmojiTable table;
  for (const auto& record : records) {
    if (!record) continue;
    const QString key = QString::number(record->feedback_value.value_or(0));
    // Values 1, 1 and 3 give {"1": 2, "3": 1}.
    table[key] = table.value(key) + 1;
  }
  emojiInfo_ = std::move(table);
}

bool BVIMMessageReceiveServicerEmojiInfo::allRecordEmpty() const {
  return emojiInfo_ && emojiInfo_->isEmpty();
}
