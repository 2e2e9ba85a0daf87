#pragma once
// What the emoji picker takes from the reaction side of the chat views: the keyword search over
// the catalogue and the reaction sender. Registered once (EmojiCollectionViewController::
// setServices); an unset service is logged and does nothing.
#include <QJsonObject>
#include <QString>
#include <functional>

#include "core/emoji/EmojiResourceDataModel.h"

namespace emojipicker {

struct Services {
  // Finds the records of `catalogue` matching `text` and hands them to `onSearchEmojiEnd`.
  std::function<void(const QString& text, const EmojiResourceList& catalogue,
                     std::function<void(const EmojiResourceList& matches)> onSearchEmojiEnd)>
      searchEmoji;
  // Hands the reaction payload to the group (isGroup, the group id) or one-to-one (the room id)
  // sender, then calls `onSendEmojiFeedbackEnd`.
  std::function<void(bool isGroup, qint64 chatRoomID, const QJsonObject& feedbackInfo,
                     std::function<void()> onSendEmojiFeedbackEnd)>
      sendEmojiFeedback;
};

}  // namespace emojipicker
