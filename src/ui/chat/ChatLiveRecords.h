#pragma once
// The record a message notification of the engine carries, whichever record pointer it was
// posted as (the message hub posts MessageProtocol; other posters their own classes).
#include <QVariant>
#include <memory>

class MessageProtocol;

namespace chatrows {

// A message, group message or album photo; null for anything else.
std::shared_ptr<MessageProtocol> recordOf(const QVariant& value);

}  // namespace chatrows
