#include "core/search/ChatRoomSearchViewModel.h"

#include <cmath>

#include "core/database/MessageSearchGrams.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/search/SearchResultText.h"
#include "core/session/LoginManager.h"

namespace {

std::shared_ptr<DNMRIMRetainMessageServicer> retainServicer() {
  const QString login = LoginManager::instance().loginAccountName();
  if (login.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(login));
}

QString orEmpty(const QString& text) {
  return text.isNull() ? QString("") : text;
}

bool matches(const QString& text, const QString& query) {
  if (query.isEmpty()) return false;
  return searchindex::foldedContains(text, query);
}

}  // namespace

QString ChatRoomSearchViewModel::getPhotoKeyWithSender(const QString& accountName) const {
  if (group) return orEmpty(group->getMemberPhoto(accountName));
  if (chatRoom) {
    if (auto servicer = retainServicer()) return orEmpty(servicer->getPhotoKeyFromAccountName(accountName));
  }
  return QString("");
}

QString ChatRoomSearchViewModel::getDisplayNameWithSender(const QString& accountName) const {
  if (group) return orEmpty(group->getMemberDisplayName(accountName));
  if (chatRoom) {
    if (auto servicer = retainServicer()) return orEmpty(servicer->getDisplayNameFromAccountName(accountName));
  }
  return QString("");
}

void ChatRoomSearchViewModel::doSearchMessageWithText(const QString& text, const QString& /*sender*/) {
  QList<std::shared_ptr<MessageProtocol>> found;
  bool searched = false;
  // The one-to-one table's query matches every row for an empty text: nothing is looked for then.
  const bool nothingToFind = text.isEmpty() && searchSender.isEmpty();
  if (chatRoom && chatRoom->chatRoomId()) {
    const int roomId = static_cast<int>(*chatRoom->chatRoomId());
    const QList<ChatPtr> rows = nothingToFind            ? QList<ChatPtr>()
                                : searchSender.isEmpty() ? Chat::searchTextMessageInChat(text, roomId)
                                                         : Chat::searchTextMessageInChat(text, roomId, searchSender);
    for (const ChatPtr& row : rows) found.append(row);
    searched = true;
  } else if (group && group->groupId) {
    const int groupId = static_cast<int>(*group->groupId);
    const QList<GroupChatPtr> rows = searchSender.isEmpty()
                                         ? GroupChat::searchTextMessageInChat(text, groupId)
                                         : GroupChat::searchTextMessageInChat(text, groupId, searchSender);
    for (const GroupChatPtr& row : rows) found.append(row);
    searched = true;
  }
  if (searched) {
    QList<ChatRoomSearchDataModelPtr> rows;
    for (const auto& record : found) {
      if (!record) continue;
      auto row = std::make_shared<ChatRoomSearchDataModel>();
      row->accountName = orEmpty(record->sender);
      row->displayName = getDisplayNameWithSender(row->accountName);
      row->photoKey = getPhotoKeyWithSender(row->accountName);
      row->resultText = checkSearchedMessageWithChat(record);
      row->searchText = text;
      row->oriChatGlobalId = record->global_id.value_or(0);
      row->oriChatObject = record;
      row->date = record->server_time;
      rows.append(row);
    }
    dataSource = rows;
  }
  if (dataSourceNeedReload) dataSourceNeedReload();
  if (dataSource.isEmpty() && notFound) notFound();
}

void ChatRoomSearchViewModel::memberRows(const QString* query) {
  QList<ChatRoomSearchDataModelPtr> rows;
  const QString login = LoginManager::instance().loginAccountName();
  auto add = [&](const QString& accountName, const QString& displayName, bool isSelf) {
    auto row = std::make_shared<ChatRoomSearchDataModel>();
    row->accountName = orEmpty(accountName);
    row->displayName = orEmpty(displayName);
    row->isSelf = isSelf;
    row->isChatResult = false;
    row->oriChatGlobalId = -1;
    row->photoKey = getPhotoKeyWithSender(row->accountName);
    if (query) {
      row->searchText = *query;
      row->resultText = QString("");
    }
    rows.append(row);
  };
  if (chatRoom) {
    const QString ownName = LoginManager::instance().loginDisplayName();
    if (!ownName.isEmpty() && (!query || matches(ownName, *query))) add(login, ownName, true);
    if (const ContactPtr& peer = chatRoom->ownContact) {
      const QString key = peer->searchKey();
      const bool taken =
          !query || matches(key, *query) || (!peer->customID.isEmpty() && matches(peer->customID, *query));
      if (taken) add(peer->accountName, key, false);
    }
  } else if (group) {
    for (const ContactPtr& member : group->getMemberUsers()) {
      if (!member) continue;
      const QString key = member->searchKey();
      if (query && !matches(key, *query)) continue;
      add(member->accountName, key, member->accountName == login);
    }
  }
  dataSource = rows;
  if (dataSourceNeedReload) dataSourceNeedReload();
}

void ChatRoomSearchViewModel::getMemberDataModels() {
  memberRows(nullptr);
}

void ChatRoomSearchViewModel::doSearchMemberWithText(const QString& text) {
  memberRows(&text);
}

void ChatRoomSearchViewModel::notifyDataReload() {
  if (dataSourceNeedReload) dataSourceNeedReload();
}

void ChatRoomSearchViewModel::clearData() {
  dataSource.clear();
  if (dataSourceNeedReload) dataSourceNeedReload();
}

QString ChatRoomSearchViewModel::checkSearchedMessageWithChat(const std::shared_ptr<MessageProtocol>& object) {
  return searchtext::resultText(object.get());
}
