/*
 * Opens the program's feature windows, each kept as an Entry that pairs a window (wc) with its
 * content (vc). A show method makes the window if needed, gets the content from the feature's hook
 * through fill(), which falls back to a placeholder text, and brings the window up with present().
 * The gallery adds a step: loadGalleryPhotos() reads messages on the work queue and hands them
 * back on the main queue, where a shared request counter drops results that a newer load has
 * overtaken. When a window is dropped, forgetSingle() settles whether its content survives for the
 * next one.
 */
#include "ui/main/MainFeatureWindows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupChat.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainViewControllerHooks.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

using chatlist::ChatListRow;
using mainview::FeatureRequest;
using mainview::hooks;

namespace {

// Marks a widget as the placeholder, so that fill() does not offer it to a provider as existing
// content and forgetSingle() does not keep it.
constexpr char kMissingContentProperty[] = "dnmrMissingFeatureContent";

// The text standing in for a feature's content until its subsystem provides one.
QWidget* missingContent(const QString& featureKey) {
  auto* page = new QWidget;
  page->setProperty(kMissingContentProperty, true);
  auto* label = new QLabel(platform::stringWithFormat(foundation::localized(mainwindow::kFeatureNotAvailableKey),
                                                      foundation::localized(featureKey)),
                           page);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(mainwindow::kSecondaryTextColor));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->addWidget(label);
  return page;
}

// Takes numeric types only: the text "5" gives nullopt, although toLongLong() alone would read it
// as 5.
std::optional<qint64> numberOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toLongLong();
    default:
      return std::nullopt;
  }
}

// The room of a gallery request: a room record, or a chat-list row.
std::optional<ChatListRow> roomOf(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<ChatListRow>()) {
    const ChatListRow row = value.value<ChatListRow>();
    if (chatlist::rowIsNull(row)) return std::nullopt;
    return row;
  }
  return mainview::roomOfValue(value);
}

// The held type must match exactly; the pointer is then converted to the common base. Anything
// else gives null, which selectGalleryItem() treats as a photo not found.
std::shared_ptr<MessageProtocol> messageOf(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<ChatPtr>()) return value.value<ChatPtr>();
  if (value.metaType() == QMetaType::fromType<GroupChatPtr>()) return value.value<GroupChatPtr>();
  if (value.metaType() == QMetaType::fromType<BroadcastChatPtr>()) return value.value<BroadcastChatPtr>();
  if (value.metaType() == QMetaType::fromType<std::shared_ptr<MessageProtocol>>())
    return value.value<std::shared_ptr<MessageProtocol>>();
  return nullptr;
}

// The room's shown photo and album messages, oldest first, at most `limit` of them when it is not
// negative (blocking: a database read).
QList<std::shared_ptr<MessageProtocol>> photoMessagesOf(const ChatListRow& room, qint64 limit) {
  QList<std::shared_ptr<MessageProtocol>> photos;
  // Generic so that it accepts lists of different message types; each element is converted to the
  // base pointer as it is appended.
  const auto add = [&photos](const auto& list) {
    for (const auto& message : list) photos.append(message);
  };
  if (const ChatRoomPtr chat = chatlist::rowRoom(room)) add(chat->loadPhotoMessages(limit));
  if (const GroupInfoPtr group = chatlist::rowGroup(room)) add(group->loadPhotoMessages(limit));
  if (const TagPtr tag = chatlist::rowTag(room)) add(tag->loadPhotoMessages(limit));
  return photos;
}

}  // namespace

MainFeatureWindows::MainFeatureWindows(MainViewController* main) : QObject(main), main_(main) {}

MainFeatureWindows::~MainFeatureWindows() {
  for (Entry* entry : {&me_, &boardMe_, &moment_, &stickerStore_, &safebox_, &enterPassword_, &gallery_}) {
    // Disconnected first, so that a close signal during deletion cannot call back into this
    // half-destroyed object.
    if (entry->wc) entry->wc->disconnect(this);
    delete entry->vc.data();
    delete entry->wc.data();
  }
  for (QHash<QString, Entry>* table : {&kanbanDicts_, &cardDicts_}) {
    for (const Entry& entry : std::as_const(*table)) {
      if (entry.wc) entry.wc->disconnect(this);
      delete entry.wc.data();
    }
  }
}

bool MainFeatureWindows::isMissingContent(const QWidget* content) {
  return content && content->property(kMissingContentProperty).toBool();
}

CustomTittleWindowController* MainFeatureWindows::makeWindow(bool resizable, const QString& titleKey, QSize size,
                                                             QSize minimum) {
  const QString title = foundation::localized(titleKey);
  CustomTittleWindowController* window =
      resizable ? new ResizableCustomTittleWindowController(title) : new CustomTittleWindowController(title);
  // Closed from its title bar the window stays, to come back at the next request.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->resize(size);
  // A default QSize() is -1 by -1 and therefore invalid, so such a window gets no minimum here.
  if (minimum.isValid()) window->setMinimumSize(minimum);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, &MainFeatureWindows::didCloseWindow);
  return window;
}

// Call it once the window exists, so that the content goes into it. Example: while the provider
// answers null, the first call stores a placeholder and the second keeps that same widget; when
// the provider later answers a widget, that one takes the placeholder's place in the window.
void MainFeatureWindows::fill(Entry& entry, const Content& content, const FeatureRequest& request,
                              const QString& featureKey) {
  // The provider sees null instead of the placeholder, just as when there is no content yet, and
  // never has to tell the two apart.
  QWidget* current = isMissingContent(entry.vc) ? nullptr : entry.vc.data();
  QWidget* answer = content && main_ ? content(main_, current, request) : nullptr;
  // Without an answer the text says what is missing (the one already there stays).
  if (!answer) answer = isMissingContent(entry.vc) ? entry.vc.data() : missingContent(featureKey);
  // A content replaced while outside a window has nobody else to delete it.
  if (entry.vc && entry.vc != answer && (!entry.wc || entry.wc->contentViewController() != entry.vc))
    delete entry.vc.data();
  entry.vc = answer;
  if (entry.wc) entry.wc->setContentViewController(answer);
}

void MainFeatureWindows::present(CustomTittleWindowController* window) {
  if (!window) return;
  windowpresent::present(window, main_, windowpresent::Place::CentreWhenHidden);
}

// ---- Single windows ----

void MainFeatureWindows::showMeWindow() {
  // The window is made only when none is kept, but fill() runs at every request, so a kept content
  // gets the chance to refresh.
  if (!me_.wc) me_.wc = makeWindow(false, mainwindow::kMeTitleKey, kMeSize, QSize());
  fill(me_, hooks().features.meContent, {}, mainwindow::kMeTitleKey);
  present(me_.wc);
}

void MainFeatureWindows::showBoardMe() {
  if (!boardMe_.wc) boardMe_.wc = makeWindow(false, mainwindow::kKanbanTitleKey, kBoardMeSize, kBoardMeSize);
  fill(boardMe_, hooks().features.boardMeContent, {}, mainwindow::kKanbanTitleKey);
  present(boardMe_.wc);
}

void MainFeatureWindows::showMoment(std::optional<qint64> targetID) {
  if (!moment_.wc) moment_.wc = makeWindow(false, mainwindow::kMomentTitleKey, kMomentSize, kMomentSize);
  FeatureRequest request;
  request.targetID = targetID;
  fill(moment_, hooks().features.momentContent, request, mainwindow::kMomentTitleKey);
  present(moment_.wc);
}

void MainFeatureWindows::showPersonalMoment(const QVariant& object) {
  if (object.typeId() != QMetaType::QVariantMap) return;
  const std::optional<qint64> target = numberOf(object.toMap().value(mainwindow::kMomentTargetIDKey));
  // A missing, zero or negative id means the user's own feed: 7 opens the feed of person 7, 0 the
  // own one.
  showMoment(target && *target > 0 ? target : std::nullopt);
}

void MainFeatureWindows::showStickerStore(const QVariant& object) {
  FeatureRequest request;
  // Anything but a number, such as the empty value from stickerStoreViewControllerHidden(false),
  // gives nullopt and so asks for no particular set.
  request.stickerSetID = numberOf(object);
  if (!stickerStore_.wc) {
    stickerStore_.wc = makeWindow(true, mainwindow::kStickersTitleKey, kStickerStoreSize, QSize());
    stickerStore_.wc->miniaturizeButton()->hide();
    stickerStore_.wc->zoomButton()->hide();
  }
  DLogInfo("show stickerStoreWC:%@ vc:%@", QString::number(quintptr(stickerStore_.wc.data()), 16),
           QString::number(quintptr(stickerStore_.vc.data()), 16));
  fill(stickerStore_, hooks().features.stickerStoreContent, request, mainwindow::kStickersTitleKey);
  present(stickerStore_.wc);
}

void MainFeatureWindows::stickerStoreViewControllerHidden(bool hidden) {
  if (hidden) {
    if (stickerStore_.wc) stickerStore_.wc->closeWindow();
    return;
  }
  showStickerStore(QVariant());
}

void MainFeatureWindows::showSafeboxWindow() {
  if (!safebox_.wc) safebox_.wc = makeWindow(false, mainwindow::kKeepTitleKey, kSafeboxSize, QSize());
  fill(safebox_, hooks().features.safeboxContent, {}, mainwindow::kKeepTitleKey);
  present(safebox_.wc);
}

// ---- Gallery ----

void MainFeatureWindows::loadGalleryPhotos(const ChatListRow& room, bool paged, GalleryPhotos then) {
  if (!main_) return;
  // Each load takes a new number, which outdates the earlier ones: with loads 4 and 5 under way,
  // the results of 4 no longer reach `then`.
  const quint64 request = ++*galleryRequest_;
  // The worker does not touch this object; it holds the counter itself, and only the main-queue
  // block looks through the weak pointer. The object may therefore be deleted while a read is
  // running.
  QPointer<MainFeatureWindows> self(this);
  main_->workQueue()->async([self, room, request, latest = galleryRequest_, paged, then] {
    const auto hand = [&](const QList<std::shared_ptr<MessageProtocol>>& photos, PhotosStep step) {
      platform::DispatchQueue::main()->async([self, request, then, photos, step] {
        if (!self) return;
        // Counted once per load, outdated ones included: each load ends in exactly one All or Rest
        // step, and a first page is not an end.
        if (step != PhotosStep::FirstPage) ++self->galleryLoadsApplied_;
        if (request != *self->galleryRequest_) return;
        then(self, photos, step);
      });
    };
    // The first page keeps the wait for the first picture the same however many photos the room has.
    if (paged) {
      const QList<std::shared_ptr<MessageProtocol>> page = photoMessagesOf(room, kGalleryFirstPage);
      // A page that is not full already holds every photo, so the second read is skipped. A page
      // that is exactly full still needs it, as more may follow.
      if (page.size() < kGalleryFirstPage) {
        hand(page, PhotosStep::All);
        return;
      }
      hand(page, PhotosStep::FirstPage);
      // A newer load (the photo a click chose, after the gallery it asked for) reads them itself.
      if (request != *latest) {
        // The main queue drops this empty list because the request is outdated; it is sent so that
        // the load still counts as finished.
        hand({}, PhotosStep::Rest);
        return;
      }
      hand(photoMessagesOf(room, -1), PhotosStep::Rest);
      return;
    }
    hand(photoMessagesOf(room, -1), PhotosStep::All);
  });
}

void MainFeatureWindows::showGallery(const QVariant& object) {
  if (object.typeId() != QMetaType::QVariantList) return;
  const QVariantList parts = object.toList();
  const std::optional<ChatListRow> room = parts.isEmpty() ? std::nullopt : roomOf(parts.first());
  if (!room) return;
  // The old content goes at once, not when the photos arrive, so that the new room's load finds
  // none and applyGallery() has it made anew.
  if (!galleryRoom_ || *galleryRoom_ != *room) {
    // Another room's gallery starts afresh.
    if (gallery_.wc) gallery_.wc->setContentViewController(nullptr);
    delete gallery_.vc.data();
    gallery_.vc = nullptr;
  }
  // Set before the load, so that selectGalleryItem() can already work on this room while the
  // photos are being read.
  galleryRoom_ = room;
  loadGalleryPhotos(
      *room, true,
      [room = *room](MainFeatureWindows* self, const QList<std::shared_ptr<MessageProtocol>>& photos, PhotosStep step) {
        // The rest come in behind the first page: the gallery keeps what it shows.
        if (step != PhotosStep::Rest)
          self->applyGallery(room, photos);
        else if (self->gallery_.vc)
          self->refillGallery(room, photos);
      });
}

void MainFeatureWindows::refillGallery(const ChatListRow& room, const QList<std::shared_ptr<MessageProtocol>>& photos) {
  // needShowMenuPage and selectedIndex stay nullopt, which leaves the gallery's page and selection
  // as they are.
  FeatureRequest request;
  request.room = room;
  request.photos = photos;
  fill(gallery_, hooks().features.galleryContent, request, mainwindow::kPhotosTitleKey);
}

void MainFeatureWindows::applyGallery(const ChatListRow& room, const QList<std::shared_ptr<MessageProtocol>>& photos,
                                      std::optional<qsizetype> selectedIndex) {
  if (photos.isEmpty()) return;
  if (!gallery_.wc) {
    gallery_.wc = makeWindow(true, mainwindow::kPhotosTitleKey, kGallerySize, QSize());
    // Connected once per window, as this runs only when the window is made. The cast holds because
    // makeWindow() was asked for the resizable class.
    connect(static_cast<ResizableCustomTittleWindowController*>(gallery_.wc.data()),
            &ResizableCustomTittleWindowController::windowDidResize, this, [this] {
              if (gallery_.vc && !isMissingContent(gallery_.vc))
                mainview::invokeIfPresent(gallery_.vc, "resizeToFitWindow");
            });
  }
  // The chosen index decides the page: 3 opens the gallery at that photo, while -1 or nullopt
  // opens the menu page.
  FeatureRequest request;
  request.room = room;
  request.photos = photos;
  // A photo chosen while the gallery was still being made opens at that photo.
  request.needShowMenuPage = !(selectedIndex && *selectedIndex >= 0);
  request.selectedIndex = selectedIndex;
  // The size is needed only when content is about to be made. Without a screen the empty rectangle
  // gives 0 by 0.
  if (!gallery_.vc || isMissingContent(gallery_.vc)) {
    const QScreen* screen = main_ && main_->window()->screen() ? main_->window()->screen() : nullptr;
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    request.mainImgViewMaxSize =
        QSize(qRound(visible.width() * kGalleryImageShare), qRound(visible.height() * kGalleryImageShare));
  }
  fill(gallery_, hooks().features.galleryContent, request, mainwindow::kPhotosTitleKey);
  galleryViewControllerHidden(false);
}

void MainFeatureWindows::reloadGallery(const QVariant& object) {
  const std::optional<ChatListRow> room = roomOf(object);
  // Only the current room is reloaded, and only once it has content. The reload reads the whole
  // list in one step and outdates a paged load still running, whose remaining steps are then
  // dropped.
  if (!gallery_.vc || !room || !galleryRoom_ || *room != *galleryRoom_) return;
  loadGalleryPhotos(
      *room, false,
      [room = *room](MainFeatureWindows* self, const QList<std::shared_ptr<MessageProtocol>>& photos, PhotosStep) {
        if (self->gallery_.vc) self->refillGallery(room, photos);
      });
}

void MainFeatureWindows::selectGalleryItem(const QVariant& object) {
  // The gallery asked for just before may still be loading its photos (its content not made yet):
  // this newer load takes its place and makes it.
  if (!galleryRoom_) return;
  const std::shared_ptr<MessageProtocol> message = messageOf(object);
  // Shared because `then` is copied into each main-queue block: with a plain bool captured by
  // value, the Rest step would not see what the FirstPage step stored.
  auto chosenShown = std::make_shared<bool>(false);
  loadGalleryPhotos(
      *galleryRoom_, true,
      [room = *galleryRoom_, message, chosenShown](
          MainFeatureWindows* self, const QList<std::shared_ptr<MessageProtocol>>& photos, PhotosStep step) {
        // The first page showed the chosen photo: the rest come in behind it, the selection kept.
        if (*chosenShown) {
          if (self->gallery_.vc) self->refillGallery(room, photos);
          return;
        }
        // The records' own equality, as the list was read anew.
        qsizetype index = -1;
        for (qsizetype i = 0; message && i < photos.size() && index < 0; ++i)
          if (photos.at(i) && photos.at(i)->isEqual(*message)) index = i;
        // A photo past the first page waits for the whole list.
        if (index < 0 && step == PhotosStep::FirstPage) return;
        *chosenShown = step == PhotosStep::FirstPage;
        // Example: the fifth photo of the first page gives index 4 and is shown at once, and the
        // Rest step only refills. A photo beyond that page is found in the full list; if it is not
        // there either, the index stays -1.
        if (!self->gallery_.vc) {
          self->applyGallery(room, photos, index);
          return;
        }
        FeatureRequest request;
        request.room = room;
        request.photos = photos;
        request.needShowMenuPage = false;
        request.selectedIndex = index;
        self->fill(self->gallery_, hooks().features.galleryContent, request, mainwindow::kPhotosTitleKey);
        self->galleryViewControllerHidden(false);
      });
}

void MainFeatureWindows::galleryViewControllerHidden(bool hidden) {
  if (!gallery_.wc) return;
  if (hidden) {
    gallery_.wc->closeWindow();
    return;
  }
  if (gallery_.vc) gallery_.wc->setContentViewController(gallery_.vc);
  present(gallery_.wc);
}

// ---- Closing ----

void MainFeatureWindows::forgetSingle(Entry& entry, bool keepContent) {
  // The entry forgets the window before closing it, and the signal is disconnected, so closing
  // cannot lead back here through didCloseWindow().
  CustomTittleWindowController* window = entry.wc;
  entry.wc = nullptr;
  if (!window) return;
  window->disconnect(this);
  if (keepContent && entry.vc && !isMissingContent(entry.vc)) {
    // The content outlives its window and goes into the next one.
    window->takeContentViewController();
  } else {
    entry.vc = nullptr;
  }
  window->closeWindow();
  // Deferred, since didCloseWindow() can call this while a signal of this very window is being
  // delivered.
  window->deleteLater();
}

void MainFeatureWindows::didCloseWindow(CustomTittleWindowController* windowController) {
  if (!windowController) return;
  // The kanban overview and the gallery go with their windows; the others wait to be shown again.
  if (windowController == boardMe_.wc)
    forgetSingle(boardMe_, false);
  else if (windowController == gallery_.wc)
    forgetSingle(gallery_, false);
}

void MainFeatureWindows::closeAllPopupWindow() {
  // Contents kept with true come back with their state at the next request; the password prompt,
  // the gallery and the Kanban overview start afresh.
  forgetSingle(me_, true);
  forgetSingle(enterPassword_, false);
  forgetSingle(gallery_, false);
  forgetSingle(stickerStore_, true);
  forgetSingle(boardMe_, false);
  forgetSingle(moment_, true);
  forgetSingle(safebox_, true);
  closeAllKanbanWindow();
  closeAllCardWindow();
}
