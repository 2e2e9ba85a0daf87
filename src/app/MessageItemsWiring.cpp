#include "app/MessageItemsWiring.h"

#include "ui/cells/IMMessageAddCalendarItem.h"
#include "ui/cells/IMMessageCardShareItem.h"
#include "ui/cells/IMMessageConferenceCallItem.h"
#include "ui/cells/IMMessageContactItem.h"
#include "ui/cells/IMMessageKanbanItem.h"
#include "ui/cells/IMMessageNoteAlbumAddItem.h"
#include "ui/cells/IMMessagePostShareItem.h"
#include "ui/cells/IMMessageVideoItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewRowItems.h"

namespace app {

namespace {

void installOneToOneItems() {
  imrowitems::Services services = IMViewController::rowItemServices();
  services.contactItem = [](const imrowitems::ContactItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageContactItem>(v.contact);
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->maskColor = v.maskColor;
    return item;
  };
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
  services.videoItem = [](const imrowitems::VideoItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageVideoItem>();
    item->mediaInfo = v.mediaInfo;
    item->messageData = v.messageData;
    item->messageDate = v.messageDate;
    item->videoDuration = v.videoDuration;
    item->fileSize = v.fileSize;
    item->imageSize = v.imageSize;
    item->fileURL = v.fileURL;
    item->senderId = v.senderId;
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->forwardDisplayString = v.forwardDisplayString;
    item->imageLoadDone = v.imageLoadDone;
    return item;
  };
  services.voiceRecordItem = [](const imrowitems::VoiceRecordItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageVoiceRecordItem>(v.url, v.duration);
    item->setTextColor(v.textColor);
    item->forwardDisplayString = v.forwardDisplayString;
    item->appliesMediaViewMaskAsOutgoing = v.appliesMediaViewMaskAsOutgoing;
    item->maskColor = v.maskColor;
    return item;
  };
  IMViewController::setRowItemServices(std::move(services));
}

void installSpecialItems() {
  chatspecial::Services services = BaseMessageViewController::specialRowServices();
  services.postShareItem = [](const chatspecial::PostShareItemValues& v) -> std::shared_ptr<IMMessageItem> {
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
    item->addCalendarAction = v.addCalendarAction;
    return item;
  };
  BaseMessageViewController::setSpecialRowServices(std::move(services));
}

}  // namespace

void installMessageItems() {
  installOneToOneItems();
  installSpecialItems();
}

}  // namespace app
