/*
 * Keeps named sets of settings in memory, each backed by one file, and writes changes back in the
 * background. Readers copy a value out under the state's mutex and convert it leniently. Changes
 * go through update(), which raises a version number and queues a write task; that task,
 * synchronize() and the exit hooks all end in State::flush(), which writes only when the file lags
 * behind. Objects from suite() are shared and live until the process ends, while openAt() hands
 * over one the caller owns.
 */
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Numbers.h"

namespace platform {

namespace {

// File layout: magic, format version, then the QVariantMap of the suite in QDataStream form.
constexpr quint32 kMagic = 0x444E5544;  // "DNUD"
// readFile() accepts only this exact number. Raising it without also reading the old one makes
// existing files count as damaged, and they are then moved aside.
constexpr quint32 kFormatVersion = 1;
// Reader and writer must set the same stream version, since QDataStream encodes some types
// differently from one version to the next.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
const QString kFileSuffix = QStringLiteral(".defaults");

// In Qt 6 a variant holding a null QString or QByteArray is not itself null, so both are asked
// directly. An empty text that is not null counts as a value and is stored.
bool isNil(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return true;
  const int type = value.typeId();
  if (type == QMetaType::QString) return value.toString().isNull();
  if (type == QMetaType::QByteArray) return value.toByteArray().isNull();
  return false;
}

// Only values the file format keeps exactly; anything else would make the whole suite unwritable.
bool isPropertyListValue(const QVariant& value) {
  // Lists and maps are checked to any depth, so one unsuitable item refuses the whole value. An
  // invalid variant inside a list is such an item; an empty list or map passes.
  const int type = value.typeId();
  if (isNumber(value)) return true;
  switch (type) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDateTime:
    case QMetaType::QStringList:
      return true;
    case QMetaType::QVariantList: {
      const QVariantList list = value.toList();
      for (const QVariant& item : list)
        if (!isPropertyListValue(item)) return false;
      return true;
    }
    case QMetaType::QVariantMap: {
      const QVariantMap map = value.toMap();
      for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!isPropertyListValue(it.value())) return false;
      return true;
    }
    default:
      return false;
  }
}

// Clamps where checkedInt64() would give none: 1e30 becomes the largest qint64, -1e30 the
// smallest, NaN 0, and -12.9 becomes -12.
qint64 truncatedInteger(double value) {
  if (std::isnan(value)) return 0;
  // As a double this literal rounds up to 2^63, so every value that passes the test fits the cast
  // below.
  if (value >= 9223372036854775807.0) return std::numeric_limits<qint64>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(value);
}

bool isFloatingType(int typeId) {
  return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

enum class LoadResult { Missing, Loaded, Damaged };

// Sets *values only for Loaded and *problem only for Damaged. A file that exists but cannot be
// opened counts as Damaged, not Missing.
LoadResult readFile(const QString& path, QVariantMap* values, QString* problem) {
  QFile file(path);
  if (!file.exists()) return LoadResult::Missing;
  if (!file.open(QIODevice::ReadOnly)) {
    *problem = file.errorString();
    return LoadResult::Damaged;
  }
  QDataStream in(&file);
  in.setVersion(kStreamVersion);
  quint32 magic = 0;
  quint32 version = 0;
  in >> magic >> version;
  if (in.status() != QDataStream::Ok || magic != kMagic) {
    *problem = QStringLiteral("not a settings file");
    return LoadResult::Damaged;
  }
  if (version != kFormatVersion) {
    *problem = QStringLiteral("unknown format version %1").arg(version);
    return LoadResult::Damaged;
  }
  QVariantMap map;
  in >> map;
  if (in.status() != QDataStream::Ok) {
    *problem = QStringLiteral("truncated or damaged contents");
    return LoadResult::Damaged;
  }
  // Leftover bytes mean that the map read above is not the whole content, so the file is not taken
  // as valid.
  if (!file.atEnd()) {
    *problem = QStringLiteral("unexpected bytes after the contents");
    return LoadResult::Damaged;
  }
  *values = map;
  return LoadResult::Loaded;
}

bool writeFile(const QString& path, const QVariantMap& values, QString* problem) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    *problem = QStringLiteral("cannot create the folder");
    return false;
  }
  // QSaveFile writes a temporary file and renames it over the old one only once complete.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    *problem = file.errorString();
    return false;
  }
  // Set before any value is written, so that the contents are readable by the owner alone.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QDataStream out(&file);
  out.setVersion(kStreamVersion);
  out << kMagic << kFormatVersion << values;
  if (out.status() != QDataStream::Ok) {
    file.cancelWriting();  // the temporary file goes, the old file stays
    *problem = QStringLiteral("cannot serialise the values");
    return false;
  }
  if (!file.commit()) {
    *problem = file.errorString();
    return false;
  }
  return true;
}

// Moves a damaged file out of the way so that the next write does not destroy it.
bool setAside(const QString& path) {
  QString target = path + QStringLiteral(".corrupt");
  // Takes the first free name: ".corrupt", then ".corrupt.1", ".corrupt.2" and so on, so earlier
  // kept files are not replaced.
  for (int n = 1; QFileInfo::exists(target); ++n) target = path + QStringLiteral(".corrupt.") + QString::number(n);
  if (!QFile::rename(path, target)) return false;
  qWarning("UserDefaults: kept the unreadable file as %s", qUtf8Printable(target));
  return true;
}

// Suite names become file names: percent-encoding keeps "/" and ".." from leaving the folder.
QString encodedName(const QString& name) {
  return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString bundleIdentifier() {
  QString identifier = Bundle::identifier();
  if (identifier.isEmpty()) {
    qWarning("UserDefaults: the bundle has no identifier; using \"default\"");
    identifier = QStringLiteral("default");
  }
  return identifier;
}

// With the identifier "app" and the suite "a/b" the path ends in "app/a%2Fb.defaults".
QString suitePath(const QString& identifier, const QString& suiteName) {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
         encodedName(identifier) + QLatin1Char('/') + encodedName(suiteName) + kFileSuffix;
}

}  // namespace

// Held through a shared_ptr apart from UserDefaults, so that a queued write can outlive the object
// that queued it. Where both mutexes are needed, writeMutex is taken first.
struct UserDefaults::State {
  QString path;

  mutable std::mutex mutex;  // guards everything below
  QVariantMap values;
  quint64 version = 0;       // bumped by every change
  quint64 savedVersion = 0;  // the version the file holds
  bool writeScheduled = false;
  bool writable = true;  // false when a damaged file could not be set aside

  std::mutex writeMutex;  // one write at a time, snapshots taken in order

  void load() {
    QString problem;
    QVariantMap loaded;
    // A missing file leaves the map empty and is no problem: the first start looks like an empty
    // suite.
    if (readFile(path, &loaded, &problem) != LoadResult::Damaged) {
      values = loaded;
      return;
    }
    qWarning("UserDefaults: cannot read %s (%s); starting empty", qUtf8Printable(path), qUtf8Printable(problem));
    if (!setAside(path)) {
      qWarning("UserDefaults: cannot move %s aside; changes to it will not be saved", qUtf8Printable(path));
      writable = false;
    }
  }

  bool flush() {
    // Held for the whole write. Without it an older snapshot could be written after a newer one
    // and replace it.
    std::lock_guard<std::mutex> writeLock(writeMutex);
    QVariantMap snapshot;
    quint64 snapshotVersion = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Tested before writable, so a suite that cannot be saved still reports success while it has
      // no changes.
      if (version == savedVersion) return true;
      if (!writable) return false;
      // The copy lets the slow file work run without the mutex, so readers and writers of settings
      // do not wait for the disk.
      snapshot = values;
      snapshotVersion = version;
    }
    QString problem;
    if (!writeFile(path, snapshot, &problem)) {
      qWarning("UserDefaults: cannot write %s (%s)", qUtf8Printable(path), qUtf8Printable(problem));
      return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Records the version that was written, not the current one. If version 5 was copied and a
    // change made it 6 meanwhile, savedVersion becomes 5 and the next flush writes again.
    savedVersion = snapshotVersion;
    return true;
  }
};

namespace {

// The process-wide suites, never destroyed: they are written out by the exit hooks instead, so
// that no write depends on the order in which static objects go away.
struct Registry {
  std::mutex mutex;
  std::map<QString, UserDefaults*> byPath;
};

void synchronizeEverySuite();

Registry& registry() {
  static Registry* const instance = [] {
    // Written however the program ends: normally, or by quick_exit past the statics' teardown.
    std::atexit(synchronizeEverySuite);
    std::at_quick_exit(synchronizeEverySuite);
    return new Registry();
  }();
  return *instance;
}

void synchronizeEverySuite() {
  std::vector<UserDefaults*> all;
  {
    Registry& r = registry();
    // The lock covers only the copying of the pointers, so suite() is not held up by the writes.
    // The pointers stay valid because registered suites are never deleted.
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& [path, defaults] : r.byPath) all.push_back(defaults);
  }
  for (UserDefaults* defaults : all) defaults->synchronize();
}

// Also write when the event loop ends, while every other part of the program is still alive.
void hookApplicationQuit() {
  static std::atomic<bool> hooked{false};
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object the flag stays false, so a later suite() call can still make the
  // connection. After that it is made only once.
  if (!app || hooked.exchange(true)) return;
  QObject::connect(
      app, &QCoreApplication::aboutToQuit, app, [] { synchronizeEverySuite(); }, Qt::DirectConnection);
}

}  // namespace

void UserDefaults::synchronizeAll() {
  synchronizeEverySuite();
}

// The empty name stands for the bundle identifier, so suite() called with that identifier returns
// this same object.
UserDefaults& UserDefaults::standard() {
  return suite(QString());
}

UserDefaults& UserDefaults::suite(const QString& name) {
  const QString identifier = bundleIdentifier();
  const QString path = suitePath(identifier, name.isEmpty() ? identifier : name);
  hookApplicationQuit();
  Registry& r = registry();
  // Held while a new suite loads its file, so two threads asking for the same path get one object
  // and the file is read once.
  std::lock_guard<std::mutex> lock(r.mutex);
  UserDefaults*& defaults = r.byPath[path];
  if (!defaults) defaults = new UserDefaults(path);
  return *defaults;
}

// The object is not entered in the registry, so the exit hooks do not reach it; its destructor
// writes what is left.
std::unique_ptr<UserDefaults> UserDefaults::openAt(const QString& filePath) {
  return std::unique_ptr<UserDefaults>(new UserDefaults(filePath));
}

UserDefaults::UserDefaults(const QString& filePath)
    : state_(std::make_shared<State>()), writeQueue_(DispatchQueue::create(QStringLiteral("platform.UserDefaults"))) {
  state_->path = filePath;
  // Runs without the mutex, since no other thread can know this object yet.
  state_->load();
}

UserDefaults::~UserDefaults() {
  // Writes pending changes on this thread. A task still queued then finds the state gone or
  // nothing left to write.
  synchronize();
}

QString UserDefaults::filePath() const {
  return state_->path;
}

QVariant UserDefaults::objectForKey(const QString& key) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->values.value(key);
}

QString UserDefaults::stringForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  const int type = value.typeId();
  if (type == QMetaType::QString) return value.toString();
  // Booleans are handled before other numbers because QVariant would turn them into "true" and
  // "false".
  if (type == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  if (isNumber(value)) return value.toString();
  return QString();
}

qint64 UserDefaults::integerForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  const int type = value.typeId();
  // Truncated here because QVariant's own conversion rounds: 12.9 must give 12, not 13.
  if (isFloatingType(type)) return truncatedInteger(value.toDouble());
  if (isNumber(value)) return value.toLongLong();
  if (type == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    if (ok) return integer;
    // Reached for texts that are no qint64: "12.7" gives 12, and an integer too large for 64 bits
    // is clamped.
    const double real = text.toDouble(&ok);
    return ok ? truncatedInteger(real) : 0;
  }
  return 0;
}

double UserDefaults::doubleForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  const int type = value.typeId();
  if (isNumber(value)) return value.toDouble();
  if (type == QMetaType::QString) {
    bool ok = false;
    const double real = value.toString().trimmed().toDouble(&ok);
    return ok ? real : 0.0;
  }
  return 0.0;
}

// Numbers are true unless zero, so 0.5 is true. Of the texts, "yes", "true" in any case and
// non-zero numbers such as "1" are true; "no", "0.0" and the rest are false.
bool UserDefaults::boolForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  const int type = value.typeId();
  if (type == QMetaType::Bool) return value.toBool();
  if (isNumber(value)) return value.toDouble() != 0.0;
  if (type == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0 ||
        text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
      return true;
    bool ok = false;
    const double real = text.toDouble(&ok);
    return ok && real != 0.0;
  }
  return false;
}

QByteArray UserDefaults::dataForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  const int type = value.typeId();
  return type == QMetaType::QVariantList || type == QMetaType::QStringList ? value.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const {
  const QVariant value = objectForKey(key);
  return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// True means that the change is held in memory, not that it is on disk. A null value removes the
// key and succeeds even if the key was absent.
bool UserDefaults::setObject(const QVariant& value, const QString& key) {
  if (isNil(value)) {
    removeObjectForKey(key);
    return true;
  }
  if (!isPropertyListValue(value)) {
    qWarning("UserDefaults: refused a value of type %s for key %s", value.metaType().name(), qUtf8Printable(key));
    return false;
  }
  update([&](QVariantMap& values) {
    values.insert(key, value);
    return true;
  });
  return true;
}

void UserDefaults::removeObjectForKey(const QString& key) {
  // Removing an absent key returns false to update(), so it causes no write.
  update([&](QVariantMap& values) { return values.remove(key) > 0; });
}

QVariantMap UserDefaults::dictionaryRepresentation() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->values;
}

void UserDefaults::reset() {
  // Always reports a change, so a write is due even if the map was already empty.
  update([](QVariantMap& values) {
    values.clear();
    return true;
  });
}

void UserDefaults::removePersistentDomainForName(const QString& name) {
  // Empties the shared object in place, so references to it stay valid. The file is not deleted
  // but later written with an empty map.
  suite(name).reset();
}

bool UserDefaults::synchronize() {
  return state_->flush();
}

// The change runs with the state's mutex held, so it must not call other methods of this object,
// which would lock it again. It returns false when it altered nothing.
void UserDefaults::update(const std::function<bool(QVariantMap&)>& change) {
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (!change(state_->values)) return;
    ++state_->version;
    schedule = !state_->writeScheduled;
    state_->writeScheduled = true;
  }
  if (!schedule) return;
  // Changes made until the task starts share its write; later ones schedule the next.
  writeQueue_->async([weak = std::weak_ptr<State>(state_)] {
    // The task holds only a weak pointer, so it does not keep a closed object's state alive.
    const std::shared_ptr<State> state = weak.lock();
    if (!state) return;
    {
      std::lock_guard<std::mutex> lock(state->mutex);
      // Cleared before the flush, not after. A change made once the snapshot is taken then queues
      // its own write; with the flag still set it would stay unsaved until something else wrote.
      // At worst an extra task finds nothing to do.
      state->writeScheduled = false;
    }
    state->flush();
  });
}

}  // namespace platform
