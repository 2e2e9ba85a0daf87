/*
 * Follows a link to the person, group or bot its QR code stands for. A short link is first
 * expanded by the service, a long one is read directly; both give a payload whose token is sent to
 * the service, and handleAnswer() chooses by the type in the reply. Replies hold only a weak
 * pointer and continue through onMain(), while database work runs on the global queue. Where no
 * usable code is found, fallback() tries the original link as an ordinary one, and the host's
 * openedNothing is called if that fails too.
 */
#include "ui/chat/QRCodeLinks.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include "core/api/calls/ProfileCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/services/ContactServerSync.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/cells/MessageLinks.h"

namespace {

QString userIdText() {
  // A negative id yields a null string, not a number.
  const qint64 id = LoginManager::instance().user_id();
  return id < 0 ? QString() : QString::number(id);
}

// A text field of the service's data, numbers written as whole numbers.
QString textOf(const QJsonObject& data, const char* key) {
  const QJsonValue v = data.value(QLatin1String(key));
  if (v.isString()) return v.toString();
  // The isDouble() test lets only JSON numbers through; other kinds of value end as a null string,
  // like a missing field.
  if (const auto n = platform::checkedInt64(v); n && v.isDouble()) return QString::number(*n);
  return {};
}

}  // namespace

QRCodeLinks::QRCodeLinks(Host host) : host_(std::move(host)) {}

std::shared_ptr<QRCodeLinks> QRCodeLinks::create(Host host) {
  // Put into a shared_ptr at once, because weak_from_this() gives a usable pointer only for an
  // object owned by one; otherwise the later steps would be dropped.
  return std::shared_ptr<QRCodeLinks>(new QRCodeLinks(std::move(host)));
}

void QRCodeLinks::onMain(const Weak& weak, std::function<void(QRCodeLinks&)> step) {
  // The lock keeps the object alive for the whole step. If it is already gone the step is skipped,
  // so a late reply does nothing.
  platform::DispatchQueue::main()->async([weak, step = std::move(step)] {
    if (const auto self = weak.lock()) step(*self);
  });
}

// --- Reading links ---

QJsonObject QRCodeLinks::parseQRCodeValue(const QString& value) {
  if (value.isEmpty()) return {};
  // Strict decoding: a character outside the base64 alphabet makes the whole value fail instead of
  // being skipped. Each failure gives an empty object, which callers treat as a payload without a
  // token.
  const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
  return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

QJsonObject QRCodeLinks::parseQRCodeURL(const QUrl& url) {
  if (!links::isOnDetectPage(url)) return {};
  // Fully decoded, so that a "%3D" becomes the "=" base64 needs; a "+" stays as it is. The query
  // must hold "info" and nothing else, so a link with one more parameter is not read as a code.
  const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
  if (items.size() != 1 || items.first().first != QStringLiteral("info")) return {};
  return parseQRCodeValue(items.first().second);
}

QString QRCodeLinks::qrCodeTokenOf(const QJsonObject& payload) {
  // A missing or wrongly typed "content" turns into an empty object, so each gap on the way ends
  // in the same null string.
  const QJsonValue token = payload.value(QStringLiteral("content")).toObject().value(QStringLiteral("qrCodeToken"));
  return token.isString() ? token.toString() : QString();
}

// --- The link ---

void QRCodeLinks::openURLAndCheckBrisvaneDetect(const QUrl& url) {
  if (url.isEmpty()) return nothingOpened();
  const QString key = links::shortLinkKey(url);
  // A null key means this is not a short link, so the payload is looked for in the address itself.
  if (key.isNull()) {
    generateValiedURL(url);
    return;
  }
  const Weak weak = weak_from_this();
  auto& login = LoginManager::instance();
  // The key is percent-encoded into the query by the call itself.
  api::ProfileCalls::instance().getDetectInfoValue(
      userIdText(), login.token(), key,
      [weak, url](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // A failed call, a reply that is not an object and a status other than 1 all become a null
        // value, so the string test below covers them together with a missing "value".
        const QJsonValue value = !error && data.isObject() && api::replyStatus(data.json) == 1
                                     ? data.object().value(QStringLiteral("value"))
                                     : QJsonValue();
        if (!value.isString()) {
          DLogInfo("the short link was not expanded");
          // A failed expansion ends here without trying the link, unlike failures in the later
          // steps, which go through fallback().
          onMain(weak, [](QRCodeLinks& l) { l.nothingOpened(); });
          return;
        }
        DLogInfo("the short link was expanded");
        onMain(weak, [value = value.toString(), url](QRCodeLinks& l) { l.expandedShortLink(value, url); });
      });
}

void QRCodeLinks::expandedShortLink(const QString& value, const QUrl& clicked) {
  // The short link itself is what may open when the code cannot be used: the long form of a
  // detect page is not a page the link path opens.
  openPayload(parseQRCodeValue(value), clicked);
}

void QRCodeLinks::generateValiedURL(const QUrl& url) {
  // The same address serves as the source of the payload and as the link to open if that leads
  // nowhere.
  openPayload(parseQRCodeURL(url), url);
}

void QRCodeLinks::openPayload(const QJsonObject& payload, const QUrl& oriURL) {
  const QString token = qrCodeTokenOf(payload);
  if (!token.isEmpty()) {
    checkQRCodeToken(token, oriURL);
    return;
  }
  fallback(oriURL);
}

void QRCodeLinks::checkQRCodeToken(const QString& token, const QUrl& oriURL) {
  if (token.isEmpty()) return;
  const Weak weak = weak_from_this();
  auto& login = LoginManager::instance();
  api::ProfileCalls::instance().getQRCodeInfo(
      userIdText(), login.token(), token,
      [weak, token, oriURL](const api::ReplyData& data, const api::HttpResponse&,
                            const std::optional<platform::Error>& error) {
        const bool usable = !error && data.isObject() && api::replyStatus(data.json) == 1;
        // An answer whose "data" is not an object names nothing usable here.
        const QJsonValue found = usable ? data.object().value(QStringLiteral("data")) : QJsonValue();
        onMain(weak, [found, token, oriURL](QRCodeLinks& l) {
          if (!found.isObject()) return l.fallback(oriURL);
          l.handleAnswer(found.toObject(), token, oriURL);
        });
      });
}

void QRCodeLinks::handleAnswer(const QJsonObject& data, const QString& token, const QUrl& oriURL) {
  const QJsonValue typeValue = data.value(QStringLiteral("type"));
  // A missing or null type counts as 0. A value that cannot be read as a whole number stays empty,
  // becomes -1 in the switch and takes the default branch.
  const std::optional<qint64> type =
      typeValue.isUndefined() || typeValue.isNull() ? std::optional<qint64>(0) : platform::checkedInt64(typeValue);
  switch (type.value_or(-1)) {
    case 0:
      // Since type 0 also stands for a reply without a type, the user name has to be there before
      // it is taken for a person.
      if (data.contains(QStringLiteral("userName"))) return showPerson(data, oriURL);
      return fallback(oriURL);
    case 1:
    case 5:
      return showGroup(data, token, oriURL);
    case 2:
      // The original link is not passed on, so a bot code that cannot be used does not fall back
      // to it.
      return handleBotQRCode(data);
    default:
      return fallback(oriURL);
  }
}

void QRCodeLinks::fallback(const QUrl& oriURL) {
  if (!links::openLink(oriURL)) nothingOpened();
}

void QRCodeLinks::nothingOpened() {
  if (host_.openedNothing) host_.openedNothing();
}

// --- The kinds of code ---

void QRCodeLinks::showPerson(const QJsonObject& data, const QUrl& oriURL) {
  const QString userName = textOf(data, "userName");
  // The user's own code.
  if (userName.isEmpty() || userName == LoginManager::instance().loginAccountName()) return fallback(oriURL);
  const Weak weak = weak_from_this();
  // The stored contact is read off the main thread; the card is shown back on it.
  platform::DispatchQueue::global()->async([weak, data, userName] {
    ContactPtr contact = Contact::readByAccountName(userName);
    if (!contact) {
      // Shown, not stored: the card offers to add the person.
      contact = std::make_shared<Contact>();
      contact->accountName = userName;
      contact->displayName = textOf(data, "nickName");
      contact->setSearchKey(contact->displayName);
      contact->photoKey = textOf(data, "photo");
      contact->userId = platform::checkedInt64(data.value(QStringLiteral("userId")));
    }
    onMain(weak, [contact](QRCodeLinks& l) { l.showContact(contact); });
  });
}

void QRCodeLinks::showGroup(const QJsonObject& data, const QString& token, const QUrl& oriURL) {
  // All four fields must be present, though their contents are not checked here; one missing field
  // sends the link to fallback().
  for (const char* key : {"creator", "photoKey", "memberCount", "title"})
    if (!data.contains(QLatin1String(key))) return fallback(oriURL);
  // The "creator" value is the id by which the group is looked up in the local database.
  const std::optional<qint64> groupId = platform::checkedInt64(data.value(QStringLiteral("creator")));
  const Weak weak = weak_from_this();
  platform::DispatchQueue::global()->async([weak, data, token, groupId] {
    // Stays null if the id is unreadable, there is no database pool or the group is not found; the
    // popup then works from the service's data.
    GroupInfoPtr group;
    if (groupId) {
      if (auto pool = DataBaseManager::instance().getReadOnlyDBPool())
        pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
    }
    onMain(weak, [data, token, group](QRCodeLinks&) {
      // A receiver tells the cases apart by key: a known group comes alone, an unknown one as the
      // raw data together with the token.
      const QVariantMap info = group ? QVariantMap{{chatlinks::kJoinGroupKey, QVariant::fromValue(group)}}
                                     : QVariantMap{{chatlinks::kJoinGroupDataKey, QVariant::fromValue(data)},
                                                   {chatlinks::kJoinGroupTokenKey, token}};
      platform::NotificationCenter::defaultCenter().post(chatlinks::kPopupJoinGroupNotification, QVariant(), info);
    });
  });
}

void QRCodeLinks::handleBotQRCode(const QJsonObject& data) {
  QString name = textOf(data, "accountName");
  if (name.isEmpty()) return;
  // An account name "helper" becomes "@helper"; one that already has the sign is kept.
  if (!name.startsWith(QLatin1Char('@'))) name = QStringLiteral("@%1").arg(name);
  const QString displayName = textOf(data, "displayName");
  const QString photo = textOf(data, "photo");
  // Read before the work is queued, so the bot goes into the database of the account that was
  // logged in at this moment.
  const QString account = LoginManager::instance().loginAccountName();
  const Weak weak = weak_from_this();
  platform::DispatchQueue::global()->async([weak, name, displayName, photo, account] {
    ContactPtr contact;
    if (auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
      // Added and read back in one block on the same connection, so the contact shown is the
      // stored one, whether or not it was there before.
      queue->inDatabase([&](database::Connection& db) {
        Contact::autoAddContact(name, std::nullopt, displayName, photo, QString(), db);
        // Auto-added names are stored in lower case.
        contact = Contact::readByAccountName(name.toLower(), db);
      });
    }
    if (!contact) {
      DLogWarn("the bot of a QR code could not be added");
      return;
    }
    // Called before the card is queued, and on this background queue.
    ContactServerSync::updateBotAccountInfoFromServer(contact);
    onMain(weak, [contact](QRCodeLinks& l) { l.showContact(contact); });
  });
}

void QRCodeLinks::showContact(const ContactPtr& contact) {
  if (!host_.showContact) {
    DLogInfo("no contact card is available yet");
    return;
  }
  host_.showContact(contact);
}

namespace chatlinks {

// 101 is the earliest priority open to programs, so the keys are built before namespace-scope
// objects of ordinary priority in other files, whose initialisers may then use them.
[[gnu::init_priority(101)]] const QString kJoinGroupKey = QStringLiteral("group");
[[gnu::init_priority(101)]] const QString kJoinGroupDataKey = QStringLiteral("dataDict");
[[gnu::init_priority(101)]] const QString kJoinGroupTokenKey = QStringLiteral("qrCodeToken");

}  // namespace chatlinks
