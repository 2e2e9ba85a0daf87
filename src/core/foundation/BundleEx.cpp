#include "core/foundation/BundleEx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QReadWriteLock>
#include <memory>
#include <mutex>
#include <optional>

#include "core/foundation/Log.h"
#include "platform/Bundle.h"

namespace {

const QString kCompiledInRoot = QStringLiteral(":/i18n");
const QString kBrandedEdition = QStringLiteral("Tessalorne");
const QString kOverlayFolder = QStringLiteral("Tessalorne");
// Default value of the overlay lookup, so that a missing key can be told apart from a real text.
const QString kNotFoundSentinel = QStringLiteral("d_not_fund_result_key");
const QString kDevelopmentLanguage = QStringLiteral("en");

using Table = QHash<QString, QString>;
using TablePtr = std::shared_ptr<const Table>;

// Codes and table names become file names: only plain tag characters, so that a stored
// setting can never point a lookup outside the table folder.
bool isPlainName(const QString& name) {
  if (name.isEmpty() || name.size() > 64) return false;
  for (const QChar c : name) {
    const bool ok =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
    if (!ok) return false;
  }
  return true;
}

// Where a plural form other than "other" is kept in a table.
QString pluralFormKey(const QString& key, const QString& category) {
  return key + QChar(0x1F) + category;
}

// Adds a table file's texts; an unreadable file adds nothing.
void addTableFile(const QString& path, Table& into) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    DLogWarn("%s cannot read text table %@", __func__, path);
    return;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    DLogWarn("%s text table %@ is not a JSON object: %@", __func__, path, error.errorString());
    return;
  }
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (into.contains(it.key())) DLogWarn("%s key %@ stands in more than one table", __func__, it.key());
    // Files are read in name order: the last one wins.
    if (it.value().isString()) {
      into.insert(it.key(), it.value().toString());
      continue;
    }
    // A text with a count: its plural forms by category; the key alone gives the "other" form.
    const QJsonObject forms = it.value().toObject();
    if (!forms.value(QLatin1String("other")).isString()) continue;
    for (auto form = forms.begin(); form != forms.end(); ++form) {
      if (!form.value().isString()) continue;
      const bool other = form.key() == QLatin1String("other");
      into.insert(other ? it.key() : pluralFormKey(it.key(), form.key()), form.value().toString());
    }
  }
}

// A language folder's default table is every "*.json" table in it merged (one file per area, so
// areas add texts without touching each other's files); a named table is the one file of that
// name. A null pointer when the folder or file does not exist.
TablePtr readTable(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    const QStringList files = QDir(path).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) return nullptr;
    auto table = std::make_shared<Table>();
    for (const QString& file : files) addTableFile(path + QLatin1Char('/') + file, *table);
    return table;
  }
  if (!info.exists()) return nullptr;
  auto table = std::make_shared<Table>();
  addTableFile(path, *table);
  return table;
}

// Tables by file path, each read once and shared by every thread; missing files are remembered too.
class TableCache {
 public:
  TablePtr table(const QString& path) {
    {
      QReadLocker reader(&lock_);
      const auto it = tables_.constFind(path);
      if (it != tables_.constEnd()) return *it;
    }
    QWriteLocker writer(&lock_);
    const auto it = tables_.constFind(path);
    if (it != tables_.constEnd()) return *it;
    TablePtr loaded = readTable(path);
    tables_.insert(path, loaded);
    return loaded;
  }

 private:
  QReadWriteLock lock_;
  QHash<QString, TablePtr> tables_;
};

TableCache& tableCache() {
  static TableCache cache;
  return cache;
}

// One language of one table folder (the stand-in for a language bundle).
struct LanguageSource {
  QString folder;
  QString code;

  QString path(const QString& table) const {
    const QString languageFolder = folder + QLatin1Char('/') + code;
    return table.isEmpty() ? languageFolder : languageFolder + QLatin1Char('/') + table + QStringLiteral(".json");
  }
  // The language exists when its default table does.
  bool exists() const { return tableCache().table(path(QString())) != nullptr; }

  QString lookup(const QString& key, const QString& value, const QString& table) const {
    if (table.isEmpty() || isPlainName(table)) {
      const TablePtr texts = tableCache().table(path(table));
      if (texts) {
        const auto it = texts->constFind(key);
        if (it != texts->constEnd()) return *it;
      }
    }
    return value.isEmpty() ? key : value;
  }
};

struct State {
  std::mutex mutex;
  QString root = kCompiledInRoot;
  std::optional<LanguageSource> language;
  std::optional<LanguageSource> overlay;
};

State& state() {
  static State instance;
  return instance;
}

// Our code for a locale, or an empty text for languages we have no tables for.
QString codeForLocale(const QLocale& locale) {
  switch (locale.language()) {
    case QLocale::English:
      return QStringLiteral("en");
    case QLocale::Vietnamese:
      return QStringLiteral("vi");
    case QLocale::Thai:
      return QStringLiteral("th");
    case QLocale::Japanese:
      return QStringLiteral("ja");
    case QLocale::Burmese:
      return QStringLiteral("my");
    case QLocale::Chinese: {
      if (locale.script() == QLocale::TraditionalHanScript) return QStringLiteral("zh-Hant");
      if (locale.script() == QLocale::SimplifiedHanScript) return QStringLiteral("zh-Hans");
      const QLocale::Territory territory = locale.territory();
      const bool traditional =
          territory == QLocale::Taiwan || territory == QLocale::HongKong || territory == QLocale::Macao;
      return traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
    }
    default:
      return QString();
  }
}

// The system's own choice: the first of the locale's interface languages we have a table for,
// else the development language.
QString systemLanguageCode(const QString& root) {
  for (const QString& tag : QLocale().uiLanguages()) {
    const QString code = codeForLocale(QLocale(tag));
    if (!code.isEmpty() && LanguageSource{root, code}.exists()) return code;
  }
  return kDevelopmentLanguage;
}

}  // namespace

void BundleEx::setLanguage(const QString& code) {
  const QString edition = bv_languageSET();
  State& s = state();
  // Start-up calls this once on the main queue; the lock only keeps a stray later call from
  // tearing a concurrent lookup.
  std::lock_guard<std::mutex> guard(s.mutex);

  std::optional<LanguageSource> language;
  if (isPlainName(code)) {
    LanguageSource candidate{s.root, code};
    if (candidate.exists()) language = candidate;
  }
  s.language = language;
  if (!language) DLogDebug("%s no text tables for %@, using the system language", __func__, code);

  if (edition == kBrandedEdition && isPlainName(code)) {
    LanguageSource candidate{s.root + QLatin1Char('/') + kOverlayFolder, code};
    if (candidate.exists()) s.overlay = candidate;
  }
}

QString BundleEx::bv_languageSET() {
  const QString edition = platform::Bundle::stringForKey(QStringLiteral("LANGUAGE_SET"));
  return edition.isNull() ? QString(QLatin1String("")) : edition;
}

QLocale BundleEx::localeInEffect() {
  return QLocale(languageInEffect());
}

QString BundleEx::languageInEffect() {
  QString root;
  std::optional<LanguageSource> language;
  {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    root = s.root;
    language = s.language;
  }
  return language ? language->code : systemLanguageCode(root);
}

QString BundleEx::pluralCategory(const QString& code, qint64 count) {
  // Of our languages only English tells one from many; the others write every count alike.
  if (code == QLatin1String("en") || code.startsWith(QLatin1String("en-"))) {
    return count == 1 ? QStringLiteral("one") : QStringLiteral("other");
  }
  return QStringLiteral("other");
}

QString BundleEx::localizedPluralForKey(const QString& key, qint64 count, const QString& table) {
  const QString category = pluralCategory(languageInEffect(), count);
  if (category != QLatin1String("other")) {
    const QString text = localizedStringForKey(pluralFormKey(key, category), kNotFoundSentinel, table);
    if (text != kNotFoundSentinel) return text;
  }
  return localizedStringForKey(key, QString(), table);
}

QString BundleEx::localizedStringForKey(const QString& key, const QString& value, const QString& table) {
  QString root;
  std::optional<LanguageSource> language;
  std::optional<LanguageSource> overlay;
  {
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    root = s.root;
    language = s.language;
    overlay = s.overlay;
  }
  if (overlay) {
    QString text = overlay->lookup(key, kNotFoundSentinel, table);
    if (text != kNotFoundSentinel) return text;
  }
  if (language) return language->lookup(key, value, table);
  // Also the state before the first setLanguage: nothing attached yet.
  return LanguageSource{root, systemLanguageCode(root)}.lookup(key, value, table);
}

void BundleEx::setResourceRootForTesting(const QString& dir) {
  State& s = state();
  std::lock_guard<std::mutex> guard(s.mutex);
  s.root = dir.isEmpty() ? kCompiledInRoot : dir;
  s.language.reset();
  s.overlay.reset();
}
