/*
 * Keeps a single panel per chat view by looking for it among the view's children, so no pointer to
 * it is stored here, and binds it anew on every call.
 */
#include "ui/readinfo/MessageInfoPresenter.h"

#include "core/database/records/MessageProtocol.h"
#include "ui/foundation/PinToParent.h"
#include "ui/readinfo/MessageInfoViewController.h"

namespace readinfo {

// Only direct children count, so a panel belonging to a view nested deeper is not taken for this
// one's.
MessageInfoViewController* messageInfoPanelOf(QWidget* chatView) {
  return chatView ? chatView->findChild<MessageInfoViewController*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

MessageInfoViewController* showMessageInfo(QWidget* chatView, const std::shared_ptr<MessageProtocol>& record,
                                           std::optional<qint64> globalId, bool isGroup,
                                           const std::shared_ptr<DNMRModelProtocol>& roomInfo) {
  if (!chatView) return nullptr;
  MessageInfoViewController* panel = messageInfoPanelOf(chatView);
  if (!panel) {
    panel = new MessageInfoViewController(chatView);
    // Connected only when the panel is made; connecting on each call would pile up handlers.
    // Closing merely hides the panel, so the next call finds it again.
    QObject::connect(panel, &MessageInfoViewController::messageInfoDidPressCloseButton, panel,
                     [](MessageInfoViewController* shown) { shown->hide(); });
  }
  panel->hide();
  foundation::pinToParent(panel);
  panel->raise();
  panel->show();
  panel->setFocus(Qt::OtherFocusReason);
  panel->setupChat(record, globalId, isGroup, roomInfo);
  return panel;
}

}  // namespace readinfo
