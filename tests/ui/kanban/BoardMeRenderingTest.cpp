// Renderings of the my-kanbans page (tiles with backgrounds, a cover, counts, unread dots and
// favourites; the empty state) fed by the emulator, and of the list chooser, in two languages.
#include "BoardMePageFixture.h"
#include "LabelFit.h"
#include "ui/kanban/BoardSelectViewController.h"

namespace boardmepage {
namespace {

// Builds one entry of the kanban list reply that the test below scripts for the service. Without
// minutesAgo both time fields are left out, not sent as zero. The favourite goes as the number 1
// or 0, not as a boolean.
QJsonObject kanbanJson(qint64 id, const QString& title, qint64 background, const QString& cover,
                       std::optional<qint64> minutesAgo, bool unread, int cards, int expiring, bool favorite) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  QJsonObject kanban{{"kanbanId", id},
                     {"roomId", QString::number(9800 + id)},
                     {"title", title},
                     {"background", background},
                     {"coverObject", cover},
                     {"cardCount", cards},
                     {"expireCardCount", expiring},
                     {"favorite", favorite ? 1 : 0}};
  // Times are milliseconds since the epoch. With minutesAgo 5 and unread, the last change is now -
  // 300000 and the reading now - 301000, one second before the change. A read kanban gets now as
  // its reading time, which is later than the change.
  if (minutesAgo) {
    kanban.insert(QStringLiteral("lastLogTime"), now - *minutesAgo * 60000);
    kanban.insert(QStringLiteral("readTime"), unread ? now - *minutesAgo * 60000 - 1000 : now);
  }
  return kanban;
}

TEST_F(BoardMePageTest, RenderingsOfThePageInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    // Set before the page is made, so that texts looked up while it is built are already in this
    // language.
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool ja = QLatin1String(language) == QLatin1String("ja");
    page = std::make_unique<BoardMeViewController>([this] { return model; });
    page->resize(502, 700);
    // The count of cover requests below is for this language's page alone, so the requests of the
    // pass before are dropped.
    coverAsks.clear();
    const QJsonArray list{
        kanbanJson(1,
                   ja ? QStringLiteral("2027年の製品ロードマップとチーム全体のリリース計画")
                      : QStringLiteral("Product roadmap 2027: launch plan and milestones for the team"),
                   1, QString(), 5, true, 24, 3, true),
        kanbanJson(2, ja ? QStringLiteral("デザインレビュー") : QStringLiteral("Design review"), 4,
                   QStringLiteral("cover-design"), 180, false, 8, 0, true),
        kanbanJson(3, ja ? QStringLiteral("不具合") : QStringLiteral("Bugs"), 0, QString(), 2 * 24 * 60, true, 0, 0,
                   false),
        kanbanJson(4, ja ? QStringLiteral("マーケティング") : QStringLiteral("Marketing"), 14, QString(), std::nullopt,
                   false, 5, 12, false),
        kanbanJson(5, ja ? QStringLiteral("採用") : QStringLiteral("Hiring"), 8, QString(), 40, false, 3, 1, false),
    };
    script(QStringLiteral("GET"), allPath(), {{"status", 1}, {"data", list}});
    ASSERT_TRUE(showPage(5));
    // Only the second kanban has a cover key, so exactly one request is expected. The assert also
    // guards the at(0) below, where the test itself answers the request.
    ASSERT_EQ(coverAsks.size(), 1);
    coverAsks.at(0).done(pictureBytes(QColor(0x2e, 0x6b, 0xd9), QColor(0x8e, 0x3b, 0xb8)));
    // The picture is waited for because a snapshot taken too early could show the tile without its
    // cover.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view()->coverImage(QStringLiteral("cover-design")).isNull(); }));
    // The age line speaks the chosen language.
    EXPECT_EQ(tileItem(ja ? QStringLiteral("デザインレビュー") : QStringLiteral("Design review"))->subString(),
              platform::stringWithFormat(
                  foundation::localized(QStringLiteral("%@ updated")),
                  StyleUtil::getPostTimeStringByDate(double(QDateTime::currentSecsSinceEpoch() - 180 * 60))));
    testsupport::saveSnapshot(page.get(), QStringLiteral("KanbanMe-%1").arg(language));

    // The empty state.
    script(QStringLiteral("GET"), allPath(), {{"status", 1}, {"data", QJsonArray()}});
    // The same page is loaded again, so this renders the change from five tiles to none, not a
    // page that was empty from the start.
    page->reload();
    ASSERT_TRUE(waitTiles(0));
    ASSERT_FALSE(view()->spaceView()->isHidden());
    EXPECT_TRUE(testsupport::labelOverflows(*view()).isEmpty())
        << testsupport::labelOverflows(*view()).join(QStringLiteral("; ")).toStdString();
    testsupport::saveSnapshot(page.get(), QStringLiteral("KanbanMe-empty-%1").arg(language));
    page.reset();
    ASSERT_TRUE(settle());
  }
}

TEST(BoardSelectRenderingTest, TheChooserInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool ja = QLatin1String(language) == QLatin1String("ja");
    const QStringList titles =
        ja ? QStringList{"未着手", "進行中", "レビュー待ちのタスクと確認事項のとても長いリスト名", "完了"}
           : QStringList{"Todo", "Doing", "Waiting for review and sign-off by the whole team", "Done"};
    QList<BoardDataPtr> lists;
    // The lists get the ids 100 to 103 in the order of the titles; the third title is the long one
    // in both languages.
    for (int i = 0; i < titles.size(); ++i) {
      auto board = std::make_shared<BoardData>();
      board->boardId = 100 + i;
      board->title = titles.at(i);
      lists << board;
    }
    BoardSelectViewController chooser;
    chooser.resize(360, 380);
    chooser.setBorads(lists);
    // The chosen list is the same shared record that setBorads was given at index 1, so the second
    // title is the chosen one.
    chooser.setSelectBoardData(lists.at(1));
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    testsupport::saveSnapshot(&chooser, QStringLiteral("KanbanListChooser-%1").arg(language));
  }
  // The language is set for the whole process, so it is put back to English for the tests that run
  // after this one.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace boardmepage
