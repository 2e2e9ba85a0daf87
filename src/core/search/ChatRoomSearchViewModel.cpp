#include "core/search/ChatRoomSearchViewModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/database/MessageSearchGrams.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/search/ChatRoomSearchHits.h"
#include "core/search/GlobalSearchModel.h"
#include "core/search/SearchResultText.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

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

// A sender's photo key and name: from the group's member list, else from the servicer's caches.
QString photoKeyOf(GroupInfo* group, DNMRIMRetainMessageServicer* servicer, const QString& accountName) {
  if (group) return orEmpty(group->getMemberPhoto(accountName));
  if (servicer) return orEmpty(servicer->getPhotoKeyFromAccountName(accountName));
  return QString("");
}

QString displayNameOf(GroupInfo* group, DNMRIMRetainMessageServicer* servicer, const QString& accountName) {
  if (group) return orEmpty(group->getMemberDisplayName(accountName));
  if (servicer) return orEmpty(servicer->getDisplayNameFromAccountName(accountName));
  return QString("");
}

// A message row's record; its shown text is made when the row is shown.
void takeRecord(ChatRoomSearchDataModel& row, const std::shared_ptr<MessageProtocol>& record) {
  row.oriChatObject = record;
  row.oriChatGlobalId = record->global_id.value_or(0);
}

void makeShownText(ChatRoomSearchDataModel& row) {
  if (row.oriChatObject && row.resultText.isNull())
    row.resultText = ChatRoomSearchViewModel::checkSearchedMessageWithChat(row.oriChatObject);
}

ChatRoomSearchViewModel::Search& searchOverride() {
  static ChatRoomSearchViewModel::Search search;
  return search;
}

ChatRoomSearchViewModel::PhotoRead& photoReadOverride() {
  static ChatRoomSearchViewModel::PhotoRead read;
  return read;
}

// One queue for every panel: an Enter per word must not start as many reads at once.
const std::shared_ptr<platform::DispatchQueue>& searchQueue() {
  static const auto queue = platform::DispatchQueue::create(QStringLiteral("DNMR.Search.InChat"));
  return queue;
}

// Answers smaller than this are freed where they are replaced.
constexpr qsizetype kRowsFreedHere = 256;

// An answer of a common word holds a row per message of the room: its rows are freed off the GUI
// thread once replaced (rows still held there, the chosen one, stay).
void dropRows(QList<ChatRoomSearchDataModelPtr> rows) {
  if (rows.size() < kRowsFreedHere) return;
  searchQueue()->async([rows = std::move(rows)] { (void)rows; });
}

}  // namespace

ChatRoomSearchViewModel::~ChatRoomSearchViewModel() {
  ++*generation_;
  alive_->store(false);
}

QString ChatRoomSearchViewModel::getPhotoKeyWithSender(const QString& accountName) const {
  if (group) return photoKeyOf(group.get(), nullptr, accountName);
  if (chatRoom) return photoKeyOf(nullptr, retainServicer().get(), accountName);
  return QString("");
}

QString ChatRoomSearchViewModel::getDisplayNameWithSender(const QString& accountName) const {
  if (group) return displayNameOf(group.get(), nullptr, accountName);
  if (chatRoom) return displayNameOf(nullptr, retainServicer().get(), accountName);
  return QString("");
}

std::shared_ptr<DNMRIMRetainMessageServicer> ChatRoomSearchViewModel::roomServicer() const {
  return group ? nullptr : retainServicer();
}

std::shared_ptr<GroupInfo> ChatRoomSearchViewModel::groupCopy() const {
  // The shared record is the GUI thread's: a read off it works on a copy.
  return group ? std::make_shared<GroupInfo>(*group) : nullptr;
}

QString ChatRoomSearchViewModel::conversationKey() const {
  if (group && group->groupId) return QStringLiteral("g%1").arg(*group->groupId);
  if (chatRoom && chatRoom->chatRoomId()) return QStringLiteral("r%1").arg(*chatRoom->chatRoomId());
  return QString();
}

QHash<QString, QString> ChatRoomSearchViewModel::readPhotoKeys(const PhotoAsk& ask) {
  QHash<QString, QString> keys;
  for (const QString& account : ask.accounts)
    keys.insert(account, photoKeyOf(ask.groupCopy.get(), ask.servicer.get(), account));
  return keys;
}

void ChatRoomSearchViewModel::setPhotoReadForTesting(PhotoRead read) {
  photoReadOverride() = std::move(read);
}

void ChatRoomSearchViewModel::fillMemberPhotos(const QList<ChatRoomSearchDataModelPtr>& rows) {
  const QString conversation = conversationKey();
  if (conversation.isEmpty()) return;
  if (conversation != photoConversation_) {
    photoConversation_ = conversation;
    photoKeys_.clear();
    photosAsked_.clear();
  }
  PhotoAsk ask;
  for (const ChatRoomSearchDataModelPtr& row : rows) {
    if (const QString* key = photoKeys_.object(row->accountName)) {
      row->photoKey = *key;
    } else if (!photosAsked_.contains(row->accountName)) {
      photosAsked_.insert(row->accountName);
      ask.accounts << row->accountName;
    }
  }
  if (ask.accounts.isEmpty()) return;
  ask.groupCopy = groupCopy();
  ask.servicer = roomServicer();
  const std::shared_ptr<std::atomic<bool>> alive = alive_;
  const PhotoRead read = photoReadOverride() ? photoReadOverride() : PhotoRead(&ChatRoomSearchViewModel::readPhotoKeys);
  searchQueue()->async([this, ask, conversation, alive, read] {
    auto keys = std::make_shared<QHash<QString, QString>>(read(ask));
    platform::DispatchQueue::main()->async([this, conversation, alive, keys] {
      if (alive->load()) photosRead(conversation, *keys);
    });
  });
}

void ChatRoomSearchViewModel::photosRead(const QString& conversation, const QHash<QString, QString>& keys) {
  // Read for a conversation shown before: neither kept nor shown.
  if (conversation != photoConversation_ || conversation != conversationKey()) return;
  for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
    photoKeys_.insert(it.key(), new QString(it.value()));
    photosAsked_.remove(it.key());
  }
  bool changed = false;
  for (const ChatRoomSearchDataModelPtr& row : std::as_const(dataSource)) {
    if (row->isChatResult) continue;
    const auto key = keys.constFind(row->accountName);
    if (key == keys.constEnd() || row->photoKey == *key) continue;
    row->photoKey = *key;
    changed = true;
  }
  if (changed && rowsNeedRepaint) rowsNeedRepaint();
}

QList<ChatRoomSearchDataModelPtr> ChatRoomSearchViewModel::searchRows(const SearchAsk& ask) {
  // Rows of one search share their senders' names: a room has few senders and many rows.
  QHash<QString, std::pair<QString, QString>> senders;
  auto newRow = [&](const QString& sender) {
    auto row = std::make_shared<ChatRoomSearchDataModel>();
    row->accountName = orEmpty(sender);
    auto known = senders.constFind(row->accountName);
    if (known == senders.constEnd()) {
      known =
          senders.insert(row->accountName, {displayNameOf(ask.groupCopy.get(), ask.servicer.get(), row->accountName),
                                            photoKeyOf(ask.groupCopy.get(), ask.servicer.get(), row->accountName)});
    }
    row->displayName = known->first;
    row->photoKey = known->second;
    row->searchText = ask.text;
    return row;
  };
  QList<ChatRoomSearchDataModelPtr> rows;
  if (ask.roomId && !ask.text.isEmpty()) {
    // The first rows show as soon as the answer does: their records come with it.
    const chatroomsearch::RecordedHits found =
        chatroomsearch::searchRoomHits(ask.text, *ask.roomId, ask.sender, kRowsReadWithAnswer);
    rows.reserve(found.hits.size());
    for (const chatroomsearch::Hit& hit : found.hits) {
      auto row = newRow(hit.sender);
      row->messageId = hit.id;
      row->oriChatGlobalId = 0;
      row->date = hit.serverTime;
      if (rows.size() < kRowsReadWithAnswer)
        if (const auto record = found.records.value(hit.id)) takeRecord(*row, record);
      rows.append(row);
    }
    return rows;
  }
  QList<std::shared_ptr<MessageProtocol>> found;
  if (ask.roomId) {
    // The one-to-one table's query matches every row for an empty text: nothing is looked for
    // then, unless a sender's messages are listed.
    if (!ask.sender.isEmpty())
      for (const ChatPtr& row : Chat::searchTextMessageInChatRoomID(*ask.roomId, ask.sender)) found.append(row);
  } else if (ask.groupId) {
    const QList<GroupChatPtr> rows = ask.sender.isEmpty()
                                         ? GroupChat::searchTextMessageInChat(ask.text, *ask.groupId)
                                         : GroupChat::searchTextMessageInChat(ask.text, *ask.groupId, ask.sender);
    for (const GroupChatPtr& row : rows) found.append(row);
  }
  for (const auto& record : found) {
    if (!record) continue;
    auto row = newRow(record->sender);
    row->messageId = record->chatId().value_or(0);
    row->date = record->server_time;
    takeRecord(*row, record);
    rows.append(row);
  }
  return rows;
}

void ChatRoomSearchViewModel::setSearchForTesting(Search search) {
  searchOverride() = std::move(search);
}

void ChatRoomSearchViewModel::dropPendingSearch() {
  ++*generation_;
  pending_ = false;
}

void ChatRoomSearchViewModel::applyRows(QList<ChatRoomSearchDataModelPtr> rows) {
  // Records kept for the rows before are read again: a message may have changed meanwhile.
  if (rows.constData() != dataSource.constData()) shown_.markStale();
  dropRows(std::exchange(dataSource, std::move(rows)));
  if (dataSourceNeedReload) dataSourceNeedReload();
  if (dataSource.isEmpty() && notFound) notFound();
}

void ChatRoomSearchViewModel::doSearchMessageWithText(const QString& text, const QString& /*sender*/) {
  SearchAsk ask;
  ask.text = text;
  ask.sender = searchSender;
  if (chatRoom && chatRoom->chatRoomId()) {
    ask.roomId = static_cast<int>(*chatRoom->chatRoomId());
    ask.servicer = retainServicer();
  } else if (group && group->groupId) {
    ask.groupId = static_cast<int>(*group->groupId);
    ask.groupCopy = groupCopy();
  }
  dropPendingSearch();
  if (!ask.roomId && !ask.groupId) {
    // Nothing to read: the rows stay.
    applyRows(dataSource);
    return;
  }
  pending_ = true;
  const quint64 generation = *generation_;
  const std::shared_ptr<std::atomic<quint64>> latest = generation_;
  const Search search = searchOverride() ? searchOverride() : Search(&ChatRoomSearchViewModel::searchRows);
  searchQueue()->async([this, ask, generation, latest, search] {
    // A search asked again meanwhile makes this one's read useless.
    if (latest->load() != generation) return;
    auto rows = std::make_shared<QList<ChatRoomSearchDataModelPtr>>(search(ask));
    platform::DispatchQueue::main()->async([this, generation, latest, rows] {
      // A model that went bumped the number on this thread: `this` is alive while it holds.
      if (latest->load() != generation) return;
      pending_ = false;
      // Member picking began meanwhile: its rows are listed instead.
      if (!searchMembering) applyRows(*rows);
    });
  });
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
    if (query) {
      row->searchText = *query;
      row->resultText = QString("");
    }
    rows.append(row);
  };
  dropPendingSearch();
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
  // Photos may read the database (a group's brings its member's contact up to date): the rows
  // are listed at once with the photos kept, and the others fill in when read.
  fillMemberPhotos(rows);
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
  dropPendingSearch();
  dropRows(std::exchange(dataSource, {}));
  if (dataSourceNeedReload) dataSourceNeedReload();
}

ChatRoomSearchDataModelPtr ChatRoomSearchViewModel::shownRow(qsizetype index) {
  if (index < 0 || index >= dataSource.size()) return nullptr;
  const ChatRoomSearchDataModelPtr& row = dataSource.at(index);
  // Only a one-to-one room's rows come without their records.
  if (row->isChatResult && !row->oriChatObject && row->messageId > 0 && !group) {
    if (const auto record = shown_.find(false, row->messageId)) takeRecord(*row, record);
  }
  if (row->isChatResult) makeShownText(*row);
  return row;
}

void ChatRoomSearchViewModel::withRecord(const ChatRoomSearchDataModelPtr& row,
                                         std::function<void(const std::shared_ptr<MessageProtocol>&)> done) {
  if (!row || row->oriChatObject || row->messageId <= 0 || !row->isChatResult || group) {
    done(row ? row->oriChatObject : nullptr);
    return;
  }
  shown_.with(false, row->messageId, [row, done = std::move(done)](const std::shared_ptr<MessageProtocol>& record) {
    if (record && !row->oriChatObject) {
      takeRecord(*row, record);
      makeShownText(*row);
    }
    done(record);
  });
}

QString ChatRoomSearchViewModel::checkSearchedMessageWithChat(const std::shared_ptr<MessageProtocol>& object) {
  return searchtext::resultText(object.get());
}
