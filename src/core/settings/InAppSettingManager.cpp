/*
 * Turns raw user-defaults entries into typed settings, supplying a fallback wherever a key has no
 * value. Plain switches go through one helper, while the numeric getters make the same presence
 * check themselves. The interface language is resolved by matching a preferred-language list
 * against a fixed table, and the language index is derived from that result. The new-version check
 * compares the stored version text with the running one, and storing the running version ends the
 * notice until a higher version runs.
 */
#include "core/settings/InAppSettingManager.h"

#include <QLocale>
#include <QStringList>

#include "core/foundation/BundleEx.h"
#include "core/foundation/DetectUtil.h"
#include "platform/UserDefaults.h"

namespace {

platform::UserDefaults& defaults() {
  return platform::UserDefaults::standard();
}

// The presence test comes first so that a stored false stays distinct from a key never written;
// without it, switches that default to true could not tell the two apart.
bool boolOr(const char* key, bool fallback) {
  const QString k = QString::fromLatin1(key);
  if (!defaults().objectForKey(k).isValid()) {
    return fallback;
  }
  return defaults().boolForKey(k);
}

QVariantMap languageEntry(const char* code, const QString& name) {
  return QVariantMap{{QStringLiteral("code"), QString::fromLatin1(code)}, {QStringLiteral("name"), name}};
}

// Version texts compared the way people read them: runs of digits by value ("1.10" > "1.9"),
// everything else character by character.
int compareNumerically(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype ie = i;
      qsizetype je = j;
      while (ie < a.size() && a[ie].isDigit()) ++ie;
      while (je < b.size() && b[je].isDigit()) ++je;
      // Compare without converting, so that long runs cannot overflow.
      QStringView da = QStringView(a).mid(i, ie - i);
      QStringView db = QStringView(b).mid(j, je - j);
      while (da.size() > 1 && da.front() == u'0') da = da.mid(1);
      while (db.size() > 1 && db.front() == u'0') db = db.mid(1);
      // With leading zeros gone, the longer run is the larger number, and runs of equal length
      // order correctly as text. "007" and "7" both become "7" and count as equal.
      if (da.size() != db.size()) {
        return da.size() < db.size() ? -1 : 1;
      }
      const int c = da.compare(db);
      if (c != 0) {
        return c < 0 ? -1 : 1;
      }
      // Both indexes jump past their whole runs, which may differ in length when one had leading
      // zeros.
      i = ie;
      j = je;
      continue;
    }
    if (a[i] != b[j]) {
      return a[i] < b[j] ? -1 : 1;
    }
    ++i;
    ++j;
  }
  // One text is a prefix of the other up to here, so the one with something left ranks higher:
  // "1.2" is below "1.2.0".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

int InAppSettingManager::getAppFontSize() {
  const QString key = QString::fromLatin1(kAppFontSizeValue);
  if (!defaults().objectForKey(key).isValid()) {
    return kDefaultAppFontSize;
  }
  return static_cast<int>(defaults().integerForKey(key));
}

void InAppSettingManager::setAppFontSize(int size) {
  defaults().setInteger(size, QString::fromLatin1(kAppFontSizeValue));
  defaults().synchronize();
}

QString InAppSettingManager::getAppFontSizeString(int size) {
  // The cases are offsets from 15, the smallest named size: the default 17 gives 2 and so the
  // large label, and 23 gives 8.
  switch (size - 15) {
    case 0:
      return foundation::localized(QStringLiteral("msg_font_size_medium"));
    case 2:
      return foundation::localized(QStringLiteral("msg_font_size_large"));
    case 4:
      return foundation::localized(QStringLiteral("msg_font_size_xlarge"));
    case 8:
      return foundation::localized(QStringLiteral("msg_font_size_xxlarge"));
    default:
      return QStringLiteral("");
  }
}

bool InAppSettingManager::getEnterToSend() {
  return boolOr(kEnterToSend, true);
}

void InAppSettingManager::setEnterToSend(bool value) {
  defaults().setBool(value, QString::fromLatin1(kEnterToSend));
}

bool InAppSettingManager::getShowLinkPreview() {
  return boolOr(kShowLinkPreview, false);
}

void InAppSettingManager::setShowLinkPreview(bool value) {
  defaults().setBool(value, QString::fromLatin1(kShowLinkPreview));
  defaults().synchronize();
}

bool InAppSettingManager::getSuggestSticker() {
  return boolOr(kSuggestStickerPreview, true);
}

void InAppSettingManager::setSuggestSticker(bool value) {
  defaults().setBool(value, QString::fromLatin1(kSuggestStickerPreview));
  defaults().synchronize();
}

bool InAppSettingManager::showPostList() {
  // Closed until the user opens it: an open panel widens or squeezes every chat it shows in.
  return boolOr(kShowPostList, false);
}

void InAppSettingManager::setShowPostList(bool value) {
  defaults().setBool(value, QString::fromLatin1(kShowPostList));
}

qint64 InAppSettingManager::getDefaultDeleteMsgCountTime() {
  const QString key = QString::fromLatin1(kSelfDestructionCountTime);
  if (!defaults().objectForKey(key).isValid()) {
    return kDefaultDeleteMsgCountTime;
  }
  return defaults().integerForKey(key);
}

void InAppSettingManager::setDefaultDeleteMsgCountTime(qint64 seconds) {
  defaults().setInteger(seconds, QString::fromLatin1(kSelfDestructionCountTime));
  defaults().synchronize();
}

bool InAppSettingManager::getMobilePushMuteState() {
  return boolOr(kMobilePushMute, false);
}

void InAppSettingManager::setMobilePushMute(bool value) {
  defaults().setBool(value, QString::fromLatin1(kMobilePushMute));
  defaults().synchronize();
}

// Goes through the setter, so the value false is stored explicitly rather than the key being
// removed.
void InAppSettingManager::useDefaultSettings() {
  setMobilePushMute(false);
}

// Built once on first call and shared by reference. The order matters: the first entry is the
// fallback language, and lookup stops at the first matching code.
const QVariantList& InAppSettingManager::languageTable() {
  static const QVariantList table{
      languageEntry("en", QStringLiteral("English")),       languageEntry("zh-Hant", QStringLiteral("繁體中文")),
      languageEntry("zh-Hans", QStringLiteral("简体中文")), languageEntry("vi", QStringLiteral("Tiếng Việt")),
      languageEntry("th", QStringLiteral("ภาษาไทย")),       languageEntry("ja", QStringLiteral("日本語")),
      languageEntry("my", QStringLiteral("မြန်မာစာ")),
  };
  return table;
}

QVariantMap InAppSettingManager::getUseSetCurrentLanguage() {
  const QString key = QString::fromLatin1(kAppleLanguages);
  QStringList preferred;
  // A stored list replaces the system's languages entirely; if it is stored but empty, the system
  // is not asked and the first table entry is returned.
  if (defaults().objectForKey(key).isValid()) {
    for (const QVariant& v : defaults().arrayForKey(key)) {
      preferred << v.toString();
    }
  } else {
    preferred = QLocale::system().uiLanguages();
  }
  if (!preferred.isEmpty()) {
    const QString first = preferred.first();
    for (const QVariant& entry : languageTable()) {
      const QVariantMap map = entry.toMap();
      // Prefix matching accepts region suffixes: "zh-Hant-TW" starts with "zh-Hant" and picks that
      // entry. Only the first preference is tried, so later ones never influence the result.
      if (first.startsWith(map.value(QStringLiteral("code")).toString())) {
        return map;
      }
    }
  }
  return languageTable().first().toMap();
}

int InAppSettingManager::getLocaleLanguage() {
  static const QStringList codes{QStringLiteral("en"), QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans"),
                                 QStringLiteral("vi"), QStringLiteral("th"),      QStringLiteral("ja")};
  // The position in this list is the returned number, so reordering it changes what callers
  // receive. The table's "my" is not listed, so indexOf gives -1 and the result is 0, the same as
  // English.
  const qsizetype index = codes.indexOf(getUseSetCurrentLanguage().value(QStringLiteral("code")).toString());
  return index < 0 ? 0 : static_cast<int>(index);
}

bool InAppSettingManager::checkIsInChina() {
  // Depends on the system's territory alone; the interface language chosen in the application has
  // no effect.
  return QLocale::system().territory() == QLocale::China;
}

bool InAppSettingManager::needShowNewVersionInfo() {
  const QString last = defaults().stringForKey(QString::fromLatin1(kLastAppVersion));
  if (last.isNull()) {
    return true;
  }
  // Strictly lower, so an equal version, or a stored one higher than the running one after a
  // downgrade, shows nothing.
  return compareNumerically(last, DetectUtil::appVersion()) < 0;
}

void InAppSettingManager::setAvoidShowNewVersionInfo() {
  defaults().setObject(DetectUtil::appVersion(), QString::fromLatin1(kLastAppVersion));
  defaults().synchronize();
}
