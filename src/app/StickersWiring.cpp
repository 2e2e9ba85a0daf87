#include "app/StickersWiring.h"

#include <QVBoxLayout>
#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerSuggestModel.h"

#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/stickers/GiphySetViewController.h"
#include "ui/stickers/StickerPictures.h"
#include "ui/stickers/StickerSetPageViewController.h"
#include "ui/stickers/StickerStoreViewController.h"
#include "ui/stickers/StickerSuggestStrip.h"

namespace app {

namespace {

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
  return app::stickerPayload(sticker);
}

// The store's back button reaches the chat view's sticker window; lives as the store's child.
class StoreBack : public QObject, public StickerStoreViewDelegate {
 public:
  StoreBack(QObject* store, std::function<void()> back) : QObject(store), back_(std::move(back)) {}
  void backStickerSetPageDelegate() override {
    if (back_) back_();
  }

 private:
  std::function<void()> back_;
};

QWidget* makeStickerSetPage(chatstickers::PickerCalls calls) {
  auto* page = new StickerSetPageViewController();
  page->onSelectSticker = [select = std::move(calls.onSelectSticker)](StickerSetPageViewController*,
                                                                      const StickerPtr& sticker) {
    if (sticker && select) select(rowSticker(*sticker));
  };
  QObject::connect(page, &StickerSetPageViewController::showStoreVCUsingDelegate, page,
                   std::move(calls.showStoreVCUsingDelegate));
  QObject::connect(page, &StickerSetPageViewController::switchGIFVCUsingDelegate, page,
                   std::move(calls.switchGIFVCUsingDelegate));
  return page;
}

QWidget* makeStickerStore(std::function<void()> back) {
  auto* store = new StickerStoreViewController();
  auto* delegate = new StoreBack(store, std::move(back));
  store->setDelegate(delegate, delegate);
  return store;
}

void registerStickerWindow() {
  chatstickers::Hooks hooks;
  hooks.makeStickerSetPage = makeStickerSetPage;
  hooks.makeStickerStore = makeStickerStore;
  hooks.showStickerInfoViewBySetID = [](QWidget* store, qint64 stickerSetID) {
    if (auto* s = qobject_cast<StickerStoreViewController*>(store)) s->showStickerInfoViewBySetID(stickerSetID);
  };
  hooks.indexInStickerStore = [](QWidget* store, qint64 stickerSetID) {
    auto* s = qobject_cast<StickerStoreViewController*>(store);
    return s ? static_cast<int>(DNMRStickerServicer::getIndexInStickerSetsArray(s->stickerArray(), stickerSetID)) : -1;
  };
  hooks.useCustomStickerMode = [](QWidget* page, bool customMode) {
    if (auto* picker = qobject_cast<StickerSetPageViewController*>(page)) picker->useCustomStickerMode(customMode);
  };
  hooks.setTabSelectIndex = [](QWidget* page, int index) {
    if (auto* picker = qobject_cast<StickerSetPageViewController*>(page)) picker->setTabSelectIndex(index);
  };
  hooks.haveNewSticker = [] {
    const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current();
    return servicer && servicer->haveNewSticker();
  };
  hooks.indexInDownloadedStickerSets = [](qint64 stickerSetID) {
    const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current();
    return servicer ? static_cast<int>(servicer->getIndexInDownloadedStickersSets(stickerSetID)) : -1;
  };
  hooks.getStickerByStickerSetID = [](qint64 stickerSetID,
                                      const QString& stickerID) -> std::optional<imrowitems::RowSticker> {
    const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current();
    const StickerPtr sticker = servicer ? servicer->getStickerByStickerSetID(stickerSetID, stickerID) : nullptr;
    if (!sticker) return std::nullopt;
    return rowSticker(*sticker);
  };
  hooks.makeGiphySetPage = [](chatstickers::GIFCalls calls) -> QWidget* {
    auto* page = new GiphySetViewController();
    page->delegate = {std::move(calls.switchStickerVCUsingDelegate), std::move(calls.didTapGiphyKey)};
    return page;
  };
  ChatStickerWindow::setHooks(std::move(hooks));
}

// The picker's keyword search: each page keeps one model of its own, made at its first search.
void registerPickerSearch() {
  StickerSetPageViewController::setSuggestSearch([](StickerSetPageViewController& page, const QString& text) {
    auto* model = page.findChild<StickerSuggestModel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!model) {
      model = new StickerSuggestModel(&page);
      QPointer<StickerSetPageViewController> weak(&page);
      model->setSuggestResult([weak](const StickerSuggestModel::Result& stickers) {
        if (weak) weak->updateSuggestStickers(stickers);
      });
    }
    model->updateText(text);
  });
}

// A sticker message's row shows the user's own sticker when its set is downloaded.
void registerRowLookUp() {
  imrowitems::Services services = imrowitems::services();
  services.getStickerByStickerSetID = [](const QString& setId,
                                         const QString& stickerId) -> std::optional<imrowitems::RowSticker> {
    bool numeric = false;
    const qint64 set = setId.toLongLong(&numeric);
    const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current();
    const StickerPtr sticker = numeric && servicer ? servicer->getStickerByStickerSetID(set, stickerId) : nullptr;
    if (!sticker) return std::nullopt;
    return rowSticker(*sticker);
  };
  imrowitems::setServices(std::move(services));
}

StickerPtr stickerOfRow(const imrowitems::RowSticker& row) {
  return Sticker::initWithName(row.name, row.stickerSetID, row.stickerID);
}

// A chat view's suggestion strip just above its input toolbar (or the go-back-to-reply bar while it
// shows), made at its first use: the model's answers shown at the strip's height (kept in the
// view's compose state), a click picked as the view's `pick` says.
StickerSuggestStrip* existingStrip(BaseMessageViewController& view) {
  return view.findChild<StickerSuggestStrip*>(QString(), Qt::FindDirectChildrenOnly);
}

void showSuggestions(BaseMessageViewController& view, StickerSuggestStrip& strip, const QList<StickerPtr>& stickers) {
  strip.setStickers(stickers);
  QList<imrowitems::RowSticker> rows;
  for (const StickerPtr& sticker : stickers) rows.append(rowSticker(*sticker));
  if (ChatComposeBar* bar = view.composeBar()) bar->showStickerSuggestions(rows);
}

StickerSuggestStrip* suggestStrip(BaseMessageViewController& view, QWidget* toolbar,
                                  std::function<void(const imrowitems::RowSticker&)> pick) {
  if (StickerSuggestStrip* strip = existingStrip(view)) return strip;
  if (!toolbar || !view.composeBar()) return nullptr;
  auto* strip = new StickerSuggestStrip(&view);
  QPointer<BaseMessageViewController> weak(&view);
  strip->onHeightChanged = [weak](int height) {
    if (weak && weak->composeBar()) weak->composeBar()->state().stickerRecommendCollectionHeight = height;
  };
  strip->onSuggestResult = [weak, strip](const StickerSuggestModel::Result& stickers) {
    if (weak) showSuggestions(*weak, *strip, stickers.value_or(QList<StickerPtr>()));
  };
  strip->onSelectSticker = [pick = std::move(pick)](const StickerPtr& sticker) {
    if (sticker && pick) pick(rowSticker(*sticker));
  };
  strip->placeAbove(toolbar);
  strip->setBackdrop([weak]() -> QWidget* {
    return weak ? weak->findChild<IMBackgroundView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  });
  // Every view's go-back-to-reply bar lies on the input as the quote bar does.
  strip->stackOnBar([weak]() -> QWidget* { return weak ? weak->goBackReplyContentView.data() : nullptr; });
  return strip;
}

// The keys' choice shows only in their select mode.
void showHighlight(BaseMessageViewController& view, const ChatComposeState& state) {
  if (StickerSuggestStrip* strip = existingStrip(view))
    strip->setHighlightedIndex(state.stickerRecommendSelectMode ? state.stickerRecommendIndex : -1);
}

// Esc: a shown strip hides (true), else nothing (false).
bool hideSuggestions(BaseMessageViewController& view) {
  StickerSuggestStrip* strip = existingStrip(view);
  if (!strip || strip->stripHeight() <= 0) return false;
  showSuggestions(view, *strip, {});
  return true;
}

void checkAndUpdateHistoryWithSticker(const imrowitems::RowSticker& row) {
  if (const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current())
    servicer->checkAndUpdateHistoryWithSticker(stickerOfRow(row));
}

// A picked suggestion goes out as the view sends stickers, with the input finished, and moves to
// the front of the history; in every case the strip hides and the input is finished.
template <class View>
void selectSuggestion(View& view, const std::optional<imrowitems::RowSticker>& sticker,
                      const std::function<void(View&, const imrowitems::RowSticker&, bool)>& send) {
  if (sticker) {
    if (send)
      send(view, *sticker, true);
    else
      DLogWarn("%s sending stickers is not available", "selectSticker");
    checkAndUpdateHistoryWithSticker(*sticker);
  }
  if (StickerSuggestStrip* strip = existingStrip(view)) {
    showSuggestions(view, *strip, {});
    // The model forgets the text, so the same word typed again is searched again.
    strip->updateText(QString());
  }
  view.finishSendMessage();
}

StickerSuggestStrip* broadcastStrip(BroadcastIMViewController& view) {
  QPointer<BroadcastIMViewController> weak(&view);
  return suggestStrip(view, view.toolbarContentView, [weak](const imrowitems::RowSticker& sticker) {
    if (weak) weak->inputTools().selectSticker(sticker);
  });
}

void registerBroadcast() {
  BroadcastIMViewController::hook(&broadcastlater::Later::updateTextToStickerSuggest) =
      [](BroadcastIMViewController& view, const QString& text) {
        if (StickerSuggestStrip* strip = broadcastStrip(view)) strip->updateText(text);
      };
  BroadcastIMViewController::hook(&broadcastlater::Later::stickerRecommendItemNumPerRow) =
      [](BroadcastIMViewController& view) {
        StickerSuggestStrip* strip = broadcastStrip(view);
        return strip ? strip->itemNumPerRow() : 0;
      };
  BroadcastIMViewController::hook(&broadcastlater::Later::reloadStickerRecommendCollectionView) =
      [](BroadcastIMViewController& view) {
        QList<StickerPtr> stickers;
        for (const imrowitems::RowSticker& row : view.inputTools().stickerRecommendArr())
          stickers.append(stickerOfRow(row));
        if (StickerSuggestStrip* strip = broadcastStrip(view)) strip->setStickers(stickers);
      };
  BroadcastIMViewController::hook(&broadcastlater::Later::setStickerRecommendItemSelected) =
      [](BroadcastIMViewController& view, int index, bool selected) {
        StickerSuggestStrip* strip = existingStrip(view);
        if (!strip) return;
        if (selected)
          strip->setHighlightedIndex(index);
        else if (strip->highlightedIndex() == index)
          strip->setHighlightedIndex(-1);
      };
  BroadcastIMViewController::hook(&broadcastlater::Later::clearStickerRecommendCollectionSelection) =
      [](BroadcastIMViewController& view) {
        if (StickerSuggestStrip* strip = existingStrip(view)) strip->setHighlightedIndex(-1);
      };
  BroadcastIMViewController::hook(&broadcastlater::Later::checkAndUpdateHistoryWithSticker) =
      [](BroadcastIMViewController&, const imrowitems::RowSticker& row) { checkAndUpdateHistoryWithSticker(row); };
}

StickerSuggestStrip* oneToOneStrip(IMViewController& view) {
  QPointer<IMViewController> weak(&view);
  const bool made = existingStrip(view) != nullptr;
  StickerSuggestStrip* strip =
      suggestStrip(view, view.toolbarContentView, [weak](const imrowitems::RowSticker& sticker) {
        if (weak) selectSuggestion(*weak, std::optional(sticker), IMViewController::inputServices().sendSticker);
      });
  if (strip && !made)
    strip->stackOnBar([weak]() -> QWidget* { return weak ? weak->quoteEdit().selectMessageView() : nullptr; });
  return strip;
}

void registerOneToOne() {
  iminput::Services services = IMViewController::inputServices();
  services.updateTextToStickerSuggest = [](IMViewController& view, const QString& text) {
    if (StickerSuggestStrip* strip = oneToOneStrip(view)) strip->updateText(text);
  };
  services.stickerRecommendItemNumPerRow = [](IMViewController& view) {
    StickerSuggestStrip* strip = oneToOneStrip(view);
    return strip ? strip->itemNumPerRow() : 0;
  };
  services.stickerRecommendHighlightChanged = [](IMViewController& view) { showHighlight(view, view); };
  services.selectSticker = [](IMViewController& view, const std::optional<imrowitems::RowSticker>& sticker) {
    selectSuggestion(view, sticker, IMViewController::inputServices().sendSticker);
  };
  services.sendSticker = [](IMViewController& view, const imrowitems::RowSticker& sticker, bool clearText) {
    // An own message being edited takes no sticker; the edit stays open.
    if (view.editingMode != 0) {
      DLogInfo("%s no sticker is sent while a message is edited", "sendSticker");
      return;
    }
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
  IMViewController::hook(&imlater::Later::configStickerRecommendCollectionView) = [](IMViewController& view) {
    oneToOneStrip(view);
  };
  IMViewController::hook(&imlater::Later::hideStickerSuggestViewIfShown) = [](IMViewController& view) {
    return hideSuggestions(view);
  };
}

StickerSuggestStrip* groupStrip(GroupIMViewController& view) {
  QPointer<GroupIMViewController> weak(&view);
  const bool made = existingStrip(view) != nullptr;
  StickerSuggestStrip* strip =
      suggestStrip(view, view.toolbarContentView, [weak](const imrowitems::RowSticker& sticker) {
        if (weak) selectSuggestion(*weak, std::optional(sticker), GroupIMViewController::later().sendSticker);
      });
  if (strip && !made) {
    strip->stackOnBar([weak]() -> QWidget* { return weak ? weak->selectMessageView() : nullptr; });
    // While a mention is typed the input asks for no suggestions, so the last keyword's stickers
    // would stay over the member list; the list is the user's own ask and wins.
    strip->giveWayTo([weak]() -> QWidget* { return weak ? weak->mentioningTableView() : nullptr; });
  }
  return strip;
}

void registerGroup() {
  GroupIMViewController::hook(&grouplater::Later::updateTextToStickerSuggest) = [](GroupIMViewController& view,
                                                                                   const QString& text) {
    if (StickerSuggestStrip* strip = groupStrip(view)) strip->updateText(text);
  };
  GroupIMViewController::hook(&grouplater::Later::stickerRecommendItemNumPerRow) = [](GroupIMViewController& view) {
    StickerSuggestStrip* strip = groupStrip(view);
    return strip ? strip->itemNumPerRow() : 0;
  };
  GroupIMViewController::hook(&grouplater::Later::stickerRecommendHighlightChanged) = [](GroupIMViewController& view) {
    showHighlight(view, view);
  };
  GroupIMViewController::hook(&grouplater::Later::selectSticker) =
      [](GroupIMViewController& view, const std::optional<imrowitems::RowSticker>& sticker) {
        selectSuggestion(view, sticker, GroupIMViewController::later().sendSticker);
      };
  GroupIMViewController::hook(&grouplater::Later::hideStickerSuggestView) = [](GroupIMViewController& view) {
    return hideSuggestions(view);
  };
  GroupIMViewController::hook(&grouplater::Later::sendSticker) =
      [](GroupIMViewController& view, const imrowitems::RowSticker& sticker, bool clearText) {
        // An own message being edited takes no sticker; the edit stays open.
        if (view.editingMode != 0) {
          DLogInfo("%s no sticker is sent while a message is edited", "sendSticker");
          return;
        }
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
}

}  // namespace

std::optional<QJsonObject> stickerPayload(const imrowitems::RowSticker& sticker) {
  if (sticker.stickerSetID <= 0 || sticker.stickerID.isEmpty()) return std::nullopt;
  QJsonObject info{{QStringLiteral("productId"), static_cast<double>(sticker.stickerSetID)},
                   {QStringLiteral("stickerId"), sticker.stickerID}};
  if (!sticker.name.isEmpty()) info.insert(QStringLiteral("name"), sticker.name);
  return info;
}

void installStickerPicker() {
  DNMRStickerServicer::install();
  registerStickerWindow();
  registerPickerSearch();
  registerRowLookUp();
  registerBroadcast();
  registerOneToOne();
  registerGroup();
}

QWidget* makeStoreContent(std::function<void()> back) {
  return makeStickerStore(std::move(back));
}

}  // namespace app
