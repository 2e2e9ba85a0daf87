// The group chat view's input: what sending asks of the group sending manager, the input's set-up
// (the compose bar takes the text view's and send button's reports), the caret's moves (a mention
// being typed first).
#include <QDateTime>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include "core/engine/BVSocketServicer.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageVoiceRecordItem.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMentionListView.h"
#include "ui/group/GroupMessageOps.h"

namespace {

// Each call looks up its manager or servicer when it runs, so building this table touches neither.
GroupIMViewController::SendCalls defaultSendCalls() {
  GroupIMViewController::SendCalls calls;
  calls.sendMessage = [](const QString& text, qint64 groupId, const std::shared_ptr<MessageProtocol>& quote,
                         const QStringList& mentions, const std::optional<QJsonObject>& style,
                         std::function<void(bool)> onStored) {
    GroupIMManager::instance().sendMessage(text, groupId, quote, mentions, style, std::move(onStored));
  };
  calls.sendEditMessage = [](const GroupChatPtr& edited, const GroupInfoPtr& group, const QString& text) {
    GroupIMManager::instance().sendEditMessage(edited, group, text);
  };
  calls.sendPhoto = [](const QImage& image, qint64 groupId) {
    GroupIMManager::instance().sendPhoto(image, groupId, QString());
  };
  calls.sendTypingMsgToGroup = [](const GroupInfoPtr& group) {
    // The group is captured by value, so the callback still holds it if it runs after this call
    // has returned.
    chatcompose::withSocketServicer([group](BVSocketServicer& servicer) { servicer.sendTypingMsgToGroup(group); });
  };
  return calls;
}

// Built on first use and then shared by every group chat view; the reference lets the setter below
// replace the whole set in place.
GroupIMViewController::SendCalls& sendCallsStore() {
  static GroupIMViewController::SendCalls calls = defaultSendCalls();
  return calls;
}

}  // namespace

// sendMessage alone decides: a set without it, such as a default-constructed one, brings all the
// defaults back. A set with it is taken whole, so any other call left empty stays empty rather
// than falling back to its default.
void GroupIMViewController::setSendCallsForTesting(SendCalls calls) {
  sendCallsStore() = calls.sendMessage ? std::move(calls) : defaultSendCalls();
}

// Returns a copy, so a set already fetched is unaffected by a later replacement.
GroupIMViewController::SendCalls GroupIMViewController::sendCalls() {
  return sendCallsStore();
}

// ---- the view ----

void GroupIMViewController::setupInputViews() {
  // Until this exists, members' typing notices are dropped and typingUser() gives an empty map.
  // Run the set-up once per view: a second run would discard the typing state and connect the
  // voice reports twice.
  typing_ = std::make_unique<GroupTypingIndicator>();
  composeBar_.install();
  // Voice rows follow the player's reports.
  connect(this, &BaseMessageViewController::voicePlayerProgress, this, [this](qint64 id, double at, double length) {
    IMMessageVoiceRecordItem::showPlayerProgress(rows, id, at, length);
  });
  connect(this, &BaseMessageViewController::voicePlayerStopped, this,
          [this] { IMMessageVoiceRecordItem::showPlayerStopped(rows); });
}

// Stickers are suggested only when checkMentioning() returns false, so a caret move it claims
// never reaches them.
void GroupIMViewController::textViewDidChangeSelection() {
  if (checkMentioning()) return;
  composeBar()->suggestStickers();
}
