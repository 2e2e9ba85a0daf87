// The editor's attachments: picking with its limits, the starting attachments and those of the
// post being edited, the photo mosaic and the file strip, removal, the file list window, the
// added-items line and the server's file count of an edited post.
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPointer>

#include "core/api/calls/PostCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/postedit/BVEditFileListViewController.h"
#include "ui/postedit/BVPostEditPhotoGridView.h"
#include "ui/postedit/BVPostEditViewController.h"
#include "ui/posts/BVPostFilesContentView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {
// Smallest size of the file list window in pixels. showFileListVC() opens it 180 higher than this,
// at 501 by 600.
constexpr int kFileListMinWidth = 501;
constexpr int kFileListMinHeight = 420;

// The panel lives in a function-local static, empty until setOpenPanelForTesting() assigns through
// the returned reference. onFileButton() reads an empty panel as "use defaultOpenPanel()".
BVPostEditViewController::OpenPanel& openPanel() {
  static BVPostEditViewController::OpenPanel panel;
  return panel;
}

// Returns at once: open() does not wait, so the answer comes later through `chosen`, which the
// lambda copies because this call has ended by then. A cancelled dialog emits no filesSelected, so
// `chosen` is not called and the dialog deletes itself.
void defaultOpenPanel(QWidget* parent, const QStringList& extensions, std::function<void(const QList<QUrl>&)> chosen) {
  auto* dialog = new QFileDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  if (!extensions.isEmpty()) {
    // Extensions come without a dot: "png" and "jpg" become the single filter "*.png *.jpg". An
    // empty list sets no filter, so every file can be picked.
    QStringList patterns;
    for (const QString& ext : extensions) patterns << QStringLiteral("*.") + ext;
    dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
  }
  // Qt's own dialog tells the chosen files by path only (urlsSelected comes from native ones alone).
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList& files) {
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    chosen(urls);
  });
  dialog->open();
}

// One picked file sorted: a photo, a file, skipped by a limit, or unreadable.
struct Picked {
  QList<posts::PostFilePtr> photos;
  QList<posts::PostFilePtr> files;
  // Counts files that are missing, empty or cannot be opened or decoded. Files left out by a
  // length or size limit are not counted, so they raise no alert in applyPicked().
  int unreadable = 0;
};

// Classifies, measures and reads the files; runs off the GUI thread.
Picked sortPicked(const QList<QUrl>& urls) {
  // Works on locals and its argument alone and touches no editor member, which is what lets it run
  // on a worker thread. Each result list keeps the order of the pick.
  Picked out;
  const QMimeDatabase types;
  for (const QUrl& url : urls) {
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // A missing, empty or unreadable file is never added: nothing would go up in its place.
    if (path.isEmpty() || !info.isFile() || !info.isReadable() || info.size() <= 0) {
      ++out.unreadable;
      continue;
    }
    const QMimeType type = types.mimeTypeForFile(path);
    if (!type.isValid()) continue;
    if (type.name().startsWith(QLatin1String("video/"))) {
      // A video of exactly 300 seconds is accepted and one of 301 is skipped. Every path of this
      // branch ends in `continue`, so the byte limit further down is not applied to videos.
      if (DNMRMediaFileManager::durationFromURL(url) > BVPostEditViewController::kMaxVideoSeconds) continue;
      posts::PostFilePtr file = posts::PostFile::initWithLocalURL(url);
      if (!file) {
        ++out.unreadable;
        continue;
      }
      // The thumbnail has to be set before the isVideoFile() test, which decides between the
      // mosaic and the file strip.
      file->localThumbImage = DNMRMediaFileManager::thumbnailImageFromURL(url);
      // A video whose frame cannot be read has no picture to show: it is listed as a file.
      (file->isVideoFile() ? out.photos : out.files) << file;
      continue;
    }
    // Only these exact types become photos. Another image type, such as image/gif, falls through
    // to the file branch and is held to its size limit.
    static const QStringList pictures{"image/jpeg", "image/png", "image/bmp", "image/tiff"};
    if (pictures.contains(type.name())) {
      QImageReader reader(path);
      // Turns the pixels by the orientation stored in the file. Only the decoded image is passed
      // on, so without this a photo taken sideways would show sideways.
      reader.setAutoTransform(true);
      const QImage image = reader.read();
      if (image.isNull()) {
        ++out.unreadable;
        continue;
      }
      out.photos << posts::PostFile::initWithLocalImage(image);
      continue;
    }
    // The limit is 300 * 1024 * 1024 bytes: a file of exactly that size is added, one byte more is
    // left out.
    if (static_cast<qint64>(DNMRMediaFileManager::fileSizrFromPath(path)) > BVPostEditViewController::kMaxFileBytes)
      continue;
    if (posts::PostFilePtr file = posts::PostFile::initWithLocalURL(url)) out.files << file;
  }
  return out;
}
}  // namespace

void BVPostEditViewController::setOpenPanelForTesting(OpenPanel panel) {
  openPanel() = std::move(panel);
}

void BVPostEditViewController::initPhotoView() {
  connect(photoCollectionView_, &BVPostEditPhotoGridView::removePhotoFromCell, this,
          &BVPostEditViewController::removePhotoFromCell);
  connect(photoCollectionView_, &BVPostEditPhotoGridView::tapMoreButtonFromCell, this,
          &BVPostEditViewController::tapMoreButtonFromCell);
  connect(photoCollectionView_, &BVPostEditPhotoGridView::onEditPhotoButton, this,
          &BVPostEditViewController::onEditPhotoButton);
  // There are no photos to edit yet; reloadMediaContentView() shows the button once there are.
  photoCollectionView_->showEditAllButton(false);
}

// ---- Picking ----

void BVPostEditViewController::onFileButton() {
  // serverFileCount stays empty until checkServerFileCount() gets an answer, and for a new post.
  // It then counts as 0 and picking is allowed.
  if (serverFileCount.value_or(0) > kMaxServerFiles) {
    showAlert(foundation::localized(kLimitExceededKey));
    return;
  }
  const QStringList extensions = isPostMode ? QStringList() : albumExtensions();
  // The panel may answer long after this call. The guarded pointer turns null when the editor is
  // destroyed, and the picked URLs are then dropped.
  QPointer<BVPostEditViewController> self(this);
  auto chosen = [self](const QList<QUrl>& urls) {
    if (self) self->addPickedURLs(urls);
  };
  if (openPanel()) {
    openPanel()(this, extensions, chosen);
  } else {
    defaultOpenPanel(this, extensions, chosen);
  }
}

void BVPostEditViewController::addPickedURLs(const QList<QUrl>& urls) {
  QPointer<BVPostEditViewController> self(this);
  // Two hops: a worker sorts the files, then the main queue applies the result. `self` is tested
  // only on the main queue, the thread that destroys the editor, so it cannot vanish between the
  // test and the call.
  platform::DispatchQueue::global()->async([self, urls] {
    const Picked picked = sortPicked(urls);
    platform::DispatchQueue::main()->async([self, picked] {
      if (self) self->applyPicked(picked.photos, picked.files, picked.unreadable);
    });
  });
}

void BVPostEditViewController::applyPicked(const QList<posts::PostFilePtr>& photos,
                                           const QList<posts::PostFilePtr>& files, int unreadable) {
  // Both lists must be complete before the calls below, which read them for the line, the button,
  // the areas and the draft. Picked files are not put in originalPostFileList, which is what makes
  // the photos among them count as added.
  tempPostPhotos += photos;
  tempPostFiles += files;
  setupAddInfoLabel();
  checkPostButtonEnable();
  reloadFileContentView();
  reloadMediaContentView();
  // One alert for the whole pick, however many files failed; the readable ones have been added by
  // then.
  if (unreadable > 0) showAlert(foundation::localized(kUnreadableFileKey));
  // Raised last, and also for a pick that added nothing, so whoever waits on the count finds the
  // whole pick applied.
  ++picksApplied_;
}

// ---- Starting attachments ----

void BVPostEditViewController::applyPresetFiles() {
  // Takes a plain local URL or a map with a URL and a name; an entry of another shape is skipped
  // without a message. All accepted entries go to the file strip, even pictures.
  for (const QVariant& entry : preSetFiles) {
    posts::PostFilePtr file;
    if (entry.metaType() == QMetaType::fromType<QUrl>()) {
      const QUrl url = entry.toUrl();
      if (url.isLocalFile()) file = posts::PostFile::initWithLocalURL(url);
    } else if (entry.metaType() == QMetaType::fromType<QVariantMap>()) {
      const QVariantMap map = entry.toMap();
      const QVariant url = map.value(QStringLiteral("url"));
      const QVariant name = map.value(QStringLiteral("file_name"));
      // Both values must have exactly these types: a map without a name, or with its URL given as
      // text, is skipped.
      if (url.metaType() == QMetaType::fromType<QUrl>() && url.toUrl().isLocalFile() &&
          name.metaType() == QMetaType::fromType<QString>()) {
        file = posts::PostFile::initWithLocalURL(url.toUrl());
        if (file) file->fileName = name.toString();
      }
    }
    if (file) tempPostFiles << file;
  }
  // Emptied once taken over, so a second call cannot add the same files again.
  preSetFiles.clear();
}

void BVPostEditViewController::applyPresetMedias() {
  QList<posts::PostFilePtr> needThumbnails;
  for (const QVariant& entry : presetMedias) {
    if (entry.metaType() == QMetaType::fromType<QImage>()) {
      tempPostPhotos << posts::PostFile::initWithLocalImage(entry.value<QImage>());
    } else if (entry.metaType() == QMetaType::fromType<posts::PostFilePtr>()) {
      const auto file = entry.value<posts::PostFilePtr>();
      if (!file) continue;
      // Only a file with a local URL and no picture needs its frame read. It joins the photos
      // right away and gets its thumbnail later through the same shared object.
      if (!file->localURL.isEmpty() && file->localThumbImage.isNull()) needThumbnails << file;
      tempPostPhotos << file;
    }
  }
  presetMedias.clear();
  if (needThumbnails.isEmpty()) return;
  // Reading a video for its frame would hold the GUI thread: the thumbnails are made off it and
  // shown when they arrive.
  QPointer<BVPostEditViewController> self(this);
  platform::DispatchQueue::global()->async([self, needThumbnails] {
    QList<QImage> thumbnails;
    for (const posts::PostFilePtr& file : needThumbnails)
      thumbnails << DNMRMediaFileManager::thumbnailImageFromURL(file->localURL);
    platform::DispatchQueue::main()->async([self, needThumbnails, thumbnails] {
      // The two lists match index for index, because the worker appends one image per file even
      // when it is null. The second null test keeps a thumbnail set in the meantime. The files are
      // filled in even if the editor is gone, since they are shared objects.
      for (int i = 0; i < needThumbnails.size(); ++i)
        if (needThumbnails.at(i)->localThumbImage.isNull()) needThumbnails.at(i)->localThumbImage = thumbnails.at(i);
      if (self) self->reloadMediaContentView();
    });
  });
}

void BVPostEditViewController::sortPostFiles(const QList<posts::PostFilePtr>& files) {
  for (const posts::PostFilePtr& file : files) {
    if (!file) continue;
    // A video without a server thumbnail has nothing to show in the mosaic and goes to the strip.
    // For an image, such a video and a PDF this gives one photo, two files and three originals.
    const bool photo = file->isImageFile() || (file->isVideoFile() && !file->thumbObjectID.isEmpty());
    (photo ? tempPostPhotos : tempPostFiles) << file;
    originalPostFileList << file;
  }
}

void BVPostEditViewController::checkServerFileCount() {
  // Requires editPost to be set. What the request needs is copied here, so the worker never
  // touches the editor's members.
  const QString roomId = editPost->roomID;
  const QString noteId = editPost->noteID ? QString::number(*editPost->noteID) : QString();
  const bool postMode = editPost->type != kAlbumType;
  QPointer<BVPostEditViewController> self(this);
  // The token is a keychain read: it is taken off the GUI thread.
  platform::DispatchQueue::global()->async([self, roomId, noteId, postMode] {
    LoginManager& login = LoginManager::instance();
    api::PostCalls::instance().getNoteStateWithAccountName(
        login.loginAccountName(), login.token(), roomId, noteId,
        [self, postMode](const api::ReplyData& data, const api::HttpResponse&,
                         const std::optional<platform::Error>& error) {
          // Any failure or unexpected shape just returns and leaves serverFileCount as it was.
          if (error || !data.isObject()) return;
          const QJsonObject state = data.object().value(QStringLiteral("state")).toObject();
          // For a post, {"state": {"posts": [{"fileCount": 12}]}} gives 12; an album is read from
          // "albums" instead.
          const QJsonArray list = state.value(postMode ? QStringLiteral("posts") : QStringLiteral("albums")).toArray();
          if (list.isEmpty()) return;
          const QJsonValue count = list.first().toObject().value(QStringLiteral("fileCount"));
          if (!count.isDouble()) return;
          const qint64 files = count.toInteger();
          platform::DispatchQueue::main()->async([self, files] {
            if (!self) return;
            self->serverFileCount = files;
            self->setupAddInfoLabel();
          });
        });
  });
}

// ---- Areas ----

void BVPostEditViewController::reloadFileContentView() {
  // Picks and removals of files all end in this method, so asking for the draft write here covers
  // them.
  keepDraftAsTyped();
  postFileContentView_->setupPostFiles(tempPostFiles, true);
  postFileBgView_->setVisible(!tempPostFiles.isEmpty());
  // The fixed height goes to 0 along with hiding, so the empty strip takes no room.
  postFileBgView_->setFixedHeight(tempPostFiles.isEmpty() ? 0 : kFileAreaHeight);
}

void BVPostEditViewController::reloadMediaContentView() {
  keepDraftAsTyped();
  const bool any = !tempPostPhotos.isEmpty();
  photoContentView_->setVisible(any);
  photoContentView_->setFixedHeight(any ? BVPostEditPhotoGridView::kAreaHeight : 0);
  photoCollectionView_->setPhotos(tempPostPhotos);
  photoCollectionView_->showEditAllButton(any);
}

void BVPostEditViewController::showWindowResize() {
  // Calls the views directly and not the reload methods, because a new size changes no content and
  // needs no draft write.
  postFileContentView_->sizeChange();
  photoCollectionView_->reloadData();
}

// ---- Removing ----

void BVPostEditViewController::removePhotoFromCell(int section, int item) {
  // The grid's position is turned into a list index using the current photo count; a position that
  // holds no photo is stopped by the range test.
  const int index = BVPostEditPhotoGridView::photoIndexOf(section, item, static_cast<int>(tempPostPhotos.size()));
  if (index < 0 || index >= tempPostPhotos.size()) return;
  const posts::PostFilePtr photo = tempPostPhotos.at(index);
  originalPostFileList.removeAll(photo);
  // Only a file already on the server has to be deleted there; a local one is simply forgotten.
  if (!photo->isLocalFile()) tempDeletePostFile << photo;
  tempPostPhotos.removeAt(index);
  reloadMediaContentView();
  // Comes after both lists have changed. With 3 original and 2 added photos, removing an original
  // leaves 2 added and a total of 4.
  setupAddInfoLabel();
}

void BVPostEditViewController::postFileContentView_didTapDeleteFile(BVPostFilesContentView*,
                                                                    const posts::PostFilePtr& file, int index) {
  // Index and file must agree, so a tap that refers to an outdated strip removes nothing.
  if (index < 0 || index >= tempPostFiles.size() || tempPostFiles.at(index) != file) return;
  if (!file->isLocalFile()) tempDeletePostFile << file;
  originalPostFileList.removeAll(file);
  tempPostFiles.removeAt(index);
  reloadFileContentView();
}

void BVPostEditViewController::editFileListVC_deleteFile(BVEditFileListViewController*, const posts::PostFilePtr& file,
                                                         int index) {
  if (!file) return;
  if (!file->isLocalFile()) tempDeletePostFile << file;
  // The window serves both kinds, so the flag set when it was last opened tells which list the
  // index belongs to. The reference makes the removal act on the member itself.
  QList<posts::PostFilePtr>& list = fileListShowsPhotos_ ? tempPostPhotos : tempPostFiles;
  if (index >= 0 && index < list.size() && list.at(index) == file) list.removeAt(index);
  if (fileListShowsPhotos_) {
    reloadMediaContentView();
  } else {
    reloadFileContentView();
  }
  originalPostFileList.removeAll(file);
  setupAddInfoLabel();
}

// ---- The file list window ----

void BVPostEditViewController::postFileContentView_didTapMore(BVPostFilesContentView*) {
  showFileListVC(false);
}

void BVPostEditViewController::tapMoreButtonFromCell(int, int) {
  showFileListVC(true);
}

void BVPostEditViewController::onEditPhotoButton() {
  showFileListVC(true);
}

BVEditFileListViewController* BVPostEditViewController::editFileListVC() const {
  return editFileListViewController_;
}

CustomTittleWindowController* BVPostEditViewController::editFileListWindow() const {
  return editFileListWindowController_;
}

void BVPostEditViewController::showFileListVC(bool isPhoto) {
  // The window is built once and reused. If either object has been destroyed its guarded pointer
  // is null, and both are built anew.
  if (!editFileListWindowController_ || !editFileListViewController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(kFileListKey), this);
    window->setMinimumSize(kFileListMinWidth, kFileListMinHeight);
    window->resize(kFileListMinWidth, kFileListMinHeight + 180);
    auto* list = new BVEditFileListViewController;
    list->canEdit = true;
    connect(list, &BVEditFileListViewController::editFileListVC_deleteFile, this,
            &BVPostEditViewController::editFileListVC_deleteFile);
    connect(list, &BVEditFileListViewController::editFileListVC_replaceFiles, this,
            &BVPostEditViewController::editFileListVC_replaceFiles);
    window->setContentViewController(list);
    editFileListWindowController_ = window;
    editFileListViewController_ = list;
  }
  editFileListWindowController_->setTitleStr(foundation::localized(isPhoto ? kEditPhotoKey : kEditFileKey));
  // Set on every opening, before the window can report a removal, because
  // editFileListVC_deleteFile() chooses its list by it.
  fileListShowsPhotos_ = isPhoto;
  editFileListViewController_->isShowPhoto = isPhoto;
  editFileListViewController_->setPostFiles(isPhoto ? tempPostPhotos : tempPostFiles);
  // Modal without waiting here: the list's done button closes the window, which ends the run.
  editFileListWindowController_->setWindowModality(Qt::ApplicationModal);
  editFileListWindowController_->show();
  editFileListWindowController_->raise();
}

void BVPostEditViewController::editFileListVC_replaceFiles(BVEditFileListViewController* list,
                                                           const QList<posts::PostFilePtr>& files) {
  // Only the photo list may be replaced as a whole; a call made while the window shows files is
  // ignored.
  if (!list || !list->isShowPhoto) return;
  tempPostPhotos = files;
  reloadMediaContentView();
}

// ---- Added-items line ----

void BVPostEditViewController::setupAddInfoLabel() {
  // Only photos and videos of the mosaic are counted, not the file strip. With 2 photos from the
  // edited post and 3 picked ones, added is 3 and total is 5.
  int added = 0;
  for (const posts::PostFilePtr& photo : tempPostPhotos)
    if (!originalPostFileList.contains(photo)) ++added;
  const qsizetype total = tempPostPhotos.size();
  // Each count takes its own plural form; scripts written without spaces join the two with none.
  const QString language = BundleEx::languageInEffect();
  const bool unspaced = language.startsWith(QLatin1String("zh")) || language == QLatin1String("ja");
  addedInfoLabel_->setText(
      foundation::shownFormat(foundation::localizedPlural(kAddedInfoKey, added), QString::number(added)) +
      (unspaced ? QString() : QStringLiteral(" ")) +
      foundation::shownFormat(foundation::localizedPlural(kTotalInfoKey, total), QString::number(total)));
}
