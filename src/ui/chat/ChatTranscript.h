#pragma once
// The plain-text transcript that copying several messages at once puts on the clipboard: one
// line per message ("HH:mm name text") under a line for each new day, in the device's time zone.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class MessageProtocol;

namespace chattranscript {

// Row records (album photos and nulls are skipped), ordered by server time to the second (a
// stable order within one second). `senderName` answers the name shown for a sender.
QString copiedText(const QList<std::shared_ptr<MessageProtocol>>& objects,
                   const std::function<QString(const QString& sender)>& senderName);

}  // namespace chattranscript
