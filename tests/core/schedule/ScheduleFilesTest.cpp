// Local copy names of scheduled messages stay inside the media folder whatever the task id and
// the extension hold.
#include <gtest/gtest.h>

#include <QDir>

#include "core/schedule/ScheduleFiles.h"

namespace {

TEST(ScheduleFilesTest, NamesKeepOnlySafeCharacters) {
  struct Case {
    QString id, extension, copy, thumb;
  };
  // Ids keep ASCII letters, digits, "-" and "_"; extensions lose their dots and slashes, so
  // "p.d/f" becomes "pdf". An id with nothing left gives a null name whatever the extension, while
  // an empty extension only drops the dot.
  const Case cases[] = {
      {"6f1c-42_a", "jpg", "schedule-6f1c-42_a.jpg", "schedule-thumb-6f1c-42_a.jpg"},
      {"../../etc/passwd", "gif", "schedule-etcpasswd.gif", "schedule-thumb-etcpasswd.gif"},
      {"id", "../x", "schedule-id.x", "schedule-thumb-id.x"},
      {"id", "", "schedule-id", "schedule-thumb-id"},
      {"a/b\\c", "p.d/f", "schedule-abc.pdf", "schedule-thumb-abc.pdf"},
      {"\u00e9\u00e8", "mp4", QString(), QString()},
      {"", "mp4", QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    EXPECT_EQ(schedulefiles::copyName(c.id, c.extension), c.copy);
    EXPECT_EQ(schedulefiles::thumbnailName(c.id, c.extension), c.thumb);
    const QString name = schedulefiles::copyName(c.id, c.extension);
    if (!name.isNull()) {
      EXPECT_EQ(QDir(QStringLiteral("/media")).filePath(name), QStringLiteral("/media/") + name);
    }
  }
  // The caps bound the whole name: "schedule-thumb-" with 15 characters, 128 of id, a dot and 16
  // of extension make 160 at most.
  EXPECT_EQ(schedulefiles::safeExtension(QString(40, QLatin1Char('a'))).size(), 16);
  EXPECT_EQ(schedulefiles::safeTaskId(QString(300, QLatin1Char('7'))).size(), 128);
}

}  // namespace
