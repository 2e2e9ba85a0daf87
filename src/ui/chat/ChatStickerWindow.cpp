/*
 * Keeps one sticker window per chat view and swaps its content among pages built through the
 * shared hooks. The entry points first get a page from its make function, which returns the
 * existing one or asks a hook, and then pass it to install(), which builds the window or exchanges
 * its content. A page taken out is parked hidden in the view, so it can return with its state. All
 * ways of closing meet in forget(), which resets the pointers, so the next request starts with a
 * new window.
 */
#include "ui/chat/ChatStickerWindow.h"

#include <QJsonObject>
#include <QJsonValue>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/StickerLocation.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatInput.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// One set for all views, built on the first call, so registering does not depend on the order in
// which static objects are set up.
chatstickers::Hooks& storedHooks() {
  static chatstickers::Hooks hooks;
  return hooks;
}

void unavailable(const char* operation, const char* what) {
  DLogWarn("%s %s is not available", operation, what);
}

// A set id arrives as a number or as its text.
qint64 setIdOf(const QJsonValue& value) {
  // Text that is not a number, a missing value and a number with a fraction all give 0.
  return value.isString() ? value.toString().toLongLong() : value.toInteger();
}

// A number 12 becomes "12"; any other kind of value, or none, gives an empty id.
QString stickerIdOf(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (value.isDouble()) return QString::number(value.toInteger());
  return QString();
}

void post(const QString& name) {
  platform::NotificationCenter::defaultCenter().post(name);
}

}  // namespace

// Replaces the whole set, so a hook left empty in the new one is unset from then on. Pages already
// made stay as they are.
void ChatStickerWindow::setHooks(chatstickers::Hooks hooks) {
  storedHooks() = std::move(hooks);
}

const chatstickers::Hooks& ChatStickerWindow::hooks() {
  return storedHooks();
}

ChatStickerWindow::ChatStickerWindow(QWidget& view, chatstickers::Parts parts)
    : view_(view), parts_(std::move(parts)) {}

ChatStickerWindow::~ChatStickerWindow() = default;

CustomTittleWindowController* ChatStickerWindow::stickerGIFWindowController() const {
  return window_;
}

// ---- Pages ----

QWidget* ChatStickerWindow::makeStickerSetPage() {
  // The pointer clears itself when the page is destroyed, so a page deleted elsewhere is made anew
  // here.
  if (stickerSetPage_) return stickerSetPage_;
  if (!hooks().makeStickerSetPage) {
    unavailable("onStickerButton", "the sticker picker");
    return nullptr;
  }
  // The page holds these callbacks and may outlive this object; the guarded pointer then turns
  // them into no-ops.
  QPointer<ChatStickerWindow> self(this);
  chatstickers::PickerCalls calls;
  calls.onSelectSticker = [self](const imrowitems::RowSticker& sticker) {
    if (!self) return;
    if (self->parts_.sendSticker)
      self->parts_.sendSticker(sticker);
    else
      unavailable("onSelectSticker", "sending stickers");
  };
  calls.showStoreVCUsingDelegate = [self] {
    if (self) self->showStoreVCUsingDelegate();
  };
  calls.switchGIFVCUsingDelegate = [self] {
    if (self) self->switchGIFVCUsingDelegate();
  };
  QWidget* page = hooks().makeStickerSetPage(std::move(calls));
  if (!page) return nullptr;
  page->resize(chatinput::kStickerPageWidth, chatinput::kStickerPageHeight);
  // Stored only once the hook has delivered, so a failed attempt is repeated at the next request.
  stickerSetPage_ = page;
  return page;
}

QWidget* ChatStickerWindow::makeStore() {
  if (store_) return store_;
  if (!hooks().makeStickerStore) {
    unavailable("showStoreVCUsingDelegate", "the sticker store");
    return nullptr;
  }
  QPointer<ChatStickerWindow> self(this);
  QWidget* store = hooks().makeStickerStore([self] {
    if (self) self->backStickerSetPageDelegate();
  });
  if (!store) return nullptr;
  store->resize(chatinput::kStickerPageWidth, chatinput::kStickerPageHeight);
  store_ = store;
  // Kept for the view's life, also while no window shows it.
  keepInView(store);
  return store;
}

void ChatStickerWindow::makeWindow(QWidget* page) {
  CustomTittleWindowController* window = chatinput::makeStickerWindow(&view_, page);
  connect(window, &CustomTittleWindowController::didCloseWindow, this, &ChatStickerWindow::didCloseWindow);
  connect(window, &CustomTittleWindowController::windowControllerDidResignMain, this,
          &ChatStickerWindow::windowControllerDidResignMain);
  window_ = window;
}

// Qt::Widget clears any window flags, making the page a plain child. The explicit hide keeps it
// from appearing when the view itself is shown.
void ChatStickerWindow::keepInView(QWidget* page) {
  page->setParent(&view_, Qt::Widget);
  page->hide();
}

void ChatStickerWindow::install(QWidget* page) {
  if (!page) return;
  if (!window_) {
    makeWindow(page);
    return;
  }
  // Without this check the page would be taken out and parked, only to be put back.
  if (window_->contentViewController() == page) return;
  // The page shown before stays with the view: the window would delete it.
  if (QWidget* previous = window_->takeContentViewController()) keepInView(previous);
  window_->setContentViewController(page);
  // Needed for a page that keepInView() hid: an explicitly hidden widget stays hidden until it is
  // shown again.
  page->show();
}

// ---- The window's content ----

bool ChatStickerWindow::onStickerButton() {
  // Only a new window starts with the picker; one already up keeps its current page and is just
  // brought forward.
  if (!window_) {
    QWidget* page = makeStickerSetPage();
    if (!page) return false;
    makeWindow(page);
  }
  if (parts_.place) parts_.place(*window_);
  window_->show();
  window_->raise();
  window_->activateWindow();
  post(foundation::kShowStickerSelectorNotification);
  return true;
}

void ChatStickerWindow::showStoreVCUsingDelegate() {
  install(makeStore());
}

void ChatStickerWindow::showStickerSetInStore(qint64 stickerSetID) {
  QWidget* store = makeStore();
  if (!store) return;
  // Must come before the calls below: it makes the window when none is up.
  install(store);
  window_->show();
  window_->raise();
  if (hooks().showStickerInfoViewBySetID)
    hooks().showStickerInfoViewBySetID(store, stickerSetID);
  else
    unavailable("showStickerSetInStore", "the store's set detail");
}

void ChatStickerWindow::switchGIFVCUsingDelegate() {
  // The page is made once and reused until forget() drops it, so switching back and forth keeps
  // its state.
  if (!giphySetPage_) {
    if (!hooks().makeGiphySetPage) {
      unavailable("switchGIFVCUsingDelegate", "the GIF page");
      return;
    }
    QPointer<ChatStickerWindow> self(this);
    chatstickers::GIFCalls calls;
    calls.switchStickerVCUsingDelegate = [self](bool customMode) {
      if (self) self->switchStickerVCUsingDelegate(customMode);
    };
    calls.didTapGiphyKey = [self](const QString& gifId) {
      if (!self) return;
      if (self->parts_.didTapGiphyKey)
        self->parts_.didTapGiphyKey(gifId);
      else
        unavailable("didTapGiphyKey", "sending GIFs");
    };
    QWidget* page = hooks().makeGiphySetPage(std::move(calls));
    if (!page) return;
    page->resize(chatinput::kStickerPageWidth, chatinput::kStickerPageHeight);
    giphySetPage_ = page;
  }
  install(giphySetPage_);
}

void ChatStickerWindow::switchStickerVCUsingDelegate(bool customMode) {
  QWidget* page = makeStickerSetPage();
  if (!page) return;
  // The mode is set before the page goes in, so it appears in the right one. If the hook is unset,
  // the picker still opens, in whatever mode it has.
  if (hooks().useCustomStickerMode)
    hooks().useCustomStickerMode(page, customMode);
  else
    unavailable("switchStickerVCUsingDelegate", "the custom-sticker mode");
  install(page);
}

void ChatStickerWindow::backStickerSetPageDelegate() {
  QWidget* page = makeStickerSetPage();
  // Without a window nothing is shown.
  if (page && window_) install(page);
}

// ---- A sticker message's tap ----

void ChatStickerWindow::tapStickerMessage(const std::shared_ptr<MessageProtocol>& record) {
  if (!record) return;
  // A record without a payload counts as an empty one: set id 0 and an empty sticker id.
  const QJsonObject payload = record->txtDict().value_or(QJsonObject());
  const qint64 setId = setIdOf(payload.value(QStringLiteral("productId")));
  const QString stickerId = stickerIdOf(payload.value(QStringLiteral("stickerId")));
  std::optional<imrowitems::RowSticker> sticker;
  if (hooks().getStickerByStickerSetID) sticker = hooks().getStickerByStickerSetID(setId, stickerId);
  // A sticker the servicer does not know still carries the message's ids, so its set can be
  // searched for below.
  if (!sticker) sticker = imrowitems::RowSticker{QStringLiteral("temp"), setId, stickerId, {}, {}};
  // The user's own (custom) stickers belong to no set to show.
  if (cells::StickerLocation::stickerTypeOf(sticker->stickerID) == 3) return;

  const int downloaded =
      hooks().indexInDownloadedStickerSets ? hooks().indexInDownloadedStickerSets(sticker->stickerSetID) : -1;
  // With index 2, the picker opens and tab 3 is selected. With -1, which also stands for an unset
  // hook, the search goes on in the store.
  if (downloaded >= 0) {
    if (parts_.onStickerButton)
      parts_.onStickerButton();
    else
      onStickerButton();
    // Tab 0 is the history, before the downloaded sets.
    if (stickerSetPage_ && hooks().setTabSelectIndex) hooks().setTabSelectIndex(stickerSetPage_, downloaded + 1);
    return;
  }
  // The store is made even if the set turns out not to be in it, and is then kept. If it cannot be
  // made, the index stays -1 and the alert is shown.
  QWidget* store = makeStore();
  const int inStore =
      store && hooks().indexInStickerStore ? hooks().indexInStickerStore(store, sticker->stickerSetID) : -1;
  if (inStore >= 0) {
    showStickerSetInStore(sticker->stickerSetID);
    return;
  }
  chatcells::postNormalAlert(foundation::localized(chatstickers::kStickerNotFoundKey));
}

// ---- Closing ----

void ChatStickerWindow::close() {
  if (window_) forget(true);
}

void ChatStickerWindow::didCloseWindow(CustomTittleWindowController* window) {
  // A window already forgotten no longer matches, so its late signals cannot drop a newer one.
  if (window && window == window_) forget(false);
}

void ChatStickerWindow::windowControllerDidResignMain(CustomTittleWindowController* window) {
  // Unlike didCloseWindow(), the window is still open at this point, so it has to be closed as
  // well.
  if (window && window == window_) forget(true);
}

// The order matters: the store is rescued before the window goes, the page pointers are cleared
// next, and the notification comes after that, so its observers already find no window or picker
// here.
void ChatStickerWindow::forget(bool close) {
  CustomTittleWindowController* window = window_;
  // Forgotten first, so that its closing is not taken for the closing of a window still held.
  window_ = nullptr;
  if (window) {
    // The store lives as long as the view.
    if (store_ && window->contentViewController() == store_) keepInView(window->takeContentViewController());
    if (close) window->closeWindow();
    // Deferred, because this may run inside a signal of that very window.
    window->deleteLater();
  }
  // Both pages are deleted explicitly, since the one not on display is parked in the view and
  // would outlive the window. Deletion waits for the event loop, so the pointers are cleared at
  // once; otherwise a request made before then would be handed a dying page.
  for (QPointer<QWidget>* page : {&stickerSetPage_, &giphySetPage_}) {
    if (QWidget* widget = page->data()) widget->deleteLater();
    *page = nullptr;
  }
  post(foundation::kHideStickerSelectorNotification);
  if (parts_.forgotten) parts_.forgotten();
}

namespace chatstickers {

// The priority has this string built before static objects of default priority in other files,
// whose initialisers may therefore use it.
[[gnu::init_priority(101)]] const QString kStickerNotFoundKey = QStringLiteral("Sticker not found");

}  // namespace chatstickers
