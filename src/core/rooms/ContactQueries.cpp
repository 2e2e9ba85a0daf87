// Contact lookups by identifier and account name, auto-add of accounts met anywhere, and the
// contact lists.
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSet>
#include <mutex>

#include "core/database/DataBaseManager.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"

using database::Connection;
using database::ResultSet;
using records::bindValue;

namespace {

const char kPhotoKeyPreference[] = "K_PREF_ACCOUNT_PHOTO_KEY";

// Summary column sets of the lists.
const char kColumnsA[] =
    "ifnull(edit_display_name,display_name) AS searchKey, id, account_name, display_name, email, favorite, friend, "
    "mute, photo_key, edit_display_name, no_read, new_friend, confirm_date, have_key, msg_delete_time, status_message, "
    "user_id, isDelete, remark, official, customId";
const char kColumnsAPlus[] =
    "ifnull(edit_display_name,display_name) AS searchKey, id, account_name, display_name, email, favorite, friend, "
    "mute, photo_key, edit_display_name, no_read, new_friend, confirm_date, have_key, msg_delete_time, status_message, "
    "user_id, isDelete, remark, server_business_account_id, official, customId";
const char kColumnsB[] =
    "ifnull(edit_display_name,display_name) AS searchKey, id, account_name, display_name, email, favorite, friend, "
    "mute, photo_key, edit_display_name, no_read, new_friend, confirm_date, have_key, msg_delete_time, status_message, "
    "user_id, isDelete, remark, customId";
const char kColumnsC[] =
    "id, account_name, display_name, email, favorite, friend, mute, photo_key, edit_display_name, no_read, new_friend, "
    "confirm_date, have_key, msg_delete_time, status_message, user_id, illegalAlert, isDelete, remark, official, "
    "customId";

const char kAliveFriendsTail[] = "FROM Contact WHERE friend=1 AND block=0 ORDER BY LOWER(searchKey)";
const char kEvenNewTail[] = "FROM Contact WHERE friend=1 AND block = 0 ORDER BY LOWER(searchKey)";
const char kNewFriendsTail[] = "FROM Contact WHERE friend=1 AND confirm_date > ? AND block=0 ORDER BY LOWER(searchKey)";
const char kFavoritesTail[] = "FROM Contact WHERE favorite=? AND friend=1 AND block=0 ORDER BY LOWER(searchKey)";
const char kFavoritesIncludeBlockTail[] = "FROM Contact WHERE favorite=?";
const char kFriendsIncludeBlockTail[] = "FROM Contact WHERE friend=1 ORDER BY LOWER(searchKey)";

QString summarySQL(const char* columns, const char* tail) {
  return QStringLiteral("SELECT ") + QString::fromLatin1(columns) + QLatin1Char(' ') + QString::fromLatin1(tail);
}

QList<ContactPtr> readFull(Connection& db, const char* sql, const QVariantList& args = {}) {
  ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
  return records::readAll<Contact>(rs);
}

ContactPtr readOne(Connection& db, const char* sql, const QVariantList& args) {
  ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
  return records::readLast<Contact>(rs);
}

bool anyRow(Connection& db, const char* sql, const QVariantList& args) {
  ResultSet rs = db.executeQuery(QString::fromLatin1(sql), args);
  const bool found = rs.next();
  rs.close();
  return found;
}

template <typename R>
R inPool(const std::function<R(Connection&)>& form) {
  return records::fromReadPool<R>(form);
}

// Keeps the rows whose account name no member has, ignoring case.
QList<ContactPtr> cutByMembers(const QList<ContactPtr>& rows, const QList<ContactPtr>& members) {
  QSet<QString> taken;
  for (const ContactPtr& member : members)
    if (member && !member->accountName.isNull()) taken.insert(member->accountName.toLower());
  QList<ContactPtr> kept;
  for (const ContactPtr& row : rows)
    if (row->accountName.isNull() || !taken.contains(row->accountName.toLower())) kept.append(row);
  return kept;
}

}  // namespace

// --- Summary rows ---

void Contact::fillSummary(const ResultSet& rs) {
  auto has = [&rs](const char* column) { return rs.columnIndexForName(QString::fromLatin1(column)) >= 0; };
  auto text = [&rs](const char* column) { return rs.stringForColumn(QString::fromLatin1(column)); };
  auto flag = [&rs](const char* column) { return rs.boolForColumn(QString::fromLatin1(column)); };
  contactId_ = rs.longLongIntForColumn(QStringLiteral("id"));
  customID = text("customId");
  accountName = text("account_name");
  displayName = text("display_name");
  email = text("email");
  favorite = flag("favorite");
  isFriend = flag("friend");
  mute = flag("mute");
  photoKey = text("photo_key");
  editDisplayName = text("edit_display_name");
  remark = text("remark");
  noRead = flag("no_read");
  isNewFriend = flag("new_friend");
  if (!rs.columnIsNull(QStringLiteral("confirm_date")))
    confirmDate = rs.doubleForColumn(QStringLiteral("confirm_date"));
  havePubKey = flag("have_key");
  msgDeleteTime = rs.longLongIntForColumn(QStringLiteral("msg_delete_time"));
  status_message = text("status_message");
  // A row without a user id has none; 0 would name nobody and reach the service as an id.
  userId = rs.columnIsNull(QStringLiteral("user_id"))
               ? std::nullopt
               : std::optional<qint64>(rs.longLongIntForColumn(QStringLiteral("user_id")));
  isDelete = flag("isDelete");
  if (has("official")) official = rs.intForColumn(QStringLiteral("official"));
  if (has("illegalAlert")) illegalAlert = rs.intForColumn(QStringLiteral("illegalAlert"));
  // Matches the searchKey alias the statements sort by: an empty edit name stays empty.
  searchKey_ = !editDisplayName.isNull() ? editDisplayName : displayName;
}

QList<ContactPtr> Contact::readSummaries(Connection& db, const QString& sql, const QVariantList& args) {
  QList<ContactPtr> list;
  ResultSet rs = db.executeQuery(sql, args);
  while (rs.next()) {
    auto contact = std::make_shared<Contact>();
    contact->fillSummary(rs);
    list.append(std::move(contact));
  }
  rs.close();
  return list;
}

// --- Lookups by identifier ---

ContactPtr Contact::readByContactDBId(std::optional<qint64> id) {
  return inPool<ContactPtr>([&](Connection& db) { return readByContactDBId(id, db); });
}

ContactPtr Contact::readByContactDBId(std::optional<qint64> id, Connection& db) {
  return readOne(db, "SELECT * FROM Contact WHERE id=?", {bindValue(id)});
}

ContactPtr Contact::readByUserID(std::optional<qint64> userId) {
  return inPool<ContactPtr>([&](Connection& db) {
    return readOne(db, "SELECT * FROM Contact WHERE user_id = ? AND account_name IS NOT NULL", {bindValue(userId)});
  });
}

ContactPtr Contact::readByUserID(std::optional<qint64> userId, Connection& db) {
  return readOne(db, "SELECT * FROM Contact WHERE user_id=?", {bindValue(userId)});
}

ContactPtr Contact::readByBusinessAccountID(std::optional<qint64> businessId) {
  return inPool<ContactPtr>([&](Connection& db) { return readByBusinessAccountID(businessId, db); });
}

ContactPtr Contact::readByBusinessAccountID(std::optional<qint64> businessId, Connection& db) {
  return readOne(db, "SELECT * FROM Contact WHERE server_business_account_id = ?", {bindValue(businessId)});
}

bool Contact::checkContactExistAndIsFriendByAccountName(const QString& name) {
  const QString lower = name.toLower();
  return inPool<bool>([&](Connection& db) {
    return anyRow(db, "SELECT id FROM Contact WHERE account_name=? AND friend = 1", {bindValue(lower)});
  });
}

bool Contact::checkContactExistByAccountName(const QString& name, Connection& db) {
  return anyRow(db, "SELECT id FROM Contact WHERE account_name=?", {bindValue(name.toLower())});
}

// --- Auto-add ---

bool Contact::autoAddContact(const QString& name) {
  return records::fromWriteQueue<bool>([&](Connection& db) { return autoAddContact(name, std::nullopt, db); }, false);
}

bool Contact::autoAddContact(const QString& name, std::optional<qint64> userId, Connection& db) {
  return autoAddGeneral(name, userId, QString(), QString(), QString(), std::nullopt, db);
}

bool Contact::autoAddContact(const QString& name, std::optional<qint64> userId, const QString& nickName,
                             const QString& photoKey, const QString& bio, Connection& db) {
  return autoAddGeneral(name, userId, nickName, photoKey, bio, std::nullopt, db);
}

bool Contact::autoAddContact(const QString& name, std::optional<qint64> userId, const QString& customID,
                             Connection& db) {
  return autoAddGeneral(name, userId, QString(), QString(), QString(), customID, db);
}

bool Contact::autoAddContact(const QString& name, std::optional<qint64> userId, const QString& nickName,
                             const QString& photoKey, const QString& bio, const QString& customID, Connection& db) {
  return autoAddGeneral(name, userId, nickName, photoKey, bio, customID, db);
}

// customID given: the custom-id form, with its lighter name test and no web-address defaults.
bool Contact::autoAddGeneral(const QString& name, std::optional<qint64> userId, const QString& nickName,
                             const QString& photoKey, const QString& bio, const std::optional<QString>& customID,
                             Connection& db) {
  const bool customForm = customID.has_value();
  // The name tests run before lower-casing, so they are case-sensitive.
  if (customForm) {
    if (name.isNull() || name.startsWith(QStringLiteral("anonymous")) || name.isEmpty()) return false;
  } else {
    if (name.isNull() || name.contains(QLatin1Char(' ')) || name.size() > 60 ||
        name.startsWith(QStringLiteral("anonymous")) || name == QStringLiteral("system"))
      return false;
    DLogDebug("Auto Add Contac accountname %@ userID = %@", name,
              userId ? platform::FormatArg(*userId) : platform::FormatArg(QString()));
    if (name.isEmpty()) return false;
  }
  if (MiscUtil::accountNamePreCheck(name) || MiscUtil::accountNameLengthPreCheck(name) || name != name.toLower())
    DLogDebug("auto add %@", name);

  const QString lower = name.toLower();
  if (const ContactPtr existing = readByAccountName(lower, db)) {
    if (!nickName.isNull() && nickName != existing->displayName && nickName != existing->accountName) {
      existing->displayName = nickName;
      existing->updateDisplayNameWithDB(db);
    }
    return false;
  }

  auto contact = std::make_shared<Contact>();
  contact->accountName = lower;
  contact->displayName = !nickName.isNull() ? nickName : lower;
  contact->favorite = false;
  contact->isFriend = false;
  contact->status = -1;
  contact->textBubbleColor = 0;
  if (!customForm) {
    contact->showWebsite = true;
    contact->websiteDefaultHeight = 180;
    contact->website = QStringLiteral("");
  }
  if (!bio.isNull()) contact->status_message = bio;
  if (!photoKey.isNull()) contact->photoKey = photoKey;
  const bool bot = lower.startsWith(QLatin1Char('@'));
  if (userId && !bot) contact->userId = userId;
  if (customForm && !customID->isNull() && !bot) contact->customID = *customID;
  return contact->createWithDB(db);
}

bool Contact::autoAddBotContact(const QString& name, std::optional<qint64> businessID, Connection& db) {
  if (name.isNull() || !name.startsWith(QLatin1Char('@'))) return false;
  const QString lower = name.toLower();
  if (const ContactPtr existing = readByAccountName(lower, db)) {
    if (existing->serverBusinessAccountID.value_or(0) == 0) {
      existing->serverBusinessAccountID = businessID;
      existing->updateServerBusinessAccountIDWithDB(db);
    }
    return false;
  }
  auto contact = std::make_shared<Contact>();
  contact->accountName = lower;
  contact->displayName = lower;
  contact->status = -1;
  contact->textBubbleColor = 0;
  contact->showWebsite = true;
  contact->websiteDefaultHeight = 180;
  contact->website = QStringLiteral("");
  contact->serverBusinessAccountID = businessID;
  return contact->createWithDB(db);
}

// --- Account-name lookups ---

ContactPtr Contact::readByAccountName(const QString& name, Connection& db) {
  return readOne(db, "SELECT * FROM Contact WHERE account_name=?", {bindValue(name.toLower())});
}

ContactPtr Contact::readByAccountName(const QString& name) {
  return inPool<ContactPtr>([&](Connection& db) { return readByAccountName(name, db); });
}

QString Contact::getDisplayName(const QString& name) {
  const QString lower = name.toLower();
  const QString login = LoginManager::instance().loginAccountName();
  if (!login.isEmpty() && lower == login)
    return AccountPreferenceManager::instance().getDisplayNameByAccountName(login);
  if (const ContactPtr contact = readByAccountName(lower)) return contact->searchKey();
  return lower;
}

QString Contact::getPhotoKey(const QString& name, const QString& dbName) {
  const QString login = LoginManager::instance().loginAccountName();
  if (!login.isEmpty() && name == login)
    return AccountPreferenceManager::instance()
        .getAccountPreferenceByKey(QString::fromLatin1(kPhotoKeyPreference), login)
        .toString();
  const std::shared_ptr<database::DatabasePool> pool =
      DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(dbName);
  if (!pool) return QString();
  QString photoKey;
  pool->inDatabase([&](Connection& db) {
    if (const ContactPtr contact = readByAccountName(name, db)) photoKey = contact->photoKey;
  });
  return photoKey;
}

// --- Lists ---

QList<ContactPtr> Contact::listContacts() {
  return inPool<QList<ContactPtr>>(
      [](Connection& db) { return readFull(db, "SELECT * FROM Contact WHERE id IS NOT NULL ORDER BY id"); });
}

QList<ContactPtr> Contact::listContactsWithDB(Connection& db) {
  return readFull(db, "SELECT * FROM Contact WHERE id IS NOT NULL");
}

QList<ContactPtr> Contact::listUpperContacts() {
  return inPool<QList<ContactPtr>>(
      [](Connection& db) { return readFull(db, "SELECT * FROM Contact WHERE account_name <> lower(account_name)"); });
}

QList<ContactPtr> Contact::listIsFriendContactsWithDB(Connection& db) {
  return readFull(db, "SELECT * FROM Contact WHERE friend=1");
}

QList<ContactPtr> Contact::loadBlockedWithoutDeleteContacts() {
  return inPool<QList<ContactPtr>>([](Connection& db) {
    return readFull(db, "SELECT * FROM Contact WHERE block=1 AND status<>3 ORDER BY LOWER(display_name)");
  });
}

QList<ContactPtr> Contact::listContactsWithAliveStauts() {
  return inPool<QList<ContactPtr>>(
      [](Connection& db) { return readSummaries(db, summarySQL(kColumnsA, kAliveFriendsTail), {}); });
}

QList<ContactPtr> Contact::listContactsEvenNewContacts() {
  return inPool<QList<ContactPtr>>([](Connection& db) { return listContactsEvenNewContactsWithDB(db); });
}

QList<ContactPtr> Contact::listContactsEvenNewContactsWithDB(Connection& db) {
  return readSummaries(db, summarySQL(kColumnsA, kEvenNewTail), {});
}

QList<ContactPtr> Contact::listNewContactsWithAliveStauts() {
  // The local clock: the window is what the user sees as "today's" new friends.
  const double since = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 86400.0;
  return inPool<QList<ContactPtr>>(
      [since](Connection& db) { return readSummaries(db, summarySQL(kColumnsA, kNewFriendsTail), {since}); });
}

namespace {

std::mutex& tempCsdCheckMutex() {
  static std::mutex mutex;
  return mutex;
}

Contact::TempCsdAccountCheck& tempCsdCheck() {
  static Contact::TempCsdAccountCheck check;
  return check;
}

}  // namespace

void Contact::setTempCsdAccountCheck(TempCsdAccountCheck check) {
  std::lock_guard lock(tempCsdCheckMutex());
  tempCsdCheck() = std::move(check);
}

bool Contact::isTempCsdAccount() const {
  TempCsdAccountCheck isTempCsd;
  {
    std::lock_guard lock(tempCsdCheckMutex());
    isTempCsd = tempCsdCheck();
  }
  return isTempCsd && isTempCsd(*this);
}

QHash<QString, QList<ContactPtr>> Contact::listContactsAndBusinessAccounts() {
  TempCsdAccountCheck isTempCsd;
  {
    std::lock_guard lock(tempCsdCheckMutex());
    isTempCsd = tempCsdCheck();
  }
  QList<ContactPtr> contacts;
  QList<ContactPtr> business;
  records::inReadPool([&](Connection& db) {
    ResultSet rs = db.executeQuery(summarySQL(kColumnsAPlus, kAliveFriendsTail));
    while (rs.next()) {
      auto contact = std::make_shared<Contact>();
      contact->fillSummary(rs);
      // Temporary customer-service accounts are plain names: only the contact sync knows them.
      if (contact->isBotAccount() || (isTempCsd && isTempCsd(*contact))) {
        contact->serverBusinessAccountID = rs.longLongIntForColumn(QStringLiteral("server_business_account_id"));
        business.append(contact);
      } else {
        contacts.append(contact);
      }
    }
    rs.close();
  });
  return {{QString::fromLatin1(kContactsKey), contacts}, {QString::fromLatin1(kBusinessAccountsKey), business}};
}

QList<ContactPtr> Contact::listFavoriteContactsWithAliveStauts() {
  return inPool<QList<ContactPtr>>([](Connection& db) { return listFavoriteContactsWithAliveStautsWithDB(db); });
}

QList<ContactPtr> Contact::listFavoriteContactsWithAliveStautsWithDB(Connection& db) {
  return readSummaries(db, summarySQL(kColumnsB, kFavoritesTail), {1});
}

QList<ContactPtr> Contact::listFavoriteContactsInculdeBlock() {
  return inPool<QList<ContactPtr>>([](Connection& db) { return listFavoriteContactsInculdeBlockWithDB(db); });
}

QList<ContactPtr> Contact::listFavoriteContactsInculdeBlockWithDB(Connection& db) {
  QList<ContactPtr> kept;
  for (const ContactPtr& contact : readSummaries(db, summarySQL(kColumnsC, kFavoritesIncludeBlockTail), {1}))
    if (contact->isFriend || contact->isSBAccount()) kept.append(contact);
  return kept;
}

QHash<QString, ContactPtr> Contact::listIsFriendContactsIncludeBlockDb(Connection& db) {
  QHash<QString, ContactPtr> byName;
  for (const ContactPtr& contact : readSummaries(db, summarySQL(kColumnsB, kFriendsIncludeBlockTail), {}))
    byName.insert(contact->accountName, contact);
  return byName;
}

QList<ContactPtr> Contact::listAliveContactsCutByMemberListArray(const QList<ContactPtr>& members) {
  return cutByMembers(inPool<QList<ContactPtr>>([](Connection& db) {
                        return readSummaries(db, summarySQL(kColumnsB, kAliveFriendsTail), {});
                      }),
                      members);
}

QList<ContactPtr> Contact::listIsFriendContactsIncludeBlockCutByMemberListArray(const QList<ContactPtr>& members,
                                                                                Connection& db) {
  return cutByMembers(readSummaries(db, summarySQL(kColumnsB, kFriendsIncludeBlockTail), {}), members);
}

QStringList Contact::listIsFriendContactNamesWithDB(Connection& db) {
  QStringList names;
  ResultSet rs =
      db.executeQuery(QStringLiteral("SELECT account_name FROM Contact WHERE account_name NOT NULL AND friend = 1"));
  while (rs.next()) {
    const QString name = rs.stringForColumn(QStringLiteral("account_name"));
    if (name.isNull() || name.startsWith(QLatin1Char('@'))) continue;
    if (MiscUtil::accountNamePreCheck(name) || MiscUtil::accountNameLengthPreCheck(name)) continue;
    if (!names.contains(name)) names.append(name);
  }
  rs.close();
  return names;
}

QList<ContactPtr> Contact::listContacts(const QStringList& names, Connection& db) {
  QVariantList args;
  for (const QString& name : names)
    if (!name.isEmpty()) args.append(name.toLower());
  if (args.isEmpty()) return {};
  // Only placeholders go into the text; every name is bound.
  QStringList marks(args.size(), QStringLiteral("?"));
  ResultSet rs = db.executeQuery(QStringLiteral("SELECT * FROM Contact WHERE account_name IN (") +
                                     marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                 args);
  return records::readAll<Contact>(rs);
}

namespace {

// Member records of a member list, each friend's stored record in place of its member's.
QList<ContactPtr> membersWithFriends(const QList<ContactPtr>& parsed, const QHash<QString, ContactPtr>& friends) {
  QList<ContactPtr> members;
  for (const ContactPtr& member : parsed) {
    const ContactPtr found = friends.value(member->accountName);
    if (!found) {
      members.append(member);
      continue;
    }
    if (!member->displayName.isNull()) found->displayName = member->displayName;
    if (!member->photoKey.isNull()) found->photoKey = member->photoKey;
    // A friend stored before the service told their user id still answers to it as a member
    // (typing notices and mentions name members by it).
    if (found->userId.value_or(0) <= 0 && member->userId.value_or(0) > 0) found->userId = member->userId;
    members.append(found);
  }
  return members;
}

QList<ContactPtr> parsedMembers(const QString& memberJson) {
  QList<ContactPtr> parsed;
  if (memberJson.isNull()) return parsed;
  const QJsonDocument doc = MiscUtil::receiveJsonObject(memberJson);
  for (const QJsonValue& value : doc.array()) {
    auto member = std::make_shared<Contact>();
    member->setDataWithJSON(value.toObject());
    parsed.append(std::move(member));
  }
  return parsed;
}

// Only the members' own friend rows: a group names a few of the account's many friends.
QHash<QString, ContactPtr> friendsOf(const QList<ContactPtr>& parsed, Connection& db) {
  QStringList names;
  names.reserve(parsed.size());
  for (const ContactPtr& member : parsed) names.append(member->accountName);
  return Contact::listFriendsNamed(names, db);
}

}  // namespace

QHash<QString, ContactPtr> Contact::listFriendsNamed(const QStringList& names, Connection& db) {
  QStringList wanted;
  QSet<QString> seen;
  for (const QString& name : names)
    if (!name.isNull() && !seen.contains(name)) {
      seen.insert(name);
      wanted.append(name);
    }
  // Bound in parts, under SQLite's limit of bound values; rows of one name share a part, so the
  // last of them wins as in the whole friend list.
  constexpr qsizetype kNamesPerStatement = 500;
  QHash<QString, ContactPtr> byName;
  for (qsizetype from = 0; from < wanted.size(); from += kNamesPerStatement) {
    const QStringList part = wanted.mid(from, kNamesPerStatement);
    const QVariantList args(part.cbegin(), part.cend());
    const QString sql = QStringLiteral("SELECT ") + QString::fromLatin1(kColumnsB) +
                        QStringLiteral(" FROM Contact WHERE friend=1 AND account_name IN (") +
                        QStringList(part.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                        QStringLiteral(") ORDER BY LOWER(searchKey)");
    for (const ContactPtr& contact : readSummaries(db, sql, args)) byName.insert(contact->accountName, contact);
  }
  return byName;
}

QList<ContactPtr> Contact::listContactswithJSON(const QString& memberJson,
                                                const std::optional<QHash<QString, ContactPtr>>& aliveContacts) {
  QElapsedTimer timer;
  timer.start();
  const QList<ContactPtr> parsed = parsedMembers(memberJson);
  // Without an open account (no read pool) the members stand as the list gives them.
  const QHash<QString, ContactPtr> friends =
      aliveContacts ? *aliveContacts
                    : inPool<QHash<QString, ContactPtr>>([&](Connection& db) { return friendsOf(parsed, db); });
  const QList<ContactPtr> members = membersWithFriends(parsed, friends);
  DLogDebug("trace group listContactswithJSON spend time %f", static_cast<double>(timer.nsecsElapsed()) / 1e9);
  return members;
}

QList<ContactPtr> Contact::listContactswithJSON(const QString& memberJson, Connection& db) {
  QElapsedTimer timer;
  timer.start();
  const QList<ContactPtr> parsed = parsedMembers(memberJson);
  const QList<ContactPtr> members = membersWithFriends(parsed, friendsOf(parsed, db));
  DLogDebug("trace group listContactswithJSON spend time %f", static_cast<double>(timer.nsecsElapsed()) / 1e9);
  return members;
}

qint64 Contact::newFriendCount() {
  qint64 count = -1;
  records::inReadPool([&](Connection& db) {
    ResultSet rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM Contact WHERE new_friend = 1 AND friend =1"));
    if (rs.next()) count = rs.longLongIntForColumn(0);
    rs.close();
  });
  return count;
}

void Contact::removeContact(std::optional<qint64> id) {
  records::inWriteQueue(
      [&](Connection& db) { db.executeUpdate(QStringLiteral("DELETE FROM Contact WHERE id=?"), {bindValue(id)}); });
}

void Contact::clearNewContactHightlight() {
  records::inWriteQueue(
      [](Connection& db) { db.executeUpdate(QStringLiteral("UPDATE Contact SET new_friend = ? "), {0}); });
}
