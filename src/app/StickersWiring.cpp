/*
 * Connects the sticker servicer, the sticker pages and the chat views by filling in the callbacks
 * each chat part leaves open. A sticker picked on a page or in the suggestion strip becomes a
 * plain RowSticker, and the send callbacks of the one-to-one and group chats turn that into JSON
 * through stickerPayload. The callbacks are stored once and ask for the current servicer each time
 * they need it, so the look-ups answer with nothing, false or -1 while there is none.
 */
#include "app/StickersWiring.h"

#include <QVBoxLayout>
#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "core/stickers/StickerSuggestModel.h"

#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/chat/ConversationSource.h"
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

// The two locations start empty and are filled only when locationOf finds one, so a row can carry
// a name and ids without a picture address.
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
  // The page reports its own sticker type, while the chat side works with RowSticker, so the pick
  // is converted here; a null sticker is dropped.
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
  // Starts from an empty set rather than the registered one: a hook not assigned below is left at
  // its default.
  chatstickers::Hooks hooks;
  hooks.makeStickerSetPage = makeStickerSetPage;
  hooks.makeStickerStore = makeStickerStore;
  hooks.showStickerInfoViewBySetID = [](QWidget* store, qint64 stickerSetID) {
    if (auto* s = qobject_cast<StickerStoreViewController*>(store)) s->showStickerInfoViewBySetID(stickerSetID);
  };
  hooks.indexInStickerStore = [](QWidget* store, qint64 stickerSetID) {
    auto* s = qobject_cast<StickerStoreViewController*>(store);
    // -1 here means the widget is no store; a position is looked up in the store's own array, not
    // among the downloaded sets that indexInDownloadedStickerSets searches.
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
    // Searching direct children only keeps a model that belongs to some nested widget from being
    // mistaken for the page's own.
    auto* model = page.findChild<StickerSuggestModel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!model) {
      model = new StickerSuggestModel(&page);
      // The result callback is set before the first updateText, so no answer can arrive without a
      // receiver. The page is held weakly, so an answer that comes after its destruction is
      // dropped.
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
  // Copies the registered services, changes one member and stores the copy back, which keeps the
  // other look-ups as they were.
  imrowitems::Services services = imrowitems::services();
  services.getStickerByStickerSetID = [](const QString& setId,
                                         const QString& stickerId) -> std::optional<imrowitems::RowSticker> {
    bool numeric = false;
    // A row's set id is text: "12" is looked up as 12, while "" or "12a" leaves numeric false and
    // gives no sticker.
    const qint64 set = setId.toLongLong(&numeric);
    const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current();
    const StickerPtr sticker = numeric && servicer ? servicer->getStickerByStickerSetID(set, stickerId) : nullptr;
    if (!sticker) return std::nullopt;
    return rowSticker(*sticker);
  };
  imrowitems::setServices(std::move(services));
}

StickerPtr stickerOfRow(const imrowitems::RowSticker& row) {
  // The way back from rowSticker: only the name and the ids are passed on, not the row's picture
  // addresses.
  return Sticker::initWithName(row.name, row.stickerSetID, row.stickerID);
}

// A chat view's suggestion strip just above its input toolbar, made at its first use: the model's
// answers shown at the strip's height (kept in the view's compose state), a click sent as the
// compose bar sends a picked suggestion. It stands on the bars over the input while they show
// (every view's go-back-to-reply bar, the kind's quote or edit bar) and gives way to the kind's
// list over the input.
StickerSuggestStrip* existingStrip(BaseMessageViewController& view) {
  // Only looks and never makes a strip, so showHighlight and hide can ask without bringing one
  // into being.
  return view.findChild<StickerSuggestStrip*>(QString(), Qt::FindDirectChildrenOnly);
}

void showSuggestions(BaseMessageViewController& view, StickerSuggestStrip& strip, const QList<StickerPtr>& stickers) {
  // Strip and compose bar get the same stickers in the same order, so the index the bar keeps for
  // key selection names the same item in the strip.
  strip.setStickers(stickers);
  QList<imrowitems::RowSticker> rows;
  for (const StickerPtr& sticker : stickers) rows.append(rowSticker(*sticker));
  if (ChatComposeBar* bar = view.composeBar()) bar->showStickerSuggestions(rows);
}

StickerSuggestStrip* suggestStrip(BaseMessageViewController& view) {
  if (StickerSuggestStrip* strip = existingStrip(view)) return strip;
  ConversationSource* source = view.source();
  QWidget* toolbar = source ? source->composeSuggestionToolbar() : nullptr;
  // Without a toolbar to sit on or a compose bar to answer to, nothing is made, and the next call
  // tries again.
  if (!toolbar || !view.composeBar()) return nullptr;
  auto* strip = new StickerSuggestStrip(&view);
  QPointer<BaseMessageViewController> weak(&view);
  strip->onHeightChanged = [weak](int height) {
    if (weak && weak->composeBar()) weak->composeBar()->state().stickerRecommendCollectionHeight = height;
  };
  // The strip itself holds this callback, so its raw pointer is valid whenever the callback runs;
  // the view is checked separately. A result without a list counts as an empty one and so empties
  // the strip.
  strip->onSuggestResult = [weak, strip](const StickerSuggestModel::Result& stickers) {
    if (weak) showSuggestions(*weak, *strip, stickers.value_or(QList<StickerPtr>()));
  };
  strip->onSelectSticker = [weak](const StickerPtr& sticker) {
    if (sticker && weak && weak->composeBar()) weak->composeBar()->sendSuggestedSticker(rowSticker(*sticker));
  };
  strip->placeAbove(toolbar);
  strip->setBackdrop([weak]() -> QWidget* {
    return weak ? weak->findChild<IMBackgroundView*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
  });
  // The bars are passed as functions rather than widgets, because the view's source and its bars
  // are looked up when asked and may be null at that moment.
  strip->stackOnBar([weak]() -> QWidget* { return weak ? weak->goBackReplyContentView.data() : nullptr; });
  strip->stackOnBar([weak]() -> QWidget* {
    ConversationSource* kind = weak ? weak->source() : nullptr;
    return kind ? kind->composeBarOverInput() : nullptr;
  });
  // While a mention is typed the input asks for no suggestions, so the last keyword's stickers
  // would stay over the member list; the list is the user's own ask and wins.
  strip->giveWayTo([weak]() -> QWidget* {
    ConversationSource* kind = weak ? weak->source() : nullptr;
    return kind ? kind->composeListOverInput() : nullptr;
  });
  return strip;
}

void registerSuggestStrip() {
  chatcompose::SuggestStrip hooks;
  hooks.prepare = [](BaseMessageViewController& view) { suggestStrip(view); };
  hooks.search = [](BaseMessageViewController& view, const QString& text) {
    if (StickerSuggestStrip* strip = suggestStrip(view)) strip->updateText(text);
  };
  hooks.perRow = [](BaseMessageViewController& view) {
    StickerSuggestStrip* strip = suggestStrip(view);
    return strip ? strip->itemNumPerRow() : 0;
  };
  // The keys' choice shows only in their select mode.
  hooks.showHighlight = [](BaseMessageViewController& view) {
    StickerSuggestStrip* strip = existingStrip(view);
    ChatComposeBar* bar = view.composeBar();
    if (!strip || !bar) return;
    const ChatComposeState& state = bar->state();
    // Outside select mode the kept index is ignored: index 3 gives 3 while selecting and -1
    // otherwise.
    strip->setHighlightedIndex(state.stickerRecommendSelectMode ? state.stickerRecommendIndex : -1);
  };
  hooks.hide = [](BaseMessageViewController& view) {
    StickerSuggestStrip* strip = existingStrip(view);
    // The return value says whether suggestions were on screen: with no strip or a height of 0
    // there was nothing to hide, and the caller is told false.
    if (!strip || strip->stripHeight() <= 0) return false;
    showSuggestions(view, *strip, {});
    return true;
  };
  // Only a sticker that could be sent (a set and an id) goes into the history.
  hooks.noteUsed = [](const imrowitems::RowSticker& row) {
    if (!app::stickerPayload(row)) return;
    if (const DNMRStickerServicer::Ptr servicer = DNMRStickerServicer::current())
      servicer->checkAndUpdateHistoryWithSticker(stickerOfRow(row));
  };
  chatcompose::setSuggestStrip(std::move(hooks));
}

void registerOneToOne() {
  iminput::Services services = IMViewController::inputServices();
  services.sendSticker = [](IMViewController& view, const imrowitems::RowSticker& sticker, bool clearText) {
    // An own message being edited takes no sticker; the edit stays open.
    if (view.editingMode != 0) {
      DLogInfo("%s no sticker is sent while a message is edited", "sendSticker");
      return;
    }
    // Both are checked before anything is sent, so a refused sticker leaves the typed text and the
    // quote bar untouched.
    const std::optional<QJsonObject> info = stickerInfo(sticker);
    const std::shared_ptr<Contact> peer = view.peerContact();
    if (!info || !peer) {
      DLogInfo("%s sticker without set, id or peer not sent", "sendSticker");
      return;
    }
    // A sticker answers the message the quote bar holds, as a text would.
    PersistentIMManager::instance().sendSticker(*info, view.selectChat, peer->accountName);
    // The send above has already read selectChat, so the quote bar may now be closed.
    // finishSendMessage runs only when the caller asks for it through clearText.
    if (clearText) view.finishSendMessage();
    view.quoteEdit().selectMessageViewOnCloseButton();
  };
  IMViewController::setInputServices(std::move(services));
}

void registerGroup() {
  GroupIMViewController::hook(&grouplater::Later::sendSticker) =
      [](GroupIMViewController& view, const imrowitems::RowSticker& sticker, bool clearText) {
        // An own message being edited takes no sticker; the edit stays open.
        if (view.editingMode != 0) {
          DLogInfo("%s no sticker is sent while a message is edited", "sendSticker");
          return;
        }
        const std::optional<QJsonObject> info = stickerInfo(sticker);
        const GroupInfoPtr group = view.roomInfo();
        // A group whose id is unset is refused like a missing one, since the id is the address the
        // sticker is sent to.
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
  // One gate for sending and for the history: a set id of 0 or below, or an empty sticker id,
  // makes the sticker unsendable.
  if (sticker.stickerSetID <= 0 || sticker.stickerID.isEmpty()) return std::nullopt;
  // The set id is stored as a double, which is exact for whole numbers up to 2^53. Set 12 with
  // sticker "a1" and no name gives {"productId": 12, "stickerId": "a1"}; the name key is added
  // only when there is a name.
  QJsonObject info{{QStringLiteral("productId"), static_cast<double>(sticker.stickerSetID)},
                   {QStringLiteral("stickerId"), sticker.stickerID}};
  if (!sticker.name.isEmpty()) info.insert(QStringLiteral("name"), sticker.name);
  return info;
}

void installStickerPicker() {
  // The steps after this one register callbacks, and those ask for the servicer when they run
  // rather than now.
  DNMRStickerServicer::install();
  registerStickerWindow();
  registerPickerSearch();
  registerRowLookUp();
  registerSuggestStrip();
  registerOneToOne();
  registerGroup();
}

QWidget* makeStoreContent(std::function<void()> back) {
  return makeStickerStore(std::move(back));
}

}  // namespace app
