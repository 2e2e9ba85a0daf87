/*
 * Keeps secrets by service and account, either in the desktop's Secret Service through libsecret
 * or in a JSON file. The first operation picks the store in chooseBackend, and the process-wide
 * State remembers it. The password operations lock the State, then call the service helpers or a
 * short-lived FileStore. With the service chosen, the file is still looked at as a leftover: reads
 * move items out of it, while saves and deletes clear them from it.
 */
#include "platform/Keychain.h"

#include <libsecret/secret.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Format.h"

namespace platform {

namespace {

using Status = Keychain::Status;
using ReadResult = Keychain::ReadResult;

const char* const kSecretsBusName = "org.freedesktop.secrets";
const char* const kDefaultCollectionLabel = "Default keyring";

// ---------------------------------------------------------------------------------------------
// Process-wide state: the chosen store and its file. Every operation holds the mutex, which also
// makes the file store's read-modify-write safe.

struct State {
  // Not recursive: code that runs with it held must not call a public Keychain method that locks
  // it again.
  std::mutex mutex;
  // Empty until the first operation chooses; after that the choice holds, even if the Secret
  // Service comes or goes.
  std::optional<Keychain::Backend> backend;
  // Set with either backend. With the Secret Service it names the leftover file that is searched
  // for items saved earlier.
  QString filePath;
  bool fallback = false;  // the file store stands in for a Secret Service that did not answer
};

State& state() {
  // Built on the first call, which C++ makes safe between threads, so no static initialisation
  // order matters.
  static State instance;
  return instance;
}

// For the identifier "org.example.app" the file is org.example.app.keychain/keychain.json below
// the application support folder.
QString defaultFilePath() {
  return AppFolders::appSupport() + QLatin1Char('/') + Bundle::identifier() + QStringLiteral(".keychain/keychain.json");
}

// ---------------------------------------------------------------------------------------------
// GLib ownership helpers.

struct ErrorSlot {
  // GLib wants this null when a call receives it, so a slot may serve a second call only if the
  // first one set no error.
  GError* error = nullptr;
  ~ErrorSlot() {
    if (error) g_error_free(error);
  }
  GError** out() { return &error; }
  QString text() const { return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error"); }
};

// Gives back one reference, so these pointers must be filled only with references the caller owns,
// as the libsecret calls below return them.
struct ObjectDeleter {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
using ServicePtr = std::unique_ptr<SecretService, ObjectDeleter>;
using CollectionPtr = std::unique_ptr<SecretCollection, ObjectDeleter>;
using ItemPtr = std::unique_ptr<SecretItem, ObjectDeleter>;

struct ValueDeleter {
  void operator()(SecretValue* value) const {
    if (value) secret_value_unref(value);
  }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueDeleter>;

struct TableDeleter {
  void operator()(GHashTable* table) const {
    if (table) g_hash_table_unref(table);
  }
};
using AttributesPtr = std::unique_ptr<GHashTable, TableDeleter>;

struct VariantDeleter {
  void operator()(GVariant* variant) const {
    if (variant) g_variant_unref(variant);
  }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

// Takes the items of a GList returned by a search.
std::vector<ItemPtr> takeItems(GList* list) {
  std::vector<ItemPtr> items;
  for (GList* node = list; node; node = node->next) items.emplace_back(static_cast<SecretItem*>(node->data));
  // Frees the list nodes alone; the references they carried now belong to the vector. A null list,
  // meaning no match, gives an empty vector.
  g_list_free(list);
  return items;
}

// ---------------------------------------------------------------------------------------------
// The Secret Service.

const SecretSchema* schema() {
  static const SecretSchema instance = [] {
    SecretSchema value{};
    value.name = "com.dunmar.desktop.GenericPassword";
    // Without a flag to ignore it, the schema name takes part in matching, so renaming the schema
    // would hide the items already stored. The attribute slots left zeroed after "account" end the
    // list.
    value.flags = SECRET_SCHEMA_NONE;
    value.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    value.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return value;
  }();
  return &instance;
}

// The shared session bus, made never to end the process when the bus goes away (GLib's default).
GDBusConnection* sessionBus(GError** error) {
  // Returns a reference that the caller must release with g_object_unref.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error);
  if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);
  return bus;
}

// Blocks the calling thread for up to two bus calls, each with GDBus's default timeout. A true
// result says that the name has an owner or could be started, and nothing yet about a usable
// collection.
bool busAnswersForSecrets() {
  ErrorSlot error;
  GDBusConnection* bus = sessionBus(error.out());
  if (!bus) return false;
  // The call takes over the floating parameter variant, so only the reply needs an owner.
  VariantPtr owned(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kSecretsBusName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
  // Stays FALSE when the question itself failed, and the start is then tried as well. That second
  // call passes no error slot, since this one may already be filled.
  gboolean hasOwner = FALSE;
  if (owned) g_variant_get(owned.get(), "(b)", &hasOwner);
  if (!hasOwner) {
    // Not running: it answers if the bus can activate it.
    VariantPtr started(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                   "org.freedesktop.DBus", "StartServiceByName",
                                                   g_variant_new("(su)", kSecretsBusName, 0u), G_VARIANT_TYPE("(u)"),
                                                   G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    hasOwner = started != nullptr;
  }
  g_object_unref(bus);
  return hasOwner;
}

ServicePtr connectService() {
  ErrorSlot error;
  GDBusConnection* bus = sessionBus(error.out());
  // Asking for the bus first gives its absence a warning of its own, apart from a service that
  // does not answer.
  if (!bus) {
    qWarning("Keychain: no session bus: %s", qPrintable(error.text()));
    return nullptr;
  }
  g_object_unref(bus);
  // Opening the session now brings a failure up here instead of at the first transfer of a secret.
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
  if (!service) qWarning("Keychain: the Secret Service does not answer: %s", qPrintable(error.text()));
  return service;
}

// No account: every item of the service.
using AccountKey = std::optional<QString>;

// An absent account and an empty one differ: nullopt leaves the attribute out and matches every
// account of the service, while an empty text is still an attribute to match. The byte arrays need
// to live only through the call, as the table copies its strings.
AttributesPtr attributesFor(const QString& service, const AccountKey& account) {
  const QByteArray serviceText = service.toUtf8();
  if (!account) return AttributesPtr(secret_attributes_build(schema(), "service", serviceText.constData(), nullptr));
  const QByteArray accountText = account->toUtf8();
  return AttributesPtr(secret_attributes_build(schema(), "service", serviceText.constData(), "account",
                                               accountText.constData(), nullptr));
}

// The matching items of every collection, locked ones included; nothing on failure.
std::optional<std::vector<ItemPtr>> search(SecretService* service, GHashTable* attributes, bool loadSecrets) {
  ErrorSlot error;
  // Without SECRET_SEARCH_ALL at most one match would come back. Unlocking is not requested, so
  // locked items are returned as locked and the callers must check each one.
  const int flags = SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
  GList* found = secret_service_search_sync(service, schema(), attributes, static_cast<SecretSearchFlags>(flags),
                                            nullptr, error.out());
  // The error decides, not the list: a null list without an error just means that nothing matched.
  if (error.error) {
    qWarning("Keychain: Secret Service search failed: %s", qPrintable(error.text()));
    return std::nullopt;
  }
  return takeItems(found);
}

// Missing is the service's own answer that no default collection exists; Failed means there was no
// answer, so nothing may be concluded from it.
enum class Collection { Missing, Locked, Unlocked, Failed };

// The state of the default collection; `out` receives it when it is unlocked.
Collection defaultCollection(SecretService* service, CollectionPtr* out = nullptr) {
  ErrorSlot error;
  CollectionPtr collection(secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                                            nullptr, error.out()));
  if (error.error) {
    qWarning("Keychain: cannot reach the default collection: %s", qPrintable(error.text()));
    return Collection::Failed;
  }
  // Null without an error means that the "default" alias points to no collection.
  if (!collection) return Collection::Missing;
  if (secret_collection_get_locked(collection.get())) return Collection::Locked;
  if (out) *out = std::move(collection);
  return Collection::Unlocked;
}

// Whether items can be made in the service: it has a default collection (locked or not; a locked
// one makes writes fail, it is not replaced), or one could be made under the "default" alias as
// other desktop programs do. Making it may show the service's own prompt for a new keyring.
// A D-Bus failure counts as usable: it is no answer about the collection.
bool defaultCollectionUsable() {
  ServicePtr service = connectService();
  if (!service) return true;
  if (defaultCollection(service.get()) != Collection::Missing) return true;
  ErrorSlot error;
  CollectionPtr created(secret_collection_create_sync(service.get(), kDefaultCollectionLabel, SECRET_COLLECTION_DEFAULT,
                                                      SECRET_COLLECTION_CREATE_NONE, nullptr, error.out()));
  // A prompt that the user dismisses ends here too; chooseBackend then settles on the file store.
  if (!created) {
    qWarning("Keychain: the Secret Service has no default collection and none could be made: %s",
             qPrintable(error.text()));
    return false;
  }
  qInfo("Keychain: made the Secret Service's default collection");
  return true;
}

// No item matched: that means "none" only when the default collection (where items are made) is
// open; a locked one may hide them.
Status absentStatus(SecretService* service) {
  switch (defaultCollection(service)) {
    // A missing collection cannot hide an item, so the empty search is a sure answer in this case
    // as well. The difference matters to readPassword and deletePassword, which go on to the
    // leftover file after NotFound but stop at Unavailable.
    case Collection::Missing:
    case Collection::Unlocked:
      return Status::NotFound;
    case Collection::Locked:
      qWarning("Keychain: the default collection is locked");
      return Status::Unavailable;
    case Collection::Failed:
      break;
  }
  return Status::Unavailable;
}

// Returns the first open copy whose secret was loaded. With one locked and one open match, the
// open one answers; with only a locked match, the result is Unavailable, so that a hidden password
// is not reported as absent.
ReadResult serviceRead(SecretService* service, const QString& serviceName, const QString& account) {
  AttributesPtr attributes = attributesFor(serviceName, account);
  std::optional<std::vector<ItemPtr>> items = search(service, attributes.get(), true);
  if (!items) return {Status::Unavailable, {}};
  bool sawLocked = false;
  for (const ItemPtr& item : *items) {
    if (secret_item_get_locked(item.get())) {
      sawLocked = true;
      continue;
    }
    ValuePtr value(secret_item_get_secret(item.get()));
    if (!value) continue;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The explicit length keeps secrets with zero bytes whole, and the QByteArray copies them
    // before the SecretValue is released.
    return {Status::Found, QByteArray(bytes, static_cast<qsizetype>(length))};
  }
  if (sawLocked || !items->empty()) {
    qWarning("Keychain: the item is locked or its secret could not be loaded");
    return {Status::Unavailable, {}};
  }
  return {absentStatus(service), {}};
}

// Updates existing items first and creates one only when the search matched nothing. The old
// secrets are not loaded, as they are about to be replaced.
bool serviceSave(SecretService* service, const QString& serviceName, const QString& account, const QByteArray& secret) {
  AttributesPtr attributes = attributesFor(serviceName, account);
  std::optional<std::vector<ItemPtr>> items = search(service, attributes.get(), false);
  if (!items) return false;
  ValuePtr value(secret_value_new(secret.constData(), secret.size(), "application/octet-stream"));

  // Update every open copy so that whichever a later read meets holds the new secret.
  int updated = 0;
  for (const ItemPtr& item : *items) {
    if (secret_item_get_locked(item.get())) continue;
    ErrorSlot error;
    if (!secret_item_set_secret_sync(item.get(), value.get(), nullptr, error.out())) {
      qWarning("Keychain: updating an item failed: %s", qPrintable(error.text()));
      return false;
    }
    ++updated;
  }
  if (updated > 0) return true;
  // Every match was locked. Creating another item would put a second copy beside the locked one,
  // with a different secret, so the save fails instead.
  if (!items->empty()) {
    qWarning("Keychain: the item is locked");
    return false;
  }

  CollectionPtr collection;
  switch (defaultCollection(service, &collection)) {
    case Collection::Unlocked:
      break;
    case Collection::Missing:
      qWarning("Keychain: the Secret Service has no default collection");
      return false;
    case Collection::Locked:
      qWarning("Keychain: the default collection is locked");
      return false;
    case Collection::Failed:
      return false;
  }
  // A label for people to read in keyring tools; lookups go by the attributes. Service "mail" and
  // account "user1" give "mail (user1)". Passing both texts to one arg call keeps a "%2" inside
  // the service name from being replaced.
  const QByteArray label = QStringLiteral("%1 (%2)").arg(serviceName, account).toUtf8();
  ErrorSlot error;
  // The replace flag makes the service overwrite an item with the same attributes in this
  // collection, should one have appeared since the search.
  ItemPtr created(secret_item_create_sync(collection.get(), schema(), attributes.get(), label.constData(), value.get(),
                                          SECRET_ITEM_CREATE_REPLACE, nullptr, error.out()));
  if (!created) {
    qWarning("Keychain: creating an item failed: %s", qPrintable(error.text()));
    return false;
  }
  return true;
}

// Deletes every matching item. Nothing is deleted when one of them is locked, so that a purge
// never stops half-way for that reason.
Status serviceDelete(SecretService* service, const QString& serviceName, const AccountKey& account) {
  AttributesPtr attributes = attributesFor(serviceName, account);
  std::optional<std::vector<ItemPtr>> items = search(service, attributes.get(), false);
  if (!items) return Status::Unavailable;
  if (items->empty()) return absentStatus(service);
  // All locks are checked in a pass of their own, before the first deletion.
  for (const ItemPtr& item : *items) {
    if (secret_item_get_locked(item.get())) {
      qWarning("Keychain: an item to delete is locked");
      return Status::Unavailable;
    }
  }
  // A failure here ends the loop with the earlier items already gone; calling again finds only
  // those that remain.
  for (const ItemPtr& item : *items) {
    ErrorSlot error;
    if (!secret_item_delete_sync(item.get(), nullptr, error.out())) {
      qWarning("Keychain: deleting an item failed: %s", qPrintable(error.text()));
      return Status::Unavailable;
    }
  }
  return Status::Found;
}

// ---------------------------------------------------------------------------------------------
// The file store: one JSON object {service: {account: base64 secret}}, replaced atomically.

class FileStore {
 public:
  // Holds just the path. Each operation loads the whole file again, so objects made one after
  // another see each other's changes.
  explicit FileStore(QString path) : path_(std::move(path)) {}

  bool exists() const { return QFileInfo::exists(path_); }

  ReadResult read(const QString& service, const QString& account) const {
    std::optional<QJsonObject> items = load();
    if (!items) return {Status::Unavailable, {}};
    // A missing service yields an empty object and a missing account an undefined value, so both,
    // like a value that is not text, end as NotFound.
    const QJsonValue value = items->value(service).toObject().value(account);
    if (!value.isString()) return {Status::NotFound, {}};
    // Secrets are kept as base64 because a JSON string cannot carry arbitrary bytes: the bytes
    // "abc" are stored as "YWJj".
    return {Status::Found, QByteArray::fromBase64(value.toString().toLatin1())};
  }

  bool save(const QString& service, const QString& account, const QByteArray& secret) const {
    std::optional<QJsonObject> items = load();
    if (!items) return false;
    QJsonObject accounts = items->value(service).toObject();
    accounts.insert(account, QString::fromLatin1(secret.toBase64()));
    // The accounts object is a copy, so the change takes effect only once it is put back. Other
    // services and accounts are written out again unchanged.
    items->insert(service, accounts);
    return store(*items);
  }

  Status remove(const QString& service, const AccountKey& account) const {
    std::optional<QJsonObject> items = load();
    if (!items) return Status::Unavailable;
    if (!items->contains(service)) return Status::NotFound;
    QJsonObject accounts = items->value(service).toObject();
    // No account means the whole service: emptying the object sends it into the branch below that
    // drops the service key.
    if (!account) {
      accounts = QJsonObject();
    } else {
      if (!accounts.contains(*account)) return Status::NotFound;
      accounts.remove(*account);
    }
    // A service without accounts is dropped rather than kept as an empty object. Removing the only
    // account of the only service thus leaves {}, which makes store delete the file, and exists()
    // is false afterwards.
    if (accounts.isEmpty()) {
      items->remove(service);
    } else {
      items->insert(service, accounts);
    }
    return store(*items) ? Status::Found : Status::Unavailable;
  }

 private:
  // The items; an empty object when there is no file, nothing when it cannot be trusted (an
  // unreadable or damaged file is never taken for an empty one, nor overwritten).
  std::optional<QJsonObject> load() const {
    QFile file(path_);
    // Lets the first save start from an empty object and create the file.
    if (!file.exists()) return QJsonObject();
    if (!file.open(QIODevice::ReadOnly)) {
      qWarning("Keychain: cannot read %s: %s", qPrintable(path_), qPrintable(file.errorString()));
      return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
      qWarning("Keychain: %s is damaged; leaving it untouched", qPrintable(path_));
      return std::nullopt;
    }
    return document.object();
  }

  bool store(const QJsonObject& items) const {
    if (items.isEmpty()) {
      if (!QFile::exists(path_) || QFile::remove(path_)) return true;
      qWarning("Keychain: cannot remove %s", qPrintable(path_));
      return false;
    }
    if (!ensureFolder()) return false;
    // Writes to a temporary file that replaces the real one in commit, so each return before that
    // leaves the old contents in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
      qWarning("Keychain: cannot write %s: %s", qPrintable(path_), qPrintable(file.errorString()));
      return false;
    }
    // Private before the first byte goes in; the rename keeps the mode.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
      qWarning("Keychain: cannot make %s private", qPrintable(path_));
      file.cancelWriting();
      return false;
    }
    // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
    // false.
    file.write(QJsonDocument(items).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
      qWarning("Keychain: cannot write %s: %s", qPrintable(path_), qPrintable(file.errorString()));
      return false;
    }
    return true;
  }

  // Makes the file's folder, private, when missing; a folder that exists is left as it is (the
  // path may name a file in a shared folder).
  bool ensureFolder() const {
    const QString folder = QFileInfo(path_).absolutePath();
    QDir dir;
    if (dir.exists(folder)) return true;
    // Parents get the default permissions; only the last folder is made private. A failure shows
    // up in the mkdir that follows, which needs the parent.
    dir.mkpath(QFileInfo(folder).absolutePath());
    // The owner's execute bit is needed to reach files inside the folder. The second exists check
    // accepts a folder that another process made in the meantime.
    if (!dir.mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
        !dir.exists(folder)) {
      qWarning("Keychain: cannot create %s", qPrintable(folder));
      return false;
    }
    return true;
  }

  QString path_;
};

// ---------------------------------------------------------------------------------------------
// Choosing the store (called with the mutex held).

Keychain::Backend chooseBackend(State& s) {
  if (s.backend) return *s.backend;
  // A path named here skips the bus altogether. The fallback flag stays false, since the file was
  // asked for and does not stand in for a service.
  const QString forcedFile = qEnvironmentVariable("DNMR_KEYCHAIN_FILE");
  if (!forcedFile.isEmpty()) {
    s.backend = Keychain::Backend::FileStore;
    s.filePath = forcedFile;
  } else if (busAnswersForSecrets() && defaultCollectionUsable()) {
    // The collection was tested only after the bus answered, because that test may create a
    // keyring and show a prompt. The default file is still recorded, for leftovers.
    s.backend = Keychain::Backend::SecretService;
    s.filePath = defaultFilePath();
  } else {
    // A service that cannot hold new items counts as none: every write would fail.
    s.backend = Keychain::Backend::FileStore;
    s.filePath = defaultFilePath();
    s.fallback = true;
    qWarning(
        "Keychain: the Secret Service is unavailable (no session bus, no org.freedesktop.secrets or no "
        "default collection); keeping passwords in the fallback file %s",
        qPrintable(s.filePath));
  }
  return *s.backend;
}

}  // namespace

Keychain::ReadResult Keychain::readPassword(const QString& service, const QString& account) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (chooseBackend(s) == Backend::FileStore) {
    ReadResult result = FileStore(s.filePath).read(service, account);
    result.fallback = s.fallback;
    return result;
  }

  ServicePtr secrets = connectService();
  if (!secrets) return {Status::Unavailable, {}};
  ReadResult result = serviceRead(secrets.get(), service, account);
  FileStore leftover(s.filePath);
  // Only a sure NotFound leads to the file. After Unavailable the service may hold a newer, locked
  // copy, and the old one from the file would wrongly take its place.
  if (result.status != Status::NotFound || !leftover.exists()) return result;

  // Stored while the service was down: hand it out and move it into the service.
  ReadResult old = leftover.read(service, account);
  // Saved to the service before it is removed from the file, so a failure between the two steps
  // leaves the secret in at least one store.
  if (old.status == Status::Found && serviceSave(secrets.get(), service, account, old.secret)) {
    if (leftover.remove(service, account) == Status::Unavailable)
      qWarning("Keychain: an item moved into the Secret Service stays in %s", qPrintable(s.filePath));
  }
  // Returned whether or not the move worked; after a failed save the item stays in the file and
  // the next read tries again.
  return old;
}

bool Keychain::savePassword(const QString& service, const QString& account, const QByteArray& secret) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (chooseBackend(s) == Backend::FileStore) return FileStore(s.filePath).save(service, account, secret);

  ServicePtr secrets = connectService();
  if (!secrets || !serviceSave(secrets.get(), service, account, secret)) return false;
  // A stale leftover copy would come back once the item is deleted from the service.
  FileStore leftover(s.filePath);
  if (leftover.exists() && leftover.remove(service, account) == Status::Unavailable)
    qWarning("Keychain: a stale copy of an item stays in %s", qPrintable(s.filePath));
  // A leftover that could not be removed does not fail the save: the secret is in the service,
  // which readPassword asks first.
  return true;
}

Keychain::Status Keychain::deletePassword(const QString& service, const QString& account) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (chooseBackend(s) == Backend::FileStore) return FileStore(s.filePath).remove(service, account);

  ServicePtr secrets = connectService();
  if (!secrets) return Status::Unavailable;
  Status result = serviceDelete(secrets.get(), service, account);
  // Stops before touching the leftover file, so a failed delete in the service does not remove the
  // file's copy.
  if (result == Status::Unavailable) return result;
  FileStore leftover(s.filePath);
  if (!leftover.exists()) return result;
  const Status old = leftover.remove(service, account);
  if (old == Status::Unavailable) return Status::Unavailable;  // it would come back on the next read
  // Found if either store held the item: NotFound from the service and Found from the file give
  // Found.
  return old == Status::Found ? Status::Found : result;
}

// Removes every account of the service from both stores. NotFound counts as success, because the
// aim is that nothing remains; only Unavailable gives false.
bool Keychain::purgeService(const QString& service) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (chooseBackend(s) == Backend::FileStore)
    return FileStore(s.filePath).remove(service, std::nullopt) != Status::Unavailable;

  ServicePtr secrets = connectService();
  if (!secrets || serviceDelete(secrets.get(), service, std::nullopt) == Status::Unavailable) return false;
  FileStore leftover(s.filePath);
  return !leftover.exists() || leftover.remove(service, std::nullopt) != Status::Unavailable;
}

QString Keychain::getServiceName() {
  const QString name = Bundle::stringForKey(QStringLiteral("K_KEYCHAIN_NAME"));
  // Only a null name falls back, giving "org.example.app.name" for the identifier
  // "org.example.app". Items are matched by service name, so changing either part leaves those
  // saved under the previous name unmatched.
  return stringWithFormat("%@.%@", Bundle::identifier(), name.isNull() ? QStringLiteral("name") : name);
}

QString Keychain::getOLDServiceName() {
  // The second part is fixed here, so the configured K_KEYCHAIN_NAME has no influence on this
  // name.
  return stringWithFormat("%@.%@", Bundle::identifier(), QStringLiteral("kBrisvaneServiceName"));
}

Keychain::Backend Keychain::backend() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Asking is enough to make the choice, so a first call may block on the bus or bring up the
  // prompt for a new keyring.
  return chooseBackend(s);
}

QString Keychain::fileStorePath() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Called for its effect on the State: the path is empty until a store has been chosen.
  chooseBackend(s);
  return s.filePath;
}

bool Keychain::secretServiceAnswers() {
  // Asks the bus anew on each call, without the mutex or the remembered choice, so the answer can
  // differ from what backend() reports.
  return busAnswersForSecrets();
}

void Keychain::useFileStoreForTesting(const QString& path) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // With a backend set, chooseBackend returns at once and consults neither the environment nor the
  // bus.
  s.backend = Backend::FileStore;
  s.filePath = path.isEmpty() ? defaultFilePath() : path;
  s.fallback = false;
}

void Keychain::useSecretServiceForTesting(const QString& leftoverFilePath) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Set without testing the bus or the default collection; if no service answers, the operations
  // report that themselves.
  s.backend = Backend::SecretService;
  s.filePath = leftoverFilePath.isEmpty() ? defaultFilePath() : leftoverFilePath;
  s.fallback = false;
}

void Keychain::resetForTesting() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The next operation chooses afresh and reads the environment variable again. Stored items are
  // not touched.
  s.backend.reset();
  s.filePath.clear();
  s.fallback = false;
}

}  // namespace platform
