/*
 * Fills a table of callables through which the gallery reaches downloads, posts, the database,
 * sending and the file windows. The download and post entries look up their service at each call
 * and, when there is none, answer at once with an empty result so the caller is not left waiting.
 * Results come back through callbacks, except for the user's own reaction, which is returned
 * directly. services() builds the table once and hands out that same changeable object.
 */
#include "ui/gallery/GalleryServices.h"

#include <QFileDialog>
#include <QPointer>

#include "core/database/records/RecordSupport.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/IMManager.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/forward/ForwardModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/rooms/Contact.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/EmojiFeedbackViewModel.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/gallery/GalleryKeys.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace gallery {

namespace {

// Looked up for the account logged in at the moment of the call, so no servicer of an earlier
// login is held. Null when there is none of this type.
std::shared_ptr<filetransfer::DNMRIMDownloadFileServicer> downloadServicer() {
  return std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
      DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
          LoginManager::instance().loginAccountName()));
}

// Gives the form in which the forward model knows a target. The same conversion is used to send
// and to recognise failed targets afterwards, so both sides compare equal.
ForwardModel::Target forwardTarget(const choose::Entry& entry) {
  if (const auto contact = choose::contactOf(entry)) return contact;
  if (const auto group = choose::groupOf(entry)) return group;
  return std::monostate{};
}

}  // namespace

QString targetName(const choose::Entry& target) {
  if (const auto contact = choose::contactOf(target)) return contact->displayName;
  if (const auto group = choose::groupOf(target)) return group->groupName;
  return QString();
}

Services defaultServices() {
  Services s;
  s.downloadThumb = [](const RowPtr& row, std::function<void(const std::optional<QByteArray>&, int)> done) {
    const auto servicer = downloadServicer();
    // State 0 is neither the 1 that delivers a picture nor the 3 that clears it: the gallery item
    // completes with the thumbnail it already has.
    if (!servicer) return done(std::nullopt, 0);
    servicer->downLoadThumbPhotoByMessageModel(
        row, [done](const std::optional<QByteArray>& data, int state, const QString&) { done(data, state); });
  };
  s.downloadPhoto = [](const RowPtr& row, std::function<void(const QString&, qint64, const QString&)> done) {
    const auto hub = filetransfer::DataTransferHandler::hubHandler();
    // The item's load logs this text for a state other than 1 or 3, then completes with the
    // picture it holds.
    if (!hub) return done(QString(), 0, QStringLiteral("no transfer hub"));
    hub->downLoadPhotoByMessageModel(row, {}, done);
  };
  s.postFileData = [](const posts::PostFilePtr& file, bool thumbnail,
                      std::function<void(const std::optional<QByteArray>&)> done) {
    const auto servicer = DNMRPostServicer::current();
    if (!servicer || !file) return done(std::nullopt);
    // The flag only selects which stored object is fetched; creator and zip password are the
    // file's own in both cases.
    servicer->getPostFileImageData(thumbnail ? file->thumbObjectID : file->objectID, file->creatorID, file->zipPassword,
                                   done);
  };
  s.postFileTempURL = [](const posts::PostFilePtr& file, std::function<void(const std::optional<QUrl>&)> done) {
    const auto servicer = DNMRPostServicer::current();
    if (!servicer || !file) return done(std::nullopt);
    servicer->getPostFileTempPathURL(file->objectID, file->creatorID, file->zipPassword, file->fileName, done);
  };
  // Reads the database before returning, so the caller waits for it. The result is the `ownValue`
  // that reactionEntries and reactionToSend expect.
  s.readOwnReaction = [](qint64 globalId, bool group) -> std::optional<int> {
    const QString me = LoginManager::instance().loginAccountName();
    const FeedbackMessagePtr own = records::fromReadPool<FeedbackMessagePtr>([&](database::Connection& db) {
      return group ? FeedbackGroupMessge::readLastWithDB(db, globalId, me)
                   : FeedbackMessage::readLastWithDB(db, globalId, me);
    });
    // No row, a row of another owner and a row without a value all count as no reaction.
    if (!own || own->owner != me || !own->feedback_value) return std::nullopt;
    return static_cast<int>(*own->feedback_value);
  };
  // The row is stored before the notification goes out, so a view that reads it again on being
  // told finds the new text. markExpired runs this on a background queue.
  s.storeExpired = [](const RowPtr& row) {
    if (!row) return;
    row->updateText();
    IMManager::instance().postMessageUpdateNotification(row, 1);
  };
  s.sendReaction = [](bool isGroup, std::optional<qint64> roomId, const QJsonObject& payload) {
    EmojiFeedbackViewModel model;
    model.sendEmojiFeedback(isGroup, roomId, payload);
  };
  // The target's kind picks the sender: groups are addressed by group id, contacts by account
  // name. An entry that is neither sends nothing.
  s.sendPhoto = [](const QImage& image, const choose::Entry& target) {
    if (const auto group = choose::groupOf(target)) {
      GroupIMManager::instance().sendPhoto(image, group->groupId, QString());
    } else if (const auto contact = choose::contactOf(target)) {
      PersistentIMManager::instance().sendPhoto(image, contact->accountName, QString());
    }
  };
  s.sendVideo = [](const QUrl& video, const choose::Entry& target) {
    if (const auto group = choose::groupOf(target)) {
      GroupIMManager::instance().sendVideo(video, group->groupId);
    } else if (const auto contact = choose::contactOf(target)) {
      PersistentIMManager::instance().sendVideo(video, contact->accountName);
    }
  };
  s.forwardMessage = [](const RowPtr& message, const QList<choose::Entry>& targets,
                        std::function<void(const QStringList&)> failed) {
    // One model serves the gallery, as one serves each chat view: it must outlive the file copies
    // that come before the sending.
    static const std::shared_ptr<ForwardModel> model = std::make_shared<ForwardModel>();
    QList<ForwardModel::Target> list;
    for (const choose::Entry& entry : targets) list.append(forwardTarget(entry));
    // The model is shared between calls, so each call puts its own message and handler in place
    // before the forwarding starts.
    model->setMessages({message});
    // The handler can run after this call has returned, so it keeps copies of the targets and the
    // callback. The model reports its own target values; each is matched back to the chosen
    // entries to get a name to show. With A, B and C chosen and B missed, `failed` gets B's name
    // alone.
    model->setFailedTargetsHandler([targets, failed](const QList<ForwardModel::Target>& missed) {
      QStringList names;
      for (const ForwardModel::Target& target : missed) {
        for (const choose::Entry& entry : targets)
          if (forwardTarget(entry) == target) names.append(targetName(entry));
      }
      if (failed) failed(names);
    });
    model->forwardMessageWithContact(list, false);
  };
  s.chooseTargets = [](QWidget* parent, std::function<void(const QList<choose::Entry>&)> chosen) {
    auto* window = new CustomTittleWindowController(foundation::localized(kForwardTitleKey), parent);
    auto* chooser = new ChooseContactViewController;
    window->setContentViewController(chooser);
    // Both choices are set before the reload, so they are in place when the list is loaded.
    chooser->chooseType = choose::kChooseTypeAll;
    chooser->hideSecretGroup = false;
    chooser->reloadDataSource();
    QPointer<CustomTittleWindowController> weak(window);
    chooser->onSendButton = [chosen](const QList<choose::Entry>& selected) {
      if (chosen) chosen(selected);
    };
    // The window may already be gone when this runs, hence the guarded pointer. deleteLater()
    // waits for the event loop: deleting at once would destroy the chooser while its own call is
    // still running.
    chooser->closeWindowCompletion = [weak] {
      if (weak) weak->deleteLater();
    };
    window->show();
    window->raise();
  };
  // open() returns immediately and the path arrives through the signal. Cancelling selects no
  // file, so `chosen` is then not called; the dialog frees itself on closing either way.
  s.savePanel = [](QWidget* parent, const QString& proposed, std::function<void(const QString&)> chosen) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(proposed);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) { chosen(path); });
    dialog->open();
  };
  s.openFile = [](const QString& path) { filelaunch::openOrReveal(path); };
  return s;
}

// Built on first use, which C++ guarantees to happen once even with several threads. The reference
// is not const, so an entry replaced here takes effect for every later caller.
Services& services() {
  static Services s = defaultServices();
  return s;
}

}  // namespace gallery
