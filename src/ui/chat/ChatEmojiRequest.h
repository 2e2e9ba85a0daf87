#pragma once
// What a chat view's emoji window is opened with, from the reaction picker's more-emoji button.
#include <QString>
#include <functional>
#include <optional>

#include "ui/cells/IMFeedbackEmoji.h"

namespace chatemoji {

// The catalogue, the recently used emoji (absent when none), the message reacted to (the user's
// current value, its global id, whether the chat is a group, the room's id, the owner of the
// user's reaction) and what to do once an emoji was sent.
struct EmojiCollectionRequest {
  cells::CatalogueEmojiList emojiResource;
  std::optional<cells::CatalogueEmojiList> recentUsedEmojiResource;
  qint64 selectedEmojiIndex = -1;
  std::optional<qint64> feedbackGlobalID;
  bool isGroup = false;
  std::optional<qint64> chatRoomID;
  QString feedbackMsgOwner;
  std::function<void()> emojiSentCompletion;
};

}  // namespace chatemoji
