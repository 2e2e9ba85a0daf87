// Display texts of system notices: the group and one-to-one notice rows keep a JSON object as
// their text and the notice kind in their send status; these turn both into one line.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <cmath>
#include <limits>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Announce.h"
#include "core/rooms/AnnounceTextKeys.h"
#include "core/rooms/Contact.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/Format.h"

namespace {

using platform::stringWithFormat;
namespace key = announce::textkey;
namespace unit = foundation::textkey;

const QString kActor = QStringLiteral("actor");
const QString kActorDisplayname = QStringLiteral("actorDisplayname");
const QString kMessage = QStringLiteral("message");
const QString kTargets = QStringLiteral("targets");
const QString kUserName = QStringLiteral("userName");
const QString kDisplayName = QStringLiteral("displayName");
const QString kContentKey = QStringLiteral("content");
const QString kState = QStringLiteral("state");
const QString kValue = QStringLiteral("value");
const QString kTotal = QStringLiteral("total");
const QString kSystem = QStringLiteral("system");
const QString kListJoinFormat = QStringLiteral("%@, %@");
const QString kDisbandDateFormat = QStringLiteral("yyyy/MM/dd");

// A function-local static is created on first use, thread-safely, so a source can be registered
// during start-up regardless of the order in which globals are built. The mutex guards
// retainedSource(), which must be touched only while holding it.
QMutex& sourceMutex() {
  static QMutex mutex;
  return mutex;
}
Announce::RetainedDisplayNameSource& retainedSource() {
  static Announce::RetainedDisplayNameSource source;
  return source;
}

QString tr(const QString& textKey) {
  return foundation::localized(textKey);
}

// Converting a double outside the int range is undefined behaviour in C++, so NaN and both ends
// are handled before the cast: 3e9 gives 2147483647.
int toInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The value when it is a text; a null QString otherwise (absent, null, a number ...).
QString textOf(const QJsonObject& dict, const QString& name) {
  const QJsonValue value = foundation::objectExistForKey(dict, name);
  return value.isString() ? value.toString() : QString();
}

// Equality of two present texts; an absent text equals nothing.
bool sameText(const QString& a, const QString& b) {
  // The null tests matter because QString treats a null and an empty text as equal. Without them,
  // a notice that lacks a name would pass for one whose name could not be resolved.
  return !a.isNull() && !b.isNull() && a == b;
}

// One notice: its content and the parties that name accounts in it.
class NoticeText {
 public:
  NoticeText(const QString& text, const QString& account, const GroupInfoPtr& group)
      : account_(account), group_(group) {
    // Text that is not a JSON object leaves content_ empty. Each lookup then behaves as if its key
    // were absent, and no caller needs an error path.
    const QJsonDocument doc = MiscUtil::receiveJson(text);
    if (doc.isObject()) content_ = doc.object();
  }

  QString disp(const QString& name) const { return Announce::getDisplayName(name, account_, group_); }
  QString text(const QString& name) const { return textOf(content_, name); }
  bool has(const QString& name) const { return !foundation::objectExistForKey(content_, name).isUndefined(); }
  bool hasTargets() const { return has(kTargets); }
  // A "targets" entry that is no array yields an empty list here, although hasTargets still
  // reports it as present.
  QJsonArray targets() const { return foundation::arrayExistForKey(content_, kTargets).value_or(QJsonArray()); }
  const QJsonObject& content() const { return content_; }
  const GroupInfoPtr& group() const { return group_; }

  // disp(actor), or the actor's "actorDisplayname" when nothing resolved the name.
  QString actorName() const {
    const QString actor = text(kActor);
    const QString name = disp(actor);
    // getDisplayName hands the account name back unchanged when it finds nothing better, so
    // equality means "unresolved". An absent actor does not match, and its result is returned
    // without consulting actorDisplayname.
    if (sameText(name, actor) && has(kActorDisplayname))
      return foundation::stringExistForKey(content_, kActorDisplayname);
    return name;
  }

  // disp(message), or the first target's "displayName" when nothing resolved the name.
  QString targetName() const {
    const QString message = text(kMessage);
    const QString name = disp(message);
    if (sameText(name, message)) {
      const QJsonArray list = targets();
      // Only the first target is considered, since the kinds that use this name speak of a single
      // person.
      if (!list.isEmpty() && list.first().isObject()) {
        const QJsonObject first = list.first().toObject();
        if (!foundation::objectExistForKey(first, kDisplayName).isUndefined())
          return foundation::stringExistForKey(first, kDisplayName);
      }
    }
    return name;
  }

  // The targets' names joined with "%@, %@"; without targets, the comma-separated message.
  QString targetList() const {
    QStringList names;
    if (hasTargets()) {
      for (const QJsonValue& entry : targets()) {
        const QJsonObject target = entry.toObject();
        const QString userName = textOf(target, kUserName);
        QString name = disp(userName);
        // Each target falls back on its own: a resolved name wins over the displayName sent with
        // the notice, which is used only when the lookup returned the account name itself.
        if (sameText(name, userName) && !foundation::objectExistForKey(target, kDisplayName).isUndefined())
          name = foundation::stringExistForKey(target, kDisplayName);
        names.append(name);
      }
    } else {
      const QString message = text(kMessage);
      if (!message.isNull()) {
        // Here the message is a list of account names, so "a,b" is looked up as "a" and "b". No
        // sent display names exist in this form, and an unresolved piece appears as it is.
        for (const QString& piece : message.split(QLatin1Char(','))) names.append(disp(piece));
      }
    }
    QString joined;
    // The format takes two texts, so the list grows pairwise: "A", then "A, B", then "A, B, C".
    // With no names the result is a null text.
    for (qsizetype i = 0; i < names.size(); ++i)
      joined = i == 0 ? names.at(i) : stringWithFormat(kListJoinFormat, joined, names.at(i));
    return joined;
  }

  // The group's disband date as "yyyy/MM/dd" in the local zone; null when it has none.
  QString disbandDate() const {
    if (!group_) return QString();
    const qint64 timestamp = group_->disbandTimestamp.value_or(0);
    // A missing timestamp reads as 0 and ends here too. The null result lets the caller drop the
    // whole line instead of showing one without a date.
    if (timestamp <= 0) return QString();
    // The timestamp is in milliseconds while Qt expects seconds, hence the division.
    return QDateTime::fromSecsSinceEpoch(timestamp / 1000).toString(kDisbandDateFormat);
  }

 private:
  QString account_;
  GroupInfoPtr group_;
  QJsonObject content_;
};

// Kinds 11 and 26: actor and target list; disp(actor) stands for the actor without targets.
QString actorAndTargetList(const NoticeText& n, const QString& textKey) {
  const QString actor = n.hasTargets() ? n.actorName() : n.disp(n.text(kActor));
  return stringWithFormat(tr(textKey), actor, n.targetList());
}

// Maps a notice kind to its localized format and fills in the names. An empty result means there
// is nothing to show, either because the kind is unknown or because a value it depends on is
// missing or out of range.
QString noticeText(const NoticeText& n, const QString& text, int type) {
  switch (type) {
    case 11:
      return actorAndTargetList(n, key::kGroupAnnounce11);
    case 12: {
      // Compares the raw account names and not the display names, because two different accounts
      // may show the same name. When both are the same account, the sentence names one person
      // only.
      const bool self = sameText(n.text(kActor), n.text(kMessage));
      const QString actor = n.hasTargets() ? n.actorName() : n.disp(n.text(kActor));
      if (self) return stringWithFormat(tr(key::kGroupAnnounce12_2), actor);
      const QString target = n.hasTargets() ? n.targetName() : n.disp(n.text(kMessage));
      return stringWithFormat(tr(key::kGroupAnnounce12_1), actor, target);
    }
    case 13:
    case 94:
      // The message is free text in these kinds, so it goes in as received and is not looked up as
      // an account.
      return stringWithFormat(tr(key::kGroupAnnounce13), n.actorName(),
                              foundation::stringExistForKey(n.content(), kMessage));
    case 17:
    case 93:
      return stringWithFormat(tr(key::kGroupAnnounce12_2), n.actorName());
    case 18:
    case 96:
      return stringWithFormat(tr(key::kGroupAnnounce18), n.actorName());
    case 23: {
      // With "system" as actor there is no account to name, so the affected account is taken from
      // "content". Kind 28 does the same with "userName".
      const QString actor = n.text(kActor) == kSystem ? n.disp(n.text(kContentKey)) : n.actorName();
      return stringWithFormat(tr(key::kGroupAnnounce12_2), actor);
    }
    case 26:
      return actorAndTargetList(n, key::kMakeGroupAdmin);
    case 27:
      return stringWithFormat(tr(key::kDismissAdmin), n.actorName(), n.targetName());
    case 28: {
      // A missing state counts as 0 and gives the "disabled" text; a value other than 0 or 1 gives
      // no text.
      const qint64 value = foundation::integerExistForKey(n.content(), kState).value_or(0);
      if (value != 0 && value != 1) return QStringLiteral("");
      const QString actor = n.text(kActor) == kSystem ? n.disp(n.text(kUserName)) : n.actorName();
      return stringWithFormat(tr(value == 0 ? key::kLinkJoinDisabled : key::kLinkJoinEnabled), actor);
    }
    case 29: {
      const qint64 ms = foundation::integerExistForKey(n.content(), kMessage).value_or(0);
      if (ms == 0) return QStringLiteral("");
      // The message holds milliseconds and the converter takes seconds: 86400000 becomes 86400.
      // The integer division drops any remainder.
      return stringWithFormat(tr(key::kChatHistoryKeepFor),
                              MiscUtil::convertTimerStringByTimeInterval(static_cast<double>(ms / 1000)));
    }
    case 37:
    case 91:
      return stringWithFormat(tr(key::kGroupAnnounce14), n.actorName());
    case 57:
    case 58: {
      const QString date = n.disbandDate();
      if (date.isNull()) return QStringLiteral("");
      return stringWithFormat(tr(type == 57 ? key::kDisbandAt : key::kDisbandInOneHour), date);
    }
    case 70:
      return stringWithFormat(tr(key::kJoinByQRCode), n.disp(n.text(kMessage)));
    case 80:
      // This kind carries its display text directly, so the original text is returned and the
      // parsed content is not used.
      return text;
    case 92:
      return stringWithFormat(tr(key::kGroupAnnounce12_1), n.actorName(), n.targetName());
    case 500: {
      const QVariant value = foundation::numberExistForKey(n.content(), kValue);
      const double seconds = value.isValid() ? value.toDouble() : 0;
      // Caught before the conversion, because convertTimerStringByTimeInterval would answer 0 with
      // its "default" text, while here 0 means that the timer is off.
      if (seconds <= 0) return tr(key::kDisappearingDisabled);
      return stringWithFormat(tr(key::kDisappearingChangedTo), Announce::convertTimerStringByTimeInterval(seconds));
    }
    case 501: {
      const QVariant value = foundation::numberExistForKey(n.content(), kValue);
      if (!value.isValid()) return QStringLiteral("");
      double seconds = value.toDouble();
      // Unlike kind 500, a value of 0 refers to the app's own default period, which is filled in
      // before formatting. A missing value gives no text at all.
      if (seconds == 0) seconds = static_cast<double>(InAppSettingManager::getDefaultDeleteMsgCountTime());
      return stringWithFormat(tr(key::kChatHistoryKeepForYou), MiscUtil::convertTimerStringByTimeInterval(seconds));
    }
    case 600: {
      QString total;
      // The message is itself JSON text inside the notice, so it is parsed a second time to reach
      // "total".
      const QJsonDocument inner = MiscUtil::receiveJson(n.text(kMessage));
      if (inner.isObject()) total = foundation::stringExistForKey(inner.object(), kTotal);
      // The number selects the plural form and the text fills the placeholder. If "total" is
      // missing, the null text converts to 0, so the form for 0 is used.
      return stringWithFormat(foundation::localizedPlural(key::kSubgroupDeletion, total.toLongLong()), n.actorName(),
                              total);
    }
    case 700:
      return stringWithFormat(tr(key::kGroupAnnounce12_3), n.actorName());
    default:
      return QStringLiteral("");
  }
}

}  // namespace

void Announce::setRetainedDisplayNameSource(RetainedDisplayNameSource source) {
  // Replaces any earlier source; an empty function unregisters it, as both readers test the source
  // before calling it.
  QMutexLocker lock(&sourceMutex());
  retainedSource() = std::move(source);
}

std::optional<QString> Announce::retainedDisplayName(const QString& accountName, const QString& name) {
  RetainedDisplayNameSource source;
  {
    QMutexLocker lock(&sourceMutex());
    // Copied under the lock and called after its release. The source is foreign code that may take
    // its time or register another source, which would deadlock on this non-recursive mutex.
    source = retainedSource();
  }
  return source ? source(accountName, name) : std::nullopt;
}

QString Announce::getDisplayName(const QString& name, const QString& accountName, const GroupInfoPtr& group) {
  RetainedDisplayNameSource source;
  {
    QMutexLocker lock(&sourceMutex());
    source = retainedSource();
  }
  QString result = name;
  // Asked first, even for a null name, and its answer replaces the preference and contact lookups
  // below.
  std::optional<QString> retained = source ? source(accountName, name) : std::nullopt;
  if (retained) {
    result = *retained;
  } else {
    if (name.isNull()) return QStringLiteral("");
    if (name == accountName) {
      // The user's own name comes from the account preferences, so the contacts are searched for
      // other people only.
      result = AccountPreferenceManager::instance().getDisplayNameByAccountName(accountName);
    } else if (auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(accountName)) {
      ContactPtr contact;
      pool->inDatabase([&](database::Connection& db) { contact = Contact::readByAccountName(name, db); });
      // Without a pool or a contact, result remains the account name. The group step below and the
      // fallbacks in NoticeText recognise an unresolved name by exactly that.
      if (contact) result = contact->searchKey();
    }
  }
  // The group's member list is the last resort, used only while the name is still unresolved, so a
  // contact's name takes precedence over it.
  if (group && result == name) result = group->getMemberDisplayName(name, false);
  return result;
}

QString Announce::getGroupAnnounceString(const QString& text, int type, const QString& accountName,
                                         const GroupInfoPtr& group) {
  // The raw text is passed along with the parsed notice because kind 80 returns it unchanged.
  return noticeText(NoticeText(text, accountName, group), text, type);
}

QString Announce::convertTimerStringByTimeInterval(double seconds) {
  const int n = toInt32(seconds);
  const auto count = [](int value, const QString& unitKey) { return MiscUtil::countWithUnit(value, unitKey); };
  if (seconds <= 0) return tr(key::kDefault);
  // Each step uses the largest unit that fits and cuts off the rest: 59 stays 59 seconds, 90 gives
  // 1 minute, 7200 gives 2 hours and 100000 gives 1 day. The tests must stay in rising order, as
  // each relies on the smaller ranges being gone.
  if (seconds < 60) return count(n, unit::kTimeUnitSecond);
  if (seconds < 3600) return count(n / 60, unit::kTimeUnitMinute);
  if (seconds < 86400) return count(n / 3600, unit::kTimeUnitHour);
  // From 14600 days on, the period reads as "do not delete". This has to precede the day count,
  // which would otherwise print the number. The limit lies below the int maximum, so n is never a
  // clamped value in the day count.
  if (seconds >= 1261440000) return tr(unit::kDoNotDelete);
  return count(n / 86400, unit::kTimeUnitDay);
}
