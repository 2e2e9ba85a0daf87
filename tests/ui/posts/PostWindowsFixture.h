#pragma once
// Fixture of the post window tests: alice signed in with her engine and post servicer against the
// emulator (the single post model's fixture, with bob and carol), the save panel replaced by one
// that records its proposal and answers a chosen path, the pop-up hooks recording their calls,
// and a post window of the base class shown offscreen.
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

#include "OpenAlerts.h"
#include "SinglePostFixture.h"
#include "ui/foundation/HookSlot.h"
#include "ui/posts/PostBaseViewController.h"
#include "ui/posts/PostWindowHooks.h"

namespace postwindowstest {

// What the pop-up hooks were asked.
struct HookLog {
  int fileListsMade = 0;
  QList<QList<posts::PostFilePtr>> fileListsShown;
  int galleriesMade = 0;
  QSize galleryMaxSize;
  std::function<void()> closeGallery;
  QList<QPair<QList<posts::PostFilePtr>, quint32>> galleriesShown;
  int galleryResizes = 0;
};

class PostWindowsTest : public singleposttest::SinglePostTest {
 protected:
  void SetUp() override {
    SinglePostTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(saveDir.isValid());
    PostBaseViewController::setSavePanelForTesting(
        [this](QWidget*, const QString& proposed, std::function<void(const QString&)> chosen) {
          proposals << proposed;
          if (!answer.isNull()) chosen(answer);
        });
    window = new PostBaseViewController;
    window->resize(400, 300);
    window->show();
  }
  void TearDown() override {
    delete window.data();
    uihooks::slot<postwindows::Hooks>() = {};
    PostBaseViewController::setSavePanelForTesting({});
    testsupport::drainWithNetwork();
    SinglePostTest::TearDown();
  }

  // Fills the pop-up hooks with recording stand-ins of the later windows.
  void installHooks() {
    auto log = hookLog;
    postwindows::Hooks& hooks = uihooks::slot<postwindows::Hooks>();
    hooks.makeFileList = [log] {
      ++log->fileListsMade;
      return new QWidget;
    };
    hooks.showFileList = [log](QWidget*, const QList<posts::PostFilePtr>& files) { log->fileListsShown << files; };
    hooks.makeGallery = [log](QSize maxSize, std::function<void()> close) {
      ++log->galleriesMade;
      log->galleryMaxSize = maxSize;
      log->closeGallery = std::move(close);
      return new QWidget;
    };
    hooks.showGallery = [log](QWidget*, const QList<posts::PostFilePtr>& files, quint32 index) {
      log->galleriesShown << qMakePair(files, index);
    };
    hooks.resizeGallery = [log](QWidget*) { ++log->galleryResizes; };
  }

  // A post file as a post's JSON makes it, stored by the emulator under alice's id.
  posts::PostFilePtr storedFile(const QString& objectID, const QString& name, const QByteArray& bytes) {
    auto file = std::make_shared<posts::PostFile>();
    file->objectID = objectID;
    file->creatorID = me();
    file->fileName = name;
    file->size = bytes.size();
    emulator->control(QStringLiteral("postfiles.put"),
                      {{"creatorId", me()}, {"objectId", objectID}, {"base64", QString::fromLatin1(bytes.toBase64())}});
    return file;
  }

  QPointer<PostBaseViewController> window;
  QTemporaryDir saveDir;
  QStringList proposals;
  QString answer;  // the path the panel answers; null: the user cancels
  std::shared_ptr<HookLog> hookLog = std::make_shared<HookLog>();
};

}  // namespace postwindowstest
