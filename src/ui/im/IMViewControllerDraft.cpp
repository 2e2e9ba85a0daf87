// The topic a draft of a one-to-one chat is synchronised under; the draft itself is kept by the
// chat view base (ui/chat/ChatDraft.cpp) with the room's answers (OneToOneSourceCompose.cpp).
#include "core/rooms/Contact.h"
#include "ui/im/IMViewController.h"

namespace {

// The hideout's account name begins with "#secretbase_"; its drafts go under the rest.
constexpr int kHideoutPrefixLength = 12;

}  // namespace

QString IMViewController::draftTopic(const Contact& peer) {
  if (peer.isBotAccount()) return QStringLiteral("bot/%1/MessageBox").arg(peer.accountName);
  if (peer.isSBAccount()) return QStringLiteral("user/%1/SecretBase").arg(peer.accountName.mid(kHideoutPrefixLength));
  return QStringLiteral("user/%1/MessageBox").arg(peer.accountName);
}
