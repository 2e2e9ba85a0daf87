// Remote settings: the input as a settings document the service delivered (checked, applied,
// cached as a property list and read back, the domain configuration rebuilt from it), and as
// the bytes of a cache file found on disk.
//
// Properties checked: a document that was applied reads back from the cache as its
// "function_config" (written by the one JSON writer, so numbers compare by value), whatever
// characters its texts hold; a cache file that was read writes and reads back the same.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzSupport.h"
#include "core/api/RemoteSettingManager.h"
#include "core/api/UrlSession.h"
#include "core/foundation/MiscUtil.h"

namespace {

// True when a null sits anywhere in the value (a property list has no form for it).
bool holdsNull(const QJsonValue& value) {
  if (value.isNull()) return true;
  if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
      if (holdsNull(it.value())) return true;
  }
  if (value.isArray()) {
    for (const QJsonValue& item : value.toArray())
      if (holdsNull(item)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::shared_ptr<api::RemoteSettingManager> manager = [] {
    auto made = api::RemoteSettingManager::create();
    made->setClock([] { return 1700000000.0; });
    // An applied document rebuilds the hosts, and each new host list is probed on the network
    // session: stopped before the first input, the session drops that work, so no request is
    // made and no thread of it outlives the run.
    api::UrlSession::shared().stop();
    return made;
  }();
  const QString path = api::RemoteSettingManager::getRemoteSettingCachePath();

  // As a delivered document.
  QFile::remove(path);
  manager->setLastUpdateTime(std::nullopt);
  const QString text = fuzzsupport::text(data, size);
  manager->handleRemoteSettingValue(text);
  if (manager->lastUpdateTime()) {
    const QJsonObject config = MiscUtil::receiveJson(text).object().value(QStringLiteral("function_config")).toObject();
    const QJsonObject cached = manager->remoteFunctionConfig();
    if (!holdsNull(config)) FUZZ_CHECK(MiscUtil::dictionaryToString(cached) == MiscUtil::dictionaryToString(config));
    for (auto it = config.begin(); it != config.end(); ++it) manager->getRemoteFunctionConfigByKey(it.key());
  }

  // As a cache file left by an earlier run.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    const QJsonObject cached = manager->remoteFunctionConfig();
    manager->getRemoteFunctionConfigByKey(QStringLiteral("prod_api_domain_list"));
    // What was read writes back and reads again unchanged.
    if (!cached.isEmpty() && manager->setRemoteFunctionConfig(cached))
      FUZZ_CHECK(manager->remoteFunctionConfig() == cached);
  }
  QFile::remove(path);
  return 0;
}
