// The gallery's actions: saving, forwarding, opening in the default application, the reactions
// of chat pictures, the album's cover menu and going to the chat room.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMenu>
#include <QSaveFile>
#include <functional>

#include "core/chatlist/ChatListRow.h"
#include "core/database/records/MessageProtocol.h"
#include "core/engine/IMManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/FeedbackCounts.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/gallery/BVGalleryViewController.h"
#include "ui/gallery/GalleryKeys.h"
#include "ui/gallery/GalleryReactionsView.h"
#include "ui/gallery/GalleryServices.h"

namespace {

using engine::hub::kFeedbackChatroomIdKey;
using engine::hub::kFeedbackMsgKey;
using engine::hub::kFeedbackNewRecordKey;
using engine::hub::kFeedbackValue;

// Counts the characters after the last dot, without the dot: "jpeg" passes with 4, while a suffix
// of 9 characters is dropped and the file is treated as having no extension.
constexpr int kMaxExtensionLength = 8;

// These three codes mean the transfer itself failed, so the file may still exist.
// showDownloadFailure() reports every other code as an expired file.
bool isNetworkFailure(qint64 code) {
  return code == gallery::kNetworkOffline || code == gallery::kNetworkCancelled || code == gallery::kNetworkTimeout;
}

// The name a post file proposes in the save panel, and the extension put back: only the last part
// of the peer's name, and an extension of letters and digits.
QString proposedBase(const QString& fileName) {
  // Backslashes become slashes first, so a Windows path is cut down as well: "..\pics\a.b.jpg"
  // becomes "../pics/a.b.jpg", then "a.b.jpg", and the base is "a.b". A base that safeFileName()
  // refuses gives an empty proposal, not an error.
  QString name = fileName;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  name = name.section(QLatin1Char('/'), -1);
  const QString base = QFileInfo(name).completeBaseName();
  return gallery::safeFileName(base).value_or(QString());
}

// Returns the part after the last dot in its own case, or an empty string when it is missing, too
// long or not plain ASCII letters and digits. "x.tar.gz" gives "gz". A separator caught in the
// suffix, as in "a.b\c", fails the character test.
QString safeExtension(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix();
  if (suffix.isEmpty() || suffix.size() > kMaxExtensionLength) return QString();
  // isLetterOrNumber() accepts letters of every script; the limit of 127 narrows that to ASCII.
  for (const QChar c : suffix)
    if (!c.isLetterOrNumber() || c.unicode() > 127) return QString();
  return suffix;
}

// The place a save writes: a file name that may be used, never an existing file (a free name
// with a number is taken instead). Null when the name cannot be used.
QString saveTarget(const QString& chosen) {
  // Only the file name is checked and perhaps numbered; the folder stays the one chosen. Callers
  // must add any extension before this call, because the search for a free name has to run on the
  // final name.
  const QFileInfo info(chosen);
  if (!gallery::safeFileName(info.fileName())) return QString();
  return gallery::freePath(info.absolutePath(), info.fileName(),
                           [](const QString& path) { return QFileInfo::exists(path); });
}

// Fetches the post file's bytes and writes them to the target off the GUI thread (atomically);
// then, on the GUI thread and while the gallery is open, hides its progress and reports.
void fetchPostFileTo(QPointer<BVGalleryViewController> self, const posts::PostFilePtr& file, const QString& target,
                     std::function<void(bool saved)> done) {
  // The pointer is used here without a test, so the caller must pass a live gallery. Only the
  // later callbacks allow for it having gone.
  self->hudShow(true);
  gallery::services().postFileData(file, false, [self, target, done](const std::optional<QByteArray>& data) {
    // Missing data takes the same route as a failed write: the worker returns false and the
    // progress display is still hidden.
    foundation::runOffGuiThread(
        [target, data] {
          bool saved = false;
          if (data) {
            QSaveFile out(target);
            // QSaveFile writes to a temporary file that replaces the target only in commit(). A
            // failed open or a short write skips commit(), so no partial file is left under the
            // target name. Empty but present data counts as success: 0 bytes written equals size
            // 0.
            saved = out.open(QIODevice::WriteOnly) && out.write(*data) == data->size() && out.commit();
          }
          return saved;
        },
        [self, done](bool saved) {
          // With the gallery gone, `done` is not called even if the file was written. Callbacks
          // passed in may therefore use their gallery pointer without testing it.
          if (!self) return;
          self->hudShow(false);
          done(saved);
        });
  });
}

}  // namespace

// ---- Alerts ----

void BVGalleryViewController::showExpiredError() {
  showAlert(foundation::localized(gallery::kFileExpiredSubtitleKey),
            foundation::localized(gallery::kFileExpiredTitleKey));
}

// Sorts a failed download into one of two alerts. Anything outside the three network codes is
// shown as expired.
void BVGalleryViewController::showDownloadFailure(qint64 code) {
  if (isNetworkFailure(code)) {
    showAlert(foundation::localized(gallery::kTimeoutKey));
  } else {
    showExpiredError();
  }
}

// ---- Saving ----

void BVGalleryViewController::downloadOriImage(const GalleryItemModel::Ptr& item,
                                               std::function<void(const QString& path)> then) {
  // `then` runs only on success, on the main queue and while the gallery exists; a failure ends in
  // an alert here, so callers need no error branch of their own.
  QPointer<BVGalleryViewController> self(this);
  gallery::services().downloadPhoto(item->chat, [self, item, then](const QString& path, qint64 state, const QString&) {
    // The result is moved to the main queue before the gallery or the item is touched, and the
    // pointer is tested after that move because the gallery can close in between.
    platform::DispatchQueue::main()->async([self, item, then, path, state] {
      if (!self) return;
      if (state == 1 && !path.isEmpty()) {
        // Must be set before `then` runs: saveMessagePicture() takes its source from the item's
        // fileURL, not from the path handed over.
        item->fileURL = QUrl::fromLocalFile(path);
        then(path);
      } else {
        self->showDownloadFailure(state);
      }
    });
  });
}

// Tries message mode first, then file mode. A chat picture is saved from its local file if that
// exists, else downloaded while its record is still young enough, else reported as expired.
void BVGalleryViewController::downloadButtonClick() {
  if (const GalleryItemModel::Ptr chosen = currentItem()) {
    QPointer<BVGalleryViewController> self(this);
    // The item's file is known once its paths are resolved (at once when they are).
    chosen->resolvePaths([self](GalleryItemModel& resolved) {
      if (!self) return;
      // The callback only gets a reference; the shared pointer keeps the item alive through the
      // download and the save panel, even if the selection or the list changes meanwhile.
      const GalleryItemModel::Ptr item = resolved.shared_from_this();
      // A path alone is not enough, since the file may have been deleted after the path was
      // stored; in that case the download branch is tried.
      if (item->fileURL.isLocalFile() && QFileInfo::exists(item->fileURL.toLocalFile())) {
        self->saveMessagePicture(item);
      } else if (item->chat && item->chat->checkFileAliveByDays(gallery::kFileAliveDays)) {
        self->downloadOriImage(item, [self, item](const QString&) {
          if (self) self->saveMessagePicture(item);
        });
      } else {
        self->showExpiredError();
      }
    });
    return;
  }
  if (const posts::PostFilePtr file = currentFile()) savePostFile(file);
}

void BVGalleryViewController::saveMessagePicture(const GalleryItemModel::Ptr& item) {
  // Read before the panel opens, so the picture saved is the one that was shown at the click,
  // whatever is selected while the panel is up.
  const QString source = item->fileURL.toLocalFile();
  QPointer<BVGalleryViewController> self(this);
  gallery::services().savePanel(this, gallery::messagePictureSaveBase(source), [self, source](const QString& chosen) {
    if (self) self->saveFileTo(source, chosen, true);
  });
}

void BVGalleryViewController::saveFileTo(const QString& source, const QString& chosen, bool forceJpg) {
  // The extension is settled before saveTarget() looks for a free name. In the other order the
  // number would be chosen for a name that is not the one written.
  const QString target = saveTarget(forceJpg ? gallery::withJpgExtension(chosen) : chosen);
  if (target.isNull()) {
    showAlert(platform::stringWithFormat(foundation::localized(gallery::kBadNameKey), QFileInfo(chosen).fileName()));
    Q_EMIT fileSaveFinished(chosen, false);
    return;
  }
  QPointer<BVGalleryViewController> self(this);
  // QFile::copy() never overwrites: it returns false if the target exists by then, as it does for
  // a missing source, and both end in the save alert.
  foundation::runOffGuiThread([source, target] { return QFile::copy(source, target); },
                              [self, target](bool saved) {
                                if (!self) return;
                                if (!saved)
                                  self->showAlert(platform::stringWithFormat(
                                      foundation::localized(gallery::kSaveFailedKey), QFileInfo(target).fileName()));
                                // Reports the path really used, which can differ from the chosen
                                // one by the extension or an added number.
                                Q_EMIT self->fileSaveFinished(target, saved);
                              });
}

void BVGalleryViewController::savePostFile(const posts::PostFilePtr& file) {
  // Taken from the peer's name now and put back after the panel, because proposedBase() offers the
  // name without it.
  const QString extension = safeExtension(file->fileName);
  QPointer<BVGalleryViewController> self(this);
  gallery::services().savePanel(this, proposedBase(file->fileName), [self, file, extension](const QString& chosen) {
    if (!self) return;
    QString named = chosen;
    // With "PNG" as the file's extension, "trip" becomes "trip.PNG", "trip.png" stays because case
    // is ignored, and "trip.jpg" becomes "trip.jpg.PNG". If the file had no usable extension, the
    // chosen name is kept as typed.
    if (!extension.isEmpty() && QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) != 0)
      named += QLatin1Char('.') + extension;
    if (file->localURL.isLocalFile()) {
      self->saveFileTo(file->localURL.toLocalFile(), named, false);
      return;
    }
    // Checked before the fetch, so an unusable name is reported without downloading anything.
    const QString target = saveTarget(named);
    if (target.isNull()) {
      self->showAlert(
          platform::stringWithFormat(foundation::localized(gallery::kBadNameKey), QFileInfo(named).fileName()));
      Q_EMIT self->fileSaveFinished(named, false);
      return;
    }
    fetchPostFileTo(self, file, target, [self, target](bool saved) {
      if (!saved)
        self->showAlert(
            platform::stringWithFormat(foundation::localized(gallery::kSaveFailedKey), QFileInfo(target).fileName()));
      Q_EMIT self->fileSaveFinished(target, saved);
    });
  });
}

// ---- Forwarding ----

void BVGalleryViewController::forwardButtonClick() {
  if (isExpired_) {
    showExpiredError();
    return;
  }
  QPointer<BVGalleryViewController> self(this);
  if (const GalleryItemModel::Ptr item = currentItem()) {
    // The record is captured before the chooser opens, so moving to another picture while choosing
    // does not change what is forwarded.
    const RowPtr message = chatArray_.value(selectedIndex_);
    gallery::services().chooseTargets(this, [self, message](const QList<choose::Entry>& targets) {
      // This send does not depend on the gallery: if it closes while the chooser is open, the
      // message is still forwarded and only the failure alert is lost. Post files differ, as their
      // callback needs the gallery to go on.
      gallery::services().forwardMessage(message, targets, [self](const QStringList& failed) {
        if (self && !failed.isEmpty())
          self->showAlert(platform::stringWithFormat(foundation::localized(gallery::kNotForwardedKey),
                                                     failed.join(QStringLiteral(", "))));
      });
    });
    return;
  }
  const posts::PostFilePtr file = currentFile();
  if (!file) return;
  gallery::services().chooseTargets(this, [self, file](const QList<choose::Entry>& targets) {
    if (self) self->forwardFile(file, targets);
  });
}

void BVGalleryViewController::forwardFile(const posts::PostFilePtr& file, const QList<choose::Entry>& targets) {
  QPointer<BVGalleryViewController> self(this);
  // Only contacts and groups take messages; the others are told as skipped.
  const auto finish = [self, targets](const std::function<bool(const choose::Entry&)>& send) {
    // If the gallery closed while the file was being fetched, nothing is sent to any target.
    if (!self) return;
    QStringList skipped;
    for (const choose::Entry& target : targets) {
      const bool reachable = choose::contactOf(target) || choose::groupOf(target);
      // `send` is not called for a target that is neither contact nor group. With a contact, a
      // group and a third kind chosen, the first two are sent to and the third is named in the
      // alert. A `send` returning false also lists its target.
      if (!reachable || !send(target)) skipped.append(gallery::targetName(target));
    }
    if (!skipped.isEmpty())
      self->showAlert(platform::stringWithFormat(foundation::localized(gallery::kNotForwardedKey),
                                                 skipped.join(QStringLiteral(", "))));
    // Emitted even when nobody was skipped; the empty list then tells the owner that every target
    // was served.
    Q_EMIT self->forwardFinished(skipped);
  };
  if (file->isVideoFile()) {
    gallery::services().postFileTempURL(file, [finish](const std::optional<QUrl>& url) {
      // `finish` shows alerts and emits a signal, so it has to run on the main queue.
      platform::DispatchQueue::main()->async([finish, url] {
        finish([url](const choose::Entry& target) {
          // Without a local file each target is refused in turn, so all of them appear as skipped.
          // True below means handed to the service, not delivered.
          if (!url || !url->isLocalFile()) return false;
          gallery::services().sendVideo(*url, target);
          return true;
        });
      });
    });
    return;
  }
  gallery::services().postFileData(file, false, [finish](const std::optional<QByteArray>& data) {
    // Missing data becomes empty bytes, which decode to a null image, so a failed fetch and an
    // undecodable picture both end with every target skipped.
    const QByteArray bytes = data.value_or(QByteArray());
    foundation::runOffGuiThread([bytes] { return QImage::fromData(bytes); },
                                [finish](const QImage& picture) {
                                  finish([picture](const choose::Entry& target) {
                                    if (picture.isNull()) return false;
                                    gallery::services().sendPhoto(picture, target);
                                    return true;
                                  });
                                });
  });
}

// ---- Opening in the default application ----

void BVGalleryViewController::openLocalFile(const QString& path, gallery::OpenKind kind) {
  // A file whose extension already fits its kind is opened in place; otherwise a copy with the
  // kind's own extension is made and opened.
  if (gallery::hasForcedExtension(path, kind)) {
    gallery::services().openFile(path);
    return;
  }
  // Another extension would let the file's own name choose the application: a copy under our name.
  const QString copy = DNMRMediaFileManager::getFilePathByFileName(
      DNMRMediaFileManager::createRadonFileNameWithExtension(gallery::forcedExtension(kind)));
  if (copy.isNull()) return;
  // The callback holds no gallery pointer, so the copy is opened even if the gallery has closed
  // meanwhile.
  foundation::runOffGuiThread([path, copy] { return QFile::copy(path, copy); },
                              [copy](bool copied) {
                                if (copied) gallery::services().openFile(copy);
                              });
}

void BVGalleryViewController::openFileInMac() {
  // A click that merely brought the window to the front must not launch another application.
  if (disableClickWhenBecomeActive_) return;
  if (const GalleryItemModel::Ptr chosen = currentItem()) {
    QPointer<BVGalleryViewController> self(this);
    chosen->resolvePaths([self](GalleryItemModel& resolved) {
      if (!self) return;
      const GalleryItemModel::Ptr item = resolved.shared_from_this();
      const gallery::OpenKind kind = item->isGif ? gallery::OpenKind::Gif : gallery::OpenKind::Picture;
      if (item->fileURL.isLocalFile() && QFileInfo::exists(item->fileURL.toLocalFile())) {
        self->openLocalFile(item->fileURL.toLocalFile(), kind);
      } else if (item->chat && item->chat->checkFileAliveByDays(gallery::kFileAliveDays)) {
        self->downloadOriImage(item, [self](const QString& path) {
          if (self && QFileInfo::exists(path)) self->openLocalFile(path, gallery::OpenKind::Picture);
        });
      } else {
        self->showExpiredError();
      }
    });
    return;
  }
  const posts::PostFilePtr file = currentFile();
  if (!file) return;
  const gallery::OpenKind kind = file->isVideoFile() ? gallery::OpenKind::Video : gallery::OpenKind::Picture;
  if (file->localURL.isLocalFile()) {
    openLocalFile(file->localURL.toLocalFile(), kind);
    return;
  }
  // The file gets a generated name with the extension of its kind, so nothing of the peer's file
  // name reaches the desktop's choice of application.
  const QString target = DNMRMediaFileManager::getFilePathByFileName(
      DNMRMediaFileManager::createRadonFileNameWithExtension(gallery::forcedExtension(kind)));
  if (target.isNull()) return;
  fetchPostFileTo(QPointer<BVGalleryViewController>(this), file, target, [target](bool saved) {
    if (saved) gallery::services().openFile(target);
  });
}

// ---- Reactions ----

const QList<gallery::ReactionEntry>& BVGalleryViewController::emojiInfoList() const {
  // The reactions view holds the list; the reference is valid only as long as that view and
  // changes with the next setEntries().
  return emojiInfoCollectionView_->entries();
}

void BVGalleryViewController::setupEmojiInfo(const QJsonObject& feedbackValue) {
  // The counts are kept so that the row can be rebuilt when only the user's own reaction changes.
  // ownReaction_ must be up to date before this call, since the entries are made from both.
  feedbackValue_ = feedbackValue;
  emojiInfoCollectionView_->setEntries(gallery::reactionEntries(feedbackValue, ownReaction_));
  emojiInfoCollectionView_->setVisible(!emojiInfoCollectionView_->entries().isEmpty());
}

void BVGalleryViewController::loadReactions(const GalleryItemModel::Ptr& item) {
  // Cleared first, so the counts shown at once do not carry the previous picture's own mark. The
  // mark is added in a second pass when the stored reaction has been read.
  ownReaction_.reset();
  setupEmojiInfo(QJsonObject::fromVariantMap(cells::feedbackCountsOfRecord(item->feedback_record)));
  if (!item->globalID || !gallery::services().readOwnReaction) return;
  // The read is valid only while this number is current. A later read, a reaction sent from here
  // or the user's own incoming reaction raises the counter, and the older result is then dropped
  // instead of overwriting newer state.
  const quint64 generation = ++reactionGeneration_;
  const qint64 globalId = *item->globalID;
  const bool group = item->isGroup;
  // The function is copied out here so that the worker thread does not reach into the shared
  // services.
  const auto read = gallery::services().readOwnReaction;
  QPointer<BVGalleryViewController> self(this);
  // The user's own reaction is the one whose owner is the user, read from the stored reactions.
  foundation::runOffGuiThread([globalId, group, read] { return read(globalId, group); },
                              [self, generation](const std::optional<int>& own) {
                                if (!self || generation != self->reactionGeneration_) return;
                                // A stored withdrawal counts as no reaction.
                                self->ownReaction_ = own && *own != gallery::kWithdrawReaction ? own : std::nullopt;
                                self->setupEmojiInfo(self->feedbackValue_);
                              });
}

void BVGalleryViewController::onEmojiActionButton() {
  emojiActionShow(!emojiActionShow_);
}

void BVGalleryViewController::emojiActionShow(bool show) {
  const GalleryItemModel::Ptr item = currentItem();
  // A picture without a global ID cannot be reacted to, so a request to show the bar hides it
  // instead.
  emojiActionShow_ = show && item && item->globalID;
  if (emojiActionShow_) {
    // -1 stands for no reaction to highlight.
    emojiActionView_->setupSelected(ownReaction_.value_or(-1));
    layoutOverlays();
    emojiActionView_->raise();
  }
  emojiActionView_->setVisible(emojiActionShow_);
}

void BVGalleryViewController::sendQuickReaction(int value) {
  const GalleryItemModel::Ptr item = currentItem();
  if (item && item->globalID && gallery::services().sendReaction) {
    // A withdrawal is sent as it is; any other value is weighed against the user's present
    // reaction, and the outcome may itself be a withdrawal, which is why `sent` and not `value` is
    // used from here on.
    const int sent = value == gallery::kWithdrawReaction ? value : gallery::reactionToSend(value, ownReaction_);
    const QJsonObject payload = IMManager::feedbackInfoWithGlobalID(item->globalID, item->feedbackMsgOwner,
                                                                    gallery::kReactionType, sent, QStringLiteral(""));
    gallery::services().sendReaction(item->isGroup, item->chatroomID, payload);
    // Drops a read of the stored reaction still under way, which would otherwise put the old
    // choice back.
    ++reactionGeneration_;
    ownReaction_ = sent == gallery::kWithdrawReaction ? std::nullopt : std::optional<int>(sent);
    // Only the own mark changes here; the counts stay as they were until handleFeedbackIncoming()
    // brings new ones.
    setupEmojiInfo(feedbackValue_);
  }
  // The bar closes even when nothing could be sent.
  emojiActionShow(false);
}

// Acts only on a reaction to the picture shown, in its own room; everything is checked before any
// state changes, so a notification that does not fit leaves the display as it was.
void BVGalleryViewController::handleFeedbackIncoming(const QVariantMap& userInfo) {
  const GalleryItemModel::Ptr item = currentItem();
  if (!item || !item->chatroomID || !item->globalID) return;
  const QVariant room = userInfo.value(kFeedbackChatroomIdKey);
  bool numeric = false;
  const qint64 roomId = room.toLongLong(&numeric);
  // The room must arrive as a number. The text "42" is refused although toLongLong() would turn it
  // into 42.
  if (!room.isValid() || room.typeId() == QMetaType::QString || !numeric || roomId != *item->chatroomID) return;
  const FeedbackMessagePtr record = userInfo.value(kFeedbackMsgKey).value<FeedbackMessagePtr>();
  if (!record || record->feedback_global_id != item->globalID) return;
  const QVariant newValue = userInfo.value(kFeedbackNewRecordKey);
  // The record may come as a JSON object or as a variant map; both are brought to one form.
  const QJsonObject newRecord = newValue.metaType() == QMetaType::fromType<QJsonObject>()
                                    ? newValue.value<QJsonObject>()
                                    : QJsonObject::fromVariantMap(newValue.toMap());
  if (!newRecord.value(kFeedbackValue).isObject()) return;
  // Only the reaction's own owner tells whether it is the user's.
  if (record->owner == LoginManager::instance().loginAccountName()) {
    // The notification is newer than any read in progress, so that read's result must not replace
    // it.
    ++reactionGeneration_;
    // A reaction without a value is treated as withdrawn.
    const int value = record->feedback_value.value_or(gallery::kWithdrawReaction);
    ownReaction_ = value == gallery::kWithdrawReaction ? std::nullopt : std::optional<int>(value);
  }
  // The whole record goes back into the item, so loadReactions() shows the new counts when this
  // picture is selected again; the row itself takes only the counts inside it.
  item->feedback_record = QString::fromUtf8(QJsonDocument(newRecord).toJson(QJsonDocument::Compact));
  setupEmojiInfo(newRecord.value(kFeedbackValue).toObject());
}

// ---- The album's cover and the chat room ----

QString BVGalleryViewController::coverMenuTitle() const {
  const posts::PostFilePtr file = currentFile();
  // Without a file or a cover the comparison is false and the menu offers to set one.
  const bool isCover = file && coverObject_ && file->objectID == coverObject_->objectID;
  return foundation::localized(isCover ? gallery::kCancelCoverKey : gallery::kSetCoverKey);
}

void BVGalleryViewController::onMoreButton() {
  if (!currentFile()) return;
  auto* menu = new QMenu(this);
  // popup() returns at once, so the menu has to outlive this method; it deletes itself on closing
  // rather than staying a child of the gallery.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction(coverMenuTitle(), this, &BVGalleryViewController::setCover);
  menu->popup(QCursor::pos());
}

void BVGalleryViewController::setCover() {
  const posts::PostFilePtr file = currentFile();
  if (!file) return;
  // The same signal goes out whether the menu said set or cancel. For a video the ID sent is that
  // of its thumbnail.
  Q_EMIT onSetNoteCover(file->noteID, file->isVideoFile() ? file->thumbObjectID : file->objectID);
}

void BVGalleryViewController::goToChatroomButtonClick() {
  if (!useChatsData() || !roomInfo_) return;
  QVariant room;
  if (const auto chat = chatlist::rowRoom(*roomInfo_)) room = QVariant::fromValue(chat);
  // Runs second on purpose of precedence: if the row yields both a chat and a group, the group
  // replaces the chat. If it yields neither, nothing is posted.
  if (const auto group = chatlist::rowGroup(*roomInfo_)) room = QVariant::fromValue(group);
  if (!room.isValid()) return;
  platform::NotificationCenter::defaultCenter().post(
      foundation::kGoToChatroomNotification,
      QVariantMap{{QStringLiteral("room"), room},
                  {QStringLiteral("chat"), QVariant::fromValue(chatArray_.value(selectedIndex_))}});
  // Finds the main window by looking for a descendant whose class is named "MainViewController",
  // which avoids depending on that class here. The first window that has one is raised, after the
  // notification has been posted.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    const QList<QWidget*> children = top->findChildren<QWidget*>();
    const bool main = std::any_of(children.begin(), children.end(),
                                  [](const QWidget* child) { return child->inherits("MainViewController"); });
    if (main) {
      top->raise();
      break;
    }
  }
}
