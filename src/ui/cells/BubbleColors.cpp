#include "ui/cells/BubbleColors.h"

#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QVariantMap>

#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/StyleUtil.h"

namespace cells {
namespace {

struct StyleCache {
  QMutex mutex;
  QHash<QString, OutgoingBubbleStyle> byAccount;
  platform::NotificationCenter::ObserverToken token = 0;
};

OutgoingBubbleStyle readStyle(const QString& accountName) {
  const QVariantMap info =
      AccountPreferenceManager::instance().getOutgoingMessageBubbleColorInfoBtAccountName(accountName);
  OutgoingBubbleStyle style;
  for (const auto& hex : info.value(QStringLiteral("LabelColor")).toStringList())
    style.labelColors.append(StyleUtil::colorWithHex(hex));
  style.readColor = StyleUtil::colorWithHex(info.value(QStringLiteral("ReadColor")).toString());
  style.textColor = StyleUtil::colorWithHex(info.value(QStringLiteral("TextColor")).toString());
  return style;
}

StyleCache& cache() {
  static StyleCache* instance = [] {
    auto* c = new StyleCache;  // never destroyed: observers may still run while the process exits
    // Delivered on the setting thread, before setBubbleColor returns: the next read sees the new
    // style whichever thread asks.
    c->token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kBubbleColorDidChangeNotification, {}, nullptr, [c](const platform::Notification& n) {
          QMutexLocker lock(&c->mutex);
          c->byAccount.remove(n.object.toString());
        });
    return c;
  }();
  return *instance;
}

}  // namespace

OutgoingBubbleStyle outgoingBubbleStyle(const QString& accountName) {
  StyleCache& c = cache();
  // Read under the lock, so a change posted while the preferences are read cannot be overwritten
  // by the older style (the preferences are in memory: the read is short).
  QMutexLocker lock(&c.mutex);
  const auto found = c.byAccount.constFind(accountName);
  if (found != c.byAccount.constEnd()) return *found;
  OutgoingBubbleStyle style = readStyle(accountName);
  c.byAccount.insert(accountName, style);
  return style;
}

QList<QColor> outgoingBubbleColors() {
  return outgoingBubbleStyle(LoginManager::instance().loginAccountName()).labelColors;
}

QColor outgoingReadColor() {
  return outgoingBubbleStyle(LoginManager::instance().loginAccountName()).readColor;
}

QColor outgoingTextColor() {
  return outgoingBubbleStyle(LoginManager::instance().loginAccountName()).textColor;
}

}  // namespace cells
