/*
 * Turns plain value structs into the message list's bubble items and registers the makers with the
 * chat views. Each maker creates a new item, copies the values onto it and returns it as a shared
 * IMMessageItem. The first three installers work alike: they take a copy of a view's current
 * service table, replace some entries and set the table back, so entries they do not name keep
 * what was registered before. The last installer sets a single reader function instead of a table.
 */
#include "app/MessageItemsWiring.h"

#include "ui/cells/IMMessageAddCalendarItem.h"
#include "ui/cells/IMMessageAlbumItem.h"
#include "ui/cells/IMMessageCardShareItem.h"
#include "ui/cells/IMMessageConferenceCallItem.h"
#include "ui/cells/IMMessageContactItem.h"
#include "ui/cells/IMMessageKanbanItem.h"
#include "ui/cells/IMMessageNoteAlbumAddItem.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/cells/IMMessagePostShareItem.h"
#include "ui/cells/IMMessageStickerItem.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/cells/StickerLocation.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewCellClicksServices.h"
#include "ui/im/IMViewController.h"

namespace app {

namespace {

// Works on a local copy of the row item services, so the view sees none of the new makers until
// the set call at the end. The lambdas capture nothing and can therefore outlive this function.
void installOneToOneItems() {
  imrowitems::Services services = IMViewController::rowItemServices();
  services.contactItem = [](const imrowitems::ContactItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageContactItem>(v.contact);
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->maskColor = v.maskColor;
    return item;
  };
  // The call's kind, outcome and description are all decided by the caller; the maker only passes
  // them on and judges nothing itself.
  services.conferenceCallItem = [](const imrowitems::ConferenceCallItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageConferenceCallItem>();
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->isSelf = v.isSelf;
    item->maskColor = v.maskColor;
    item->isNormalCall = v.isNormalCall;
    item->callDescription = v.callDescription;
    item->isNormalCallSuccess = v.isNormalCallSuccess;
    item->setTextColor(v.textColor);
    return item;
  };
  services.photoItem = [](const imrowitems::PhotoItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessagePhotoItem>();
    item->mediaInfo = v.mediaInfo;
    item->messageData = v.messageData;
    item->messageDate = v.messageDate;
    // The size is optional: without one the setter is not called and the item stays with the size
    // it was constructed with.
    if (v.imageSize) item->setImageSize(*v.imageSize);
    item->setAppliesMediaViewMaskAsOutgoing(v.appliesMediaViewMaskAsOutgoing);
    item->maskColor = v.maskColor;
    item->forwardDisplayString = v.forwardDisplayString;
    item->caption = v.caption;
    // A null picture means there is no thumbnail to hand over, so the item's own state is left
    // alone. The imageLoadDone flag below is copied separately and is not derived from whether a
    // picture was set.
    if (!v.image.isNull()) item->setCachedThumbnail(v.image);
    item->maskType = v.maskType;
    item->imageLoadDone = v.imageLoadDone;
    return item;
  };
  services.videoItem = [](const imrowitems::VideoItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageVideoItem>();
    item->mediaInfo = v.mediaInfo;
    item->messageData = v.messageData;
    item->messageDate = v.messageDate;
    item->videoDuration = v.videoDuration;
    item->fileSize = v.fileSize;
    // Unlike the photo maker, this one hands the size over as it came, without checking whether
    // there is one.
    item->imageSize = v.imageSize;
    item->fileURL = v.fileURL;
    item->senderId = v.senderId;
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->forwardDisplayString = v.forwardDisplayString;
    item->imageLoadDone = v.imageLoadDone;
    return item;
  };
  services.voiceRecordItem = [](const imrowitems::VoiceRecordItemValues& v) -> std::shared_ptr<IMMessageItem> {
    // The address and the length are constructor arguments here, so an item of this kind does not
    // exist without them; the remaining values are set afterwards.
    auto item = std::make_shared<IMMessageVoiceRecordItem>(v.url, v.duration);
    item->setTextColor(v.textColor);
    item->forwardDisplayString = v.forwardDisplayString;
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->maskColor = v.maskColor;
    return item;
  };
  services.stickerItem = [](const imrowitems::StickerItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageStickerItem>();
    // A sticker is named by its set and its own id together, so both go through one call. The
    // quote values further down travel separately and describe the quoted message, not the
    // sticker.
    item->setSticker(v.sticker.stickerSetID, v.sticker.stickerID);
    item->maskColor = v.maskColor;
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->quoteGlobalId = v.quoteGlobalId;
    item->quoteChat = v.quoteChat;
    item->quoteDisplayName = v.quoteDisplayName;
    item->setTextColor(v.textColor);
    return item;
  };
  // A sticker of a set the user lacks: its checked places in the sticker folder and on the
  // sticker host; ids that fail the check give a sticker without picture.
  services.newSticker = [](const QString& name, qint64 stickerSetID, const QString& stickerID) {
    // The braces fill the members by position, so a reordering of RowSticker's members has to be
    // followed here. The trailing two start out empty.
    imrowitems::RowSticker sticker{name, stickerSetID, stickerID, {}, {}};
    if (const std::optional<cells::StickerLocation> location = cells::StickerLocation::make(stickerSetID, stickerID)) {
      sticker.URL = location->URL;
      sticker.fileURL = location->fileURL;
    }
    // The sticker is returned in both cases, with its name and ids intact, so a caller can still
    // tell which one was meant when no place was found.
    return sticker;
  };
  // The local table is moved, not copied, and must not be used after this call.
  IMViewController::setRowItemServices(std::move(services));
}

// Same pattern as installOneToOneItems, but on the table of the chat base, which is separate from
// the one-to-one view's row table.
void installSpecialItems() {
  chatspecial::Services services = BaseMessageViewController::specialRowServices();
  services.albumItem = [](const chatspecial::AlbumItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageAlbumItem>();
    item->chat = v.chat;
    item->medias = v.medias;
    item->forwardDisplayString = v.forwardDisplayString;
    // The delegate is dereferenced to get its album interface, so a null one has to be skipped;
    // the item then simply has no delegate set. The object itself is passed along with the
    // interface it supplied.
    if (v.delegate) item->setDelegate(v.delegate->albumItemDelegate(), v.delegate);
    return item;
  };
  services.postShareItem = [](const chatspecial::PostShareItemValues& v) -> std::shared_ptr<IMMessageItem> {
    // The post's message info goes in through the constructor; the contact and the flags only
    // complete the item afterwards.
    auto item = std::make_shared<IMMessagePostShareItem>(v.postMessageInfo);
    item->contact = v.contact;
    item->isAddPost = v.isAddPost;
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->maskColor = v.maskColor;
    return item;
  };
  services.noteAlbumItem = [](const chatspecial::NoteAlbumItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageNoteAlbumAddItem>();
    item->setNoteMessageInfo(v.noteMessageInfo);
    item->topText = v.topText;
    item->setTextColor(v.textColor);
    item->maskColor = v.maskColor;
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    return item;
  };
  services.kanbanItem = [](const chatspecial::KanbanItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageKanbanItem>();
    // Kanban, card share and calendar items are three different classes fed from the same kind of
    // message, each through setKanbanMessage. A change to that message's form therefore touches
    // three makers.
    item->setKanbanMessage(v.kanbanMessage);
    item->type = v.type;
    item->messageDate = v.messageDate;
    return item;
  };
  services.cardShareItem = [](const chatspecial::CardShareItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageCardShareItem>();
    item->type = v.type;
    item->parentScrollView = v.parentScrollView;
    item->setKanbanMessage(v.kanbanMessage);
    item->maskColor = v.maskColor;
    item->messageDate = v.messageDate;
    item->setTextColor(v.textColor);
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    return item;
  };
  services.addCalendarItem = [](const chatspecial::AddCalendarItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageAddCalendarItem>();
    item->setKanbanMessage(v.kanbanMessage);
    item->setTextColor(v.textColor);
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    // The action comes with the values, so what it does is settled by whoever fills them; this
    // wiring adds no behaviour of its own.
    item->addCalendarAction = v.addCalendarAction;
    return item;
  };
  BaseMessageViewController::setSpecialRowServices(std::move(services));
}

// What the one-to-one view's clicks read of a row's item: the items every view shares, and the
// note and album notices' items.
imcellclicks::ItemValues itemValues(IMViewController&, const IMMessageUIModel& row) {
  // Starts from the values shared by the views and only adds to them, so a row that is not a note
  // item still gets a full answer.
  imcellclicks::ItemValues values = chatrowclicks::valuesOfItem(row);
  // A row without an item is fine here: dynamic_cast of a null pointer gives null and the branch
  // is skipped. A note item whose info has not been set is skipped too, and postNoteID then stays
  // as valuesOfItem left it.
  if (auto* note = dynamic_cast<IMMessageNoteAlbumAddItem*>(row.item.get()); note && note->noteMessageInfo) {
    values.postNoteID = note->noteMessageInfo->noteID;
  }
  return values;
}

// Replaces just the itemValues entry. installPreviewServices changes other entries of the same
// table in the same copy and set back manner, so the two may run in either order; building a fresh
// table here would drop its entries.
void installClickValues() {
  imcellclicks::Services services = IMViewCellClicks::services();
  services.itemValues = itemValues;
  IMViewCellClicks::setServices(std::move(services));
}

// The quote and select bar reads the photo item's picture.
void installPhotoReaders() {
  IMSelectMessageView::setPhotoItemImage([](const IMMessageItem& item) -> std::optional<QImage> {
    const auto* photo = dynamic_cast<const IMMessagePhotoItem*>(&item);
    // An empty optional says that the item is not a photo bubble, which the caller can tell apart
    // from a photo bubble's own answer.
    if (!photo) return std::nullopt;
    return photo->image();
  });
}

}  // namespace

// The four installers write to different tables or settings, so their order among themselves does
// not matter.
void installMessageItems() {
  installOneToOneItems();
  installSpecialItems();
  installClickValues();
  installPhotoReaders();
}

}  // namespace app
