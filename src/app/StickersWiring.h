#pragma once
// The sticker work meets the chat views: the pages of every chat view's sticker window (picker,
// store) and the sticker servicer's answers it asks for, registered once for all kinds; and
// sending a sticker chosen in a one-to-one or group chat. Registered once at start on the GUI
// thread.

#include <QJsonObject>
#include <functional>
#include <optional>

#include "ui/chat/ChatRowItems.h"

class QWidget;

namespace app {

void installStickerPicker();
// A new sticker store; its back button runs `back`.
QWidget* makeStoreContent(std::function<void()> back);
// A picked sticker as a message carries it ({"productId", "stickerId", "name"}); none without set
// or id.
std::optional<QJsonObject> stickerPayload(const imrowitems::RowSticker& sticker);

}  // namespace app
