// The posts side list of a one-to-one chat (the room id, the window's growth, bots without posts)
// and the peer's typing indicator; the cases every kind shares are PostSideKindsTest's.
#include "OneToOnePostsFixture.h"
#include "ui/shell/WindowPlace.h"

namespace {

using PostSide = postside::OneToOnePosts;

TEST_F(PostSide, RoomIdsPutTheSmallerIdFirstAndTheHideoutTwice) {
  struct Case {
    qint64 own, peer;
    bool hideout;
    const char* roomId;
  };
  for (const Case& c : {Case{1024, 77, false, "77-1024"}, Case{1024, 2048, false, "1024-2048"},
                        Case{1024, 5, true, "1024-1024"}, Case{900, 1000, false, "900-1000"}})
    EXPECT_EQ(chatposts::oneToOneRoomId(c.own, c.peer, c.hideout), QString::fromLatin1(c.roomId)) << c.roomId;
  shownView();
  EXPECT_EQ(view->createRoomIDString(), roomId());
}

TEST_F(PostSide, TheWindowGrowsUpToTheScreensEdgeOnlyWhenItStartsLeftOf280) {
  struct Case {
    QRect frame;
    int screen;
    int opened;
  };
  for (const Case& c : {Case{QRect(100, 0, 1300, 800), 1440, 1340}, Case{QRect(300, 0, 1300, 800), 1440, 1580},
                        Case{QRect(100, 0, 1200, 800), 1440, 1340}, Case{QRect(300, 0, 1200, 800), 900, 1480},
                        Case{QRect(0, 0, 500, 800), 1440, 780}}) {
    const QRect opened = chatposts::frameWithPanel(c.frame, c.screen);
    EXPECT_EQ(opened, QRect(c.frame.topLeft(), QSize(c.opened, c.frame.height()))) << c.frame.x() << " " << c.opened;
    EXPECT_EQ(chatposts::frameWithoutPanel(opened).width(), c.opened - chatposts::kPanelWidth);
  }
}

// A chat first shown with its panel open keeps a chat window's width beside it: a narrow window
// grows by what is missing (not past the screen), a wide one stays, and none ever narrows.
TEST_F(PostSide, AWindowFirstShowingTheOpenPanelGrowsSoTheChatKeepsItsWidth) {
  struct Case {
    QRect frame;
    int viewWidth;
    int screen;
    int fitted;
  };
  for (const Case& c : {Case{QRect(0, 0, 502, 600), 502, 1440, 782}, Case{QRect(100, 0, 952, 700), 542, 1440, 1192},
                        Case{QRect(100, 0, 952, 700), 542, 1100, 1000}, Case{QRect(0, 0, 1300, 700), 900, 1440, 1300},
                        Case{QRect(700, 0, 952, 700), 542, 1440, 952}, Case{QRect(0, 0, 782, 600), 782, 1440, 782}})
    EXPECT_EQ(chatposts::frameFittingPanel(c.frame, c.viewWidth, c.screen),
              QRect(c.frame.topLeft(), QSize(c.fitted, c.frame.height())))
        << c.frame.x() << " " << c.frame.width() << " " << c.screen;

  InAppSettingManager::setShowPostList(true);
  BaseMessageViewController& shown = shownView(QSize(chatposts::kMinChatWidth, 500));
  const QRect screen = shown.screen()->geometry();
  const int expected = std::min(chatposts::kMinChatWidth + chatposts::kPanelWidth, screen.right() + 1 - shown.x());
  ASSERT_GT(expected, chatposts::kMinChatWidth) << "the screen leaves no room to grow";
  EXPECT_TRUE(testsupport::spinUntil([&] { return shown.width() == expected; })) << shown.width();
  EXPECT_TRUE(list().shown());
}

// A window that came back at the frame the user left it at keeps it.
TEST_F(PostSide, AWindowBackAtItsStoredFrameIsNotRefitted) {
  InAppSettingManager::setShowPostList(true);
  view = std::make_unique<IMViewController>();
  view->setProperty(shell::kStoredFrameProperty, true);
  BaseMessageViewController& shown = shownView(QSize(chatposts::kMinChatWidth, 500));
  ASSERT_TRUE(list().shown());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(shown.width(), chatposts::kMinChatWidth);
}

TEST_F(PostSide, OthersPostsAreNewUpToSevenCalendarDaysUntilReadOwnPostsNever) {
  const QDateTime now = QDateTime::currentDateTime();
  const double nowSeconds = now.toSecsSinceEpoch();
  const auto daysAgo = [&](int days) { return QDateTime(now.date().addDays(-days), QTime(12, 0)).toMSecsSinceEpoch(); };
  struct Case {
    const char* what;
    qint64 created;
    std::optional<qint64> read;
    bool isNew;
  };
  const qint64 yesterday = daysAgo(1);
  for (const Case& c :
       {Case{"7 days, unread", daysAgo(7), std::nullopt, true}, Case{"8 days, unread", daysAgo(8), std::nullopt, false},
        Case{"read after", yesterday, yesterday + 1, false}, Case{"read at creation", yesterday, yesterday, false},
        Case{"read before an edit", yesterday, yesterday - 1, true}})
    EXPECT_EQ(chatposts::isNewPost(c.created, c.read, nowSeconds), c.isNew) << c.what;
}

TEST_F(PostSide, ABotHasNoPostsAndOpensNoPanel) {
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(
        db.executeUpdate(QStringLiteral("UPDATE Contact SET account_name = '@helper' WHERE id = ?"), {bobContact}));
  });
  shownView();
  EXPECT_FALSE(list().shown());
  testsupport::drainWithNetwork();
  EXPECT_EQ(list().loadsApplied(), 0u);
}

TEST_F(PostSide, ThePeersTypingShowsItsNamePlainlyForTenTicksAndEndsWithItsMessage) {
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("UPDATE Contact SET display_name = ? WHERE id = ?"),
                                 {QStringLiteral("<b>Bob</b>"), bobContact}));
  });
  shownView();
  QLabel* label = view->isTypingLabel;
  ASSERT_TRUE(label);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  typingNotice(QStringLiteral("carol"));
  view->refreshTypingIndicator();
  EXPECT_FALSE(label->isVisible());

  typingNotice(QStringLiteral("bob"));
  EXPECT_EQ(view->isTypingShowSecCount, 10);
  // The name is looked up off the GUI thread; until it comes the account name stands for it.
  ASSERT_TRUE(testsupport::spinUntil([&] {
    typingNotice(QStringLiteral("bob"));
    view->refreshTypingIndicator();
    return label->text() == QStringLiteral("<b>Bob</b> is typing");
  }));
  EXPECT_TRUE(label->isVisible());
  EXPECT_TRUE(view->isTypingDotLabel->isVisible());
  // Nine more ticks keep it up, the tenth ends it.
  for (int tick = 0; tick < 8; ++tick) view->refreshTypingIndicator();
  EXPECT_TRUE(label->isVisible());
  view->refreshTypingIndicator();
  EXPECT_FALSE(label->isVisible());

  typingNotice(QStringLiteral("bob"));
  view->refreshTypingIndicator();
  EXPECT_TRUE(label->isVisible());
  testsupport::saveSnapshot(view.get(), QStringLiteral("im-view-peer-typing"));
  view->source()->willTakeReceived();
  view->refreshTypingIndicator();
  EXPECT_FALSE(label->isVisible());
}

// A one-to-one chat with the panel open on its posts, in English and in Japanese.
TEST_F(PostSide, RenderingWithThePanelOpen) {
  const QString room = roomId();
  postAs(QStringLiteral("bob"), room, QStringLiteral("Photos from the trip"));
  postAs(QStringLiteral("alice"), room, QStringLiteral("Minutes of Monday"));
  addPendingNote(room, chatposts::kTypeAlbum);
  storeText(QStringLiteral("Did you see the new album?"));
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("ja")}) {
    BundleEx::setLanguage(language);
    view.reset();
    shownView(QSize(1000, 640));
    ASSERT_TRUE(postside::loaded(*this, 1));
    // Covers and avatars decode off the GUI thread.
    ASSERT_TRUE(testsupport::drain());
    testsupport::saveSnapshot(view.get(), QStringLiteral("im-view-post-list-%1").arg(language));
  }
}

}  // namespace
