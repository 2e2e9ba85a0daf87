// Bubble colours, display names, timer texts and forwarded-from lines of the chat view base.
#include <cmath>
#include <limits>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/BubbleColors.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

namespace textkey = foundation::textkey;

const QString kDefaultTimerKey = QStringLiteral("msg_default");
const QString kForwardedKey = QStringLiteral("forwarded");
constexpr double kForeverSeconds = 1261440000;  // forty years of 365 days

std::shared_ptr<DNMRIMRetainMessageServicer> runningRetainServicer() {
  const QString login = LoginManager::instance().loginAccountName();
  if (login.isEmpty()) return nullptr;
  return std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
      DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(login));
}

QString one(const QString& unitKey) {
  return QStringLiteral("%1 %2").arg(QString::number(1), foundation::localized(unitKey));
}

QString many(qint64 count, const QString& unitKey) {
  return QStringLiteral("%1 %2%3").arg(QString::number(count), foundation::localized(unitKey),
                                       foundation::localized(textkey::kPlural));
}

}  // namespace

qint64 BaseMessageViewController::getBubbleColorFromAccountName(const QString& accountName) {
  if (const auto servicer = runningRetainServicer()) return servicer->getTextBubbleColorFromAccountName(accountName);
  if (accountName.isNull()) return 0;
  QCache<QString, qint64>& cache = bubbleTextColorCache();
  if (const qint64* cached = cache.object(accountName)) return *cached;

  std::optional<qint64> found;
  const QString login = LoginManager::instance().loginAccountName();
  if (!login.isEmpty() && accountName == login) {
    found = AccountPreferenceManager::instance().getBubbleColor(login);
  } else if (const auto pool = DataBaseManager::instance().getReadOnlyDBPool()) {
    pool->inDatabase([&](database::Connection& db) {
      if (const ContactPtr contact = Contact::readByAccountName(accountName, db)) found = contact->textBubbleColor;
    });
  }
  // Every number found is kept, the default look (0) too: the rows of a long group chat would
  // otherwise read the contact row again for each message. No contact row is not kept; the own
  // colour's change drops its number (see the constructor).
  if (!found) return 0;
  cache.insert(accountName, new qint64(*found));
  return *found;
}

QColor BaseMessageViewController::getTextColorByMessage(const MessageProtocol& record) const {
  if (record.sender == senderId) return cells::outgoingTextColor();
  if (record.notDecoded()) return palette::secondaryText();
  return palette::mainText();
}

QString BaseMessageViewController::getDisplayNameFromAccountName(const QString& accountName) {
  if (const auto servicer = runningRetainServicer()) return servicer->getDisplayNameFromAccountName(accountName);
  if (accountName.isNull()) return QStringLiteral("");
  const auto cached = displayNameCache_.constFind(accountName);
  if (cached != displayNameCache_.constEnd()) return *cached;

  const QString login = LoginManager::instance().loginAccountName();
  if (!login.isEmpty() && accountName == login) {
    const QString own = LoginManager::instance().loginDisplayName();
    // Without a display name yet the account name stands in, uncached, so the name shows once set.
    if (own.isEmpty()) return accountName;
    displayNameCache_.insert(accountName, own);
    return own;
  }
  if (accountName.startsWith(QStringLiteral("anonymous"))) return accountName;

  QString name;
  if (const ContactPtr contact = Contact::readByAccountName(accountName)) name = contact->searchKey();
  if (name.isEmpty()) name = accountName;
  displayNameCache_.insert(accountName, name);
  return name;
}

QString ChatViewStatics::convertTimerStringByTimeInterval(double x) {
  if (!(x > 0)) return foundation::localized(kDefaultTimerKey);
  const double whole = std::trunc(std::min(x, double(std::numeric_limits<qint64>::max())));
  const qint64 n = static_cast<qint64>(whole);
  if (x < 60) return x == 1 ? one(textkey::kTimeUnitSecond) : many(n, textkey::kTimeUnitSecond);
  if (x < 3600) return n / 60 == 1 ? one(textkey::kTimeUnitMinute) : many(n / 60, textkey::kTimeUnitMinute);
  if (x < 86400) return n <= 7199 ? one(textkey::kTimeUnitHour) : many(n / 3600, textkey::kTimeUnitHour);
  if (x >= kForeverSeconds) return foundation::localized(textkey::kDoNotDelete);
  if (n <= 172799) return one(textkey::kTimeUnitDay);
  if (n >= 604800 && n <= 691199) return QStringLiteral("1 %1").arg(foundation::localized(textkey::kTimeUnitWeek));
  return many(n / 86400, textkey::kTimeUnitDay);
}

std::optional<RichText> BaseMessageViewController::createForwardDisplayAttrString(const QString& forwardFrom) {
  if (forwardFrom.isNull()) return std::nullopt;
  RichTextRun run;
  run.text = forwardFrom == QStringLiteral("*") ? foundation::localized(kForwardedKey)
                                                : QStringLiteral(" %1").arg(getDisplayNameFromAccountName(forwardFrom));
  QFont font;
  font.setPixelSize(12);
  RichText text;
  text.font = font;
  run.font = font;
  text.runs.append(run);
  return text;
}
