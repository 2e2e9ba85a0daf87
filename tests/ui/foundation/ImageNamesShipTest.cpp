// Every picture name the interface code spells out is in the bundle's images: a name without its
// file leaves a view drawing nothing, or a stand-in, where its artwork belongs.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "TestSupport.h"

namespace {

// The bundle's image names, without their extension.
QSet<QString> bundledImageNames() {
  QSet<QString> names;
  QDirIterator it(QStringLiteral(":/images"), QDir::Files);
  while (it.hasNext()) {
    it.next();
    names.insert(it.fileInfo().completeBaseName());
  }
  return names;
}

// Names in the interface sources: literals of the picture families (two or more words for the
// families whose short forms are also record keys, such as "image_path"), and any literal handed
// straight to a lookup by name. Value: a file that spells it.
QHash<QString, QString> namesInTheInterfaceSources() {
  static const QRegularExpression family(QStringLiteral(
      R"re("((?:icon|button|badge|component|ic|img)_[A-Za-z0-9_]+|(?:image|account)_[A-Za-z0-9]+_[A-Za-z0-9_]+)")re"));
  static const QRegularExpression lookup(QStringLiteral(
      R"re(\b(?:getImageByName|setArrowImageName|showImage|setNamedImage|cellImageNamed|iconNamed|setButtonImage)\()re"
      R"re(\s*(?:[A-Za-z_]+,\s*)?(?:QStringLiteral\(|QLatin1String\()?"([^"]+)")re"));
  QHash<QString, QString> names;
  QDirIterator it(testsupport::sourcePath(QStringLiteral("src/ui")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QRegularExpression* pattern : {&family, &lookup}) {
      for (auto match = pattern->globalMatch(text); match.hasNext();)
        names.insert(match.next().captured(1), it.fileName());
    }
  }
  return names;
}

TEST(ImageNamesShipTest, EveryNameTheInterfaceSpellsOutIsInTheBundle) {
  const QSet<QString> bundled = bundledImageNames();
  ASSERT_TRUE(bundled.contains(QStringLiteral("icon_chevron_down_secondary_regular_16_light")));
  const QHash<QString, QString> asked = namesInTheInterfaceSources();
  ASSERT_TRUE(asked.contains(QStringLiteral("icon_chevron_down_secondary_regular_16_light")))
      << "the sources were not read";
  for (auto it = asked.constBegin(); it != asked.constEnd(); ++it) {
    const QString& name = it.key();
    if (bundled.contains(name)) continue;
    // A stem its caller completes ("<stem>_on", "<stem>_1_normal"): some picture must carry it.
    const bool stem = std::any_of(bundled.cbegin(), bundled.cend(),
                                  [&](const QString& have) { return have.startsWith(name + QLatin1Char('_')); });
    EXPECT_TRUE(stem) << name.toStdString() << " (" << it.value().toStdString() << ") is not in the bundle";
  }
}

}  // namespace
