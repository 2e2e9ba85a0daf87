#pragma once
// The record a message notification of the engine carries, whichever record pointer it was
// posted as (the message hub posts MessageProtocol; other posters their own classes).
#include <QString>
#include <QVariant>
#include <memory>

class MessageProtocol;

namespace chatrows {

// A message, group message or album photo; null for anything else.
std::shared_ptr<MessageProtocol> recordOf(const QVariant& value);

}  // namespace chatrows

// The engine's message-update notification: the keys of its values and its kinds of update
// (MSG_UPDATE_TYPE), which every chat view reads alike.
namespace msgupdate {

extern const QString kTypeKey;
extern const QString kChatKey;
extern const QString kUpdateIdKey;
inline constexpr int kNew = 0;
inline constexpr int kChanged = 1;
inline constexpr int kRemoved = 2;
inline constexpr int kRoom = 4;

}  // namespace msgupdate
