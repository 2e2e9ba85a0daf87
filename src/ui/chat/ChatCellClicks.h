#pragma once
// What both chat views do alike when a message cell is clicked: the expired-file alert, the video
// download steps, ticking a row in select mode, and the user's own reaction on a message. The
// views supply the transfers and apply the outcome to their own rows.
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/foundation/NotificationNames.h"
#include "ui/cells/RichText.h"

class IMMessageUIModel;
class MessageProtocol;

namespace chatcells {

// Interface-text keys of the clicks.
extern const QString kFileExpiredTitleKey;
extern const QString kFileExpiredSubtitleKey;
extern const QString kStorageAlertKey;
extern const QString kSelectLimitKey;
extern const QString kUnableToForwardKey;
// Notifications posted.
using foundation::kPopupNormalAlertNotification;
using foundation::kSelectGalleryItemNotification;
using foundation::kVideoDownloadProgressNotification;
// Free space a video download needs beyond its size.
inline constexpr quint64 kVideoDiskReserve = 4096;
// Most items a kanban card or a post takes.
inline constexpr int kMaxSelectForCardOrPost = 10;
// Days a message's files are kept for forwarding.
inline constexpr int kFileAliveDays = 30;

// Cancelling and starting transfers; each view fills in its own managers' defaults.
struct Transfers {
  std::function<void(const std::shared_ptr<MessageProtocol>& record)> userCancelUploadChat;
  std::function<void(const std::shared_ptr<MessageProtocol>& record)> userCancelDownloadChat;
  // (path or empty, state, message); any thread.
  using PhotoDone = std::function<void(const QString& path, qint64 state, const QString& message)>;
  std::function<void(const std::shared_ptr<MessageProtocol>& record, PhotoDone done)> downLoadPhoto;
  // progress (received, total) on the main queue; failed on any thread.
  std::function<void(const std::shared_ptr<MessageProtocol>& record,
                     std::function<void(qint64 received, qint64 total)> progress, std::function<void()> failed)>
      downLoadVideo;
  std::function<quint64()> freeDiskSpace;
  // Opens a local file with its default application; a file that would run a program is shown in
  // its folder instead.
  std::function<void(const QString& path)> openFile;
};
// The parts every view shares (free space, opening a file) where `t` leaves them empty.
void fillCommonTransfers(Transfers& t);
// Photo and video downloads through the message hub's data handler where `t` leaves them empty.
void fillHubDownloads(Transfers& t);
// A field a test gives replaces the default; an empty one keeps it.
template <typename F>
void take(F& field, F& given) {
  if (given) field = std::move(given);
}
// `take` for each of the named fields of a struct of calls.
template <typename S, typename... F>
void takeFields(S& into, S& given, F S::*... fields) {
  (take(into.*fields, given.*fields), ...);
}
void takeTransfers(Transfers& into, Transfers& given);
// The calls a view's clicks make: made by `makeDefaults` on first use, replaced by tests.
template <typename Calls, Calls (*makeDefaults)()>
Calls& callsStore() {
  static Calls calls = makeDefaults();
  return calls;
}

// The expired-file alert: bold title and subtitle on two centred lines.
RichText expiredFileAlertText();
// Through the main window ("MainVCPopupNormalAlert" {"msg"}).
void postNormalAlert(const QVariant& message);

// A picture download's failure state: only the service's definitive answers (3, 5, 403) mean the
// picture is gone for good; anything else (no network, a time-out, a server error) is told and
// leaves the message as it is, to try again.
bool photoDefinitivelyExpired(qint64 state);
// The alert text of a failed request: no network, a time-out, or the unknown error with its code.
QString networkFailureText(qint64 code);

// Marks a stored record's payload "expired" = 1, writes it and announces it as changed (type 1).
// `stored` is the record read afresh (hidden ones too). Blocking: never on the GUI thread.
void markPhotoExpired(const std::shared_ptr<MessageProtocol>& stored);

// The message a click jumps to: the shown message with the global id (one-to-one or group
// table), else, for a text, a shown album photo in the read-only pool of `poolAccount`.
// Blocking: never on the GUI thread.
struct Quoted {
  std::shared_ptr<MessageProtocol> record;
  bool photo = false;
};
Quoted readQuoted(qint64 globalId, bool fromText, bool group, const QString& poolAccount);

// A click on a video: cancels its transfer, opens its file, or starts its download (after the
// free-space check, with progress posted under its key and the expired-file alert on failure
// while `guard` lives). True when a download started (the view shows the transfer on its rows).
bool clickVideo(const Transfers& t, const std::shared_ptr<MessageProtocol>& record, const QUrl& fileURL,
                bool downloading, bool ownFromThisDevice, QObject* guard);

// A click on a row's select box. `photos`: an album row's photos (empty for other rows);
// `imageLoaded`: false only for a picture row whose picture is not loaded yet.
enum class Tick { Removed, Added, Refused, OverLimit };
Tick tickRow(QList<std::shared_ptr<MessageProtocol>>& selectObjects, const IMMessageUIModel& row, bool album,
             const QList<std::shared_ptr<MessageProtocol>>& photos, qint64 selectMode, bool imageLoaded);

// The user's newest reaction on a message: its value (-1: none) and owner (null: none).
struct OwnReaction {
  int value = -1;
  QString owner;
};
// Reads the reactions of `globalId`, one per member, newest first, in the read-only pool of
// `poolAccount`. Blocking: never on the GUI thread.
OwnReaction readOwnReaction(const QString& poolAccount, qint64 globalId, const QString& me, bool group);
// The owners of the reactions of `globalId`, one per member, newest first. Blocking.
QStringList readReactionOwners(const QString& poolAccount, qint64 globalId, bool group);

}  // namespace chatcells
