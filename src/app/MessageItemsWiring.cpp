#include "app/MessageItemsWiring.h"

#include "ui/cells/IMMessageConferenceCallItem.h"
#include "ui/cells/IMMessageContactItem.h"
#include "ui/cells/IMMessagePostShareItem.h"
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
  BaseMessageViewController::setSpecialRowServices(std::move(services));
}

}  // namespace

void installMessageItems() {
  installOneToOneItems();
  installSpecialItems();
}

}  // namespace app
