// The posts side list's rules and reads without widgets: room ids, the window's frame, newness,
// pending notes and the presets a post or album made of messages starts with.
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/MessageProtocol.h"
#include "core/foundation/MiscUtil.h"
#include "core/posts/PostFile.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"
#include "ui/chat/ChatPostList.h"

namespace chatposts {

// Compares the ids as numbers, so both sides of a chat build the same text: 12 and 7 give "7-12"
// whichever of them is the own id. With `hideout` the peer id is ignored and own id 12 gives
// "12-12".
QString oneToOneRoomId(qint64 ownId, qint64 peerId, bool hideout) {
  if (hideout) return platform::stringWithFormat("%@-%@", ownId, ownId);
  return peerId < ownId ? platform::stringWithFormat("%@-%@", peerId, ownId)
                        : platform::stringWithFormat("%@-%@", ownId, peerId);
}

// The left edge stays and the width changes. From x = 280 on, the full 280 is added without
// looking at the screen. Left of that the width is capped: x = 100 and width 1000 on a 1200-wide
// screen give min(1280, 1100) = 1100.
QRect frameWithPanel(const QRect& frame, int screenWidth) {
  QRect grown = frame;
  const int width = frame.x() >= kPanelWidth ? frame.width() + kPanelWidth
                                             : std::min(frame.width() + kPanelWidth, screenWidth - frame.x());
  grown.setWidth(width);
  return grown;
}

// `viewWidth` includes the open panel, so 280 is taken off before comparing with the minimum. A
// 700-wide view leaves 420 for the chat and lacks 82: a 900-wide frame at x = 200 becomes 982 on a
// 1920-wide screen.
QRect frameFittingPanel(const QRect& frame, int viewWidth, int screenWidth) {
  const int lacking = kMinChatWidth - (viewWidth - kPanelWidth);
  if (lacking <= 0) return frame;
  QRect grown = frame;
  // The inner min stops at the screen's right edge. The outer max keeps the present width when the
  // frame already reaches past that edge, where the min alone would narrow it.
  grown.setWidth(std::max(frame.width(), std::min(frame.width() + lacking, screenWidth - frame.x())));
  return grown;
}

QRect frameWithoutPanel(const QRect& frame) {
  QRect shrunk = frame;
  shrunk.setWidth(std::max(0, frame.width() - kPanelWidth));
  return shrunk;
}

// Creation and read times are compared in milliseconds, while `now` is in seconds. A post read in
// the very millisecond of its creation counts as read.
bool isNewPost(std::optional<qint64> createTimeMs, std::optional<qint64> readTime, double now) {
  // A missing creation time becomes 0, the start of 1970, so with a present-day `now` the post
  // fails the age test and is not new.
  const qint64 created = createTimeMs.value_or(0);
  // Whole seconds of the creation time, as a date.
  const double createdAt = static_cast<double>(created / 1000);
  if (MiscUtil::daysBetweenDate(createdAt, now) > kNewPostDays) return false;
  return !readTime || *readTime < created;
}

std::optional<QList<filetransfer::CreatingNotePtr>> readCreatingNotes(database::Connection& db, const QString& roomId,
                                                                      const QString& type) {
  using filetransfer::CreatingNote;
  using filetransfer::CreatingNoteFile;
  database::ResultSet rows = db.executeQuery(QStringLiteral("SELECT * FROM Note WHERE room_id = ?"), {roomId});
  bool any = false;
  QList<filetransfer::CreatingNotePtr> kept;
  while (rows.next()) {
    // Set before the type filter. A room whose only pending note is an album gives an empty list
    // for the post type, not nullopt, which is kept for a room without any row.
    any = true;
    const qint64 localNoteId = rows.longLongIntForColumn(QStringLiteral("local_note_id"));
    QList<filetransfer::CreatingNoteFilePtr> files;
    // Runs once per note while the outer result is still open, so the two results need separate
    // variables.
    database::ResultSet fileRows =
        db.executeQuery(QStringLiteral("SELECT * FROM NoteFile WHERE local_note_id = ?"), {localNoteId});
    while (fileRows.next()) {
      auto file = std::make_shared<CreatingNoteFile>();
      file->setDataWithDBResult(fileRows);
      files.append(file);
    }
    fileRows.close();
    auto note = std::make_shared<CreatingNote>();
    // Reads the note from the outer result's current row, so it has to come before the next
    // `rows.next()`.
    note->setDataWithDBResult(rows, files);
    if (type == kTypeAll || note->type == type) kept.append(note);
  }
  rows.close();
  if (!any) return std::nullopt;
  return kept;
}

bool deleteCreatingNote(database::Connection& db, qint64 localNoteId) {
  // Both results are stored before they are combined, so the note's delete runs even when the one
  // for its files failed. Writing the calls directly around && would skip it.
  const bool files = db.executeUpdate(QStringLiteral("DELETE FROM NoteFile WHERE local_note_id = ?"), {localNoteId});
  const bool note = db.executeUpdate(QStringLiteral("DELETE FROM Note WHERE local_note_id = ?"), {localNoteId});
  return files && note;
}

namespace {

// A media-folder file named by the payload, when it is there.
QString mediaFile(const QJsonObject& payload, const QString& key) {
  // A missing key or a value that is not a string reads as empty and ends in the empty path, which
  // callers take as "no file".
  const QString name = payload.value(key).toString();
  if (name.isEmpty()) return {};
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

// Each line keeps its own line end, the last one too: "a" and "b" become "a\nb\n". Empty lines add
// nothing.
void appendLine(QString& text, const QString& line) {
  if (line.isEmpty()) return;
  text += line + QLatin1Char('\n');
}

}  // namespace

// Medias and files each keep the order of the records, but the order between the two lists is
// lost. Records of other types add nothing.
PostPresets presetsOf(const QList<std::shared_ptr<MessageProtocol>>& records) {
  PostPresets presets;
  for (const auto& record : records) {
    if (!record) continue;
    // Without a payload the lookups below find nothing, so the record is passed over without a
    // special case.
    const QJsonObject payload = record->txtDict().value_or(QJsonObject());
    switch (record->messageType.value_or(-1)) {
      case MessageProtocol::kTypeVideo:
        if (const QString path = mediaFile(payload, QStringLiteral("video_path")); !path.isEmpty())
          presets.medias << QVariant::fromValue(posts::PostFile::initWithLocalURL(QUrl::fromLocalFile(path)));
        break;
      case MessageProtocol::kTypeFile: {
        // A file needs both its path on disk and its display name; with either missing it is left
        // out.
        const QString path = mediaFile(payload, QStringLiteral("file_path"));
        const QString name = payload.value(QStringLiteral("file_name")).toString();
        if (!path.isEmpty() && !name.isEmpty())
          presets.files << QVariantMap{{QStringLiteral("url"), QUrl::fromLocalFile(path)},
                                       {QStringLiteral("file_name"), name}};
        break;
      }
      case MessageProtocol::kTypeVoice:
        if (const QString path = mediaFile(payload, QStringLiteral("voice_path")); !path.isEmpty())
          presets.files << QVariantMap{{QStringLiteral("url"), QUrl::fromLocalFile(path)},
                                       {QStringLiteral("file_name"), payload.value(QStringLiteral("voice_path"))}};
        break;
      case MessageProtocol::kTypeImage: {
        const QString path = mediaFile(payload, QStringLiteral("image_path"));
        // The picture is decoded here, so a file that is there but can't be read as an image is
        // left out as well.
        const QImage image = path.isEmpty() ? QImage() : QImage(path);
        if (!image.isNull()) presets.medias << QVariant::fromValue(posts::PostFile::initWithLocalImage(image));
        // Outside the image test on purpose: the caption is kept even when the picture is missing.
        appendLine(presets.text, payload.value(QStringLiteral("msg")).toString());
        break;
      }
      case MessageProtocol::kTypeText:
        appendLine(presets.text, payload.value(QStringLiteral("msg")).toString());
        break;
      default:
        break;
    }
  }
  return presets;
}

}  // namespace chatposts
