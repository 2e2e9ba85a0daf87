#include "app/StickersWiring.h"

#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/chat/ChatInput.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/stickers/StickerPictures.h"
#include "ui/stickers/StickerSetPageViewController.h"

namespace app {

namespace {

using OnSelect = std::function<void(const imrowitems::RowSticker&)>;

imrowitems::RowSticker rowSticker(const Sticker& sticker) {
  imrowitems::RowSticker row{sticker.name(), sticker.stickerSetID(), sticker.stickerID(), {}, {}};
  if (const std::optional<cells::StickerLocation> location = stickerpictures::locationOf(sticker)) {
    row.URL = location->URL;
    row.fileURL = location->fileURL;
  }
  return row;
}

// What a sticker message carries: the set and the sticker; none without both.
std::optional<QJsonObject> stickerInfo(const imrowitems::RowSticker& sticker) {
  if (sticker.stickerSetID <= 0 || sticker.stickerID.isEmpty()) return std::nullopt;
  QJsonObject info{{QStringLiteral("productId"), static_cast<double>(sticker.stickerSetID)},
                   {QStringLiteral("stickerId"), sticker.stickerID}};
  if (!sticker.name.isEmpty()) info.insert(QStringLiteral("name"), sticker.name);
  return info;
}

// The page every chat view shows, sized for the picker window; a chosen sticker goes to the view.
StickerSetPageViewController* makePage(OnSelect onSelect) {
  auto* page = new StickerSetPageViewController();
  page->resize(chatinput::kStickerPageWidth, chatinput::kStickerPageHeight);
  page->onSelectSticker = [onSelect](StickerSetPageViewController*, const StickerPtr& sticker) {
    if (sticker && onSelect) onSelect(rowSticker(*sticker));
  };
  return page;
}

// The one-to-one and group views have no store or GIF page in their picker window yet.
void logMissingPages(StickerSetPageViewController* page) {
  QObject::connect(page, &StickerSetPageViewController::showStoreVCUsingDelegate, page,
                   [] { DLogWarn("%s the sticker store is not available", "showStoreVCUsingDelegate"); });
  QObject::connect(page, &StickerSetPageViewController::switchGIFVCUsingDelegate, page,
                   [] { DLogWarn("%s the GIF page is not available", "switchGIFVCUsingDelegate"); });
}

void registerOneToOne() {
  iminput::Services services = IMViewController::inputServices();
  services.stickerSetPageViewController = [](IMViewController&, OnSelect onSelect) -> QWidget* {
    StickerSetPageViewController* page = makePage(std::move(onSelect));
    logMissingPages(page);
    return page;
  };
  services.sendSticker = [](IMViewController& view, const imrowitems::RowSticker& sticker, bool clearText) {
    const std::optional<QJsonObject> info = stickerInfo(sticker);
    const std::shared_ptr<Contact> peer = view.peerContact();
    if (!info || !peer) {
      DLogInfo("%s sticker without set, id or peer not sent", "sendSticker");
      return;
    }
    // A sticker answers the message the quote bar holds, as a text would.
    PersistentIMManager::instance().sendSticker(*info, view.selectChat, peer->accountName);
    if (clearText) view.finishSendMessage();
    view.quoteEdit().selectMessageViewOnCloseButton();
  };
  IMViewController::setInputServices(std::move(services));
}

void registerGroup() {
  GroupIMViewController::Later later = GroupIMViewController::later();
  later.stickerSetPageViewController = [](GroupIMViewController&, OnSelect onSelect) -> QWidget* {
    StickerSetPageViewController* page = makePage(std::move(onSelect));
    logMissingPages(page);
    return page;
  };
  later.sendSticker = [](GroupIMViewController& view, const imrowitems::RowSticker& sticker, bool clearText) {
    const std::optional<QJsonObject> info = stickerInfo(sticker);
    const GroupInfoPtr group = view.roomInfo();
    if (!info || !group || !group->groupId) {
      DLogInfo("%s sticker without set, id or group not sent", "sendSticker");
      return;
    }
    GroupIMManager::instance().sendSticker(*info, view.selectChat, group->groupId);
    if (clearText) view.finishSendMessage();
    view.selectMessageViewOnCloseButton();
  };
  GroupIMViewController::setLater(std::move(later));
}

void registerBroadcast() {
  BroadcastIMViewController::Later later = BroadcastIMViewController::later();
  later.stickerSetPageViewController = [](BroadcastIMViewController& view, OnSelect onSelect) -> QWidget* {
    StickerSetPageViewController* page = makePage(std::move(onSelect));
    QPointer<BroadcastIMViewController> weak(&view);
    QObject::connect(page, &StickerSetPageViewController::showStoreVCUsingDelegate, page, [weak] {
      if (weak) weak->inputTools().showStoreVCUsingDelegate();
    });
    QObject::connect(page, &StickerSetPageViewController::switchGIFVCUsingDelegate, page, [weak] {
      if (weak) weak->inputTools().switchGIFVCUsingDelegate();
    });
    return page;
  };
  later.useCustomStickerMode = [](BroadcastIMViewController&, QWidget* page, bool customMode) {
    if (auto* picker = qobject_cast<StickerSetPageViewController*>(page)) picker->useCustomStickerMode(customMode);
  };
  later.setStickerPickerTab = [](BroadcastIMViewController& view, int index) {
    if (auto* picker = qobject_cast<StickerSetPageViewController*>(view.inputTools().stickerSetPageViewController()))
      picker->setTabSelectIndex(index);
  };
  BroadcastIMViewController::setLater(std::move(later));
}

}  // namespace

void installStickerPicker() {
  DNMRStickerServicer::install();
  registerOneToOne();
  registerGroup();
  registerBroadcast();
}

}  // namespace app
