// The peer's typing indicator in a one-to-one chat: a notice of the peer shows "%@ is typing" for
// ten refresh ticks; a message of the peer ends it at once.
#include <QLabel>

#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/im/IMViewController.h"

namespace {

constexpr int kTypingTicks = 10;
constexpr int kDotCountLimit = 301;

}  // namespace

void IMViewController::handleUserTypeingMsgNotify(const platform::Notification& notification) {
  const QString userName = notification.userInfo.value(QStringLiteral("userName")).toString();
  const std::shared_ptr<Contact> peer = peerContact();
  if (userName.isEmpty() || !peer || userName != peer->accountName) return;
  typingText = foundation::shownFormat(BundleEx::localizedStringForKey(QStringLiteral("%@ is typing")),
                                       getDisplayNameFromAccountName(userName));
  isTypingShowSecCount = kTypingTicks;
}

void IMViewController::refreshTypingIndicator() {
  if (isTypingShowSecCount > 0) --isTypingShowSecCount;
  if (isTypingLabel && isTypingDotLabel) {
    // An own message the peer has not read yet: the peer is not answering it yet.
    const bool ownUnread =
        !messages.isEmpty() && messages.last()->tag && messages.last()->tag->sender == senderId && [&] {
          const auto* chat = dynamic_cast<const Chat*>(messages.last()->tag.get());
          return chat && !chat->isReadedMsg();
        }();
    const bool visible = !ownUnread && isTypingShowSecCount >= 1;
    isTypingLabel->setVisible(visible);
    isTypingDotLabel->setVisible(visible);
    if (visible) isTypingLabel->setText(typingText);
  }
  istTypingDotCount_ = istTypingDotCount_ < kDotCountLimit ? istTypingDotCount_ + 1 : 0;
  if (isTypingDotLabel) isTypingDotLabel->setText(QString(istTypingDotCount_ % 3 + 1, QLatin1Char('.')));
  if (isTypingLabel && isTypingDotLabel)
    isTypingDotLabel->move(
        isTypingLabel->x() +
            std::min(isTypingLabel->fontMetrics().horizontalAdvance(isTypingLabel->text()) + 1, isTypingLabel->width()),
        isTypingLabel->y());
}
