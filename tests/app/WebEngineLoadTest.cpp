// The web engine is loaded only for a challenge window: the program's libraries do not pull it
// in at start (this test program links what the program links).
#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(WebEngineLoad, TheProgramsLibrariesDoNotLoadTheWebEngineAtStart) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  ASSERT_TRUE(mapped.contains("libQt6Widgets"));
  EXPECT_FALSE(mapped.contains("libQt6WebEngineCore"));
  EXPECT_FALSE(mapped.contains("libQt6Quick"));
}

}  // namespace
