#include "ui/readinfo/MessageInfoPresenter.h"

#include "core/database/records/MessageProtocol.h"
#include "ui/readinfo/MessageInfoViewController.h"

namespace readinfo {

bool canInfoMessage(const std::shared_ptr<MessageProtocol>& record) {
  if (!record || record->notDecoded() || !record->messageType) return false;
  const int kind = *record->messageType;
  switch (kind) {
    case 0:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 33:
    case 34:
    case 907:
    case 908:
      return true;
    default:
      return (kind >= 700 && kind <= 702) || (kind >= 900 && kind <= 902);
  }
}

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
    chatView->installEventFilter(panel);
    QObject::connect(panel, &MessageInfoViewController::messageInfoDidPressCloseButton, panel,
                     [](MessageInfoViewController* shown) { shown->hide(); });
  }
  panel->hide();
  panel->setGeometry(chatView->rect());
  panel->raise();
  panel->show();
  panel->setFocus(Qt::OtherFocusReason);
  panel->setupChat(record, globalId, isGroup, roomInfo);
  return panel;
}

}  // namespace readinfo
