/*
 * Routes the one-to-one view's link previews, Esc handling and message information to the view's
 * preview object. The first two are hooks assigned directly; the last goes through a copy of the
 * click services, which keeps the other entries.
 */
#include "app/PreviewWiring.h"

#include "ui/chat/BaseMessagePreview.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"

namespace app {

namespace {

// The one-to-one view hands over no group.
chatpreview::MessageInfoRoom oneToOne(const std::shared_ptr<ChatRoom>& room) {
  return {room, nullptr};
}

}  // namespace

void installPreviewServices() {
  IMViewController::hook(&imlater::Later::checkMessageLinkPreview) =
      [](IMViewController& vc, const IMMessageUIModelPtr& row) { vc.preview().checkMessageLinkPreview(row); };
  IMViewController::hook(&imlater::Later::closeBaseLayersByESC) = [](IMViewController& vc) {
    // The two answers are opposites: when the preview says the room should close, the hook returns
    // false.
    return !vc.preview().checkShouldCloseChatRoomByESC();
  };

  imcellclicks::Services clicks = IMViewCellClicks::services();
  clicks.canInfoMessage = [](IMViewController&, const IMMessageUIModel& row) {
    return BaseMessagePreview::canInfoMessage(row);
  };
  clicks.showMessageInfo = [](IMViewController& vc, const std::shared_ptr<MessageProtocol>& record) {
    // The record is tested first because its global id is read in the same call.
    if (record) vc.preview().showMessageInfo(record, record->global_id, false, oneToOne(vc.roomInfo));
  };
  IMViewCellClicks::setServices(std::move(clicks));
}

}  // namespace app
