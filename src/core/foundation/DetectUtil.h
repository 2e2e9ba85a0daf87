#pragma once
// Which version of the program and of the operating system is running; the service client sends
// these in its default headers and the settings pages show them.
#include <QString>

class DetectUtil {
 public:
  // The marketing version, bundle value "CFBundleShortVersionString"; null when missing.
  static QString appVersion();
  // The build number, bundle value "CFBundleVersion"; null when missing.
  static QString build();
  // The running system's version as "major.minor.patch". On Linux this is the distribution's
  // version (os-release VERSION_ID, e.g. "12" gives "12.0.0"), or the kernel's when the
  // distribution names none (rolling releases), so the value always carries three numbers.
  static QString osxVersion();
};

namespace foundation {
// The first three dot-separated numbers of a version text as "%ld.%ld.%ld": missing parts count
// 0 ("14.5" gives "14.5.0"), each part is read up to its first non-digit ("6.1.0-18-amd64" gives
// "6.1.0"). Nothing (a null QString) when the text does not start with a number.
QString threePartVersion(const QString& version);
}  // namespace foundation
