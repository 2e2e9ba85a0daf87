/*
 * Shows a room's scheduled messages in two tabs, pending and sent, and lets the user open, cancel
 * or delete them. dataSource_ is the list on screen, a copy of msgArray_ or sentMsgArray_, so a
 * new list has to be copied into it and the table reloaded. Pictures are loaded on demand:
 * bindCell asks imageFor, which starts a load, and images_, loading_ and placeholders_, all keyed
 * by uuid, keep later paints from starting it again. Slow work runs on background queues and
 * returns through onMain, since this state is touched on the GUI thread only.
 */
#include "ui/schedule/ScheduleMessageListViewController.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QVBoxLayout>

#include "core/filetransfer/ArchiveCaps.h"
#include "core/filetransfer/StorageDownload.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/schedule/ScheduleEntry.h"
#include "core/stickers/Sticker.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "ui/dialogs/BVMessageConfirmViewController.h"
#include "ui/foundation/AnimatedPicture.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/foundation/PaintedMovies.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/schedule/ScheduleFileFetch.h"
#include "ui/schedule/ScheduleGifPicture.h"
#include "ui/schedule/ScheduleListTexts.h"
#include "ui/schedule/ScheduleMessageTableView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowChrome.h"

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// A GIF thumbnail plays; any other picture, or a GIF of one frame, stays still.
ScheduleMessageListViewController::Picture decodePicture(const QByteArray& data, bool gif) {
  const schedulegif::Thumbnail thumbnail = schedulegif::decodeThumbnail(data, gif);
  return {thumbnail.still, thumbnail.movie};
}

// The pointer is tested inside the posted block, on the thread where widgets are destroyed, so the
// view can't vanish between the test and the call. A result for a list already closed is dropped.
template <typename F>
void onMain(QPointer<ScheduleMessageListViewController> weak, F f) {
  platform::DispatchQueue::main()->async([weak, f]() mutable {
    if (weak) f(weak.data());
  });
}

}  // namespace

ScheduleMessageListViewController::ScheduleMessageListViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  buildView();
}

ScheduleMessageListViewController::~ScheduleMessageListViewController() {
  // The confirm window is modal for the whole application, so it must not stay up after the list
  // that answers it.
  closeConfirm();
}

filetransfer::StorageDownload& ScheduleMessageListViewController::storage() {
  // Made at the first download. There is no lock, so call this on the GUI thread, as openFile's
  // path and loadUncachedThumbnail do.
  if (!storage_) storage_ = std::make_unique<filetransfer::StorageDownload>();
  return *storage_;
}

void ScheduleMessageListViewController::buildView() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette::separator());
  setPalette(palette);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* tabs = new QWidget(this);
  tabs->setAutoFillBackground(true);
  QPalette tabsPalette = tabs->palette();
  tabsPalette.setColor(QPalette::Window, palette::windowBackground());
  tabs->setPalette(tabsPalette);
  auto* tabsLayout = new QHBoxLayout(tabs);
  tabsLayout->setContentsMargins(16, 8, 16, 0);
  tabsLayout->setSpacing(24);
  // The members are passed as references to pointers, so the one lambda fills the fields of both
  // tabs.
  const auto makeTab = [&](const char* title, CursorButton*& button, BVGradientView*& underline) {
    auto* column = new QWidget(tabs);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(4);
    button = new CursorButton(column);
    button->setTitle(text(title));
    button->setLayerBackgroundColor(palette::windowBackground());
    button->setMinimumHeight(28);
    underline = new BVGradientView(column);
    underline->setColorArray(StyleUtil::getGradientColorArray());
    underline->setLayerCornerRadius(4);
    underline->setFixedHeight(4);
    underline->setupView();
    // The hidden underline keeps its place, so both titles stay on one line.
    QSizePolicy policy = underline->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    underline->setSizePolicy(policy);
    columnLayout->addWidget(button);
    columnLayout->addWidget(underline);
    tabsLayout->addWidget(column);
  };
  makeTab(schedulelisttexts::kToBeSent, toBeSendButton_, toBeSendUnderLineView_);
  makeTab(schedulelisttexts::kSent, sentButton_, sentUnderLineView_);
  tabsLayout->addStretch(1);
  // The underline marks the chosen tab. onToBeSentButton and onSentButton swap the two together
  // with showSent_.
  sentUnderLineView_->hide();
  layout->addWidget(tabs);

  tableView_ = new ScheduleMessageTableView(this);
  QPalette tablePalette = tableView_->palette();
  tablePalette.setColor(QPalette::Base, palette::windowBackground());
  tableView_->setPalette(tablePalette);
  // These callbacks look at dataSource_ when they are called, so after a change of list reloadData
  // is all the table needs.
  tableView_->rowCount = [this] { return static_cast<int>(dataSource_.size()); };
  tableView_->recordAt = [this](int row) {
    return row >= 0 && row < static_cast<int>(dataSource_.size()) ? dataSource_.at(row) : Record();
  };
  tableView_->bindCell = [this](ScheduleMessageCellView& cell, int row) {
    // A row number can be older than the current list, hence the range check; false means nothing
    // was bound.
    if (row < 0 || row >= static_cast<int>(dataSource_.size())) return false;
    const Record& record = dataSource_.at(row);
    cell.setData(record);
    bool placeholder = false;
    const QImage image = imageFor(record, &placeholder);
    cell.setImage(image, placeholder);
    return true;
  };
  tableView_->moreClicked = [this](int row, const QPoint& pos) { scheduleMessageCellMoreBtnAction(row, pos); };
  tableView_->openClicked = [this](int row) { scheduleMessageCellOpenFileBtnAction(row); };
  layout->addWidget(tableView_, 1);

  connect(toBeSendButton_, &QPushButton::clicked, this, [this] { onToBeSentButton(); });
  connect(sentButton_, &QPushButton::clicked, this, [this] { onSentButton(); });
}

void ScheduleMessageListViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Draws the lists already held and asks no service for new ones.
  reload();
}

void ScheduleMessageListViewController::reload() {
  tableView_->reloadData();
}

void ScheduleMessageListViewController::setMsgArray(const Records& records) {
  msgArray_ = records;
  // A pending list that arrives while the sent tab is shown is stored but not displayed. If the
  // sent list has not arrived yet, the pending one stands in for it.
  dataSource_ = showSent_ && sentMsgArray_ ? *sentMsgArray_ : msgArray_;
  reload();
}

void ScheduleMessageListViewController::onToBeSentButton() {
  showSent_ = false;
  toBeSendUnderLineView_->show();
  sentUnderLineView_->hide();
  // The list already held is shown at once and the fresh one replaces it when it comes, so the tab
  // isn't blank in the meantime.
  dataSource_ = msgArray_;
  reload();
  refreshScheduleMessageForSent(false);
}

void ScheduleMessageListViewController::onSentButton() {
  showSent_ = true;
  toBeSendUnderLineView_->hide();
  sentUnderLineView_->show();
  // The sent list is fetched on the first visit and reused after that; the delete actions fetch it
  // anew. An empty list that has arrived counts as fetched.
  if (sentMsgArray_) {
    dataSource_ = *sentMsgArray_;
    reload();
    return;
  }
  refreshScheduleMessageForSent(true);
}

void ScheduleMessageListViewController::refreshScheduleMessageForSent(bool sent) {
  if (!services_.loadList) return;
  hudShow(true);
  QPointer<ScheduleMessageListViewController> weak(this);
  // The first argument selects the list: -1 for sent messages, 1 for pending ones.
  services_.loadList(sent ? -1 : 1, [weak, sent](std::optional<Records> list) {
    onMain(weak, [sent, list](ScheduleMessageListViewController* self) {
      self->hudShow(false);
      // When the request fails, the rows shown stay as they are and only the overlay goes away.
      if (list) {
        if (sent) {
          self->sentMsgArray_ = *list;
          // A sent list that arrives after the user went back to the pending tab waits there.
          if (self->showSent_) self->dataSource_ = *list;
        } else {
          self->setMsgArray(*list);
          return;
        }
      }
      self->reload();
    });
  });
}

void ScheduleMessageListViewController::scheduleMessageCellMoreBtnAction(int row, const QPoint& globalPos) {
  if (row < 0 || row >= static_cast<int>(dataSource_.size())) return;
  // The record is held, not its row number, because a refresh may replace the list while the menu
  // is open.
  const Record record = dataSource_.at(row);
  if (moreMenu_) moreMenu_->close();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // A globalId marks a message that has been sent. Such a message can be deleted along with its
  // schedule entry, or the entry alone can go; without the id the schedule can only be cancelled.
  if (record->globalId) {
    menu->addAction(text(schedulelisttexts::kDeleteMessages), this, [this, record] { onDeleteMessage(record); });
    menu->addAction(text(schedulelisttexts::kDeleteScheduleOnly), this, [this, record] { onDeleteSchedule(record); });
  } else {
    menu->addAction(text(schedulelisttexts::kCancelSchedule), this, [this, record] { onDeleteSchedule(record); });
  }
  moreMenu_ = menu;
  menu->popup(globalPos);
}

void ScheduleMessageListViewController::onDeleteMessage(const Record& record) {
  if (!record) return;
  // Set before the test for an open window: if the question is already up, no second window
  // appears and its answer applies to the latest record.
  deleteMessageConfirmBlock_ = [this, record](bool forEveryone) { deleteMessageConfirmed(record, forEveryone); };
  if (confirmWindow_) return;
  auto* window = new CustomTittleWindowController(QString(), this);
  auto* dialog = new BVMessageConfirmViewController;
  connect(dialog, &BVMessageConfirmViewController::bvMessgeConfirmVCPressUpButton, this,
          [this](bool box1, bool, bool, BVMessageConfirmViewController*) {
            closeConfirm();
            // The exchange empties the member before the action runs, so one press runs it once,
            // and the action may set a new one.
            if (auto action = std::exchange(deleteMessageConfirmBlock_, nullptr)) action(box1);
          });
  connect(dialog, &BVMessageConfirmViewController::bvMessgeConfirmVCPressDownButton, this,
          [this](bool, bool, bool, BVMessageConfirmViewController*) {
            closeConfirm();
            deleteMessageConfirmBlock_ = nullptr;
          });
  QPointer<CustomTittleWindowController> weakWindow(window);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, [this, weakWindow] {
    // closeConfirm clears confirmWindow_ before it hides the window, so this holds only when the
    // window was closed in some other way, which counts as a cancel. The comparison also keeps an
    // old window from dropping the action of a newer one.
    if (confirmWindow_ == weakWindow) {
      confirmWindow_ = nullptr;
      deleteMessageConfirmBlock_ = nullptr;
    }
  });
  // Only the first box has a title; its state comes back as box1 and becomes forEveryone.
  dialog->setCheckButtonTitle(text(schedulelisttexts::kDeleteForEveryone), QString(), QString());
  dialog->setCheckButtonState(1);
  window->closeButton()->hide();
  window->miniaturizeButton()->hide();
  window->zoomButton()->hide();
  window->setContentViewController(dialog);
  window->resize(BVMessageConfirmViewController::kWidth, shell::kTitleBarHeight + dialog->sizeHint().height());
  window->setWindowModality(Qt::ApplicationModal);
  confirmWindow_ = window;
  window->show();
}

void ScheduleMessageListViewController::closeConfirm() {
  QPointer<CustomTittleWindowController> window = confirmWindow_;
  confirmWindow_ = nullptr;
  if (!window) return;
  window->hide();
  // Deletion is put off because this runs inside a signal of the dialog that the window holds;
  // deleting at once would destroy the sender during its own call.
  window->deleteLater();
}

void ScheduleMessageListViewController::deleteMessageConfirmed(const Record& record, bool forEveryone) {
  if (services_.deleteMessage) services_.deleteMessage(record, forEveryone);
  // The message and its schedule task are deleted separately. The message's deletion reports
  // nothing back, so the overlay and the refresh hang on the task alone.
  if (!services_.deleteTask) return;
  hudShow(true);
  QPointer<ScheduleMessageListViewController> weak(this);
  services_.deleteTask(record->uuid, [weak] {
    onMain(weak, [](ScheduleMessageListViewController* self) {
      self->hudShow(false);
      self->refreshScheduleMessageForSent(true);
    });
  });
}

void ScheduleMessageListViewController::showAlert(const QString& message) {
  // A failure the model reports ends whatever the overlay was waiting for.
  hudShow(false);
  DNMRAlertBaseViewController::showAlert(message);
}

void ScheduleMessageListViewController::onDeleteSchedule(const Record& record) {
  if (!record) return;
  QPointer<ScheduleMessageListViewController> weak(this);
  showConfirm(text(schedulelisttexts::kCancelQuestion), false, [weak, record](PopupAlertViewController*, qint32 index) {
    // Index 0 is the button that goes ahead; any other answer leaves the schedule alone. The view
    // is tested again, as it may have been closed while the question was up.
    if (!weak || index != 0 || !weak->services_.deleteTask) return;
    weak->services_.deleteTask(record->uuid, [weak, record] {
      onMain(weak, [record](ScheduleMessageListViewController* self) {
        // The callback tells the owner which record is gone. The view itself fetches again only
        // for a sent record, so a pending row stays until a new list is set.
        if (self->scheduleMessageBedelete_) self->scheduleMessageBedelete_(record);
        if (record->globalId) self->refreshScheduleMessageForSent(true);
      });
    });
  });
}

void ScheduleMessageListViewController::scheduleMessageCellOpenFileBtnAction(int row) {
  if (row < 0 || row >= static_cast<int>(dataSource_.size())) return;
  openFile(dataSource_.at(row));
}

void ScheduleMessageListViewController::open(const QString& path) {
  // The program's one file-open check: a file that would run a program shows its folder instead.
  filelaunch::openOrReveal(path, {}, services_.openUrl);
}

void ScheduleMessageListViewController::openFile(const Record& record) {
  // A pending record can only be fetched by its fileKey. A sent one may lack it, because its file
  // can come from the stored message.
  if (!record || (record->fileKey.isEmpty() && !record->globalId)) return;
  const int type = record->msgType;
  if (type != foundation::kWireScheduledImage && type != foundation::kWireScheduledVideo &&
      type != foundation::kWireScheduledVoice && type != foundation::kWireScheduledFile)
    return;
  // The same path is used for looking up and for saving, so a file fetched once opens from disk
  // the next time.
  const QString local = schedulefetch::mediaPath(scheduleentry::localCopyName(*record));
  if (local.isEmpty()) return;
  if (QFileInfo::exists(local)) {
    open(local);
    return;
  }
  // The limit on the unpacked size. An image with a gifKey gets the GIF limit, because the GIF is
  // what is fetched for it below.
  const qint64 cap =
      type == foundation::kWireScheduledImage
          ? (record->gifKey.isEmpty() ? filetransfer::archivecaps::kImage : filetransfer::archivecaps::kGif)
      : type == foundation::kWireScheduledVideo ? filetransfer::archivecaps::kVideo
      : type == foundation::kWireScheduledVoice ? filetransfer::archivecaps::kVoice
                                                : filetransfer::archivecaps::kFile;
  // Sent images, videos and files are found through the stored message. A sent voice note goes on
  // to the fetch by fileKey, like a pending one.
  if (record->globalId && type != foundation::kWireScheduledVoice) {
    if (!services_.sentMediaPath) return;
    QPointer<ScheduleMessageListViewController> weak(this);
    services_.sentMediaPath(record, [weak](QString path) {
      onMain(weak, [path](ScheduleMessageListViewController* self) {
        if (!path.isEmpty() && QFileInfo::exists(path)) self->open(path);
      });
    });
    return;
  }
  const QString key =
      type == foundation::kWireScheduledImage && !record->gifKey.isEmpty() ? record->gifKey : record->fileKey;
  fetchAndOpen(record, key, cap, local);
}

void ScheduleMessageListViewController::fetchAndOpen(const Record& record, const QString& key, qint64 cap,
                                                     const QString& path) {
  if (key.isEmpty()) return;
  QPointer<ScheduleMessageListViewController> weak(this);
  // Copied here because the callback runs on a background queue and should not read the record,
  // which the GUI thread can change.
  const QString password = record->zipPassword;
  schedulefetch::fetchPendingFile(storage(), key,
                                  [weak, password, cap, path](const std::optional<QByteArray>& data, qint64 status) {
                                    if (status != 1 || !data) return;
                                    const auto file = schedulefetch::unzipData(*data, password, cap);
                                    if (!file) return;
                                    // Written without asking whether the view still lives: a
                                    // download that has arrived is kept for the next time, and
                                    // only opening it needs the view.
                                    QFile out(path);
                                    if (!out.open(QIODevice::WriteOnly) || out.write(*file) != file->size()) {
                                      DLogError("%s save fail", "openFile");
                                      return;
                                    }
                                    // Closed before the file is opened, so that the buffered bytes
                                    // are written out when another program reads it.
                                    out.close();
                                    onMain(weak, [path](ScheduleMessageListViewController* self) { self->open(path); });
                                  });
}

// Runs each time a row is bound, so it only looks into the maps and at most starts a load. The row
// is drawn without its picture until a later repaint finds one in images_.
QImage ScheduleMessageListViewController::imageFor(const Record& record, bool* placeholder) {
  *placeholder = false;
  const auto kind = ScheduleMessageCellView::kindOf(*record);
  const QString id = record->uuid;
  if (kind == ScheduleMessageCellView::Kind::StickerGif) {
    if (!images_.contains(id) && !loading_.contains(id)) loadSticker(record);
    return shownFrame(id);
  }
  if (kind != ScheduleMessageCellView::Kind::Photo && kind != ScheduleMessageCellView::Kind::Video) return QImage();
  // The maps are asked in order, picture, known failure, load under way, and a new load starts
  // only when all three miss.
  if (images_.contains(id)) return shownFrame(id);
  if (placeholders_.contains(id)) {
    *placeholder = true;
    return QImage();
  }
  if (!loading_.contains(id)) loadThumbnail(record);
  *placeholder = placeholders_.contains(id);
  return shownFrame(id);
}

// Only schedules a paint; the paint binds the visible rows again and so picks up new frames and
// pictures.
void ScheduleMessageListViewController::repaintRows() {
  tableView_->viewport()->update();
}

QImage ScheduleMessageListViewController::shownFrame(const QString& id) {
  // An unknown id gives an empty Picture, so a row still loading ends up with a null image. An
  // animation is asked for its frame on each paint and not stored as a still.
  const Picture picture = images_.value(id);
  if (!picture.movie) return picture.still;
  return movies_.frame(*picture.movie);
}

void ScheduleMessageListViewController::loadSticker(const Record& record) {
  if (record->msgInfo.isEmpty()) return;
  const QJsonObject info = QJsonDocument::fromJson(record->msgInfo.toUtf8()).object();
  if (record->msgType == foundation::kTypeGif) {
    loadGif(record, info.value(QStringLiteral("gif_key")).toString());
    return;
  }
  // A sticker's picture is its stored file.
  if (record->msgType != foundation::kTypeSticker) return;
  const QJsonValue product = info.value(QStringLiteral("productId"));
  const QString stickerId = info.value(QStringLiteral("stickerId")).toString();
  // productId is tested for being there, not for its value, so 0 is accepted. A value that does
  // not convert to a whole number also becomes 0.
  if (product.isUndefined() || product.isNull() || stickerId.isEmpty()) return;
  auto sticker =
      std::make_shared<Sticker>(QStringLiteral("temp"), platform::checkedInt64(product).value_or(0), stickerId);
  if (!sticker->hasPlainIds()) return;
  const QString id = record->uuid;
  // Marked before the work is posted; paints that happen in between would otherwise start the same
  // load again.
  loading_.insert(id);
  QPointer<ScheduleMessageListViewController> weak(this);
  platform::DispatchQueue::global()->async([weak, sticker, id] {
    // The captured shared pointer keeps the sticker alive until the worker is done, even if the
    // view is closed.
    const QImage image = sticker->image();
    onMain(weak, [id, image](ScheduleMessageListViewController* self) {
      self->loading_.remove(id);
      // No picture leaves the row as it was, and the next showing tries again.
      if (image.isNull()) return;
      self->images_.insert(id, Picture{image, nullptr});
      self->tableView_->viewport()->update();
    });
  });
}

void ScheduleMessageListViewController::loadGif(const Record& record, const QString& gifKey) {
  if (gifKey.isEmpty()) return;
  const QString id = record->uuid;
  loading_.insert(id);
  QPointer<ScheduleMessageListViewController> weak(this);
  // loadRendition may answer on any thread; onMain brings the answer to the GUI thread before the
  // maps are touched.
  const auto show = [weak, id](const foundation::AnimatedPicturePtr& movie) {
    onMain(weak, [id, movie](ScheduleMessageListViewController* self) {
      self->loading_.remove(id);
      // The id has left loading_ by now and is in no other map, so a later paint asks for the GIF
      // again.
      if (!movie) return;
      const QImage still = movie->firstFrame();
      if (still.isNull()) return;
      // A picture of one frame is kept as a still only, so shownFrame doesn't go through movies_
      // for it.
      self->images_.insert(id, Picture{still, movie->isAnimated() ? movie : nullptr});
      self->tableView_->viewport()->update();
    });
  };
  schedulegif::loadRendition(gifKey, show);
}

void ScheduleMessageListViewController::loadThumbnail(const Record& record) {
  const QString id = record->uuid;
  const bool gif = !record->gifKey.isEmpty();
  loading_.insert(id);
  QPointer<ScheduleMessageListViewController> weak(this);
  // The cache's path and file are looked at off the GUI thread: making the path waits on the
  // media folder's queue.
  platform::DispatchQueue::global()->async([weak, record, id, gif] {
    const QString cache = schedulefetch::mediaPath(scheduleentry::thumbFileName(id, gif));
    QFile file(cache);
    if (!cache.isEmpty() && file.open(QIODevice::ReadOnly)) {
      // At most archivecaps::kGif bytes are read, whatever the size of the cached file.
      const Picture picture = decodePicture(file.read(filetransfer::archivecaps::kGif), gif);
      // A cached file that opens ends the search. If it doesn't decode, the row gets the
      // placeholder and nothing is fetched.
      onMain(weak, [id, picture](ScheduleMessageListViewController* self) { self->showThumbnail(id, picture); });
      return;
    }
    // The fetch starts from the GUI thread again, because storage() and services_ are used there.
    onMain(weak,
           [record, cache](ScheduleMessageListViewController* self) { self->loadUncachedThumbnail(record, cache); });
  });
}

// Ends a load either way: the id moves from loading_ to images_ or, without a still, to
// placeholders_, and in both cases imageFor starts no further load for it.
void ScheduleMessageListViewController::showThumbnail(const QString& id, const Picture& picture) {
  loading_.remove(id);
  if (picture.still.isNull())
    placeholders_.insert(id);
  else
    images_.insert(id, picture);
  tableView_->viewport()->update();
}

void ScheduleMessageListViewController::loadUncachedThumbnail(const Record& record, const QString& cache) {
  const QString id = record->uuid;
  const bool gif = !record->gifKey.isEmpty();
  QPointer<ScheduleMessageListViewController> weak(this);
  if (record->globalId) {
    // Without the service an empty picture is passed on, which takes the id out of loading_ and
    // gives the row its placeholder.
    if (!services_.sentThumbnail) return showThumbnail(id, Picture());
    services_.sentThumbnail(record, [weak, id](QImage image) {
      onMain(weak, [id, image](ScheduleMessageListViewController* self) {
        self->showThumbnail(id, Picture{image, nullptr});
      });
    });
    return;
  }
  // The thumbnail of a pending message is fetched only under a "schedule/" key and with a place to
  // cache it. Anything else, such as the empty key left by a failed fetch, goes to the placeholder
  // without a request.
  if (!record->topImageKey.startsWith(QLatin1String("schedule/")) || cache.isEmpty())
    return showThumbnail(id, Picture());
  // For a GIF the animation itself serves as the thumbnail, so its own key and the larger kind of
  // file decide the limit below.
  const QString key = gif ? record->gifKey : record->topImageKey;
  const QString password = record->zipPassword;
  const qint64 cap = gif ? filetransfer::archivecaps::kGif : filetransfer::archivecaps::kThumbnail;
  schedulefetch::fetchPendingFile(
      storage(), key,
      [weak, record, id, password, cap, cache, gif](const std::optional<QByteArray>& data, qint64 status) {
        std::optional<QByteArray> file;
        if (status == 1 && data) file = schedulefetch::unzipData(*data, password, cap);
        const Picture picture = file ? decodePicture(*file, gif) : Picture();
        // Only data that decodes is cached. loadThumbnail trusts whatever file it finds there, so
        // a bad download stored now would block the row's picture later.
        if (file && !picture.still.isNull()) {
          QFile out(cache);
          if (out.open(QIODevice::WriteOnly)) out.write(*file);
        }
        onMain(weak, [record, id, picture](ScheduleMessageListViewController* self) {
          self->loading_.remove(id);
          // The key becomes empty but not null, so kindOf still sees a photo or video and the row
          // keeps its height. The next paint calls loadThumbnail, finds no cached file, fails the
          // "schedule/" test and enters the id in placeholders_.
          if (picture.still.isNull()) {
            // The row shows the placeholder from its next showing on, and is not fetched again.
            record->topImageKey = QStringLiteral("");
            return;
          }
          self->images_.insert(id, picture);
          self->tableView_->viewport()->update();
        });
      });
}
