// The draft of every chat view that keeps one: what was typed and not sent stays with the
// conversation, goes to the account's other devices through draft sync, and comes back into the
// input when the chat opens again. What differs per kind (its row, clock, topic) is the source's.
#include "ui/chat/ChatDraft.h"

#include <QDateTime>
#include <QPointer>

#include "core/conversation/Drafts.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"

namespace {

constexpr double kIdleDraftSaveSeconds = 10;

// One queue for every draft save, so the saves of a conversation reach the database and draft
// sync in the order they were made.
const platform::DispatchQueue::Ptr& draftQueue() {
  static const platform::DispatchQueue::Ptr queue = platform::DispatchQueue::create(QStringLiteral("DNMR.Chat.Draft"));
  return queue;
}

}  // namespace

namespace chatdraft {

void save(std::function<bool(database::Connection&)> writeRow, std::function<void()> sync, QVariant room) {
  const QString account = LoginManager::instance().loginAccountName();
  draftQueue()->async([writeRow = std::move(writeRow), sync = std::move(sync), account, room = std::move(room)] {
    bool written = false;
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
      queue->inDatabase([&](database::Connection& db) { written = writeRow(db); });
    // The stored draft was this one already: nothing changed for the other devices or the list.
    if (!written) return;
    if (sync) sync();
    platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification, {},
                                                       {{engine::hub::kRoomKey, room}});
  });
}

std::optional<QString> storedDraftColumn(const ChatRoom& room, database::Connection& db) {
  const ChatRoomPtr stored = ChatRoom::readByID(room.chatRoomId(), db);
  return stored ? std::optional<QString>(stored->inputText) : std::nullopt;
}

std::optional<QString> storedDraftColumn(const GroupInfo& group, database::Connection& db) {
  const GroupInfoPtr stored = GroupInfo::readByGroupID(group.groupId, db);
  return stored ? std::optional<QString>(stored->inputText) : std::nullopt;
}

bool sameStoredDraft(const std::optional<QString>& stored, const QString& column) {
  return stored && conversation::draftColumnReadable(*stored) &&
         conversation::draftTextOf(*stored) == conversation::draftTextOf(column);
}

void sync(const QString& topic, const QString& text, const QString& account, bool group, qint64 conversationId) {
  if (!DNMRIMWebServicer::draftSyncEnabled()) return;
  const QString payload = text.isEmpty() ? QStringLiteral("") : DNMRIMWebServicer::draft_createPayload(text, account);
  if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
    web->draft_addSyncDraftJobFromTopic(topic, payload, text, group, conversationId);
  else
    DNMRIMWebServicer::draft_createSyncDraftJobFromTopic(topic, payload, account, text, group, conversationId);
}

}  // namespace chatdraft

void BaseMessageViewController::storeInputText() {
  ChatComposeBar* bar = composeBar();
  ConversationSource* kind = source();
  if (!bar || !kind || !bar->state().textView) return;
  const std::optional<QString> column = kind->composeDraftColumn();
  if (!column) return;
  const QString text = bar->inputText();
  if (!conversation::draftNeedsStore(*column, text)) return;
  kind->composeSaveDraft(conversation::draftColumnOf(text), text);
}

void BaseMessageViewController::checkIdleDraftSave() {
  ChatComposeBar* bar = composeBar();
  if (!bar) return;
  ChatComposeState& state = bar->state();
  if (!state.lastTextChangeDate || state.alreadyCheckIdle) return;
  if (QDateTime::currentMSecsSinceEpoch() / 1000.0 - *state.lastTextChangeDate <= kIdleDraftSaveSeconds) return;
  state.alreadyCheckIdle = true;
  storeInputText();
}

void BaseMessageViewController::checkInputTextToSetupUI() {
  ConversationSource* kind = source();
  std::optional<ConversationSource::ComposeDraftRead> read = kind ? kind->composeDraftRead() : std::nullopt;
  if (!read) return;
  QPointer<BaseMessageViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, read = std::move(*read)] {
    read.read();
    platform::DispatchQueue::main()->async([weakSelf, read] {
      BaseMessageViewController* vc = weakSelf.data();
      ChatComposeBar* bar = vc ? vc->composeBar() : nullptr;
      ConversationSource* shownKind = vc ? vc->source() : nullptr;
      // What the user typed while the row was read wins over the stored draft.
      if (!bar || !shownKind || !bar->state().textView || !bar->inputText().isEmpty()) return;
      const std::optional<QString> column = read.take();
      if (!column) return;
      const QString draft = conversation::draftTextOf(*column);
      if (!draft.isEmpty()) bar->restoreDraft(draft, shownKind->composeRestoresDraftAsTyping());
    });
  });
}
