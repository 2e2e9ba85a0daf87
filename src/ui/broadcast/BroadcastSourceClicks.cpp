// What a click on a row's bubble does in a broadcast list, whose rows are the user's own
// messages as sent: no quotes, notices or calls.
#include "core/groups/BroadcastChat.h"
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastSource.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/ChatRowClicks.h"

chatrowclicks::ItemValues BroadcastSource::clickItemValues(const IMMessageUIModel& row) {
  chatrowclicks::ItemValues values = chatrowclicks::valuesOfItem(row);
  // A video's bubble never cancels a transfer here, and a sticker never jumps to a quote.
  values.videoIsDownloading = false;
  values.stickerQuoteGlobalId.reset();
  return values;
}

const chatcells::Transfers& BroadcastSource::clickTransfers() {
  return broadcastactions::calls().transfers;
}

void BroadcastSource::clickContactCard(const std::shared_ptr<Contact>& contact) {
  view_.showContactInfo(contact, broadcastactions::kContactInfoReasonCard, nullptr);
}

void BroadcastSource::clickGallery(const IMMessageUIModel& row) {
  view_.actions().onGalleryButton();
  chatrowclicks::selectInGallery(QVariant::fromValue(row.tag));
}
