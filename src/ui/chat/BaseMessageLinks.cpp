#include "ui/chat/BaseMessageLinks.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUrlQuery>
#include <mutex>

#include "core/api/calls/ProfileCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/services/ContactServerSync.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/MessageLinks.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

std::mutex servicesMutex;

chatlinks::Services& servicesStore() {
  static chatlinks::Services s;
  return s;
}

using WeakView = QPointer<BaseMessageViewController>;

// Runs `step` on the GUI thread with the view's links while the view lives.
void onMain(const WeakView& weak, std::function<void(BaseMessageLinks&)> step) {
  platform::DispatchQueue::main()->async([weak, step = std::move(step)] {
    if (weak) step(weak->messageLinks());
  });
}

QString userIdText() {
  const qint64 id = LoginManager::instance().user_id();
  return id < 0 ? QString() : QString::number(id);
}

// A text field of the service's data, numbers written as whole numbers.
QString textOf(const QJsonObject& data, const char* key) {
  const QJsonValue v = data.value(QLatin1String(key));
  if (v.isString()) return v.toString();
  if (const auto n = platform::checkedInt64(v); n && v.isDouble()) return QString::number(*n);
  return {};
}

}  // namespace

BaseMessageLinks::BaseMessageLinks(BaseMessageViewController& vc) : vc_(vc) {}

BaseMessageLinks& BaseMessageViewController::messageLinks() {
  if (!messageLinks_) messageLinks_ = std::make_shared<BaseMessageLinks>(*this);
  return *messageLinks_;
}

void BaseMessageViewController::openURLAndCheckBrisvaneDetect(const QUrl& url) {
  messageLinks().openURLAndCheckBrisvaneDetect(url);
}

void BaseMessageLinks::setServices(chatlinks::Services services) {
  std::lock_guard<std::mutex> lock(servicesMutex);
  servicesStore() = std::move(services);
}

const chatlinks::Services& BaseMessageLinks::services() {
  std::lock_guard<std::mutex> lock(servicesMutex);
  return servicesStore();
}

// --- Copy rules ---

namespace {

// A row's image record that may be copied from: not read-to-delete (album photos never are).
bool copyableImageRow(const IMMessageUIModel* row) {
  if (!row || !row->tag || row->msgType != MessageProtocol::kTypeImage) return false;
  return dynamic_cast<const AlbumMedia*>(row->tag.get()) != nullptr || !row->tag->isReadToDeleteMsg();
}

}  // namespace

bool BaseMessageLinks::checkModelCanCopyPhoto(const IMMessageUIModel* row, const AlbumMedia* photo) {
  if (photo) return photo->messageType.value_or(-1) == MessageProtocol::kTypeImage;
  return copyableImageRow(row);
}

bool BaseMessageLinks::checkModelCanCopyPhotoCaption(const IMMessageUIModel* row) {
  if (!copyableImageRow(row)) return false;
  const std::optional<QJsonObject> payload = row->tag->txtDict();
  return payload && payload->contains(QStringLiteral("msg"));
}

// --- Reading links ---

QJsonObject BaseMessageLinks::parseQRCodeValue(const QString& value) {
  if (value.isEmpty()) return {};
  const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
  return error.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

QJsonObject BaseMessageLinks::parseQRCodeURL(const QUrl& url) {
  if (!links::isOnDetectPage(url)) return {};
  const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
  if (items.size() != 1 || items.first().first != QStringLiteral("info")) return {};
  return parseQRCodeValue(items.first().second);
}

QString BaseMessageLinks::qrCodeTokenOf(const QJsonObject& payload) {
  const QJsonValue token = payload.value(QStringLiteral("content")).toObject().value(QStringLiteral("qrCodeToken"));
  return token.isString() ? token.toString() : QString();
}

// --- The click ---

void BaseMessageLinks::openURLAndCheckBrisvaneDetect(const QUrl& url) {
  if (url.isEmpty()) return;
  const QString key = links::shortLinkKey(url);
  if (key.isNull()) {
    generateValiedURL(url);
    return;
  }
  const WeakView weak(&vc_);
  auto& login = LoginManager::instance();
  // The key is percent-encoded into the query by the call itself.
  api::ProfileCalls::instance().getDetectInfoValue(
      userIdText(), login.token(), key,
      [weak, url](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        if (error || !data.isObject() || api::replyStatus(data.json) != 1) {
          DLogInfo("the short link was not expanded");
          return;
        }
        const QJsonValue value = data.object().value(QStringLiteral("value"));
        if (!value.isString()) return;
        DLogInfo("the short link was expanded");
        onMain(weak, [value = value.toString(), url](BaseMessageLinks& l) { l.expandedShortLink(value, url); });
      });
}

void BaseMessageLinks::expandedShortLink(const QString& value, const QUrl& clicked) {
  // The short link itself is what may open when the code cannot be used: the long form of a
  // detect page is not a page the link path opens.
  openPayload(parseQRCodeValue(value), clicked);
}

void BaseMessageLinks::generateValiedURL(const QUrl& url) {
  openPayload(parseQRCodeURL(url), url);
}

void BaseMessageLinks::openPayload(const QJsonObject& payload, const QUrl& oriURL) {
  const QString token = qrCodeTokenOf(payload);
  if (!token.isEmpty()) {
    checkQRCodeToken(token, oriURL);
    return;
  }
  links::openLink(oriURL);
}

void BaseMessageLinks::checkQRCodeToken(const QString& token, const QUrl& oriURL) {
  if (token.isEmpty()) return;
  const WeakView weak(&vc_);
  auto& login = LoginManager::instance();
  api::ProfileCalls::instance().getQRCodeInfo(
      userIdText(), login.token(), token,
      [weak, token, oriURL](const api::ReplyData& data, const api::HttpResponse&,
                            const std::optional<platform::Error>& error) {
        const bool usable = !error && data.isObject() && api::replyStatus(data.json) == 1;
        // An answer whose "data" is not an object names nothing usable here.
        const QJsonValue found = usable ? data.object().value(QStringLiteral("data")) : QJsonValue();
        onMain(weak, [found, token, oriURL](BaseMessageLinks& l) {
          if (!found.isObject()) return l.fallback(oriURL);
          l.handleAnswer(found.toObject(), token, oriURL);
        });
      });
}

void BaseMessageLinks::handleAnswer(const QJsonObject& data, const QString& token, const QUrl& oriURL) {
  const QJsonValue typeValue = data.value(QStringLiteral("type"));
  const std::optional<qint64> type =
      typeValue.isUndefined() || typeValue.isNull() ? std::optional<qint64>(0) : platform::checkedInt64(typeValue);
  switch (type.value_or(-1)) {
    case 0:
      if (data.contains(QStringLiteral("userName"))) return showPerson(data, oriURL);
      return fallback(oriURL);
    case 1:
    case 5:
      return showGroup(data, token, oriURL);
    case 2:
      return handleBotQRCode(data);
    default:
      return fallback(oriURL);
  }
}

void BaseMessageLinks::fallback(const QUrl& oriURL) {
  links::openLink(oriURL);
}

// --- The kinds of code ---

void BaseMessageLinks::showPerson(const QJsonObject& data, const QUrl& oriURL) {
  const QString userName = textOf(data, "userName");
  // The user's own code.
  if (userName.isEmpty() || userName == LoginManager::instance().loginAccountName()) return fallback(oriURL);
  const WeakView weak(&vc_);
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
    onMain(weak, [contact](BaseMessageLinks& l) { l.showContact(contact); });
  });
}

void BaseMessageLinks::showGroup(const QJsonObject& data, const QString& token, const QUrl& oriURL) {
  for (const char* key : {"creator", "photoKey", "memberCount", "title"})
    if (!data.contains(QLatin1String(key))) return fallback(oriURL);
  const std::optional<qint64> groupId = platform::checkedInt64(data.value(QStringLiteral("creator")));
  const WeakView weak(&vc_);
  platform::DispatchQueue::global()->async([weak, data, token, groupId] {
    GroupInfoPtr group;
    if (groupId) {
      if (auto pool = DataBaseManager::instance().getReadOnlyDBPool())
        pool->inDatabase([&](database::Connection& db) { group = GroupInfo::readByGroupID(groupId, db); });
    }
    platform::DispatchQueue::main()->async([weak, data, token, group] {
      if (!weak) return;
      const QVariantMap info = group ? QVariantMap{{chatlinks::kJoinGroupKey, QVariant::fromValue(group)}}
                                     : QVariantMap{{chatlinks::kJoinGroupDataKey, QVariant::fromValue(data)},
                                                   {chatlinks::kJoinGroupTokenKey, token}};
      platform::NotificationCenter::defaultCenter().post(chatlinks::kPopupJoinGroupNotification, QVariant(), info);
    });
  });
}

void BaseMessageLinks::handleBotQRCode(const QJsonObject& data) {
  QString name = textOf(data, "accountName");
  if (name.isEmpty()) return;
  if (!name.startsWith(QLatin1Char('@'))) name = QStringLiteral("@%1").arg(name);
  const QString displayName = textOf(data, "displayName");
  const QString photo = textOf(data, "photo");
  const QString account = LoginManager::instance().loginAccountName();
  const WeakView weak(&vc_);
  platform::DispatchQueue::global()->async([weak, name, displayName, photo, account] {
    ContactPtr contact;
    if (auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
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
    ContactServerSync::updateBotAccountInfoFromServer(contact);
    onMain(weak, [contact](BaseMessageLinks& l) { l.showContact(contact); });
  });
}

void BaseMessageLinks::showContact(const ContactPtr& contact) {
  const auto show = services().showContactInfo;
  if (!show) {
    DLogInfo("no contact card is available yet");
    return;
  }
  show(vc_, contact, chatlinks::kContactInfoReasonQRCode);
}
