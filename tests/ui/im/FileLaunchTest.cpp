// A received file is opened with its default application unless that would run it: executables,
// scripts, desktop entries, AppImages and installers are shown in their folder instead.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include "TestSupport.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/foundation/FileLaunch.h"
#include "ui/im/IMViewCellClicks.h"

namespace {

class OpenRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  void open(const QUrl& url) { urls << url; }
};

class FileLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testsupport::freshDir(QStringLiteral("received"));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    chatsave::Services s;
    s.revealFile = [this](const QUrl& file) { revealed << file; };
    chatsave::setServices(s);
    // The view's default file open, as the application has it.
    IMViewCellClicks::setServices({});
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    chatsave::setServices({});
  }
  QString write(const QString& name, const QByteArray& bytes, bool executable = false) {
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    if (executable) permissions |= QFile::ExeOwner | QFile::ExeUser;
    file.setPermissions(permissions);
    return path;
  }
  QString dir;
  OpenRecorder opened;
  QList<QUrl> revealed;
};

TEST_F(FileLaunchTest, WhatCountsAsRunningAProgram) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool executable;
    bool runs;
  };
  const QByteArray text("meeting notes\n");
  const Case cases[] = {
      {"notes.txt", text, false, false},
      {"report.pdf", QByteArray("%PDF-1.4\n"), false, false},
      {"photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8), false, false},
      {"notes.txt", text, true, true},  // the executable bit alone
      {"tool",
       QByteArray("\x7f"
                  "ELF\x02\x01\x01",
                  7),
       false, true},
      {"readme", QByteArray("#!/bin/sh\nrm -rf ~\n"), false, true},
      {"install.sh", text, false, true},
      {"Launcher.desktop", QByteArray("[Desktop Entry]\nExec=sh\n"), false, true},
      {"app.AppImage", text, false, true},
      {"APP.APPIMAGE", text, false, true},
      {"setup.run", text, false, true},
      {"firmware.bin", text, false, true},
      // A desktop entry under another name.
      {"entry.txt", QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n"), false, true},
      // Windows programs, installers and packages, whatever their content, in any case.
      {"setup.exe", text, false, true},
      {"SETUP.EXE", text, false, true},
      {"installer.msi", text, false, true},
      {"run.bat", text, false, true},
      {"run.cmd", text, false, true},
      {"old.com", text, false, true},
      {"saver.scr", text, false, true},
      {"task.ps1", text, false, true},
      {"macro.vbs", text, false, true},
      {"tool.jar", text, false, true},
      {"app.flatpakref", text, false, true},
      {"app.flatpak", text, false, true},
      {"repo.flatpakrepo", text, false, true},
      {"package.deb", text, false, true},
      {"package.rpm", text, false, true},
      {"phone.apk", text, false, true},
      // The real name counts: trailing dots and blanks, and reversed text, hide nothing.
      {"setup.exe.", text, false, true},
      {"setup.exe . ", text, false, true},
      {"invoice\u202Efdp.exe", text, false, true},
      {"notes.", text, false, false},
      // A Windows program or a Debian package by its content alone.
      {"scan", QByteArray("MZ\x90\x00\x03\x00\x00\x00\x04\x00", 10), false, true},
      {"parcel", QByteArray("!<arch>\ndebian-binary   "), false, true},
      {"exe-notes.txt", text, false, false},
  };
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    QFile::remove(dir + QLatin1Char('/') + name);
    const QString path = write(name, c.bytes, c.executable);
    EXPECT_EQ(filelaunch::launchesProgram(path), c.runs) << c.name << (c.executable ? " +x" : "");
  }
  // A link is judged by what it points at.
  const QString target = write(QStringLiteral("real.sh"), QByteArray("#!/bin/sh\n"));
  ASSERT_TRUE(QFile::link(target, dir + QStringLiteral("/harmless.txt")));
  EXPECT_TRUE(filelaunch::launchesProgram(dir + QStringLiteral("/harmless.txt")));
  EXPECT_FALSE(filelaunch::launchesProgram(dir + QStringLiteral("/missing.txt")));
}

TEST_F(FileLaunchTest, TheViewsFileOpenRevealsProgramsAndOpensTheRest) {
  const auto& open = IMViewCellClicks::services().transfers.openFile;
  ASSERT_TRUE(open);
  const QString document = write(QStringLiteral("minutes.txt"), QByteArray("minutes\n"));
  const QString program = write(QStringLiteral("invoice.pdf.sh"), QByteArray("#!/bin/sh\n"));
  const QString binary = write(QStringLiteral("invoice"),
                               QByteArray("\x7f"
                                          "ELF",
                                          4),
                               true);
  open(document);
  open(program);
  open(binary);
  open(dir + QStringLiteral("/gone.txt"));
  open(QString());
  testsupport::drain();
  EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(document)});
  // Each file is checked on its own off the GUI thread: any order.
  QStringList shown;
  for (const QUrl& url : revealed) shown << url.toLocalFile();
  shown.sort();
  QStringList expected{program, binary};
  expected.sort();
  EXPECT_EQ(shown, expected);
}

}  // namespace

#include "FileLaunchTest.moc"
