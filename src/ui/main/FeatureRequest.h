#pragma once
// What the main window hands a feature window's content when it opens or updates it: the
// request's arguments, as the main window read them from the asking notification or button. Each
// window kind fills only its own fields; the others keep their defaults.
#include <QList>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/chatlist/ChatListRow.h"

class MessageProtocol;

namespace mainview {

struct FeatureRequest {
  // Moment: the person whose feed shows; nullopt for the user's own feed.
  std::optional<qint64> targetID;
  // Sticker store: the set whose detail opens on the first page; nullopt leaves the store as it is.
  std::optional<qint64> stickerSetID;

  // Kanban of a room and card: the room id text (a group id, or two user ids joined by "-").
  QString roomId;
  // Card: its list (1 when the request names none), its id (nullopt for a new card), the text
  // that goes into its title or into its description, and the files to attach.
  qint64 boardId = 1;
  std::optional<qint64> cardId;
  QString titleNeedFill;
  QString contentNeedFill;
  QVariantList preFiles;

  // Gallery: the room, its photo messages (shown rows of types 2 and 9), the largest size of the
  // main image (when the content is made), whether it shows its menu page (nullopt: as it is),
  // and the chosen item's index in `photos` (-1: not among them; nullopt: nothing chosen).
  std::optional<chatlist::ChatListRow> room;
  QList<std::shared_ptr<MessageProtocol>> photos;
  QSize mainImgViewMaxSize;
  std::optional<bool> needShowMenuPage;
  std::optional<qsizetype> selectedIndex;

  // Safe-box password prompt: the server's key-backup reply ("encrypted_key", "password_hash",
  // "last_create_time"), and what follows a right password and a wrong one (with its text).
  QVariantMap backupKey;
  std::function<void()> success;
  std::function<void(const QString& text)> wrong;
};

// The three answers the account's safe-box servicer gives the main window.
struct SafeboxCallbacks {
  // On the main queue: the server holds a key backup the local key does not match; the argument
  // is the backup-key reply.
  std::function<void(const QVariantMap& backupKey)> onSafeboxNeedPassword;
  // On the main queue: the server holds no backup of the key.
  std::function<void()> onSafeboxNeedSync;
  // Any thread: the kept-item list arrived and the safe box can be shown.
  std::function<void()> onSafeboxWindowShow;
};

}  // namespace mainview
