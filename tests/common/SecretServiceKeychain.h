#pragma once
// The real Secret Service of the private test session (scripts/with-secret-service.sh) as the
// program's keychain, under a keychain service name of the test's own, so that test processes
// running side by side never see each other's items; and a listing of that service's items
// straight from the Secret Service, past the program's own keychain code.
#include <libsecret/secret.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>
#include <optional>

#include "TestSupport.h"
#include "platform/Bundle.h"
#include "platform/Keychain.h"

namespace testsupport {

class SecretServiceKeychain {
 public:
  // Whether a Secret Service answers; tests skip without one unless DNMR_REQUIRE_SECRET_SERVICE=1.
  static bool available() { return platform::Keychain::secretServiceAnswers(); }
  static bool required() { return qEnvironmentVariable("DNMR_REQUIRE_SECRET_SERVICE") == QStringLiteral("1"); }

  // Points the program's keychain at the Secret Service, under the shipped bundle with a keychain
  // name of its own.
  SecretServiceKeychain() {
    QFile shipped(QStringLiteral(":/config/bundle.json"));
    shipped.open(QIODevice::ReadOnly);
    QJsonObject bundle = QJsonDocument::fromJson(shipped.readAll()).object();
    bundle.insert(QStringLiteral("K_KEYCHAIN_NAME"),
                  QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString folder = freshDir(QStringLiteral("secret-service"));
    QFile file(folder + QStringLiteral("/bundle.json"));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(bundle).toJson());
    file.close();
    platform::Bundle::overrideConfigurationFile(file.fileName());
    platform::Keychain::useSecretServiceForTesting(folder + QStringLiteral("/leftover.json"));
    service_ = platform::Keychain::getServiceName();
  }
  ~SecretServiceKeychain() {
    platform::Keychain::purgeService(service_);
    platform::Bundle::overrideConfigurationFile(QString());
    platform::Keychain::resetForTesting();
  }
  SecretServiceKeychain(const SecretServiceKeychain&) = delete;
  SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

  const QString& service() const { return service_; }

  // The "account" attribute of every item of the service, in every collection (locked ones too),
  // sorted; nothing when the Secret Service cannot be searched.
  std::optional<QStringList> accounts() const {
    GError* error = nullptr;
    SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!secrets) {
      g_clear_error(&error);
      return std::nullopt;
    }
    GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("service"), g_strdup(service_.toUtf8().constData()));
    GList* items = secret_service_search_sync(secrets, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    std::optional<QStringList> names;
    if (!error) {
      names.emplace();
      for (GList* node = items; node; node = node->next) {
        GHashTable* found = secret_item_get_attributes(static_cast<SecretItem*>(node->data));
        names->append(QString::fromUtf8(static_cast<const char*>(g_hash_table_lookup(found, "account"))));
        g_hash_table_unref(found);
      }
      names->sort();
    }
    g_list_free_full(items, g_object_unref);
    g_clear_error(&error);
    g_hash_table_unref(attributes);
    g_object_unref(secrets);
    return names;
  }

  // The listed items whose name ends with "-<account>" (the per-account items of the program).
  std::optional<QStringList> accountsOf(const QString& account) const {
    std::optional<QStringList> all = accounts();
    if (!all) return std::nullopt;
    QStringList own;
    for (const QString& name : *all)
      if (name.endsWith(QLatin1Char('-') + account)) own.append(name);
    return own;
  }

 private:
  QString service_;
};

}  // namespace testsupport

// Skips (or, with DNMR_REQUIRE_SECRET_SERVICE=1, fails) a test when no Secret Service answers.
#define SKIP_WITHOUT_SECRET_SERVICE()                                                              \
  do {                                                                                             \
    if (!::testsupport::SecretServiceKeychain::available()) {                                      \
      if (::testsupport::SecretServiceKeychain::required()) FAIL() << "no Secret Service answers"; \
      GTEST_SKIP() << "no Secret Service answers; run under scripts/with-secret-service.sh "       \
                      "(DNMR_REQUIRE_SECRET_SERVICE=1 makes this a failure)";                      \
    }                                                                                              \
  } while (0)
