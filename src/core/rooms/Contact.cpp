// The contact row: reading and filling a record, the inserts, the full write, copy and
// equality, the dictionary forms, hiding and removal (single-column writes: ContactWrites.cpp).
#include "core/rooms/Contact.h"

#include <QJsonValue>
#include <functional>
#include <mutex>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseRepairs.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Deployment.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;

namespace {

// The column order here is the order of insertValues(), value for value: 34 columns, 34 marks. A
// column added, dropped or moved has to change in both places and in kInsertWithIdSQL, or the
// values after it land in the wrong columns.
const char kInsertSQL[] =
    "INSERT INTO Contact (account_name, display_name, email, favorite, friend, uuid, mute, photo_key, "
    "edit_display_name, encode_hash_id, no_read, new_friend, confirm_date, have_key, msg_delete_time, "
    "server_business_account_id, default_key_create_date, read_to_delete_second, burn_msg_switch, block, status, "
    "status_message, user_id, website, website_default_height, show_website, remark, text_bubble_color, "
    "keep_mute_millisecond, illegalAlert, dark_bg_key, bg_key, isDelete, customId) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The same columns as kInsertSQL with id put in front, so createModels can reuse insertValues()
// and prepend one value. Keep the rest of the list identical to the one above.
const char kInsertWithIdSQL[] =
    "INSERT INTO Contact (id, account_name, display_name, email, favorite, friend, uuid, mute, photo_key, "
    "edit_display_name, encode_hash_id, no_read, new_friend, confirm_date, have_key, msg_delete_time, "
    "server_business_account_id, default_key_create_date, read_to_delete_second, burn_msg_switch, block, status, "
    "status_message, user_id, website, website_default_height, show_website, remark, text_bubble_color, "
    "keep_mute_millisecond, illegalAlert, dark_bg_key, bg_key, isDelete, customId) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Narrower than the insert: have_key, msg_delete_time, remark, the colour and background columns
// and isDelete are among those left out, so a full write leaves them as the row has them. The 22
// marks are filled by position in updateNextTimeReload(), the id last.
const char kUpdateSQL[] =
    "UPDATE Contact SET account_name = ?, display_name = ?, email = ?, favorite = ?, friend = ?, uuid = ?, mute = ?, "
    "photo_key = ?, edit_display_name = ?, encode_hash_id = ?, no_read = ?, new_friend = ?, confirm_date = ?, "
    "server_business_account_id = ?, default_key_create_date = ?, read_to_delete_second = ?, burn_msg_switch = ?, "
    "block = ?, status = ?, user_id = ?, customId = ? WHERE id = ?";
const char kHideSQL[] =
    "UPDATE Contact SET favorite = ?, friend = ?, mute = ?, edit_display_name = ?, customId = ?, status = ? WHERE id = "
    "?";
// Has to run before kDeleteSQL, while the row still exists; afterwards WHERE id=? would match
// nothing. Seven marks take the blank text and the eighth takes the id.
const char kBlankBeforeDeleteSQL[] =
    "UPDATE Contact SET account_name =?, display_name = ?, uuid = ?, email = ?, pub_key = ?, pri_key = ?, key_serial = "
    "? "
    "WHERE id=?";
const char kDeleteSQL[] = "DELETE FROM Contact WHERE id=?";
// No WHERE clause: one run touches every contact row.
const char kClearAllKeysSQL[] = "UPDATE Contact SET encode_hash_id =?";

const char kCreateModelsFailLog[] = "createModels -- create Contact fail -- %@";

DataBaseManager& manager() {
  return DataBaseManager::instance();
}
void setContactFlag() {
  manager().setContactDataUpdate(true);
}
void setChatListFlag() {
  manager().setChatRoomDataUpdate(true);
}
// For changes that the chat list shows as well as the contact list, such as a new name or mute
// state. The inserts and removals below set the contact flag alone.
void setContactAndChatListFlags() {
  setContactFlag();
  setChatListFlag();
}

QString text(const ResultSet& rs, const char* column) {
  return rs.stringForColumn(QString::fromLatin1(column));
}
// Gives a plain number, so an optional field filled through it always holds a value afterwards,
// even when the column was NULL. A field that must tell NULL from a number needs a check like the
// one in date().
qint64 number(const ResultSet& rs, const char* column) {
  return rs.longLongIntForColumn(QString::fromLatin1(column));
}
int number32(const ResultSet& rs, const char* column) {
  return rs.intForColumn(QString::fromLatin1(column));
}
bool flag(const ResultSet& rs, const char* column) {
  return rs.boolForColumn(QString::fromLatin1(column));
}
// Asks about NULL before reading, so a contact with no date stays empty instead of getting a
// number that would pass for a real date.
std::optional<double> date(const ResultSet& rs, const char* column) {
  const QString name = QString::fromLatin1(column);
  if (rs.columnIsNull(name)) return std::nullopt;
  return rs.doubleForColumn(name);
}

// The conditional yields an int, so the variant holds 1 or 0 and not a bool. The database columns
// and the exported dictionary both get this form.
QVariant bindFlag(bool value) {
  return value ? 1 : 0;
}

}  // namespace

// --- Derived answers ---

bool Contact::isBotAccount() const {
  return checkAccountNameIsBusinessAccount(accountName);
}

// Tells the kind of account by the first character alone: "#abc" is one, "abc" and "@abc" are not.
// No account can be both this and a bot, since each needs a different first character.
bool Contact::isSBAccount() const {
  return !accountName.isEmpty() && accountName.startsWith(QLatin1Char('#'));
}

// Static, so a bare account name can be tested without a record; isBotAccount() is the same test
// on this record's own name. "@abc" passes, while "abc" and an empty name do not.
bool Contact::checkAccountNameIsBusinessAccount(const QString& name) {
  return !name.isEmpty() && name.startsWith(QLatin1Char('@'));
}

// "@abc" gives "bot/@abc/MessageBox" and "abc" gives "user/abc/MessageBox". The leading "@" stays
// in the topic, and a "#" account takes the user form.
QString Contact::getMessageBoxTopic() const {
  return platform::stringWithFormat(isBotAccount() ? "bot/%@/MessageBox" : "user/%@/MessageBox", accountName);
}

// Not const, because the first call may store its answer in searchKey_. An account starting with
// "#" bypasses the stored key and gets the localized text on each call. For the others the edited
// name wins over the display name, and a key already stored is returned without looking at the
// names again.
QString Contact::searchKey() {
  if (isSBAccount()) return foundation::localized(QString::fromLatin1(kPersonalHideoutTextKey));
  if (searchKey_.isNull()) {
    searchKey_ = !editDisplayName.isEmpty() ? editDisplayName : displayName;
    // With neither name set the caller gets an empty string, not a null one. searchKey_ stays
    // null, so a name filled in later is still picked up by the next call.
    if (searchKey_.isNull()) return QStringLiteral("");
  }
  return searchKey_;
}

// The optional has three states: unset means not yet worked out, 1 yes, 0 no. A record without an
// account name answers false but stays unset, so the question is asked again once it has a name.
// After that the stored answer is kept, even if the name changes.
bool Contact::isBrisvaneOfficial() {
  // The deployment names the product's official account; a display name anyone can choose never
  // makes one.
  if (!brisvaneOfficial && !accountName.isEmpty()) {
    const QString official = platform::Deployment::stringForKey(QStringLiteral("officialAccountName"));
    // The comparison ignores case, and an empty deployment setting matches no account.
    brisvaneOfficial = !official.isEmpty() && accountName.compare(official, Qt::CaseInsensitive) == 0 ? 1 : 0;
  }
  return brisvaneOfficial && *brisvaneOfficial == 1;
}

// One of three grounds is enough: the official value read from the row, a bot name, or the
// deployment's official account. The last is tested last, so its settings lookup is skipped when
// an earlier ground holds.
bool Contact::shouldShowOfficialIcon() {
  return (official && *official == 1) || isBotAccount() || isBrisvaneOfficial();
}

// Bots have their picture cached under the account name and not under photoKey: "@abc" gives
// "@abc-BotPhoto".
QString Contact::getBotAvatarImageCacheKey() const {
  return platform::stringWithFormat("%@-%@", accountName, QStringLiteral("BotPhoto"));
}

namespace {

std::mutex& applicationImagesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hands out a reference to the one shared provider, so hold applicationImagesMutex() for as long
// as the reference is used. Being a local static, it is built on first use and does not depend on
// the start-up order of other globals.
Contact::ApplicationImageProvider& applicationImages() {
  static Contact::ApplicationImageProvider provider;
  return provider;
}

}  // namespace

// Replaces the provider for all contacts. An empty function is accepted; deleted contacts then get
// a null image from avatarImage().
void Contact::setApplicationImageProvider(ApplicationImageProvider provider) {
  std::lock_guard lock(applicationImagesMutex());
  applicationImages() = std::move(provider);
}

// A contact marked isDelete never shows its own photo: the picture comes from the shared provider
// instead, and avatarImage_ is left untouched.
QImage Contact::avatarImage() const {
  if (!isDelete) return avatarImage_;
  ApplicationImageProvider provider;
  {
    std::lock_guard lock(applicationImagesMutex());
    // Copied under the lock and called after it is released. Called inside, a provider that itself
    // sets the provider or asks for a deleted contact's picture would lock the same mutex twice
    // and hang.
    provider = applicationImages();
  }
  return provider ? provider(QString::fromLatin1(kDeletedAvatarImageName)) : QImage();
}

// Overwrites the held picture in both branches, so refilling a record with an empty key clears the
// photo it had before.
void Contact::takeAvatarImageFromCache(const QString& cacheKey) {
  // Memory only: loading a photo that is not cached is the photo loader's work.
  avatarImage_ = cacheKey.isEmpty() ? QImage() : DNMRMediaFileManager::instance().imageFromCacheForKey(cacheKey);
}

// --- Filling ---

void Contact::setDataWithDBResult(const ResultSet& rs) {
  // The result set must already stand on a row, and the query must deliver all the columns named
  // below, as SELECT * does.
  contactId_ = number(rs, "id");
  userId = number(rs, "user_id");
  customID = text(rs, "customId");
  accountName = text(rs, "account_name");
  displayName = text(rs, "display_name");
  email = text(rs, "email");
  favorite = flag(rs, "favorite");
  isFriend = flag(rs, "friend");
  lastUUID = text(rs, "uuid");
  mute = flag(rs, "mute");
  remark = text(rs, "remark");
  photoKey = text(rs, "photo_key");
  // Needs accountName and photoKey from this row, since the name decides which key is used. Moved
  // above them it would look up the picture of whatever the record held before.
  takeAvatarImageFromCache(isBotAccount() ? getBotAvatarImageCacheKey() : photoKey);
  editDisplayName = text(rs, "edit_display_name");
  encodeHashID = number(rs, "encode_hash_id");
  // Set outright and not left to searchKey(), because a refilled record may still carry the key of
  // its earlier names.
  searchKey_ = !editDisplayName.isEmpty() ? editDisplayName : displayName;
  noRead = flag(rs, "no_read");
  isNewFriend = flag(rs, "new_friend");
  confirmDate = date(rs, "confirm_date");
  havePubKey = flag(rs, "have_key");
  isBlock = flag(rs, "block");
  msgDeleteTime = number(rs, "msg_delete_time");
  serverBusinessAccountID = number(rs, "server_business_account_id");
  default_key_create_date = number(rs, "default_key_create_date");
  readToDeleteTime = number(rs, "read_to_delete_second");
  burnMsgSwitch = flag(rs, "burn_msg_switch");
  status = number32(rs, "status");
  status_message = text(rs, "status_message");
  textBubbleColor = number32(rs, "text_bubble_color");
  keep_mute_millisecond = number(rs, "keep_mute_millisecond");
  illegalAlert = number32(rs, "illegalAlert");
  darkBGKey = text(rs, "dark_bg_key");
  bgKey = text(rs, "bg_key");
  isDelete = flag(rs, "isDelete");
  // This column and pq_version are read here but appear in none of the insert or update statements
  // above, so changing these two fields and calling update() does not store them.
  official = number32(rs, "official");
  pqVersion = number(rs, "pq_version");
}

// Fills the names, user id and photo from a member object and leaves the rest alone, including the
// row id. A record built this way has no contactId_ until it is inserted.
void Contact::setDataWithJSON(const QJsonObject& member) {
  accountName = foundation::stringExistForKey(member, QStringLiteral("userName"));
  displayName = foundation::stringExistForKey(member, QStringLiteral("displayName"));
  searchKey_ = displayName;
  userId = foundation::integerExistForKey(member, QStringLiteral("userId"));
  photoKey = foundation::stringExistForKey(member, QStringLiteral("photoKey"));
  takeAvatarImageFromCache(isBotAccount() ? getBotAvatarImageCacheKey() : photoKey);
}

// The reverse of toDictionaryWithTemplate(), using the same column names as keys. It overwrites
// the fields it reads without asking whether the key is there, status excepted, and always returns
// true, so the result says nothing about missing entries.
bool Contact::initWithDictionary(const QVariantMap& dict) {
  using records::boolFrom;
  using records::longLongFrom;
  using records::textFrom;
  contactId_ = longLongFrom(dict, QStringLiteral("id"));
  accountName = textFrom(dict, QStringLiteral("account_name"));
  displayName = textFrom(dict, QStringLiteral("display_name"));
  email = textFrom(dict, QStringLiteral("email"));
  favorite = boolFrom(dict, QStringLiteral("favorite"));
  isFriend = boolFrom(dict, QStringLiteral("friend"));
  lastUUID = textFrom(dict, QStringLiteral("uuid"));
  mute = boolFrom(dict, QStringLiteral("mute"));
  photoKey = textFrom(dict, QStringLiteral("photo_key"));
  editDisplayName = textFrom(dict, QStringLiteral("edit_display_name"));
  customID = textFrom(dict, QStringLiteral("customId"));
  encodeHashID = longLongFrom(dict, QStringLiteral("encode_hash_id"));
  noRead = boolFrom(dict, QStringLiteral("no_read"));
  isNewFriend = boolFrom(dict, QStringLiteral("new_friend"));
  havePubKey = boolFrom(dict, QStringLiteral("have_key"));
  msgDeleteTime = longLongFrom(dict, QStringLiteral("msg_delete_time"));
  serverBusinessAccountID = longLongFrom(dict, QStringLiteral("server_business_account_id"));
  default_key_create_date = longLongFrom(dict, QStringLiteral("default_key_create_date"));
  remark = textFrom(dict, QStringLiteral("remark"));
  readToDeleteTime = longLongFrom(dict, QStringLiteral("read_to_delete_second"));
  burnMsgSwitch = boolFrom(dict, QStringLiteral("burn_msg_switch"));
  isBlock = boolFrom(dict, QStringLiteral("block"));
  // A missing status keeps the value the record already has, where the other fields are
  // overwritten.
  if (const std::optional<int> value = records::intFrom(dict, QStringLiteral("status"))) status = *value;
  userId = longLongFrom(dict, QStringLiteral("user_id"));
  confirmDate = MiscUtil::dateFromMsObj(dict.value(QStringLiteral("confirm_date")));
  takeAvatarImageFromCache(photoKey);
  searchKey_ = !editDisplayName.isEmpty() ? editDisplayName : displayName;
  return true;
}

// Each key written here is one that initWithDictionary() reads back, so rename keys in both. Flags
// go out as 1 or 0 and the confirm date as millisecond text, not as the double the database holds.
QVariantMap Contact::toDictionaryWithTemplate(const QVariantMap& tmpl) const {
  QVariantMap dict;
  auto put = [&dict](const char* key, const QVariant& value) {
    foundation::setObjectIfExist(dict, QString::fromLatin1(key), value);
  };
  auto putText = [&put](const char* key, const QString& value) { put(key, bindValue(value)); };
  auto putNumber = [&put](const char* key, const std::optional<qint64>& value) { put(key, bindValue(value)); };
  put("id", bindValue(contactId_));
  putText("account_name", accountName);
  putText("display_name", displayName);
  putText("email", email);
  put("favorite", bindFlag(favorite));
  put("friend", bindFlag(isFriend));
  putText("uuid", lastUUID);
  put("mute", bindFlag(mute));
  putText("photo_key", photoKey);
  putText("edit_display_name", editDisplayName);
  putText("customId", customID);
  putNumber("encode_hash_id", encodeHashID);
  put("no_read", bindFlag(noRead));
  put("new_friend", bindFlag(isNewFriend));
  put("have_key", bindFlag(havePubKey));
  putNumber("msg_delete_time", msgDeleteTime);
  putNumber("server_business_account_id", serverBusinessAccountID);
  putNumber("default_key_create_date", default_key_create_date);
  putText("confirm_date", MiscUtil::msStringFromDate(confirmDate));
  putNumber("read_to_delete_second", readToDeleteTime);
  put("burn_msg_switch", bindFlag(burnMsgSwitch));
  put("block", bindFlag(isBlock));
  put("status", QVariant::fromValue(status));
  putNumber("user_id", userId);
  // Merged after the contact's own entries are in place, so the merge works on the finished
  // dictionary.
  records::mergeTemplate(dict, tmpl);
  return dict;
}

QList<QVariantMap> Contact::allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
  QList<QVariantMap> list;
  for (const ContactPtr& contact : listContacts()) list.append(contact->toDictionaryWithTemplate(tmpl));
  return list;
}

// --- Insert and full write ---

QVariantList Contact::insertValues() const {
  // Purely positional: the first value goes to the first column of kInsertSQL and so on.
  // createModels() also relies on encodeHashID being at index 9, so inserting a value above it
  // means changing that index too.
  return {bindValue(accountName),
          bindValue(displayName),
          bindValue(email),
          bindFlag(favorite),
          bindFlag(isFriend),
          bindValue(lastUUID),
          bindFlag(mute),
          bindValue(photoKey),
          bindValue(editDisplayName),
          bindValue(encodeHashID),
          bindFlag(noRead),
          bindFlag(isNewFriend),
          bindValue(confirmDate),
          bindFlag(havePubKey),
          bindValue(msgDeleteTime),
          bindValue(serverBusinessAccountID),
          bindValue(default_key_create_date),
          bindValue(readToDeleteTime),
          bindFlag(burnMsgSwitch),
          bindFlag(isBlock),
          QVariant::fromValue(status),
          bindValue(status_message),
          bindValue(userId),
          bindValue(website),
          bindValue(websiteDefaultHeight),
          bindFlag(showWebsite),
          bindValue(remark),
          bindValue(textBubbleColor),
          bindValue(keep_mute_millisecond),
          bindValue(illegalAlert),
          bindValue(darkBGKey),
          bindValue(bgKey),
          bindFlag(isDelete),
          bindValue(customID)};
}

// Sends the row id as it is at the time of the call, which is why the inserts post after
// contactId_ has been set.
void Contact::postContactDataUpdate() const {
  platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification, {},
                                                     {{QString::fromLatin1(kUpdateIDKey), bindValue(contactId_)}});
}

bool Contact::create() {
  const bool ok = records::fromWriteQueue<bool>(
      [this](Connection& db) {
        // A failed insert leaves contactId_ as it was, and create() then returns before posting or
        // setting the flag.
        if (!db.executeUpdate(QString::fromLatin1(kInsertSQL), insertValues())) return false;
        contactId_ = db.lastInsertRowId();
        return true;
      },
      false);
  if (!ok) return false;
  // A bot's profile comes from the server sync's bot refresh, a person's from the retained-message
  // servicer's batched profile request; neither exists in this build yet.
  postContactDataUpdate();
  setContactFlag();
  return true;
}

// For callers already inside a database block: it writes on their handle and does not enter the
// write queue itself.
bool Contact::createWithDB(Connection& db) {
  if (!db.executeUpdate(QString::fromLatin1(kInsertSQL), insertValues())) return false;
  contactId_ = db.lastInsertRowId();
  // Listeners must not run inside the caller's database block.
  platform::DispatchQueue::global()->async([weak = weak_from_this()] {
    // The task holds only a weak pointer, so a record released before it runs is skipped. A
    // contact not owned by a shared_ptr has an empty weak pointer and is inserted without any
    // notification.
    const ContactPtr self = weak.lock();
    if (!self) return;
    self->postContactDataUpdate();
  });
  setContactFlag();
  return true;
}

void Contact::createModels(const QList<ContactPtr>& contacts) {
  // Remembers which inserts succeeded, so that the notifications can wait until the database work
  // is over.
  QList<bool> inserted(contacts.size(), false);
  records::createEachInOwnTransaction(
      contacts.size(),
      [&](Connection& db, qsizetype i) {
        const ContactPtr& contact = contacts.at(i);
        QVariantList values = contact->insertValues();
        // Changes the row's value alone; the record keeps its encodeHashID. This must come before
        // the prepend: with the id in front, index 9 would be edit_display_name and the key id
        // would sit at 10.
        values[9] = 0;  // encode_hash_id: keys are imported separately
        values.prepend(bindValue(contact->contactId_));
        if (!db.executeUpdate(QString::fromLatin1(kInsertWithIdSQL), values)) return false;
        // Reads back the id the row really got, which matters for a contact that came without one.
        contact->contactId_ = db.lastInsertRowId();
        inserted[i] = true;
        return true;
      },
      [&](qsizetype i) { DLogError(kCreateModelsFailLog, contacts.at(i)->accountName); });
  // Runs outside the transactions, so listeners never run inside one, and skips contacts whose
  // insert failed.
  for (qsizetype i = 0; i < contacts.size(); ++i)
    if (inserted.at(i)) contacts.at(i)->postContactDataUpdate();
  setContactFlag();
}

// Writes the record and marks both lists as changed, but posts nothing; update() is the same with
// the notification added. The row is found by contactId_, so a record never inserted changes no
// row.
void Contact::updateNextTimeReload() {
  records::inWriteQueue([this](Connection& db) {
    db.executeUpdate(QString::fromLatin1(kUpdateSQL), {bindValue(accountName),
                                                       bindValue(displayName),
                                                       bindValue(email),
                                                       bindFlag(favorite),
                                                       bindFlag(isFriend),
                                                       bindValue(lastUUID),
                                                       bindFlag(mute),
                                                       bindValue(photoKey),
                                                       bindValue(editDisplayName),
                                                       bindValue(encodeHashID),
                                                       bindFlag(noRead),
                                                       bindFlag(isNewFriend),
                                                       bindValue(confirmDate),
                                                       bindValue(serverBusinessAccountID),
                                                       bindValue(default_key_create_date),
                                                       bindValue(readToDeleteTime),
                                                       bindFlag(burnMsgSwitch),
                                                       bindFlag(isBlock),
                                                       QVariant::fromValue(status),
                                                       bindValue(userId),
                                                       bindValue(customID),
                                                       bindValue(contactId_)});
  });
  setContactAndChatListFlags();
}

void Contact::update() {
  updateNextTimeReload();
  postContactDataUpdate();
}

// --- Copy and equality ---

ContactPtr Contact::copy() const {
  auto other = std::make_shared<Contact>();
  other->contactId_ = contactId_;
  other->userId = userId;
  other->accountName = accountName;
  other->displayName = displayName;
  other->email = email;
  other->favorite = favorite;
  other->isFriend = isFriend;
  other->lastUUID = lastUUID;
  other->mute = mute;
  other->photoKey = photoKey;
  // The answer, so a deleted account's copy keeps the deleted picture as its own photo.
  other->avatarImage_ = avatarImage();
  other->editDisplayName = editDisplayName;
  other->encodeHashID = encodeHashID;
  // searchKey() may store its answer, so the cast lets a const copy write to the original. Do not
  // treat copying as a pure read when several threads share a record. For a "#" account the copy
  // stores the localized text.
  other->searchKey_ = const_cast<Contact*>(this)->searchKey();
  other->noRead = noRead;
  other->isNewFriend = isNewFriend;
  other->confirmDate = confirmDate;
  other->havePubKey = havePubKey;
  other->isBlock = isBlock;
  other->msgDeleteTime = msgDeleteTime;
  other->serverBusinessAccountID = serverBusinessAccountID;
  other->default_key_create_date = default_key_create_date;
  other->readToDeleteTime = readToDeleteTime;
  other->burnMsgSwitch = burnMsgSwitch;
  other->status = status;
  other->status_message = status_message;
  other->textBubbleColor = textBubbleColor;
  other->keep_mute_millisecond = keep_mute_millisecond;
  other->illegalAlert = illegalAlert;
  other->bgKey = bgKey;
  other->darkBGKey = darkBGKey;
  other->isDelete = isDelete;
  return other;
}

// Account names decide whenever either side has one, and row ids count only when neither does.
// "Amy" with id 5 equals "amy" with id 9, but "Amy" with id 5 differs from an unnamed record with
// id 5. Two distinct records with neither name nor id are unequal.
bool Contact::isEqual(const DNMRModelProtocol& other) const {
  if (this == &other) return true;
  const auto* contact = dynamic_cast<const Contact*>(&other);
  if (!contact) return false;
  const bool named = !accountName.isEmpty();
  const bool otherNamed = !contact->accountName.isEmpty();
  if (named || otherNamed)
    return named && otherNamed && accountName.compare(contact->accountName, Qt::CaseInsensitive) == 0;
  return contactId_ && contact->contactId_ && *contactId_ == *contact->contactId_;
}

// Has to follow isEqual(): names are lowered first because "Amy" and "amy" are equal and must hash
// alike. Changing the name of a record held in a hashed container changes its hash, and lookups
// would then miss it.
size_t Contact::hash() const {
  if (!accountName.isEmpty()) return qHash(accountName.toLower());
  // Without a name, equal records share a row id; records with neither only equal themselves.
  return contactId_ ? qHash(*contactId_) : std::hash<const void*>()(this);
}

// --- Hiding and removal ---

void Contact::hide() {
  isFriend = false;
  favorite = false;
  mute = false;
  editDisplayName = QString();
  status = -1;
  // Six values in the order of kHideSQL; the id for its last mark is not in this list and is left
  // to writeInQueue().
  writeInQueue(kHideSQL, {bindFlag(favorite), bindFlag(isFriend), bindFlag(mute), bindValue(editDisplayName),
                          bindValue(customID), QVariant::fromValue(status)});
  // A bot's room is cleared here once one-to-one rooms exist in this build.
  setContactAndChatListFlags();
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification);
}

// Both statements run in one block of the write queue, blanking first. The record in memory keeps
// its fields and its id, though the row is gone.
void Contact::deleteRecord() {
  records::inWriteQueue([this](Connection& db) {
    const QString blank = QStringLiteral("");
    db.executeUpdate(QString::fromLatin1(kBlankBeforeDeleteSQL),
                     {blank, blank, blank, blank, blank, blank, blank, bindValue(contactId_)});
    db.executeUpdate(QString::fromLatin1(kDeleteSQL), {bindValue(contactId_)});
  });
  setContactFlag();
  // The profile photo file and cache entry go once the media manager keeps profile photos.
}

// The same two steps as deleteRecord(), on the caller's handle, so that they can be part of the
// caller's own database block. The result reports the DELETE and not the blanking before it.
bool Contact::deleteWithDB(Connection& db) {
  const QString blank = QStringLiteral("");
  db.executeUpdate(QString::fromLatin1(kBlankBeforeDeleteSQL),
                   {blank, blank, blank, blank, blank, blank, blank, bindValue(contactId_)});
  const bool ok = db.executeUpdate(QString::fromLatin1(kDeleteSQL), {bindValue(contactId_)});
  setContactFlag();
  return ok;
}

// The null variant binds as NULL, which differs from the 0 that createModels() writes. Contacts
// already in memory keep their encodeHashID, and no update flag is set.
void Contact::deleteAllContactEncodeKeyWithDataBase(Connection& db) {
  db.executeUpdate(QString::fromLatin1(kClearAllKeysSQL), {QVariant()});
}

// Runs on the caller's handle and, like the method above, sets no update flag.
void Contact::deleteAllContactEncodeKeyFrom(qint64 fromKeyId, qint64 toKeyId, Connection& db) {
  // One statement for both callers; it orders the bounds itself.
  DatabaseRepairs::deleteAllContactEncodeKeyFrom(fromKeyId, toKeyId, db);
}
