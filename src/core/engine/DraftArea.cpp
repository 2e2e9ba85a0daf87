/*
 * Keeps message drafts in step with the service in both directions. Local edits are stored as rows
 * and sent one at a time from a job list: the head's request runs, onSetApiAnswer() removes,
 * repeats or requeues it, and draft_checkAndSet() starts the next. Drafts from the service come
 * from a list request or a web-socket event, and both end in applyDrafts(), which writes the newer
 * ones and posts one notification. The job list, failure counts and running flags are used only
 * inside tasks of the area's queue, so replies and public calls enter through onQueue().
 */
#include "core/engine/DraftArea.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "core/api/HttpHelper.h"
#include "core/api/calls/MessageCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/Numbers.h"

namespace engine {

namespace {

// For log lines; a null row or one without an identifier gives an empty text.
QString identifierText(const std::shared_ptr<UnFinishedControl>& row) {
  return row && row->identifier ? QString::number(*row->identifier) : QString();
}

// The text of an item's "uuid": a number as decimal text, a text as is, anything else empty.
QString uuidText(const QJsonValue& value) {
  // Lets 42 and "42" compare as equal to the servicer's own text form. A number that
  // checkedInt64() does not accept ends as empty text.
  if (value.isString()) return value.toString();
  if (value.isDouble()) {
    if (const auto number = platform::checkedInt64(value)) return QString::number(*number);
  }
  return QStringLiteral("");
}

// The text "hi" becomes an object with type 0 and text "hi". An empty draft stays an empty string
// and is not wrapped, so writing it clears the field.
QString inputTextFor(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("");
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("type"), 0}, {QStringLiteral("text"), text}});
}

// A conversation of either kind, as the draft code handles it.
struct Conversation {
  // At most one of the two pointers is set. The methods below turn to the group whenever there is
  // no room, so test the conversation with operator bool before calling them.
  ChatRoomPtr room;
  GroupInfoPtr group;

  explicit operator bool() const { return room || group; }
  std::optional<double> draftServerTime() const { return room ? room->draftServerTime : group->draftServerTime; }
  QString draftText() const { return room ? room->getInputTextString() : group->getInputTextString(); }
  // Replaces text and time together, for a draft that came from the service. Both are set on the
  // object before it is stored, so the object in the notification matches the database.
  void write(const QString& inputText, double draftTime, database::Connection& db) {
    if (room) {
      room->inputText = inputText;
      room->draftServerTime = draftTime;
      room->updateInpuTextAndDraftTimeWithDB(db);
    } else {
      group->inputText = inputText;
      group->draftServerTime = draftTime;
      group->updateInpuTextAndDraftTimeWithDB(db);
    }
  }
  // Used after a successful save: the service supplied only a time, and the text stays as it is,
  // since the user may have typed on meanwhile.
  void keepTime(double draftTime, database::Connection& db) {
    if (room) {
      room->draftServerTime = draftTime;
      room->updateInpuTextAndDraftTimeWithDB(db);
    } else {
      group->draftServerTime = draftTime;
      group->updateInpuTextAndDraftTimeWithDB(db);
    }
  }
  // The variant holds either a room pointer or a group pointer, so receivers of the notification
  // have to check which one they got.
  QVariant object() const { return room ? QVariant::fromValue(room) : QVariant::fromValue(group); }
};

Conversation conversationOfRow(const QJsonObject& payload, database::Connection& db) {
  const std::optional<qint64> roomId = platform::checkedInt64(payload.value(QStringLiteral("roomId")));
  // The same field "roomId" names a group or a chat room, depending on this flag. A missing flag
  // reads as false and so means a room.
  if (payload.value(QStringLiteral("isGroup")).toBool())
    return Conversation{nullptr, GroupInfo::readByGroupID(roomId, db)};
  return Conversation{ChatRoom::readByID(roomId, db), nullptr};
}

// The conversation a draft item's topic names, made when the topic calls for it.
Conversation conversationOfTopic(const QString& topic, const QString& account, database::Connection& db) {
  const QStringList parts = topic.split(QLatin1Char('/'));
  if (parts.size() < 2) return {};
  // The second part is the account or group: "user/alice/MessageBox" gives "alice" and
  // "chatroom/42/MessageBox" gives "42".
  const QString name = parts.at(1);
  if (topic.startsWith(QLatin1String("bot/")) && name != account) {
    // Comes before the room is looked up or made, so a bot that first shows up through a draft has
    // a contact as well as a room.
    Contact::autoAddBotContact(name, std::nullopt, db);
    ChatRoomPtr room = ChatRoom::readByAccountName(name, ChatRoom::kTypeBusiness, db);
    if (!room) room = ChatRoom::initWithAccount(name, ChatRoom::kTypeBusiness, db);
    return Conversation{room, nullptr};
  }
  if (topic.startsWith(QLatin1String("user/")) && topic.endsWith(QLatin1String("/SecretBase")) && name == account) {
    // The account's own notes live in a room under a derived name: for "alice" it is
    // "#secretbase_alice". The contact is ensured first, and the room is made only if that worked.
    const QString secretBase = QStringLiteral("#secretbase_") + account;
    if (!Contact::readByAccountName(secretBase, db)) {
      Contact contact;
      contact.accountName = secretBase;
      if (!contact.createWithDB(db)) {
        // The draft is skipped like one of a conversation that does not exist.
        DLogWarn("draft of the secret base skipped: its contact was not stored");
        return {};
      }
    }
    ChatRoomPtr room = ChatRoom::readByAccountName(secretBase, ChatRoom::kTypePerson, db);
    if (!room) room = ChatRoom::initWithAccount(secretBase, ChatRoom::kTypePerson, db);
    return Conversation{room, nullptr};
  }
  // The account's own name is excluded here, so a draft addressed to its own message box matches
  // no branch and is skipped.
  if (topic.startsWith(QLatin1String("user/")) && topic.endsWith(QLatin1String("/MessageBox")) && name != account) {
    return Conversation{ChatRoom::getOrCreateChatRoomByAccountName(name, ChatRoom::kTypePerson, db), nullptr};
  }
  if (topic.startsWith(QLatin1String("chatroom/")) && topic.endsWith(QLatin1String("/MessageBox"))) {
    bool ok = false;
    const qint64 groupId = name.toLongLong(&ok);
    // Rejects names that are not whole positive numbers. Groups are only looked up and never made
    // here, unlike the rooms above.
    if (!ok || groupId <= 0) return {};
    return Conversation{nullptr, GroupInfo::readByGroupID(groupId, db)};
  }
  return {};
}

}  // namespace

void DraftArea::install() {
  DNMRIMWebServicer::registerAreaFactory(DNMRIMWebServicer::AreaKind::Draft, [](DNMRIMWebServicer& servicer) {
    return std::make_shared<DraftArea>(servicer);
  });
}

// Null if the servicer has no draft area or holds one of another type, so callers have to test the
// result.
std::shared_ptr<DraftArea> DraftArea::of(const DNMRIMWebServicer& servicer) {
  return std::dynamic_pointer_cast<DraftArea>(servicer.area(DNMRIMWebServicer::AreaKind::Draft));
}

DraftArea::DraftArea(DNMRIMWebServicer& servicer)
    : servicer_(servicer), queue_(platform::DispatchQueue::create(QString::fromLatin1(kQueueLabel))) {}

void DraftArea::onQueue(std::function<void()> task) {
  // The servicer owns the area: holding it keeps both alive while the task runs.
  std::weak_ptr<DNMRIMWebServicer> weakServicer = servicer_.weak_from_this();
  std::weak_ptr<DraftArea> weakArea = weak_from_this();
  // Both references are weak, so a waiting task keeps neither object alive. They are locked only
  // when it runs, and the task is dropped if either is gone.
  queue_->async([weakServicer, weakArea, task = std::move(task)] {
    // Nothing after the servicer stopped: its account's data may be gone.
    const auto servicer = DNMRIMWebServicer::runningServicer(weakServicer);
    const auto area = weakArea.lock();
    if (!servicer || !area) return;
    task();
  });
}

template <typename T>
T DraftArea::snapshot(const std::function<T()>& read) const {
  T value{};
  // Reads the state on the queue that owns it and waits for the result, so the answer never shows
  // a half-finished change. Meant for callers that are not on that queue themselves.
  queue_->sync([&] { value = read(); });
  return value;
}

QList<qint64> DraftArea::queuedIdentifiers() const {
  return snapshot<QList<qint64>>([this] {
    QList<qint64> ids;
    // The -1 is only a fallback, since addSyncDraftWithControl() lets no row without an identifier
    // into the list.
    for (const auto& job : draft_setJobs_) ids << job->controlObj->identifier.value_or(-1);
    return ids;
  });
}

std::optional<int> DraftArea::failCount(qint64 identifier) const {
  return snapshot<std::optional<int>>([this, identifier]() -> std::optional<int> {
    const auto it = draft_setFailJobMap_.constFind(identifier);
    // Tells "never failed" (no value) from a recorded count.
    if (it == draft_setFailJobMap_.cend()) return std::nullopt;
    return it.value();
  });
}

bool DraftArea::isSetting() const {
  return snapshot<bool>([this] { return draft_isSetting_; });
}

bool DraftArea::isListGetting() const {
  return snapshot<bool>([this] { return draft_isListGetting_; });
}

void DraftArea::drain() const {
  // The empty task returns once its turn on the queue has come. It does not wait for replies to
  // requests that are still under way.
  queue_->sync([] {});
}

// ---------------------------------------------------------------------------------------------
// Start and the job queue
// ---------------------------------------------------------------------------------------------

void DraftArea::launchSchedule() {
  onQueue([this] { draft_checkAvailable(); });
}

void DraftArea::receiveAppDidBecomeActive(const platform::Notification&) {
  // Fetches the list on activation, because another device may have changed drafts while the
  // program was in the background.
  draft_getDraftList();
}

void DraftArea::draft_checkAvailable() {
  // Starting over also forgets the failure counts, so rows that had reached kMaxFailures are tried
  // again. The lists are cleared even when the sync is switched off.
  draft_setJobs_.clear();
  draft_setJobMap_.clear();
  draft_setFailJobMap_.clear();
  if (!DNMRIMWebServicer::draftSyncEnabled()) return;
  QList<std::shared_ptr<UnFinishedControl>> rows;
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer_.userName())) {
    queue->inDatabase([&](database::Connection& db) {
      // The rows are copied out and turned into jobs after the database block ends, because
      // starting a job opens a database block of its own.
      rows = UnFinishedControl::listWithControlType(UnFinishedControl::kDraftSync, db);
    });
  }
  // Passing false only collects the jobs; the single draft_checkAndSet() below then starts the
  // first.
  for (const auto& row : rows) addSyncDraftWithControl(row, false);
  draft_checkAndSet();
  draft_getDraftList();
}

void DraftArea::draft_addSyncDraftWithControl(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row) return;
  // Entry for a freshly stored edit; true lets it start at once if nothing is being sent.
  onQueue([this, row] { addSyncDraftWithControl(row, true); });
}

void DraftArea::addSyncDraftWithControl(const std::shared_ptr<UnFinishedControl>& row, bool checkAndSet) {
  if (!row || !row->identifier) return;
  const qint64 id = *row->identifier;
  const int failures = draft_setFailJobMap_.value(id, 0);
  // A row at the limit gets no further job in this run, but it stays in the database, and the next
  // draft_checkAvailable() gives it a new chance.
  if (failures >= kMaxFailures) {
    DLogInfo("#SDS - %@ - fileCountOver 3:%@", identifierText(row), QString::number(failures));
    return;
  }
  // One job per row: adding a row that is already queued changes nothing.
  if (draft_setJobMap_.contains(id)) return;
  const auto job = draft_createSetJobWithControl(row);
  draft_setJobs_.append(job);
  draft_setJobMap_.insert(id, job);
  // While a request runs the new job just waits, since onSetApiAnswer() moves on to it by itself.
  if (checkAndSet && !draft_isSetting_) draft_checkAndSet();
}

std::shared_ptr<SyncDraftJob> DraftArea::draft_createSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row) {
  auto job = std::make_shared<SyncDraftJob>();
  job->controlObj = row;
  std::weak_ptr<DraftArea> weakArea = weak_from_this();
  // The job owns this function, so a strong reference back to the job would form a cycle and
  // neither would be freed.
  std::weak_ptr<SyncDraftJob> weakJob = job;
  job->task = [weakArea, weakJob, row] {
    const auto area = weakArea.lock();
    if (!area) return;
    auto task = area->draft_callSetApi(row);
    // Keeps the request so that draft_removeSetJobWithControl() can cancel it. The value is null
    // if the row turned out to be outdated and nothing was sent.
    if (const auto current = weakJob.lock()) current->subTask_callSetApi = std::move(task);
  };
  return job;
}

void DraftArea::draft_checkAndSet() {
  if (draft_setJobs_.isEmpty()) {
    draft_isSetting_ = false;
    DLogInfo("#SDS - finish");
    return;
  }
  // The head stays in the list while its request runs and is removed only when the answer is
  // handled, so the first entry is the one in progress.
  const auto job = draft_setJobs_.first();
  draft_isSetting_ = true;
  DLogInfo("#SDS - %@ - start", identifierText(job->controlObj));
  job->task();
}

std::shared_ptr<api::DataTask> DraftArea::draft_callSetApi(const std::shared_ptr<UnFinishedControl>& row) {
  const QJsonObject payload = QJsonDocument::fromJson(row->payload.toUtf8()).object();
  // The row carries both the form to send ("payload") and the plain text it was made from
  // ("oriText"); the latter serves only for the comparison below.
  const QString draftPayload = payload.value(QStringLiteral("payload")).toString();
  const QString topic = payload.value(QStringLiteral("topic")).toString();
  const QString oriText = payload.value(QStringLiteral("oriText")).toString();

  bool current = false;
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer_.userName())) {
    queue->inDatabase([&](database::Connection& db) {
      const Conversation conversation = conversationOfRow(payload, db);
      // Sends only what the conversation still holds. If the row was made for "hel" and the draft
      // is now "hello", the row is outdated; a conversation that no longer exists counts the same.
      current = conversation && conversation.draftText() == oriText;
      // A newer edit has a row of its own; this one is spent.
      if (!current) row->deleteWithDB(db);
    });
  }
  if (!current) {
    // Moves straight on to the next job, so a run of outdated rows is worked off without a
    // request. If the database was not available, only the job goes and the stored row remains.
    draft_removeSetJobWithControl(row);
    draft_checkAndSet();
    return nullptr;
  }

  std::weak_ptr<DraftArea> weakArea = weak_from_this();
  return api::MessageCalls::instance().message_saveDraft(
      servicer_.userName(), servicer_.userName(), servicer_.token(), QVariant::fromValue(servicer_.user_id()),
      servicer_.uuid(), topic, draftPayload,
      [weakArea, row](const api::ReplyData& data, const api::HttpResponse&,
                      const std::optional<platform::Error>& error) {
        const auto area = weakArea.lock();
        if (!area) return;
        const QJsonObject reply = data.object();
        std::optional<qint64> status;
        // A reply without "status" leaves this empty, which onSetApiAnswer() treats as a failure
        // rather than as some default number.
        if (reply.contains(QStringLiteral("status"))) status = api::replyStatus(data.json);
        const QJsonValue serverTime = reply.value(QStringLiteral("serverTime"));
        // Back to the queue before any state is touched. Only the values needed are taken along,
        // not the reply itself.
        area->onQueue([area, row, status, serverTime, error] { area->onSetApiAnswer(row, status, serverTime, error); });
      });
}

// Decides the fate of the head job by the answer: success deletes the stored row, kStatusRepeat
// sends the same job again without counting a failure, and anything else moves the job to the end
// of the list with its count raised.
void DraftArea::onSetApiAnswer(const std::shared_ptr<UnFinishedControl>& row, std::optional<qint64> status,
                               const QJsonValue& serverTime, const std::optional<platform::Error>& error) {
  DLogInfo("#SDS - %@ - callSetApi:%@(%@)", identifierText(row), status ? QString::number(*status) : QString(),
           error ? QString::number(error->code) : QString());
  if (!error && status == kStatusOk) {
    // The service gives milliseconds and the conversation keeps seconds, fraction included: 12500
    // becomes 12.5. Without a numeric time the save still counts, but no time is stored.
    const std::optional<double> draftTime =
        serverTime.isDouble() ? std::optional<double>(serverTime.toDouble() / 1000.0) : std::nullopt;
    const QJsonObject payload = QJsonDocument::fromJson(row->payload.toUtf8()).object();
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(servicer_.userName())) {
      queue->inDatabase([&](database::Connection& db) {
        row->deleteWithDB(db);
        Conversation conversation = conversationOfRow(payload, db);
        // The stored time guards against older copies: with 12.5 kept, applyDrafts() skips an item
        // stamped 12500, which it reads as 12.
        if (conversation && draftTime) conversation.keepTime(*draftTime, db);
      });
    }
    draft_removeSetJobWithControl(row);
  } else if (!error && status == kStatusRepeat) {
    // The job stays first and goes again below.
  } else {
    // Has to come before the row is added again, because addSyncDraftWithControl() ignores an
    // identifier that is still in the map.
    draft_removeSetJobWithControl(row);
    // A reply without an error but with a bad status counts as a failure too. A cancelled request
    // is neither counted nor queued again, and its row stays stored.
    if (!error || error->code != kCancelledErrorCode) {
      // Raised before the row is added, so the limit check sees this failure. The row rejoins at
      // the end, which gives other drafts their turn in between.
      draft_addFailCountToJobMapWithControl(row);
      addSyncDraftWithControl(row, false);
    }
  }
  // Runs after every outcome; without it the list would stand still and draft_isSetting_ would
  // stay true.
  draft_checkAndSet();
}

void DraftArea::draft_removeSetJobWithControl(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row || !row->identifier) return;
  // The map gives null for an unknown identifier, so removing a row twice does nothing the second
  // time.
  const auto job = draft_setJobMap_.value(*row->identifier);
  if (!job) return;
  if (!draft_setJobs_.isEmpty() && draft_setJobs_.first() == job && job->subTask_callSetApi) {
    // Only a running head has a request; a finished one ignores the cancel.
    const auto task = std::move(job->subTask_callSetApi);
    // The request is detached from the job before the cancel, so the job no longer refers to it
    // whatever the cancel sets off.
    job->subTask_callSetApi.reset();
    task->cancel();
  }
  draft_setJobs_.removeAll(job);
  // The list and the map describe the same jobs and have to change together; an entry left here
  // would block the row from being queued again.
  draft_setJobMap_.remove(*row->identifier);
}

void DraftArea::draft_addFailCountToJobMapWithControl(const std::shared_ptr<UnFinishedControl>& row) {
  if (!row || !row->identifier) return;
  draft_setFailJobMap_[*row->identifier] = draft_setFailJobMap_.value(*row->identifier, 0) + 1;
}

// ---------------------------------------------------------------------------------------------
// The service's drafts
// ---------------------------------------------------------------------------------------------

void DraftArea::draft_getDraftList() {
  onQueue([this] {
    // Start and activation can ask close together; the flag lets one request run and drops the
    // others.
    if (!DNMRIMWebServicer::draftSyncEnabled() || draft_isListGetting_) return;
    draft_isListGetting_ = true;
    std::weak_ptr<DraftArea> weakArea = weak_from_this();
    api::MessageCalls::instance().message_getDraftList(
        servicer_.userName(), servicer_.token(), QVariant::fromValue(servicer_.user_id()),
        [weakArea](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
          const auto area = weakArea.lock();
          if (!area) return;
          const bool ok = !error && api::replyStatus(data.json) == kStatusOk;
          const QJsonValue messages = data.object().value(QStringLiteral("messages"));
          area->onQueue([area, ok, messages] {
            // Cleared for every answer, failed ones included, or no later fetch would ever start.
            area->draft_isListGetting_ = false;
            if (ok && messages.isArray()) area->applyDrafts(messages.toArray());
          });
        });
  });
}

void DraftArea::handleDraftWSEvent(const QJsonValue& event) {
  // Only the shape is checked here. The items take the same road as those of the list request, so
  // both sources follow the same rules.
  if (!event.isArray()) return;
  const QJsonArray items = event.toArray();
  onQueue([this, items] { applyDrafts(items); });
}

void DraftArea::applyDrafts(const QJsonArray& items) {
  if (!DNMRIMWebServicer::draftSyncEnabled()) return;
  const QString account = servicer_.userName();
  const QString ownUuid = servicer_.uuid();
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return;
  QVariantList changed;
  for (const QJsonValue& value : items) {
    const QJsonObject item = value.toObject();
    // Items carrying this servicer's own uuid are echoes of its own edits; applying them could
    // overwrite newer typing.
    if (uuidText(item.value(QStringLiteral("uuid"))) == ownUuid) continue;
    const QJsonValue payload = item.value(QStringLiteral("payload"));
    QString text;
    // An empty string is a real value and means the draft was cleared, so it skips decoding and
    // leaves the text empty. A missing or non-string payload does go to the decoder.
    if (!(payload.isString() && payload.toString().isEmpty())) {
      const std::optional<QString> decoded = DNMRIMWebServicer::draft_decodePayload(payload.toString(), account);
      if (!decoded) {
        // One unreadable draft must not hold back the drafts of other conversations.
        DLogInfo("draft_handleDraftWSEvent decode fail");
        continue;
      }
      text = *decoded;
    }
    const std::optional<qint64> serverTimeMs = platform::checkedInt64(item.value(QStringLiteral("serverTime")));
    // Without a time the item cannot be ordered against the stored draft, so it is skipped.
    if (!serverTimeMs) continue;
    // The integer division drops the fraction: 12999 ms counts as 12 seconds.
    const double draftTime = static_cast<double>(*serverTimeMs / 1000);
    const QString topic = item.value(QStringLiteral("topic")).toString();
    queue->inDatabase([&](database::Connection& db) {
      // Runs before the time check, so a room or contact may be made even if the draft itself is
      // then found to be too old.
      Conversation conversation = conversationOfTopic(topic, account, db);
      if (!conversation) return;
      const std::optional<double> stored = conversation.draftServerTime();
      // Only a strictly newer draft wins: with 12 stored, an item at 12 is skipped and one at 13
      // is written. A conversation without a stored time accepts any. The return leaves just this
      // block, and the loop goes on.
      if (stored && *stored >= draftTime) return;
      conversation.write(inputTextFor(text), draftTime, db);
      changed << conversation.object();
    });
  }
  // One notification covers the whole batch, and none is sent if nothing was written.
  if (!changed.isEmpty()) draft_notifyUpdate(changed);
}

void DraftArea::draft_notifyUpdate(const QVariantList& roomObjects) {
  // The drafts are already stored at this point, so skipping the notification loses no data. The
  // post below is made from the draft queue.
  if (!servicer_.needUIUpdate()) return;
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateDraftSyncNotification, QVariant(),
                                                     QVariantMap{{QStringLiteral("roomObjects"), roomObjects}});
}

}  // namespace engine
