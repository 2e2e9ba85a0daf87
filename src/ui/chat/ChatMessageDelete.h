#pragma once
// The steps of deleting messages that every kind of chat view takes alike: a message hidden (or
// kept as a removed-message notice), an album photo hidden, the user's other devices told of a
// delete for the user alone, and the rows brought back when a delete for everyone could not be
// stored. The view decides which records take which step.
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class BaseMessageViewController;
class MessageProtocol;

namespace chatdelete {

// Off the GUI thread. A one-to-one or group message hidden, or, with `showRemoved`, kept visible
// as a removed message and handed to the live updates. An album photo hidden (its album message
// with it once no photo is left), unless `showRemoved`: the album then shows it as removed.
void hideRecord(const std::shared_ptr<MessageProtocol>& record, bool showRemoved, const QString& account);
// The global id a delete for the user alone takes to the user's other devices: only what the
// server holds (not expired, not still sending), never call records; a photo: its own.
std::optional<qint64> forMeGlobalId(const MessageProtocol& record);
// Off the GUI thread. The delete-sync job of the room (a peer's name or a group id), stored for
// the next run when the account has no web servicer now.
void syncDeleteForMe(const QString& roomName, bool isGroup, const QList<qint64>& globalIds, const QString& account);
// GUI thread. A delete for everyone that could not be stored: the user is told, and the messages
// `read` still finds shown (read off the GUI thread by record id) get their rows back.
using ShownReader = std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)>;
void deleteForAllFailed(BaseMessageViewController& view, const QList<qint64>& chatIds, ShownReader read);

}  // namespace chatdelete
