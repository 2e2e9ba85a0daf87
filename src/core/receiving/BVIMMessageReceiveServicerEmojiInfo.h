#pragma once
// The reaction summary of one message as the receive servicer rebuilds it: how many reaction
// records carry each reaction value.
#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

class FeedbackMessage;

class BVIMMessageReceiveServicerEmojiInfo {
 public:
  // Reaction value as decimal text -> number of records with that value; nullopt until set up.
  using EmojiTable = QMap<QString, qint64>;

  const std::optional<EmojiTable>& emojiInfo() const { return emojiInfo_; }
  void setEmojiInfo(std::optional<EmojiTable> info) { emojiInfo_ = std::move(info); }

  // Replaces the table by the counts of the records' values (a record without a value counts
  // under "0").
  void setupEmojiInfoWithFeedbackMessage(const QList<std::shared_ptr<FeedbackMessage>>& records);
  // True when the table is set up and holds no entry.
  bool allRecordEmpty() const;

 private:
  std::optional<EmojiTable> emojiInfo_;
};
