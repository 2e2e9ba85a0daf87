#pragma once
// A kanban card made of chosen messages, for every chat view: their texts (and photo captions)
// become the card's text, one line each, and their photos, videos, files and voice notes its
// attachments, in the order chosen. A photo whose file is not here yet is downloaded first; one
// that cannot be downloaded is told ("msg_file_expired_subtitle") and left out. The result goes to
// the main window as "D_NOTIFICATION_SHOW_KANBAN" and then "D_NOTIFICATION_KEEP_NAME_SHOW_CARD",
// which open the room's kanban and a new card prefilled with it.
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class MessageProtocol;

namespace chatkanban {

using Record = std::shared_ptr<MessageProtocol>;

struct Prefill {
  QString text;
  // A photo as its QImage, a video as its file URL, a file or voice note as
  // {"url": file URL, "file_name": name}.
  QVariantList files;
};

// Reads the records' files (blocking: never on the GUI thread). A photo whose file is missing adds
// nothing.
Prefill prefillOf(const QList<Record>& records);

// The prefill as the main window takes it: {"D_SHOW_KANBAN_ROOM_ID", "D_SHOW_KANBAN_PRE_TEXT",
// "D_SHOW_KANBAN_PRE_FILES"}.
QVariantMap requestOf(const QString& roomId, const Prefill& prefill);

// Called on the GUI thread; returns at once. `alert` (GUI thread) shows a failed photo download.
// Nothing is posted without a room id or when no record is left.
void createCardByChats(const QString& roomId, const QList<Record>& records, std::function<void(const QString&)> alert);

}  // namespace chatkanban
