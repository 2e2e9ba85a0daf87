/*
 * Carries out what a click on a message cell asks for and reports the outcome, leaving the rows to
 * the calling view. Transfers, disk checks and file opening go through the replaceable calls in
 * Transfers, which must be set before clickVideo runs, since it does not test them for empty.
 * Alerts and download progress leave as notifications. The selection lives in the caller's list,
 * which tickRow edits in place.
 */
#include "ui/chat/ChatCellClicks.h"

#include <QJsonObject>
#include <QPointer>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessageProtocol.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/rooms/FeedbackMessage.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace chatcells {

namespace {

QFont alertFont(bool bold) {
  QFont font;
  font.setPixelSize(15);
  font.setBold(bold);
  return font;
}

// A null record never counts as contained, so tickRow takes a row without a record for an addition
// and then refuses it.
bool contains(const QList<std::shared_ptr<MessageProtocol>>& list, const std::shared_ptr<MessageProtocol>& record) {
  return record && list.contains(record);
}

// The block fills a local by reference, so this relies on inDatabase running it before returning.
// A missing pool gives an empty list, which callers cannot tell from a message without reactions.
QList<FeedbackMessagePtr> reactionsOf(const QString& poolAccount, qint64 globalId, bool group) {
  QList<FeedbackMessagePtr> rows;
  const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(poolAccount);
  if (!pool) return rows;
  pool->inDatabase([&](database::Connection& db) {
    rows =
        group ? FeedbackGroupMessge::readWithDB(db, globalId, false) : FeedbackMessage::readWithDB(db, globalId, false);
  });
  return rows;
}

}  // namespace

void fillCommonTransfers(Transfers& t) {
  if (!t.freeDiskSpace) t.freeDiskSpace = [] { return MiscUtil::getFreeDiskspace(); };
  if (!t.openFile) t.openFile = [](const QString& path) { filelaunch::openOrReveal(path); };
}

void fillHubDownloads(Transfers& t) {
  if (!t.downLoadPhoto)
    t.downLoadPhoto = [](const std::shared_ptr<MessageProtocol>& r, Transfers::PhotoDone done) {
      // The hub is looked up at each click, not when the default is filled in. Without one, `done`
      // runs at once on the caller's thread with state 0, which photoDefinitivelyExpired does not
      // count as expired.
      const auto hub = filetransfer::DataTransferHandler::hubHandler();
      if (!hub) return done(QString(), 0, QStringLiteral("no transfer hub"));
      hub->downLoadPhotoByMessageModel(
          r,
          [](qint64 written, qint64 expected) {
            DLogDebug("%f / 100", expected > 0 ? 100.0 * written / expected : 0.0);
          },
          std::move(done));
    };
  if (!t.downLoadVideo)
    t.downLoadVideo = [](const std::shared_ptr<MessageProtocol>& r, std::function<void(qint64, qint64)> progress,
                         std::function<void()> failed) {
      const auto hub = filetransfer::DataTransferHandler::hubHandler();
      if (!hub) return failed();
      hub->downLoadVideoByMessageModel(r, std::move(progress), false, std::move(failed));
    };
}

// Calls are moved out of `given`, so it should not be used afterwards. A field added to Transfers
// has to be listed here too, or a replacement for it is silently ignored.
void takeTransfers(Transfers& into, Transfers& given) {
  takeFields(into, given, &Transfers::userCancelUploadChat, &Transfers::userCancelDownloadChat,
             &Transfers::downLoadPhoto, &Transfers::downLoadVideo, &Transfers::freeDiskSpace, &Transfers::openFile);
}

RichText expiredFileAlertText() {
  RichText text;
  const QColor grey = palette::expiredFileText();
  RichTextRun title;
  title.text = foundation::localized(kFileExpiredTitleKey);
  title.font = alertFont(true);
  title.bold = true;
  title.color = grey;
  RichTextRun subtitle;
  subtitle.text = QStringLiteral("\n") + foundation::localized(kFileExpiredSubtitleKey);
  subtitle.font = alertFont(false);
  subtitle.color = grey;
  text.runs = {title, subtitle};
  return text;
}

void postNormalAlert(const QVariant& message) {
  platform::NotificationCenter::defaultCenter().post(kPopupNormalAlertNotification, {},
                                                     QVariantMap{{QStringLiteral("msg"), message}});
}

bool photoDefinitivelyExpired(qint64 state) {
  return state == 3 || state == 5 || state == 403;
}

// Four codes share the time-out text. Any code not named here keeps its number for the user: 500
// gives the unknown-error text followed by "(500)".
QString networkFailureText(qint64 code) {
  if (code == -1009) return foundation::localized(foundation::textkey::kNoNetwork);
  if (code == -599 || code == -999 || code == -1001 || code == -1005)
    return foundation::localized(foundation::textkey::kTimeout);
  return QStringLiteral("%1 (%2)").arg(foundation::localized(foundation::textkey::kUnknownError)).arg(code);
}

void markPhotoExpired(const std::shared_ptr<MessageProtocol>& stored) {
  if (!stored) return;
  // The other payload keys are kept; a payload that cannot be read as a dictionary is replaced by
  // one holding just the mark.
  QJsonObject payload = stored->txtDict().value_or(QJsonObject());
  payload.insert(QStringLiteral("expired"), 1);
  stored->setText(MiscUtil::dictionaryToString(payload));
  stored->updateText();
  // Announced after updateText, so a listener that reads the record again finds the mark.
  MessageHooks::postMessageUpdateNotification(stored, 1);
}

Quoted readQuoted(qint64 globalId, bool fromText, bool group, const QString& poolAccount) {
  Quoted quoted;
  if (group)
    quoted.record = GroupChat::readByGlobalID(globalId, 1);
  else
    quoted.record = Chat::readByGlobalID(globalId, 1);
  // The album table is asked only when the message table has no match and the click came from a
  // text. Past this line the record is null, so a record found below can only be an album photo,
  // which is what `photo` reports.
  if (quoted.record || !fromText) return quoted;
  if (auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(poolAccount))
    pool->inDatabase([&](database::Connection& db) { quoted.record = AlbumMedia::readByGlobalId(globalId, 1, db); });
  quoted.photo = quoted.record != nullptr;
  return quoted;
}

bool clickVideo(const Transfers& t, const std::shared_ptr<MessageProtocol>& record, const QUrl& fileURL,
                bool downloading, bool ownFromThisDevice, QObject* guard) {
  if (!record) return false;
  // Tested before the file, so a click during a transfer cancels it even when a file URL is
  // already given.
  if (downloading) {
    if (ownFromThisDevice)
      t.userCancelUploadChat(record);
    else
      t.userCancelDownloadChat(record);
    return false;
  }
  if (!fileURL.isEmpty()) {
    t.openFile(fileURL.toLocalFile());
    return false;
  }
  const std::optional<QJsonObject> media = record->txtDict();
  const QString key = media ? media->value(QStringLiteral("video_key")).toString() : QString();
  if (key.isEmpty()) {
    DLogInfo("file not find");
    return false;
  }
  // A non-empty key proves that `media` is set, so it can be dereferenced here. A missing or
  // unreadable size counts as 0, and the clamp keeps a negative one from turning into a huge
  // unsigned number.
  const quint64 size = static_cast<quint64>(
      std::max<qint64>(0, platform::checkedInt64(media->value(QStringLiteral("video_size"))).value_or(0)));
  // A size of 10000 needs 14096 free; exactly that much is enough.
  if (t.freeDiskSpace() < size + kVideoDiskReserve) {
    postNormalAlert(foundation::localized(kStorageAlertKey));
    return false;
  }
  QPointer<QObject> weak(guard);
  t.downLoadVideo(
      record,
      [key](qint64 received, qint64 total) {
        // An unknown total would divide by zero, so nothing is posted for it; otherwise 25 of 100
        // is posted as 0.25.
        if (total <= 0) return;
        const QVariantMap progress{{QStringLiteral("progress"), static_cast<float>(double(received) / double(total))},
                                   {QStringLiteral("download_key"), key}};
        platform::NotificationCenter::defaultCenter().post(kVideoDownloadProgressNotification, progress);
      },
      [weak] {
        // The failure may arrive on any thread. The guard is therefore tested on the main queue,
        // right before the alert, and a view closed in the meantime shows none.
        platform::DispatchQueue::main()->async([weak] {
          if (weak) postNormalAlert(expiredFileAlertText().plainText());
        });
      });
  return true;
}

Tick tickRow(QList<std::shared_ptr<MessageProtocol>>& selectObjects, const IMMessageUIModel& row, bool album,
             const QList<std::shared_ptr<MessageProtocol>>& photos, qint64 selectMode, bool imageLoaded) {
  // An album is ticked as a whole: with one of three photos selected, a click adds the other two,
  // and only a click with all three selected removes them. An album row with no photos ends as
  // Removed with the list unchanged.
  const bool add = album ? std::any_of(photos.begin(), photos.end(),
                                       [&](const auto& photo) { return !contains(selectObjects, photo); })
                         : !contains(selectObjects, row.tag);
  // Removal comes before the age, picture and limit checks, so a row that could no longer be added
  // can still be unticked.
  if (!add) {
    if (album)
      for (const auto& photo : photos) selectObjects.removeAll(photo);
    else
      selectObjects.removeAll(row.tag);
    return Tick::Removed;
  }
  QList<std::shared_ptr<MessageProtocol>> added;
  if (album) {
    for (const auto& photo : photos)
      if (!contains(selectObjects, photo)) added.append(photo);
  } else {
    if (!row.tag || !row.tag->checkFileAliveByDays(kFileAliveDays) || !imageLoaded) return Tick::Refused;
    added.append(row.tag);
  }
  const bool limited = selectMode == 3 || selectMode == 4;
  // Nothing has been appended yet, so going over the limit leaves the list untouched instead of
  // adding part of an album: 7 selected plus 3 photos fits, 8 plus 3 is refused.
  if (limited && selectObjects.size() + added.size() > kMaxSelectForCardOrPost) return Tick::OverLimit;
  selectObjects.append(added);
  return Tick::Added;
}

OwnReaction readOwnReaction(const QString& poolAccount, qint64 globalId, const QString& me, bool group) {
  OwnReaction own;
  for (const FeedbackMessagePtr& reaction : reactionsOf(poolAccount, globalId, group)) {
    if (!reaction || reaction->owner != me) continue;
    // The first match ends the search, so the reading order decides which reaction counts. A
    // reaction stored without a value also gives -1, but with the owner set; a null owner means
    // none was found.
    own.value = reaction->feedback_value.value_or(-1);
    own.owner = reaction->owner;
    break;
  }
  return own;
}

QStringList readReactionOwners(const QString& poolAccount, qint64 globalId, bool group) {
  QStringList owners;
  for (const FeedbackMessagePtr& reaction : reactionsOf(poolAccount, globalId, group))
    if (reaction) owners.append(reaction->owner);
  return owners;
}

}  // namespace chatcells

namespace chatcells {

// The low init priority builds these keys before globals of default priority in other source
// files, whose initializers can then read them. The header's extern declarations give these
// constants external linkage, so it must stay included here.
[[gnu::init_priority(101)]] const QString kFileExpiredTitleKey = QStringLiteral("msg_file_expired_title");
[[gnu::init_priority(101)]] const QString kFileExpiredSubtitleKey = QStringLiteral("msg_file_expired_subtitle");
[[gnu::init_priority(101)]] const QString kStorageAlertKey = QStringLiteral("msg_storage_alert_receive");
[[gnu::init_priority(101)]] const QString kSelectLimitKey = QStringLiteral("You can select up to 10 options");
[[gnu::init_priority(101)]] const QString kUnableToForwardKey =
    QStringLiteral("The retention period has expired, and forwarding is not possible.");

}  // namespace chatcells
