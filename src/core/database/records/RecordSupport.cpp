#include "core/database/records/RecordSupport.h"

#include "core/foundation/DictionaryUtil.h"
#include "platform/Numbers.h"

bool DNMRModelProtocol::createWithDB(database::Connection&) {
  return false;
}
bool DNMRModelProtocol::updateWithDB(database::Connection&) {
  return false;
}
bool DNMRModelProtocol::deleteWithDB(database::Connection&) {
  return false;
}

namespace records {

QString textFrom(const QVariantMap& dict, const QString& key) {
  return foundation::stringExistForKey(dict, key);
}

std::optional<qint64> longLongFrom(const QVariantMap& dict, const QString& key) {
  return foundation::integerExistForKey(dict, key);
}

std::optional<int> intFrom(const QVariantMap& dict, const QString& key) {
  return platform::checkedInt32(longLongFrom(dict, key));
}

bool boolFrom(const QVariantMap& dict, const QString& key) {
  return foundation::boolExistForKey(dict, key);
}

void mergeTemplate(QVariantMap& dict, const QVariantMap& tmpl) {
  for (auto it = tmpl.cbegin(); it != tmpl.cend(); ++it) foundation::setObjectIfExist(dict, it.key(), it.value());
}

}  // namespace records
