// Files dropped on or sent to a chat view: where they go is the source's answer, the overlay
// leaves the side list free, a refused drop sends nothing, and a view closed while the disk is
// read sends nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "NeutralSource.h"
#include "TestSupport.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatDroppedFiles.h"
#include "ui/chat/ChatFilesPlan.h"
#include "ui/chat/IMDragView.h"

namespace {

// Logs what a view does with dropped files, using a fake source whose public flags decide whether
// and how a send may happen. The fixture writes two small real files and builds a view whose drop
// handler reaches that source through source(). Each test sets the flags, hands URLs to
// checkFileTypeAndSendURLs or drops them through dragViewFilePaths, then compares the log. Sends
// arrive after the call returns, so a test spins until the log fills, or drains the pending work
// when it expects nothing.
class FilesSource : public NeutralSource {
 public:
  explicit FilesSource(QStringList& log) : log_(log) {}
  // Counts before looking at target, so a question answered with "nowhere to send" still shows up
  // in asked.
  std::optional<FileSends> frameFileSends() override {
    ++asked;
    if (!target) return std::nullopt;
    FileSends out;
    out.scheduled = scheduled;
    // The closures hold the log itself and not this source, because they may be kept after the
    // view and its source are gone.
    QStringList* log = &log_;
    out.sends.sendFile = [log](const QUrl& url) { log->append(QStringLiteral("file ") + url.fileName()); };
    out.sends.scheduleFile = [log](const QUrl&, const QString& name) { log->append(QStringLiteral("later ") + name); };
    return out;
  }
  bool composeMaySend() override { return maySend; }
  // A posts side list without a panel: its width is what the overlay leaves free.
  std::optional<ChatPostList::Kind> postListKind() override { return ChatPostList::Kind{}; }

  bool target = true;
  bool scheduled = false;
  bool maySend = true;
  int asked = 0;

 private:
  QStringList& log_;
};

class FilesView : public BaseMessageViewController {
 public:
  // kind is declared before dropped, so the source exists before the drop handler gets its
  // reference to the view and is destroyed after it.
  explicit FilesView(QStringList& log) : kind(log), dropped(*this) {}
  ConversationSource* source() override { return &kind; }
  FilesSource kind;
  ChatDroppedFiles dropped;
};

class ChatDroppedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reports 2^40 free bytes, so the tests do not depend on how full the machine's disk is.
    chatfiles::setFreeDiskspaceForTesting([] { return quint64(1) << 40; });
    ASSERT_TRUE(dir.isValid());
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt")}) {
      QFile file(dir.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("notes");
      urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    view = std::make_unique<FilesView>(log);
    view->resize(500, 300);
  }
  void TearDown() override {
    // The view goes first, then work still pending runs while the log and the folder exist; the
    // free space override is taken back last.
    view.reset();
    ASSERT_TRUE(testsupport::drain());
    chatfiles::setFreeDiskspaceForTesting({});
  }

  QTemporaryDir dir;
  QList<QUrl> urls;
  QStringList log;
  std::unique_ptr<FilesView> view;
};

TEST_F(ChatDroppedFilesTest, TheSourceDecidesWhereTheFilesGo) {
  view->dropped.checkFileTypeAndSendURLs(urls, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (QStringList{QStringLiteral("file a.txt"), QStringLiteral("file b.txt")}));

  log.clear();
  view->kind.scheduled = true;
  view->dropped.checkFileTypeAndSendURLs({urls.last()}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !log.isEmpty(); }));
  EXPECT_EQ(log, QStringList{QStringLiteral("later b.txt")});

  // Nowhere to send (no conversation, or the user is asked first): nothing goes.
  log.clear();
  view->kind.target = false;
  view->dropped.checkFileTypeAndSendURLs(urls, {});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(ChatDroppedFilesTest, AnEmptyCallAndARefusedDropAskNothingOfTheSource) {
  view->dropped.checkFileTypeAndSendURLs({}, {});
  EXPECT_EQ(view->kind.asked, 0);

  view->kind.maySend = false;
  view->dropped.onGlobalDragStart();
  // The drop is refused before frameFileSends is asked, so asked stays 0.
  view->dropped.dragViewFilePaths({QVariant::fromValue(urls.first())});
  EXPECT_TRUE(view->dropped.dragView()->isHidden());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->kind.asked, 0);
  EXPECT_TRUE(log.isEmpty());

  view->kind.maySend = true;
  // The same drop goes through without a new drag start: the refusal leaves nothing behind that
  // blocks the next one.
  view->dropped.dragViewFilePaths({QVariant::fromValue(urls.first())});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !log.isEmpty(); }));
  EXPECT_EQ(log, QStringList{QStringLiteral("file a.txt")});
}

TEST_F(ChatDroppedFilesTest, TheOverlayLeavesTheSideListFree) {
  view->postList().showPostListView(false);
  view->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->isVisible(); }));
  ASSERT_TRUE(testsupport::drain());
  view->dropped.onGlobalDragStart();
  // The side list takes 280 pixels, so a 500 wide view leaves the overlay 220 at full height.
  EXPECT_EQ(view->dropped.dragView()->geometry(), QRect(0, 0, view->width() - 280, view->height()));
  // Resized with the overlay already up: it has to follow the view, 900 - 280 = 620.
  view->resize(900, 320);
  EXPECT_EQ(view->dropped.dragView()->geometry(), QRect(0, 0, 620, 320));
}

TEST_F(ChatDroppedFilesTest, AViewClosedWhileTheDiskIsReadSendsNothing) {
  view->dropped.checkFileTypeAndSendURLs(urls, {});
  // The source is asked during the call itself, so the view is closed between that answer and the
  // sends.
  EXPECT_EQ(view->kind.asked, 1);
  view.reset();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(log.isEmpty());
}

}  // namespace
