#include "ui/chat/BaseMessageViewController.h"

#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "ui/chat/BaseMessagePreview.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/chat/ChatSenderNames.h"

BaseMessageViewController::BaseMessageViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent), preview_(std::make_unique<BaseMessagePreview>(*this)) {}

BaseMessageViewController::~BaseMessageViewController() {
  DLogDebug("BaseMessageViewController dealloc");
  // This class's own versions: the chat views' overrides are gone by now.
  BaseMessageViewController::closeAllSubWindow();
  // The player and its timer are children; nothing they report may reach a view half gone.
  dropVoicePlayer();
}

void BaseMessageViewController::setDelegate(BaseMessageViewControllerDelegate* delegate) {
  delegate_ = delegate;
  delegateObject_ = delegate ? delegate->delegateObject() : nullptr;
}

BaseMessageViewControllerDelegate* BaseMessageViewController::delegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

QCache<QString, std::shared_ptr<Contact>>& BaseMessageViewController::contactCache() {
  if (!contactCache_) contactCache_ = std::make_unique<QCache<QString, std::shared_ptr<Contact>>>();
  return *contactCache_;
}
