// Saving several safe-box files into a chosen folder: hostile names stay one component inside
// the folder, and nothing the folder holds is overwritten.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "ui/safebox/SafeboxItemSave.h"

namespace {

// Returns the path it wrote, so a source can be created right inside the list of items.
QString write(const QString& path, const QByteArray& data) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
  return path;
}

// A missing file and an empty one both give an empty array; the contents used here are all
// non-empty, so a missing copy still fails its comparison.
QByteArray read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SafeboxItemSave, HostileNamesLandInsideTheFolderWithoutOverwriting) {
  const QString sources = testsupport::freshDir(QStringLiteral("safebox-sources"));
  const QString root = testsupport::freshDir(QStringLiteral("safebox-save"));
  // One level below root, so that "../outside.txt" would hit a real file if the name were used as
  // a path.
  const QString folder = root + QStringLiteral("/chosen");
  ASSERT_TRUE(QDir().mkpath(folder));
  write(folder + QStringLiteral("/report.pdf"), "already here");
  write(root + QStringLiteral("/outside.txt"), "outside");

  // Each source has its own content, which lets a copy be recognised whatever name it was given.
  const QList<safeboxsave::Source> items = {
      {write(sources + "/1", "one"), QStringLiteral("report.pdf")},
      {write(sources + "/2", "two"), QStringLiteral("report.pdf")},
      {write(sources + "/3", "three"), QStringLiteral("../outside.txt")},
      {write(sources + "/4", "four"), QStringLiteral("/etc/passwd")},
      {write(sources + "/5", "five"), QStringLiteral("..")},
      {write(sources + "/6", "six"), QStringLiteral("a\nb\\c.txt")},
      {sources + "/missing", QStringLiteral("gone.txt")},
  };
  // report.pdf is taken, so the first copy becomes "report (2).pdf" and the second "report
  // (3).pdf". The missing source is counted as failed.
  const safeboxsave::Result result = safeboxsave::copyInto(items, folder);
  EXPECT_EQ(result.copied, 6);
  EXPECT_EQ(result.failed, 1);

  // What was there stays; the copies sit beside it, every one a plain file directly in the folder.
  EXPECT_EQ(read(folder + "/report.pdf"), "already here");
  EXPECT_EQ(read(folder + "/report (2).pdf"), "one");
  EXPECT_EQ(read(folder + "/report (3).pdf"), "two");
  EXPECT_EQ(read(root + "/outside.txt"), "outside");
  // Hidden entries are included so that a copy whose name begins with a dot is counted too. Seven
  // is the file already there plus six copies.
  const QFileInfoList saved = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  EXPECT_EQ(saved.size(), 7);
  QSet<QByteArray> contents;
  for (const QFileInfo& info : saved) {
    EXPECT_TRUE(info.isFile()) << info.fileName().toStdString();
    EXPECT_EQ(info.absolutePath(), QFileInfo(folder).absoluteFilePath()) << info.fileName().toStdString();
    EXPECT_FALSE(info.fileName().contains(QLatin1Char('\n')));
    contents.insert(read(info.absoluteFilePath()));
  }
  // Compared by content because the test does not fix the names given to the hostile items, only
  // that none of them was lost or replaced another.
  EXPECT_EQ(contents, (QSet<QByteArray>{"already here", "one", "two", "three", "four", "five", "six"}));
}

}  // namespace
