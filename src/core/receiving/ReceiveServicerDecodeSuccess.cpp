// Decrypted payloads: the dispatch by row kind and the handlers of text, pin, contact-card and
// transfer-point rows. Everything runs inside the account's unit of work on the handle passed in.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <mutex>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/MessagePayload.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/BVIMMessageReceiveServicerEmojiInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceiveNotifications.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/receiving/ReceiveServicerMediaSupport.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/FeedbackGroupMessge.h"
#include "core/rooms/FeedbackMessage.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Format.h"
#include "platform/Numbers.h"

namespace {

using foundation::kNotificationListMention;
using foundation::kTypeAlbumCoverChanged;
using foundation::kTypeAlbumDeleted;
using foundation::kTypeAlbumItemsAdded;
using foundation::kTypeAlbumItemsDeleted;
using foundation::kTypeAlbumPosted;
using foundation::kTypeAlbumRenamed;
using foundation::kTypeCallHistory;
using foundation::kTypeConference;
using foundation::kTypeContactCard;
using foundation::kTypeFile;
using foundation::kTypeGif;
using foundation::kTypeImage;
using foundation::kTypeKanbanAllCardsMoved;
using foundation::kTypeKanbanCardAdded;
using foundation::kTypeKanbanCardEvent;
using foundation::kTypeKanbanCardMoved;
using foundation::kTypeKanbanCardShared;
using foundation::kTypeKanbanDelegateSet;
using foundation::kTypeKanbanDueDateAdded;
using foundation::kTypeKanbanDueSoon;
using foundation::kTypeKanbanOverdue;
using foundation::kTypeKanbanShared;
using foundation::kTypePin;
using foundation::kTypePostAdded;
using foundation::kTypePostCommented;
using foundation::kTypePostShared;
using foundation::kTypeReaction;
using foundation::kTypeSticker;
using foundation::kTypeText;
using foundation::kTypeTransferPoint;
using foundation::kTypeUnsupported;
using foundation::kTypeVideo;
using foundation::kTypeVoice;

// Status values written to the row's sendStatus. Each kind has its own final value, so a finished
// text holds 2 while a finished pin holds 0.
constexpr int kStatusTextDone = 2;
constexpr int kStatusPinDone = 0;
// Marks a card whose contact has not been added yet. decodeSuccess_checkContactInfo works on a row
// with this value and no other, so both sides must change together.
constexpr int kStatusCardWaiting = -1;
constexpr int kStatusCardOwn = 1;
constexpr int kStatusCardReceived = 0;

constexpr int kFeedbackRecordTypeEmoji = 1;
// Upper limit on the entries as received, valid or not: a list of seven is refused whole rather
// than cut to six.
constexpr qsizetype kMaxActions = 6;

const QString kUnsupportedTextKey = QStringLiteral("msg_other_hide");
const char* const kUserTopicFormat = "user/%@/MessageBox";
const char* const kOwnMentionFormat = "@%@ ";
// The "everyone" markers of the interface languages, each followed by one space.
const QStringList kMentionAllMarkers = {QStringLiteral("@all "), QStringLiteral("@全部 "), QStringLiteral("@tất cả "),
                                        QStringLiteral("@ทั้งหมด "), QStringLiteral("@အားလုံး ")};

const QString kMsg = QStringLiteral("msg");
const QString kQuote = QStringLiteral("quote");
// The exact spelling matters because it is the key looked up in the payload. With another spelling
// the lookup would miss and global_id would be taken instead.
const QString kQouteGlobalId = QStringLiteral("qoute_global_id");
const QString kGlobalId = QStringLiteral("global_id");
const QString kReplyMarkup = QStringLiteral("reply_markup");
const QString kType = QStringLiteral("type");
const QString kButton = QStringLiteral("button");
const QString kActions = QStringLiteral("actions");
const QString kLabel = QStringLiteral("label");
const QString kForwardFrom = QStringLiteral("forward_from");
const QString kForwardFromDisplayName = QStringLiteral("forward_from_display_name");
const QString kLocationInfo = QStringLiteral("location_info");
const QString kLongitude = QStringLiteral("longitude");
const QString kLatitude = QStringLiteral("latitude");
const QString kUserName = QStringLiteral("user_name");
const QString kDisplayName = QStringLiteral("display_name");
const QString kUserId = QStringLiteral("user_id");
const QString kPhotoKey = QStringLiteral("photo_key");
// Stored in place of the sender's name when the group is anonymous.
const QString kAnonymousForwarder = QStringLiteral("*");

// Action type -> the key of its value; both the value and "label" must be texts.
const QMap<QString, QString> kActionValueKeys = {{QStringLiteral("uri"), QStringLiteral("uri")},
                                                 {QStringLiteral("postback"), QStringLiteral("data")},
                                                 {QStringLiteral("open_text_input"), QStringLiteral("data")}};

// Guards handlerRegistry(). As function-local statics, the mutex and the map are created on first
// use, so a handler can be registered during static initialisation whatever the order of the
// source files.
std::mutex& handlerMutex() {
  static std::mutex mutex;
  return mutex;
}
QMap<int, DNMRIMMessageReceiveServicer::PayloadHandler>& handlerRegistry() {
  static QMap<int, DNMRIMMessageReceiveServicer::PayloadHandler> registry;
  return registry;
}
// Returns a copy taken under the lock, so the caller runs the handler with the lock already
// released. A handler may therefore register or remove handlers itself without deadlocking on this
// non-recursive mutex. An unknown kind gives an empty handler, which tests as false.
DNMRIMMessageReceiveServicer::PayloadHandler registeredHandler(int kind) {
  std::lock_guard lock(handlerMutex());
  return handlerRegistry().value(kind);
}

// The one-to-one or group record behind a row, for the members the two classes do not share.
struct RowRecord {
  // At most one of the two is expected to be set. When both casts fail, valid() is false and none
  // of the other members may be called, since they fall through to group without a check.
  std::shared_ptr<Chat> chat;
  std::shared_ptr<GroupChat> group;

  explicit RowRecord(const DNMRIMMessageReceiveServicer::RowPtr& row)
      : chat(std::dynamic_pointer_cast<Chat>(row)), group(std::dynamic_pointer_cast<GroupChat>(row)) {}
  bool valid() const { return chat || group; }
  bool isEdited() const { return (chat ? chat->edited : group->edited).value_or(0) != 0; }
  // True when no delete-after-read time is set; an absent value counts as 0. The callers run the
  // check for reading on another device only for such rows, so a row with a time keeps the read
  // count it came with.
  bool noReadToDelete() const { return (chat ? chat->readToDeleteTime : group->readToDeleteTime).value_or(0) == 0; }
  void updateReadCount(database::Connection& db) const {
    chat ? chat->updateReadCountWithDB(db) : group->updateReadCountWithDB(db);
  }
  void updateSendStatusAndTextAndShow(database::Connection& db) const {
    chat ? chat->updateSendStatusAndTextAndShowWithDB(db) : group->updateSendStatusAndTextAndShowWithDB(db);
  }
  void updateSendStatusAndText(database::Connection& db) const {
    chat ? chat->updateSendStatusAndTextWithDB(db) : group->updateSendStatusAndTextWithDB(db);
  }
  void updateFeedbackRecord(database::Connection& db) const {
    chat ? chat->updateFeedbackRecordWithDB(db) : group->updateFeedbackRecordWithDB(db);
  }
};

// A JSON number, or a text holding a decimal number; nullopt otherwise.
std::optional<qint64> numericId(const QJsonValue& value) {
  // The type is tested first so that booleans, nulls, arrays and an undefined value end as nullopt
  // instead of reaching the conversion. Callers may thus pass the result of a failed lookup
  // straight in.
  if (value.isDouble() || value.isString()) return platform::checkedInt64(value);
  return std::nullopt;
}

bool isText(const QJsonObject& dict, const QString& key) {
  return dict.value(key).isString();
}

// The valid bot buttons of a "reply_markup" object; an empty array when none may be shown.
QJsonArray validActions(const QJsonObject& markup) {
  // The markup's own type must be "button"; a missing type or one that is not a text refuses the
  // whole markup.
  if (!isText(markup, kType) || markup.value(kType).toString() != kButton) return {};
  const QJsonValue actionsValue = markup.value(kActions);
  if (!actionsValue.isArray()) return {};
  const QJsonArray actions = actionsValue.toArray();
  // The size is checked before the entries are filtered. Six entries of which two are malformed
  // give four buttons, but seven entries give none, even if only one of them is valid.
  if (actions.isEmpty() || actions.size() > kMaxActions) return {};
  QJsonArray taken;
  for (const QJsonValue& entry : actions) {
    if (!entry.isObject()) continue;
    const QJsonObject action = entry.toObject();
    if (!isText(action, kType)) continue;
    // An action type outside the map is skipped without affecting its neighbours, so the remaining
    // buttons keep their order. The map also tells which key holds the value: "uri" for a link,
    // "data" for the other two.
    const auto valueKey = kActionValueKeys.constFind(action.value(kType).toString());
    if (valueKey == kActionValueKeys.constEnd()) continue;
    // The action is kept as received, with whatever further keys it carries.
    if (isText(action, *valueKey) && isText(action, kLabel)) taken.append(action);
  }
  return taken;
}

// The trailing space in each marker is what ends the name. For the display name "An", "hi @An
// there" matches, while "hi @Anna there" does not, because "@An " does not occur in it. The
// comparison is case-sensitive.
bool mentionsAccount(const QString& text, const QString& displayName) {
  if (text.isEmpty()) return false;
  // Without a display name the own marker would be a bare "@ ".
  if (!displayName.isEmpty() && text.contains(platform::stringWithFormat(kOwnMentionFormat, displayName))) return true;
  for (const QString& marker : kMentionAllMarkers) {
    if (text.contains(marker)) return true;
  }
  return false;
}

// Made for every received row: appended rather than formatted, the same text as the formats give.
QString groupTopic(const MessageProtocol& row) {
  // The id is widened with its sign and then read as unsigned, so a negative id prints as a large
  // number: -1 becomes 18446744073709551615. An absent id becomes 0. The topic must match the one
  // the read marks are kept under, so this conversion must not be simplified to a signed one.
  const auto id = static_cast<quint64>(static_cast<qint64>(row.chatroomId.value_or(0)));
  return QLatin1String("chatroom/") + QString::number(id) + QLatin1String("/MessageBox");
}
QString userTopic(const MessageProtocol& row) {
  // A null sender goes through the format helper so that the topic holds what that helper prints
  // for null; plain appending would leave the name part empty.
  if (row.sender.isNull()) return platform::stringWithFormat(kUserTopicFormat, row.sender);
  return QLatin1String("user/") + row.sender + QLatin1String("/MessageBox");
}

// Whether the account already read the conversation up to the row on another device.
bool readOnOtherDevice(const QString& accountName, const MessageProtocol& row, const QString& topic) {
  const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(accountName);
  // Without a web servicer for the account nothing is known about other devices, and the row
  // counts as unread.
  if (!web) return false;
  // The server's time is preferred and the row's own time stands in when it is absent. If both are
  // absent, an empty moment is passed on.
  const std::optional<double> moment = row.server_time ? row.server_time : row.time;
  return web->checkSyncMessageRead(moment, topic);
}

// The quoted message's global id, or for a text quoting nothing its valid bot buttons. Answers
// whether the quoted message is one of ownName's.
bool addQuoteOrButtons(const QJsonObject& info, bool groupRow, const QString& ownName, QJsonObject& stored,
                       database::Connection& db) {
  bool quotesMine = false;
  const QJsonValue quoteValue = info.value(kQuote);
  // The two branches exclude each other on whether "quote" is an object. A quote of another type,
  // such as a text, counts as no quote, so the buttons are then considered.
  if (quoteValue.isObject()) {
    const QJsonObject quote = quoteValue.toObject();
    QJsonValue quotedIdValue = foundation::objectExistForKey(quote, kQouteGlobalId);
    // The fallback applies when the first key is absent, not when its value is unusable. If the
    // first key is found but holds "abc", numericId gives nullopt and global_id is not tried.
    if (quotedIdValue.isUndefined()) quotedIdValue = foundation::objectExistForKey(quote, kGlobalId);
    QJsonObject storedQuote;
    if (const std::optional<qint64> quotedId = numericId(quotedIdValue)) {
      // The id is stored as a number whatever form it came in: a quote with "123" is kept as
      // {"global_id": 123}. Other fields of the received quote are dropped here.
      storedQuote.insert(kGlobalId, *quotedId);
      std::shared_ptr<MessageProtocol> quoted;
      // One-to-one and group messages are looked up through different classes, so the row's own
      // kind decides where the quoted message is searched. If it is not found, quotesMine stays
      // false and the quote is still stored.
      if (groupRow) {
        quoted = GroupChat::readByGlobalID(*quotedId, 1, db);
      } else {
        quoted = Chat::readByGlobalID(*quotedId, 1, db);
      }
      quotesMine = quoted && !quoted->sender.isNull() && quoted->sender == ownName;
    }
    // This runs even without a usable id, so the stored text then carries an empty quote object.
    // Readers of the stored text must cope with a quote that has no global_id.
    stored.insert(kQuote, storedQuote);
  } else {
    // Buttons are left out of quoting messages.
    const QJsonValue markup = info.value(kReplyMarkup);
    if (markup.isObject()) {
      const QJsonArray actions = validActions(markup.toObject());
      // Just the type and the checked actions are written, so rejected entries and other markup
      // fields do not reach the stored text. With no valid action the key is left out altogether.
      if (!actions.isEmpty()) stored.insert(kReplyMarkup, QJsonObject{{kType, kButton}, {kActions, actions}});
    }
  }
  return quotesMine;
}

// Who the text was forwarded from (added to the contacts) and a location with both coordinates.
void addForwarderAndLocation(DNMRIMMessageReceiveServicer& servicer, const QJsonObject& info,
                             const DNMRIMMessageReceiveServicer::GroupInfoPtr& group, QJsonObject& stored,
                             database::Connection& db) {
  const QJsonValue forwardFrom = info.value(kForwardFrom);
  if (forwardFrom.isString()) {
    // Type 1 is the anonymous group. This branch must also skip autoAddContactByName, because a
    // new contact would reveal the name that the asterisk hides. The forwarder's display name is
    // dropped for the same reason.
    if (group && group->type.value_or(0) == 1) {
      // Members of an anonymous group never learn who wrote the forwarded text.
      stored.insert(kForwardFrom, kAnonymousForwarder);
    } else {
      const QString forwardDisplayName = foundation::stringExistForKey(info, kForwardFromDisplayName);
      servicer.autoAddContactByName(forwardFrom.toString(), forwardDisplayName, QString(), db);
      stored.insert(kForwardFrom, forwardFrom);
      // Tested for null rather than empty: an empty display name is still stored, a null one
      // leaves the key out.
      if (!forwardDisplayName.isNull()) stored.insert(kForwardFromDisplayName, forwardDisplayName);
    }
  }

  const QJsonValue location = info.value(kLocationInfo);
  if (location.isObject()) {
    const QJsonObject locationInfo = location.toObject();
    // Both coordinates must be JSON numbers. A location with "10.5" as a text, or with one
    // coordinate missing, is dropped whole; an accepted one is stored with all its fields.
    if (locationInfo.value(kLongitude).isDouble() && locationInfo.value(kLatitude).isDouble()) {
      stored.insert(kLocationInfo, locationInfo);
    }
  }
}

// How a received text is shown: whose it is, whether it replaces an earlier version, whether it
// quotes one of the account's messages.
struct TextShowing {
  bool mine = false;
  bool edited = false;
  bool quotesMine = false;
  // The payload the row's text was made from, so that its shown text needs no second parse.
  const QJsonObject* stored = nullptr;
};

// How the shown text reaches the database: over the row stored encrypted, or as the one insert
// of a row decrypted ahead that was never stored.
enum class TextWrite { Rewrite, Insert };

// Rewrite: the read count only when the read check made it 1, then status, text and show. Insert:
// the row with what those writes leave, so a count the check did not make 1 is stored as the row
// came (the row itself keeps the checked count). False only when the insert failed.
bool writeShownText(const DNMRIMMessageReceiveServicer::RowPtr& row, const RowRecord& record, TextWrite write,
                    std::optional<int> firstReadCount, database::Connection& db) {
  // A row already in the database is updated piece by piece. A read count of 1 is written
  // separately because the following update covers status, text and show.
  if (write == TextWrite::Rewrite) {
    if (row->readCount.value_or(0) == 1) record.updateReadCount(db);
    record.updateSendStatusAndTextAndShow(db);
    return true;
  }
  // Traced for a row that came without a count: the check sets 0, the insert stores the row with
  // no count, and the row then gets its 0 back, which the callers read to decide on the
  // notification. If the check set 1, the row is inserted with 1 and nothing is swapped.
  const std::optional<int> checked = row->readCount;
  if (checked.value_or(0) != 1) row->readCount = firstReadCount;
  const bool inserted = record.chat ? record.chat->createWithDB(db) : record.group->createWithDB(db);
  // Restored before the result is looked at, so the row holds the checked count after a failed
  // insert too.
  row->readCount = checked;
  if (!inserted) DLogWarn("message %@ not stored", row->global_id.value_or(0));
  return inserted;
}

// A group text: read on another device, stored, the group's last message; unless it is the
// account's own or an edit, an entry in the notification list when it mentions the account and a
// notification while unread.
bool showGroupText(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                   const RowRecord& record, const DNMRIMMessageReceiveServicer::GroupInfoPtr& group,
                   const TextShowing& showing, TextWrite write, database::Connection& db) {
  // Taken before the check below overwrites it, since writeShownText needs the count the row
  // arrived with.
  const std::optional<int> firstReadCount = row->readCount;
  // The account's own texts and edits skip the check and keep their count. An edit of a message
  // already read, with count 1, therefore does not turn unread again.
  if (!showing.mine && !showing.edited && record.noReadToDelete()) {
    row->readCount = readOnOtherDevice(servicer.userName(), *row, groupTopic(*row)) ? 1 : 0;
  }
  // Everything below refers to a stored message. Leaving here on a failed insert keeps the group's
  // last message, the notification list and the notification from pointing at a row that does not
  // exist.
  if (!writeShownText(row, record, write, firstReadCount, db)) return false;
  if (group) group->updateLastMessageID(record.group, db);
  if (showing.mine || showing.edited) return true;

  const QString text =
      row->messageType == kTypeText ? messagepayload::textMessageString(*showing.stored) : row->getMessageString();
  // A page's rows read the name once: it is a preference lookup per call.
  receiving::PageChecks* const page = servicer.pageChecks();
  const bool mention = mentionsAccount(
      text, page ? page->displayName()
                 : AccountPreferenceManager::instance().getDisplayNameByAccountName(servicer.userName()));
  // The entry is made whether or not the text was already read on another device; the read count
  // matters just for the notification further down.
  if (mention) {
    receiving::NotificationListEntry entry;
    entry.type = kNotificationListMention;
    entry.sender = row->sender;
    entry.globalId = row->global_id;
    // The conversion goes through the value so that an absent group id stays absent rather than
    // becoming 0.
    entry.groupId = row->chatroomId ? std::optional<qint64>(*row->chatroomId) : std::nullopt;
    entry.time = row->server_time;
    entry.dbAccountName = servicer.userName();
    receiving::ReceiveNotifications::createNotificaionMessage(entry, db);
  }
  // The group is required because its server-side name is the conversation key of the
  // notification. Without the group record the text is stored but not announced.
  if (row->readCount.value_or(0) == 0 && group) {
    auto note =
        receiving::media::notificationFor(*row, group->getServerChatroomFormat(), kTypeText, text, servicer.userName());
    // The two flags are independent: a text can reply to the account's message, mention the
    // account, or do both.
    note.addReplied = showing.quotesMine;
    note.skipDistrub = mention;
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
  }
  return true;
}

// A one-to-one text: read on another device, stored, the room's last message, a notification
// while unread unless it is the account's own or an edit.
bool showChatText(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                  const RowRecord& record, const TextShowing& showing, TextWrite write, database::Connection& db) {
  // Kept for writeShownText, as the check below replaces the count on the row.
  const std::optional<int> firstReadCount = row->readCount;
  if (!showing.mine && !showing.edited && record.noReadToDelete()) {
    row->readCount = readOnOtherDevice(servicer.userName(), *row, userTopic(*row)) ? 1 : 0;
  }
  if (!writeShownText(row, record, write, firstReadCount, db)) return false;
  // Reached after a successful write, so the room's last message is a stored one. A room that
  // cannot be found is passed over, and the notification is still made because its key is the
  // sender.
  if (const auto room = servicer.getChatroomFromCacheOrDB(row->chatroomId, db)) {
    room->updateLastMessageID(record.chat, db);
  }
  if (!showing.mine && !showing.edited && row->readCount.value_or(0) == 0) {
    // A plain text is rendered from the payload at hand. Other rows are read back from the record,
    // and with parse mode 1 the HTML tags are taken out so that they do not appear in the
    // notification.
    const QString text = row->messageType == kTypeText      ? messagepayload::shownTextMessage(*showing.stored)
                         : record.chat->getParseMode() == 1 ? record.chat->getHTMLMessageWithoutTag()
                                                            : record.chat->getMessageString();
    auto note = receiving::media::notificationFor(*row, row->sender, kTypeText, text, servicer.userName());
    note.addReplied = showing.quotesMine;
    receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
  }
  return true;
}

// Reactions that arrived before the message itself are summed up on it.
void applyEarlierReactions(const DNMRIMMessageReceiveServicer::RowPtr& row, const RowRecord& record, bool groupRow,
                           receiving::PageChecks* page, database::Connection& db) {
  // Reactions are found by global id, so a row without one has nothing to sum up. The page, when
  // present, can rule out reactions for the id and spare the query below.
  if (!row->global_id) return;
  if (page && page->noReactions(*row->global_id, db)) return;
  const QList<FeedbackMessagePtr> reactions = groupRow ? FeedbackGroupMessge::readWithDB(db, *row->global_id, false)
                                                       : FeedbackMessage::readWithDB(db, *row->global_id, false);
  if (reactions.isEmpty()) return;
  BVIMMessageReceiveServicerEmojiInfo emojiInfo;
  emojiInfo.setupEmojiInfoWithFeedbackMessage(reactions);
  // There were reaction records, but nothing remains to count after summing. The record is then
  // cleared with a null text rather than filled with an empty count object.
  if (emojiInfo.allRecordEmpty()) {
    row->setFeedback_record(QString());
  } else {
    QJsonObject counts;
    for (auto it = emojiInfo.emojiInfo()->cbegin(); it != emojiInfo.emojiInfo()->cend(); ++it) {
      counts.insert(it.key(), it.value());
    }
    row->setFeedback_record(MiscUtil::ObjToString(IMManager::feedbackRecordWithType(kFeedbackRecordTypeEmoji, counts)));
  }
  // An update of the stored row, which is why showReceivedText calls this after the row has been
  // written.
  record.updateFeedbackRecord(db);
}

// The quote names the row's own global id.
bool quotesItself(const QJsonObject& info, const MessageProtocol& row) {
  const QJsonValue quote = info.value(kQuote);
  // The check for the row's id is needed for the comparison below: two empty optionals compare
  // equal, so without it an unreadable quoted id on a row without an id would count as quoting
  // itself.
  if (!quote.isObject() || !row.global_id) return false;
  // Same key order as in addQuoteOrButtons. The two must agree, or a self-quote could be missed
  // here and then looked up there.
  QJsonValue quotedId = foundation::objectExistForKey(quote.toObject(), kQouteGlobalId);
  if (quotedId.isUndefined()) quotedId = foundation::objectExistForKey(quote.toObject(), kGlobalId);
  return numericId(quotedId) == row.global_id;
}

// A decoded text with its message: stored (rewritten or inserted once), shown as its room's last
// message, notified while unread, summed up with earlier reactions and handed over. False only
// when the insert failed. `ahead`, when given, holds the shown text made from the same payload
// before the unit (only for a text that adds no quote, buttons, forwarder or location).
bool showReceivedText(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                      const RowRecord& record, const QJsonObject& info, TextWrite write, database::Connection& db,
                      const receiving::OpenedText* ahead = nullptr) {
  // An opened payload whose shown text was not prepared is treated as if none had been given, and
  // everything is built from info. Below, a non-null ahead therefore means that both stored and
  // shownText are ready.
  if (ahead && !ahead->shownAhead) ahead = nullptr;
  QJsonObject stored =
      ahead ? ahead->stored : receiving::textWithParseMode(foundation::objectExistForKey(info, kMsg), info);

  const bool groupRow = row->isGroup();
  const auto group = groupRow ? servicer.getGroupInfoFromCacheOrDB(row->chatroomId, db) : nullptr;
  QString ownName = servicer.userName();
  // In a group with an anonymous name the account's messages carry that name as sender. Without
  // this switch its own texts would be announced as someone else's, and replies to them would not
  // be recognised.
  if (group && !group->anonymous_name.isEmpty()) ownName = group->anonymous_name;
  TextShowing showing;
  showing.mine = !row->sender.isNull() && row->sender == ownName;
  showing.stored = &stored;

  // A text prepared ahead has no quote, buttons, forwarder or location, so skipping both steps
  // loses nothing and quotesMine rightly stays false. Otherwise they must run before the text is
  // set, because they add to the object that becomes the row's text.
  if (!ahead) {
    showing.quotesMine = addQuoteOrButtons(info, groupRow, ownName, stored, db);
    addForwarderAndLocation(servicer, info, group, stored, db);
  }

  // A row not stored yet cannot be a deletion mark: the check reads nothing for it.
  if (!servicer.checkChatBeDelete(row, db)) {
    showing.edited = record.isEdited();
    // Text, show and status are set on the row first, because the write that follows takes them
    // from there. Setting them after the write would leave the database with the old values.
    row->setText(ahead ? ahead->shownText : MiscUtil::dictionaryToString(stored));
    row->show = 1;
    row->sendStatus = kStatusTextDone;

    const bool written = groupRow ? showGroupText(servicer, row, record, group, showing, write, db)
                                  : showChatText(servicer, row, record, showing, write, db);
    // Leaves before the reactions, the hand-over and the acknowledgement, so a row that was not
    // inserted is not reported onwards. The row object itself already carries the new text and
    // status.
    if (!written) return false;

    applyEarlierReactions(row, record, groupRow, servicer.pageChecks(), db);

    receiving::media::handOver(servicer, row);
    // An edit changes a message that may already be on screen, so it gets an update push besides
    // the usual hand-over.
    if (showing.edited && servicer.needUIUpdate()) MessageHooks::pushMessageNeedUpdateInQueue(row);
  }

  servicer.decodeSuccess_sendAckWithGlobalId(row->global_id, row->sender);
  return true;
}

}  // namespace

// ---- dispatch ----

void DNMRIMMessageReceiveServicer::registerPayloadHandler(int messageType, PayloadHandler handler) {
  std::lock_guard lock(handlerMutex());
  if (handler) {
    handlerRegistry().insert(messageType, std::move(handler));
  } else {
    handlerRegistry().remove(messageType);
  }
}

void DNMRIMMessageReceiveServicer::decodeSuccess_chatDecodeSuccess(const RowPtr& row, const QString& decodeString,
                                                                   database::Connection& db) {
  // Outcomes by input: a null row is ignored, a payload that is not a JSON object deletes the row,
  // and an object on a row without a kind leaves the row as it is.
  if (!row) return;
  const QJsonDocument document = MiscUtil::receiveJson(decodeString);
  if (!document.isObject()) {
    DLogWarn("%s - payload is not an object, kind:%d", "decodeSuccess_chatDecodeSuccess",
             row->messageType.value_or(-1));
    deleteChat(row, db);
    return;
  }
  const QJsonObject info = document.object();
  if (!row->messageType) return;
  const int kind = *row->messageType;
  // These four kinds are settled before the registry is asked, so they cannot be taken over from
  // outside.
  switch (kind) {
    case kTypeText:
      decodeSuccess_handleTextMessageDeocdeSuccess(row, info, db);
      return;
    case kTypePin:
      decodeSuccess_handlePinMessageDeocdeSuccess(row, info, db);
      return;
    case kTypeContactCard:
      decodeSuccess_handleContactInfoMessageDeocdeSuccess(row, info, db);
      return;
    case kTypeTransferPoint:
      decodeSuccess_handleTransferPointMessageDeocdeSuccess(row, info, db);
      return;
    default:
      break;
  }
  // A registered handler takes its kind over; without one, media and notice kinds are handled
  // here and any other kind stays undecoded as stored.
  if (const PayloadHandler handler = registeredHandler(kind)) {
    handler(*this, row, info, db);
    return;
  }
  using Handler = void (DNMRIMMessageReceiveServicer::*)(const RowPtr&, const QJsonObject&, database::Connection&);
  // Built once, on the first payload that gets this far. Several kinds share a handler, for
  // example four album notices and six kanban notices, so a change to such a handler affects each
  // of them.
  static const QMap<int, Handler> kMediaHandlers = {
      {kTypeImage, &DNMRIMMessageReceiveServicer::decodeSuccess_handleImageMessageDeocdeSuccess},
      {kTypeVoice, &DNMRIMMessageReceiveServicer::decodeSuccess_handleVoiceMessageDeocdeSuccess},
      {kTypeVideo, &DNMRIMMessageReceiveServicer::decodeSuccess_handleVideoMessageDeocdeSuccess},
      {kTypeGif, &DNMRIMMessageReceiveServicer::decodeSuccess_handleGIFMessageDeocdeSuccess},
      {kTypeFile, &DNMRIMMessageReceiveServicer::decodeSuccess_handleFileMessageDeocdeSuccess},
      {kTypeSticker, &DNMRIMMessageReceiveServicer::decodeSuccess_handleStickerMessageDeocdeSuccess},
      {kTypeReaction, &DNMRIMMessageReceiveServicer::decodeSuccess_handleFeedbackMessageDeocdeSuccess},
      {kTypeCallHistory, &DNMRIMMessageReceiveServicer::decodeSuccess_handleServerCallHistroydMessageDeocdeSuccess},
      {kTypeConference, &DNMRIMMessageReceiveServicer::decodeSuccess_handleConferenceCallDeocdeSuccess},
      {kTypePostAdded, &DNMRIMMessageReceiveServicer::decodeSuccess_handlePostAddMessageDeocdeSuccess},
      {kTypePostShared, &DNMRIMMessageReceiveServicer::decodeSuccess_handlePostShareMessageDeocdeSuccess},
      {kTypePostCommented, &DNMRIMMessageReceiveServicer::decodeSuccess_handlePostCommentMessageDeocdeSuccess},
      {kTypeAlbumPosted, &DNMRIMMessageReceiveServicer::decodeSuccess_handleCreatNoteMessageDeocdeSuccess},
      {kTypeAlbumItemsAdded, &DNMRIMMessageReceiveServicer::decodeSuccess_handleAddAlbumPhotoMessageDeocdeSuccess},
      {kTypeAlbumItemsDeleted, &DNMRIMMessageReceiveServicer::decodeSuccess_handleNoteMessageDeocdeSuccess},
      {kTypeAlbumDeleted, &DNMRIMMessageReceiveServicer::decodeSuccess_handleNoteMessageDeocdeSuccess},
      {kTypeAlbumRenamed, &DNMRIMMessageReceiveServicer::decodeSuccess_handleNoteMessageDeocdeSuccess},
      {kTypeAlbumCoverChanged, &DNMRIMMessageReceiveServicer::decodeSuccess_handleNoteMessageDeocdeSuccess},
      {kTypeKanbanCardAdded, &DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageDeocdeSuccess},
      {kTypeKanbanCardMoved, &DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageDeocdeSuccess},
      {kTypeKanbanCardEvent, &DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageDeocdeSuccess},
      {kTypeKanbanDueSoon, &DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageDeocdeSuccess},
      {kTypeKanbanOverdue, &DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageDeocdeSuccess},
      {kTypeKanbanDueDateAdded, &DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageDeocdeSuccess},
      {kTypeKanbanDelegateSet,
       &DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageSetDelegateDeocdeSuccess},
      {kTypeKanbanCardShared, &DNMRIMMessageReceiveServicer::decodeSuccess_handleCardShareMessageDeocdeSuccess},
      {kTypeKanbanAllCardsMoved, &DNMRIMMessageReceiveServicer::decodeSuccess_handleMoveAllCardMessageDeocdeSuccess},
      {kTypeKanbanShared, &DNMRIMMessageReceiveServicer::decodeSuccess_handleKanbanMessageShareDeocdeSuccess},
  };
  // A kind without an entry gives nullptr, and the row is then left untouched.
  if (const Handler handler = kMediaHandlers.value(kind, nullptr)) (this->*handler)(row, info, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_handleTransferPointMessageDeocdeSuccess(const RowPtr& row,
                                                                                         const QJsonObject&,
                                                                                         database::Connection& db) {
  // The payload is not looked at: whatever it holds, the row becomes an unsupported-message
  // notice.
  userDontSupportChat(row, db);
}

void DNMRIMMessageReceiveServicer::userDontSupportChat(const RowPtr& row, database::Connection& db) {
  if (!row) return;
  // The kind is overwritten and saved together with the text, so the row is no longer recognisable
  // as its former kind afterwards. The text is localised at this moment and stored in that
  // language.
  row->messageType = kTypeUnsupported;
  row->setText(foundation::localized(kUnsupportedTextKey));
  row->show = 1;
  row->updateMsgTypeAndTextAndShowWithDB(db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_sendAckWithGlobalId(std::optional<qint64>, const QString&) {
  // Decrypted messages are not acknowledged to the server.
}

// ---- text ----

void DNMRIMMessageReceiveServicer::decodeSuccess_handleTextMessageDeocdeSuccess(const RowPtr& row,
                                                                                const QJsonObject& info,
                                                                                database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  // Tested before anything is written. A text without its message has nothing to show, so the row
  // is deleted and no acknowledgement step follows.
  if (foundation::objectExistForKey(info, kMsg).isUndefined()) {
    deleteChat(row, db);
    return;
  }
  // The row is already stored at this point, so Rewrite updates it. That path has no failing
  // branch, and the result can be ignored.
  showReceivedText(*this, row, record, info, TextWrite::Rewrite, db);
}

// Stores a text whose payload was opened beforehand with a single insert instead of an insert and
// a rewrite. NotTaken comes from the checks at the top, before the row is changed, so the caller
// can still send the row down the usual path. NotStored means the insert failed, after the row's
// text, show and status had been set in memory.
DNMRIMMessageReceiveServicer::DecodedAhead DNMRIMMessageReceiveServicer::decodeSuccess_storeDecodedText(
    const RowPtr& row, const receiving::OpenedText& opened, database::Connection& db) {
  // An absent kind also compares unequal here, so a row without a kind is not taken.
  if (!row || row->messageType != kTypeText) return DecodedAhead::NotTaken;
  const RowRecord record(row);
  if (!record.valid() || !opened.isObject) return DecodedAhead::NotTaken;
  const QJsonObject& info = opened.info;
  // A text without its message is deleted, and one quoting itself would find its stored copy:
  // both keep the usual path.
  if (foundation::objectExistForKey(info, kMsg).isUndefined() || quotesItself(info, *row))
    return DecodedAhead::NotTaken;
  return showReceivedText(*this, row, record, info, TextWrite::Insert, db, &opened) ? DecodedAhead::Stored
                                                                                    : DecodedAhead::NotStored;
}

// ---- pin ----

void DNMRIMMessageReceiveServicer::decodeSuccess_handlePinMessageDeocdeSuccess(const RowPtr& row,
                                                                               const QJsonObject& info,
                                                                               database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  // A pin needs both its message and the global id of the message it refers to; lacking either,
  // the row is deleted.
  if (foundation::objectExistForKey(info, kMsg).isUndefined() ||
      foundation::objectExistForKey(info, kGlobalId).isUndefined()) {
    deleteChat(row, db);
    return;
  }
  // The payload is stored whole, unlike a text, which is rebuilt from selected fields. A pin also
  // goes without a read check, a last-message update and a notification.
  row->setText(MiscUtil::dictionaryToString(info));
  if (!checkChatBeDelete(row, db)) {
    row->show = 1;
    row->sendStatus = kStatusPinDone;
    record.updateSendStatusAndTextAndShow(db);
    receiving::media::handOver(*this, row);
  }
  decodeSuccess_sendAckWithGlobalId(row->global_id, row->sender);
}

// ---- contact card ----

void DNMRIMMessageReceiveServicer::decodeSuccess_handleContactInfoMessageDeocdeSuccess(const RowPtr& row,
                                                                                       const QJsonObject& info,
                                                                                       database::Connection& db) {
  if (!row) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  const QString text = MiscUtil::dictionaryToString(info);
  // The user name is what the contact is added by, so a card without it as a text is of no use and
  // is deleted. The same happens when the payload cannot be turned back into a text.
  if (!isText(info, kUserName) || text.isNull()) {
    deleteChat(row, db);
    return;
  }
  row->setText(text);
  // The card is saved as waiting before the contact work starts. decodeSuccess_checkContactInfo
  // relies on this status and reads the card back from the row's text, so both must be set before
  // the call.
  row->sendStatus = kStatusCardWaiting;
  record.updateSendStatusAndText(db);
  decodeSuccess_checkContactInfo(row, db);
}

void DNMRIMMessageReceiveServicer::decodeSuccess_checkContactInfo(const RowPtr& row, database::Connection& db) {
  // A finished card has status 0 or 1, so a second call for it returns here and neither adds the
  // contact nor notifies again.
  if (!row || row->sendStatus != kStatusCardWaiting) return;
  const RowRecord record(row);
  if (!record.valid()) return;
  const QJsonDocument card = MiscUtil::receiveJson(row->text());
  // The card is parsed again from the row because this method gets no payload of its own. An
  // unreadable card is left waiting, not deleted.
  if (!card.isObject() || !isText(card.object(), kUserName)) return;
  const QJsonObject info = card.object();

  // The contact is added after this check, so a card that was deleted does not bring a new contact
  // with it.
  if (!checkChatBeDelete(row, db)) {
    autoAddContactByName(info.value(kUserName).toString(), foundation::stringExistForKey(info, kDisplayName),
                         foundation::stringExistForKey(info, kPhotoKey), foundation::integerExistForKey(info, kUserId),
                         db);

    // The card's own sender, not an anonymous nickname.
    const bool mine = !row->sender.isNull() && row->sender == userName();
    row->show = 1;
    // Replaces the waiting status and so closes the gate at the top of this method once the update
    // below has saved it.
    row->sendStatus = mine ? kStatusCardOwn : kStatusCardReceived;
    record.updateSendStatusAndTextAndShow(db);

    // Conversation key for the notification: the group's server-side name or, in a one-to-one
    // chat, the sender. It stays empty when the group is not found, and the notification is then
    // left out.
    QString roomKey;
    if (row->isGroup()) {
      const GroupInfoPtr group = getGroupInfoFromCacheOrDB(row->chatroomId, db);
      if (group) {
        group->updateLastMessageID(record.group, db);
        roomKey = group->getServerChatroomFormat();
      }
      if (record.noReadToDelete() && readOnOtherDevice(userName(), *row, groupTopic(*row))) {
        row->readCount = 1;
        record.updateReadCount(db);
      }
    } else {
      // Unlike for texts, the check can just raise the count to 1; a card not read elsewhere keeps
      // the count it had. The new count is saved separately because the card was already written
      // above.
      if (!mine && record.noReadToDelete() && readOnOtherDevice(userName(), *row, userTopic(*row))) {
        row->readCount = 1;
        record.updateReadCount(db);
      }
      if (const ChatRoomPtr room = getChatroomFromCacheOrDB(row->chatroomId, db)) {
        room->updateLastMessageID(record.chat, db);
      }
      roomKey = row->sender;
    }
    // An absent count is taken as unread. The notification carries no text of its own, just the
    // contact-card kind.
    if (!mine && row->readCount.value_or(0) == 0 && !roomKey.isEmpty()) {
      const auto note = receiving::media::notificationFor(*row, roomKey, kTypeContactCard, QString(), userName());
      receiving::ReceiveNotifications::scheduleLocalNotificationByReceiveMessage(note, db);
    }
    // Comes last, so whoever receives the row sees its final status and read count.
    receiving::media::handOver(*this, row);
  }

  decodeSuccess_sendAckWithGlobalId(row->global_id, row->sender);
}
