/*
 * Reads the app's version and build from the bundle and reduces the system's version text to three
 * numbers.
 */
#include "core/foundation/DetectUtil.h"

#include <QStringList>
#include <QSysInfo>

#include "platform/Bundle.h"
#include "platform/Format.h"

namespace foundation {

// Missing parts stay 0: "14.5" gives "14.5.0", and "6.1.0-18-amd64" gives "6.1.0". Text that is
// empty or does not start with a digit gives a null string, which callers use to tell failure from
// a real version.
QString threePartVersion(const QString& version) {
  const QString text = version.trimmed();
  if (text.isEmpty() || !text.front().isDigit()) return QString();
  const QStringList parts = text.split(QLatin1Char('.'));
  long numbers[3] = {0, 0, 0};
  for (int i = 0; i < 3 && i < parts.size(); ++i) {
    qsizetype digits = 0;
    while (digits < parts[i].size() && parts[i][digits].isDigit()) ++digits;
    if (digits == 0) break;  // "12.rc1": the parts from here on are not numbers
    // toLong() returns 0 when the digits do not fit a long.
    numbers[i] = parts[i].left(digits).toLong();
    if (digits < parts[i].size()) break;  // "0-18-amd64": the rest is a suffix, not more parts
  }
  return platform::stringWithFormat("%ld.%ld.%ld", numbers[0], numbers[1], numbers[2]);
}

}  // namespace foundation

QString DetectUtil::appVersion() {
  return platform::Bundle::stringForKey(QStringLiteral("CFBundleShortVersionString"));
}

QString DetectUtil::build() {
  return platform::Bundle::stringForKey(QStringLiteral("CFBundleVersion"));
}

QString DetectUtil::osxVersion() {
  QString version = foundation::threePartVersion(QSysInfo::productVersion());
  // The kernel version is consulted only when the product version does not start with a number.
  if (version.isNull()) version = foundation::threePartVersion(QSysInfo::kernelVersion());
  return version.isNull() ? QStringLiteral("0.0.0") : version;
}
