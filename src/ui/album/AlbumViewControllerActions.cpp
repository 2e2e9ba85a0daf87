// The album window's menus and rights, the cover change, deleting items and the album,
// forwarding and saving.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <memory>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/postmodels/BVSinglePostModel.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/PostPayload.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/album/AlbumTexts.h"
#include "ui/album/AlbumViewController.h"
#include "ui/album/AlbumViewModel.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/gallery/GalleryRules.h"
#include "ui/posts/PostListTableView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// readRights takes any one of these three positions as an admin. The 0 that a missing or
// unreadable position falls back to matches none of them.
constexpr qint64 kPositionAdmin = 9;
constexpr qint64 kPositionCreator = 10;
constexpr qint64 kPositionOwner = 11;

// One panel shared by the whole process, created empty on first use. While it is empty
// onDownButton opens the real folder dialog, so setting an empty panel brings the dialog back.
AlbumViewController::FolderPanel& folderPanel() {
  static AlbumViewController::FolderPanel panel;
  return panel;
}

// The object whose bytes stand for the item: a video's thumbnail, else the file itself.
QString pictureObjectOf(const posts::PostFile& file) {
  // A video without a thumbnail falls back to its own object. Bytes that do not decode as an image
  // are then dropped in sendToTargets.
  return file.isVideoFile() && !file.thumbObjectID.isEmpty() ? file.thumbObjectID : file.objectID;
}

// The bytes of an item's picture (a video's thumbnail) through the signed-in account's post
// servicer, on the servicer's callback thread; nothing without a servicer.
void fetchPicture(const posts::PostFilePtr& file, std::function<void(const std::optional<QByteArray>&)> done) {
  const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
  // Without a servicer, or for a null file, `done` runs at once on the caller's thread, so callers
  // must not count on being called back later.
  if (!servicer || !file) {
    done(std::nullopt);
    return;
  }
  servicer->getPostFileImageData(pictureObjectOf(*file), file->creatorID,
                                 file->zipPassword.isNull() ? QStringLiteral("") : file->zipPassword, std::move(done));
}

}  // namespace

void AlbumViewController::setFolderPanelForTesting(FolderPanel panel) {
  folderPanel() = std::move(panel);
}

// ---- Rights ----

bool AlbumViewController::isOwnAlbum() const {
  // The signed-in name must not be empty; otherwise an album with an empty creator name would
  // count as the user's own when nobody is signed in.
  const QString own = LoginManager::instance().loginAccountName();
  return note && !own.isEmpty() && note->creatorName == own;
}

// Sets isGroupAdmin_ and rightsKnown_, which mayDelete and the menus read. A room without a group
// id is answered at once; a group room is answered later, and until then both flags keep the
// values they had.
void AlbumViewController::readRights() {
  if (!note) return;
  const std::optional<qint64> groupId = posts::PostPayload::groupIdOfRoomID(note->roomID);
  if (!groupId) {
    // Feed and one-to-one rooms make no one an admin.
    isGroupAdmin_ = false;
    rightsKnown_ = true;
    return;
  }
  const QString own = LoginManager::instance().loginAccountName();
  // The window may close while the group record is read, so the answer goes through a weak pointer
  // and is dropped when the controller is gone.
  QPointer<AlbumViewController> weak(this);
  // The group record comes from the read-only pool, off the GUI thread.
  foundation::runOffGuiThread(
      [groupId, own] {
        // Every failure on the way (no pool, no such group, no name to look up) leaves this false,
        // so the user is offered less rather than more.
        bool admin = false;
        if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(own)) {
          GroupInfoPtr group;
          pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
          if (group) {
            // In a group of type 1 the member is looked up by the group's anonymous_name, in other
            // groups by the account name. A group without a type is treated as type 0 and uses the
            // account name.
            const QString name = group->type.value_or(0) == 1 ? group->anonymous_name : own;
            const QJsonValue position = name.isEmpty() ? QJsonValue() : group->memberPositionWithUserName(name);
            // The position may be stored as a number or as text: 10 and "10" both give 10. Text
            // that is no number, a missing value or a number that does not fit gives 0, which is
            // no admin position.
            const qint64 value =
                position.isDouble() ? platform::checkedInt64(position).value_or(0) : position.toString().toLongLong();
            admin = value == kPositionAdmin || value == kPositionCreator || value == kPositionOwner;
          }
        }
        return admin;
      },
      [weak](bool admin) {
        if (!weak) return;
        weak->isGroupAdmin_ = admin;
        weak->rightsKnown_ = true;
      });
}

// ---- Menus ----

QMenu* AlbumViewController::albumMenu() {
  if (!note) return nullptr;
  auto* menu = new QMenu(this);
  // Only what the user may do: editing their own album, deleting it when it is theirs or they
  // are an admin of its group (the room post list offers the same).
  if (isOwnAlbum()) {
    connect(menu->addAction(foundation::localized(albumtexts::kEdit)), &QAction::triggered, this, [this] {
      // Checked again on the click, since the album or the opener's editor may have changed while
      // the menu was open.
      if (note && goToEditPostWithPost) goToEditPostWithPost(note);
    });
  }
  connect(menu->addAction(foundation::localized(albumtexts::kChoose)), &QAction::triggered, this,
          [this] { setSelectMode(!selectMode_); });
  // The rights are read when the menu is built. A menu opened before readRights has its answer
  // lacks the delete entry for a group admin, and the next one built has it.
  if (mayDelete()) {
    connect(menu->addAction(foundation::localized(albumtexts::kDeleteAlbum)), &QAction::triggered, this,
            &AlbumViewController::onPostDeleteMenuItem);
  }
  return menu;
}

// The actions hold the file itself and not its index, so they still act on the clicked item if the
// grid is reloaded or filtered while the menu is open.
QMenu* AlbumViewController::tileMenu(const posts::PostFilePtr& file) {
  if (!file) return nullptr;
  auto* menu = new QMenu(this);
  connect(menu->addAction(foundation::localized(albumtexts::kDownload)), &QAction::triggered, this,
          [this, file] { downloadPhoto(file); });
  connect(menu->addAction(foundation::localized(albumtexts::kForward)), &QAction::triggered, this,
          [this, file] { forwardPhoto(file); });
  if (mayDelete()) {
    connect(menu->addAction(foundation::localized(albumtexts::kDelete)), &QAction::triggered, this,
            [this, file] { deletePhoto(file); });
  }
  connect(menu->addAction(foundation::localized(albumtexts::kChoose)), &QAction::triggered, this, [this, file] {
    setSelectMode(true);
    // The tick is added after select mode is on, and the grid is reloaded once more because the
    // reload done by setSelectMode came before the tick. The check keeps an item that is already
    // ticked from entering the selection twice.
    if (!isSelected(file)) currentSelectArr_ << file;
    reloadGrid();
  });
  return menu;
}

// ---- Cover ----

void AlbumViewController::onSetNoteCover(std::optional<qint64> noteId, const QString& objectId) {
  // Only the request goes out here. note->coverObject stays as it is until coverAccepted runs.
  if (!noteId || objectId.isEmpty()) return;
  viewModel_->setNoteCover(*noteId, objectId);
}

void AlbumViewController::coverAccepted(const QString& objectId) {
  if (!note) return;
  for (const posts::PostFilePtr& file : note->files) {
    // A video may be named by its own object or by its thumbnail: a video with object "v" and
    // thumbnail "t" matches either id. The cover becomes the album's file entry, the video itself
    // in both cases. When nothing matches, the old cover stays.
    if (file && (file->objectID == objectId || (file->isVideoFile() && file->thumbObjectID == objectId))) {
      note->coverObject = file;
      break;
    }
  }
  showGalleryCover();
}

// ---- Deleting ----

void AlbumViewController::onPostDeleteMenuItem() {
  if (!note || !mayDelete()) return;
  QPointer<AlbumViewController> weak(this);
  showConfirm(foundation::localized(albumtexts::kDeleteAlbumConfirm), true,
              [weak](PopupAlertViewController*, qint32 index) {
                // Index 0 is the confirming button; any other answer leaves the album alone. The
                // album is checked again because the answer comes after this method has returned.
                if (!weak || index != 0 || !weak->note) return;
                if (!weak->postModel_) {
                  // Made on the first deletion and kept for later ones, with the controller as its
                  // parent, so it lives no longer than the window's content.
                  weak->postModel_ = new posts::BVSinglePostModel(weak);
                  weak->postModel_->setErrorAlert([weak](const QString& text) {
                    if (weak && !text.isEmpty()) weak->showAlert(text);
                  });
                }
                weak->postModel_->post = weak->note;
                weak->postModel_->doDeletePostCompleteDeleteAction([weak] {
                  if (!weak) return;
                  // With the album gone the window has nothing left to show and closes. A
                  // controller hosted in some other kind of window leaves that window open.
                  if (auto* window = qobject_cast<CustomTittleWindowController*>(weak->window())) window->closeWindow();
                });
              });
}

void AlbumViewController::onDeleteButton() {
  if (currentSelectArr_.isEmpty() || !note || !mayDelete()) return;
  // The selection is copied before asking, so the user confirms exactly the items that were ticked
  // then, whatever is ticked or cleared while the question is open.
  const QList<posts::PostFilePtr> files = currentSelectArr_;
  QPointer<AlbumViewController> weak(this);
  showConfirm(foundation::localized(albumtexts::kDeleteSelectedConfirm), true,
              [weak, files](PopupAlertViewController*, qint32 index) {
                if (weak && index == 0) weak->deleteFiles(files, true);
              });
}

void AlbumViewController::deletePhoto(const posts::PostFilePtr& file) {
  if (!file || !note || !mayDelete()) return;
  QPointer<AlbumViewController> weak(this);
  // One item asks about that item, not about the whole album.
  showConfirm(foundation::localized(albumtexts::kDeleteItemConfirm), true,
              [weak, file](PopupAlertViewController*, qint32 index) {
                // Select mode and the other ticks stay as they are, since the item came from a
                // tile's menu and not from the selection.
                if (weak && index == 0) weak->deleteFiles({file}, false);
              });
}

// Shared by the selection bar and the tile menu, which have already checked the rights and asked
// the user. The album on screen changes only in the success branch; both answers end in
// deletionAnswered.
void AlbumViewController::deleteFiles(const QList<posts::PostFilePtr>& files, bool leaveSelectMode) {
  if (!editModel_) editModel_ = new posts::BVPostEditModel(this);
  QPointer<AlbumViewController> weak(this);
  // The album is held for the whole request, so its name can still be told and the answer can be
  // matched to it even if note is replaced meanwhile.
  const posts::PostPtr album = note;
  editModel_->deleteNoteFiles(
      QString::fromLatin1(posts::Post::kAlbumType), album, files, [weak, files, album, leaveSelectMode](bool ok) {
        if (!weak) return;
        if (!ok) {
          // Refused: the items stay, here as on the service.
          weak->showAlert(foundation::localized(albumtexts::kDeleteItemsFailed));
          Q_EMIT weak->deletionAnswered(false);
          return;
        }
        // This compares the pointers: if note was replaced while the request ran, the newer album
        // is left as it is.
        if (weak->note == album) weak->removeDeleted(files);
        const QString name = album ? album->getMsg() : QString();
        weak->showAlert(foundation::shownFormat(foundation::localized(albumtexts::kDeletedFormat),
                                                foundation::localized(albumtexts::kSelf), name));
        if (leaveSelectMode) weak->setSelectMode(false);
        // Needed also when select mode stays as it was, because the number of items has changed
        // and the list must count its rows again.
        weak->reloadGrid();
        Q_EMIT weak->deletionAnswered(true);
      });
}

// Takes the items out of everything that refers to them: the album's files, the filtered list, the
// selection and the tiles. One left behind in the filtered list would still be shown, and one left
// in the selection would go along with the next action.
void AlbumViewController::removeDeleted(const QList<posts::PostFilePtr>& files) {
  if (!note) return;
  // The album's list is its own copy from here: the fetched post stays as the service gave it.
  auto shortened = std::make_shared<posts::Post>(*note);
  for (const posts::PostFilePtr& gone : files) {
    const auto same = [&gone](const posts::PostFilePtr& file) {
      // Items are matched by object id, so a file from another copy of the album is found too.
      return file && gone && file->objectID == gone->objectID;
    };
    if (const auto it = std::find_if(shortened->files.begin(), shortened->files.end(), same);
        it != shortened->files.end())
      shortened->files.erase(it);
    filterPostFiles_.removeIf(same);
    currentSelectArr_.removeIf(same);
    tiles_.remove(gone.get());
  }
  // Assigned after the loop, so the header is refreshed from the finished list and never from a
  // half-shortened one.
  note = shortened;
  refreshHeader();
}

// ---- Forwarding ----

void AlbumViewController::onShareButton() {
  if (currentSelectArr_.isEmpty()) return;
  // Copied because the chooser answers later; sendToTargets gets the items ticked now.
  const QList<posts::PostFilePtr> files = currentSelectArr_;
  QPointer<AlbumViewController> weak(this);
  showForwardChooseViewControllerFromPost(true, [weak, files](const QList<choose::Entry>& chosen) {
    if (!weak) return;
    QList<QVariant> targets;
    for (const choose::Entry& entry : chosen) {
      // Each chosen entry is wrapped as a group or a contact, the two kinds sendToTargets tells
      // apart again. An entry that is neither is skipped.
      if (const choose::GroupEntry group = choose::groupOf(entry))
        targets << QVariant::fromValue(group);
      else if (const choose::ContactEntry contact = choose::contactOf(entry))
        targets << QVariant::fromValue(contact);
    }
    weak->sendToTargets(files, targets);
    weak->showAlert(foundation::localized(albumtexts::kFileSent));
    weak->setSelectMode(false);
    platform::NotificationCenter::defaultCenter().post(foundation::kPostCreateOrUpdateNotification);
  });
}

void AlbumViewController::forwardPhoto(const posts::PostFilePtr& file) {
  if (!file) return;
  // The item joins the selection and the whole selection is forwarded: with two other items
  // ticked, three go out.
  if (!isSelected(file)) currentSelectArr_ << file;
  onShareButton();
}

void AlbumViewController::sendToTargets(const QList<posts::PostFilePtr>& files, const QList<QVariant>& targets) {
  // Each file passes from the servicer's callback to a background queue for decoding and then to
  // the main queue for sending. Two files and three targets make two fetches and six sends. The
  // steps hold no pointer to the controller, so closing the window does not stop them, and files
  // may go out in another order than they were picked.
  for (const posts::PostFilePtr& file : files) {
    // The full picture (a video's thumbnail), decoded off the GUI thread, goes to every target.
    fetchPicture(file, [targets](const std::optional<QByteArray>& bytes) {
      if (!bytes) return;
      platform::DispatchQueue::global()->async([targets, data = *bytes] {
        const QImage image = QImage::fromData(data);
        // A file whose bytes are no picture is left out without a message; the others still go.
        if (image.isNull()) return;
        platform::DispatchQueue::main()->async([targets, image] {
          for (const QVariant& target : targets) {
            if (const auto group = target.value<GroupInfoPtr>())
              GroupIMManager::instance().sendPhoto(image, group->groupId, QString());
            else if (const auto contact = target.value<ContactPtr>())
              PersistentIMManager::instance().sendPhoto(image, contact->accountName, QString());
          }
        });
      });
    });
  }
}

// ---- Saving ----

void AlbumViewController::downloadPhoto(const posts::PostFilePtr& file) {
  // The base's save: the file as stored, through the post servicer, written off the GUI thread.
  if (file) openFile(file, note);
}

void AlbumViewController::onDownButton() {
  if (currentSelectArr_.isEmpty()) return;
  const QList<posts::PostFilePtr> files = currentSelectArr_;
  QPointer<AlbumViewController> weak(this);
  // Runs once a folder is chosen, with the items that were ticked when saving began. An empty
  // folder name does nothing.
  auto chosen = [weak, files](const QString& folder) {
    if (!weak || folder.isEmpty()) return;
    // One after the other; a name that cannot be used or a write that fails stops the rest and is
    // told (select mode stays). A name already taken in the folder gets the next free one.
    auto next = std::make_shared<std::function<void(int)>>();
    *next = [weak, files, folder, next](int index) {
      if (!weak) return;
      // Reached only when every item before was written. With three files the calls run with index
      // 0, 1 and 2, and index 3 lands here.
      if (index >= files.size()) {
        weak->showAlert(foundation::localized(albumtexts::kSaved));
        weak->setSelectMode(false);
        *next = nullptr;
        // The function holds itself through `next`, and clearing it breaks that cycle. Clearing
        // also destroys the captures of the lambda now running, so nothing but the return may
        // follow.
        return;
      }
      const posts::PostFilePtr file = files.at(index);
      // Only the last part of the stored name is used: "a/b.jpg" becomes "b.jpg", so a name with
      // folders in it does not lead out of the chosen folder.
      const QString given = file ? QFileInfo(file->fileName).fileName() : QString();
      const DNMRPostServicer::Ptr servicer = DNMRPostServicer::current();
      // Ends the run with a message. It owns copies of `weak` and `next`, so it can still show the
      // text after clearing the function that created it.
      const auto stop = [weak, next](const QString& text) {
        *next = nullptr;
        if (weak) weak->showAlert(text);
      };
      const std::optional<QString> name = gallery::safeFileName(given);
      if (!name) {
        stop(foundation::shownFormat(foundation::localized(albumtexts::kUnusableNameFormat), given));
        return;
      }
      // Called from whichever thread finished the item, so it moves to the main queue before
      // touching the window or starting the next item.
      auto copied = [weak, index, next, name = *name, stop](bool written) {
        platform::DispatchQueue::main()->async([weak, index, next, written, name, stop] {
          // A cleared function means the run has already ended, so a further answer is ignored.
          if (!weak || !*next) return;
          if (written) {
            (*next)(index + 1);
          } else {
            DLogWarn("album: saving an item failed");
            stop(foundation::shownFormat(foundation::localized(albumtexts::kSaveFailedFormat), name));
          }
        });
      };
      if (!servicer) {
        copied(false);
        return;
      }
      // The item as stored (a video's own file, not its thumbnail), copied to a free name in the
      // folder through a temporary file, off the GUI thread.
      servicer->getPostFileTempPathURL(
          file->objectID, file->creatorID, file->zipPassword.isNull() ? QStringLiteral("") : file->zipPassword, *name,
          [folder, name = *name, copied](const std::optional<QUrl>& url) {
            if (!url) {
              copied(false);
              return;
            }
            const QString source = url->toLocalFile();
            platform::DispatchQueue::global()->async([source, folder, name, copied] {
              // The free name is looked up right before copying, and the next item starts only
              // after this copy is done. Two items both named "a.jpg" therefore get different
              // names instead of one overwriting the other.
              const QString target =
                  gallery::freePath(folder, name, [](const QString& path) { return QFileInfo::exists(path); });
              // The copy returns a text, and an empty one counts as written.
              copied(chatsave::copyFileReplacing(source, target).isEmpty());
            });
          });
    };
    (*next)(0);
  };
  if (folderPanel()) {
    folderPanel()(this, chosen);
    return;
  }
  auto* dialog = new QFileDialog(this);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  dialog->setLabelText(QFileDialog::Accept, foundation::localized(albumtexts::kSave));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The signal comes only when a folder is accepted, so cancelling saves nothing and leaves the
  // selection as it was.
  connect(dialog, &QFileDialog::fileSelected, this, chosen);
  dialog->open();
}
