// The input bar's tools every kind shares: the burn-time menu and the local notice row of a changed
// burn time (the kind gives the notice's record and applies the mode), and the end of a send.
#include <QAction>
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/database/records/RecordSupport.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/BurnTimeMenu.h"
#include "ui/chat/ChatComposeBar.h"

const QList<qint64>& ChatViewStatics::burnTimeChoices() {
  return chatburn::burnTimeChoices();
}

void BaseMessageViewController::createBurnTimeSetMenu() {
  chatburn::popUpBurnTimeMenu(this, [this](QAction* item) { menuBurnTimeSet(item); });
}

void BaseMessageViewController::menuBurnTimeSet(QAction* item) {
  if (!item) return;
  selectedBurnTime = item->data().toLongLong();
  updateBurnTimeButton();
}

void BaseMessageViewController::updateBurnTimeButton() {
  if (ConversationSource* conversation = source()) conversation->composeSetBurnMode(selectedBurnTime.value_or(0) != 0);
}

void BaseMessageViewController::createAnnounceChat(std::optional<qint64> seconds) {
  ConversationSource* conversation = source();
  if (!seconds || !conversation) return;
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  const std::shared_ptr<MessageProtocol> notice = conversation->composeBurnNotice(now);
  if (!notice) return;
  notice->messageType = foundation::kTypeAnnouncement;
  notice->sender = LoginManager::instance().loginAccountName();
  notice->show = 1;
  notice->time = now;
  notice->sendStatus = kBurnNoticeType;
  notice->readCount = 1;
  notice->setText(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("value"), *seconds}}));
  notice->dueDate = now + kBurnNoticeLifeSeconds;
  const platform::DispatchQueue::Ptr queue = conversation->composeBurnQueue();
  // Stored off the GUI thread; the hub's next batch brings it to the view.
  (queue ? queue : platform::DispatchQueue::global())->async([notice] {
    auto* row = dynamic_cast<DNMRModelProtocol*>(notice.get());
    if (!row || !row->create()) {
      DLogWarn("chat view: the burn-time notice could not be stored");
      return;
    }
    MessageHooks::autoDelete_AddDuedateMessage(notice);
    IMManager::instance().pushMessageIncommingInQueue(notice);
  });
}

void BaseMessageViewController::finishSendMessage() {
  if (ChatComposeBar* bar = composeBar()) bar->sentTextStored(QString());
}
