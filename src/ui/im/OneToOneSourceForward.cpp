// The one-to-one chat's answers to forwarding, multi-copy and saving.
#include "core/database/records/Chat.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewMessageMenu.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/im/OneToOneSource.h"

void OneToOneSource::forwardModeOpening() {
  view_.quoteEdit().selectMessageViewOnCloseButton();
  if (view_.textContentView) view_.textContentView->hide();
  if (view_.toolbarContentView) view_.toolbarContentView->hide();
}

void OneToOneSource::forwardModeEnded(bool emptySelection) {
  // The menu's own select modes end the same way: a blocked peer's unblock button keeps its place.
  view_.messageMenu().endSelectMode(emptySelection);
}

QString OneToOneSource::copiedSenderName(const QString& sender) {
  const ContactPtr peer = view_.peerContact();
  if (peer && sender == peer->accountName)
    return peer->editDisplayName.isEmpty() ? peer->displayName : peer->editDisplayName;
  if (sender == LoginManager::instance().loginAccountName()) return LoginManager::instance().loginDisplayName();
  return QString();
}

std::function<std::shared_ptr<MessageProtocol>(qint64 chatId)> OneToOneSource::savedRecordReader() {
  return [](qint64 chatId) -> std::shared_ptr<MessageProtocol> { return Chat::read(chatId); };
}
