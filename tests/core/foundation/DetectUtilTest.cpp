/*
 * Checks version texts from the bundle configuration, from a parser that reduces a version string
 * to three numbers, and from the running system. The bundle tests swap the process-wide
 * configuration for a temporary JSON file through a scope object, which must outlive the reads
 * that depend on it. The system test passes Qt's product version through the same parser to work
 * out what to expect.
 */
#include "core/foundation/DetectUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include "common/TestSupport.h"
#include "platform/Bundle.h"

namespace {

// Points the bundle at a configuration file for one test, and back at the built-in one after.
class BundleConfigScope {
 public:
  // A constructor cannot use gtest's fatal assertions, so success is kept in ok_ and each test
  // asserts ok() before reading versions.
  explicit BundleConfigScope(const QByteArray& json) {
    const QString path = testsupport::freshDir(QStringLiteral("bundle")) + QStringLiteral("/bundle.json");
    QFile file(path);
    // A short write counts as failure, and the override below is skipped when the file is
    // incomplete.
    ok_ = file.open(QIODevice::WriteOnly) && file.write(json) == json.size();
    file.close();
    ok_ = ok_ && platform::Bundle::overrideConfigurationFile(path);
  }
  // Also runs when an ASSERT leaves the test early.
  ~BundleConfigScope() { platform::Bundle::overrideConfigurationFile(QString()); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace

TEST(DetectUtil, VersionsComeFromTheBundle) {
  {
    BundleConfigScope config(R"({"CFBundleIdentifier": "com.example.detect",
                                 "CFBundleShortVersionString": "3.14.2", "CFBundleVersion": "20240611"})");
    ASSERT_TRUE(config.ok());
    EXPECT_EQ(DetectUtil::appVersion(), QStringLiteral("3.14.2"));
    EXPECT_EQ(DetectUtil::build(), QStringLiteral("20240611"));
  }
  {
    // Without the version keys both results must be null, with nothing left over from the previous
    // configuration.
    BundleConfigScope config(R"({"CFBundleIdentifier": "com.example.detect"})");
    ASSERT_TRUE(config.ok());
    EXPECT_TRUE(DetectUtil::appVersion().isNull());
    EXPECT_TRUE(DetectUtil::build().isNull());
  }
}

TEST(DetectUtil, ThreePartVersionFillsMissingPartsAndDropsSuffixes) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: not a version
  };
  // Parts are read as numbers, so "22.04" loses its leading zero and becomes "22.4.0". Reading
  // stops at the first part without leading digits: "12.rc1" keeps 12 and fills in two zeros.
  const Case cases[] = {
      {"14.5", "14.5.0"},
      {"12", "12.0.0"},
      {"14.5.1", "14.5.1"},
      {"1.2.3.4", "1.2.3"},
      {"22.04", "22.4.0"},
      {"6.1.0-18-amd64", "6.1.0"},
      {"6.18.44-fc-v2633", "6.18.44"},
      {"5.10-rc3", "5.10.0"},
      {"12.rc1", "12.0.0"},
      {" 13 ", "13.0.0"},
      {"unknown", nullptr},
      {"", nullptr},
      {"v14.5", nullptr},
  };
  for (const Case& c : cases) {
    const QString result = foundation::threePartVersion(QString::fromUtf8(c.text));
    if (c.expected) {
      EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.text;
    } else {
      EXPECT_TRUE(result.isNull()) << c.text << " gave " << result.toStdString();
    }
  }
}

TEST(DetectUtil, OsVersionIsThreeNumbersOfTheRunningSystem) {
  const QString version = DetectUtil::osxVersion();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch())
      << version.toStdString();
  // Where the distribution names a version (Debian "12"), that one is reported, not the kernel's.
  const QString distribution = foundation::threePartVersion(QSysInfo::productVersion());
  // A system whose product version has no leading number gives null here, and then only the
  // three-number shape is checked.
  if (!distribution.isNull()) {
    EXPECT_EQ(version, distribution);
  }
}
