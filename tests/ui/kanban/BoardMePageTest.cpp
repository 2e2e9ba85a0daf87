// The my-kanbans page on alice's kanban list fed by the emulator: tiles follow every publish,
// a click opens the kanban's window by its room, the star and the tile's menu change the
// favourite on the service (a refusal is shown), the empty state, reloads, and cover pictures.
#include "BoardMePageFixture.h"

namespace boardmepage {
namespace {

using testsupport::PostedNotifications;

TEST_F(BoardMePageTest, TilesShowTheListAndAClickOpensTheKanbanOfItsRoom) {
  seed(QStringLiteral("alice"), QStringLiteral("9701"), QStringLiteral("Alpha"));
  const qint64 beta = seed(QStringLiteral("alice"), QStringLiteral("9702"), QStringLiteral("Beta"));
  emulator->control(QStringLiteral("board.seed"),
                    {{"owner", "alice"},
                     {"roomId", room(aliceId, bobId)},
                     {"title", "Gamma"},
                     {"boards", QJsonArray{"Todo"}},
                     {"cards", QJsonArray{QJsonObject{{"title", "due"}, {"expire", qint64(1900000000000)}},
                                          QJsonObject{{"title", "plain"}}}}});
  ASSERT_TRUE(emulator->control(QStringLiteral("board.markRead"), {{"account", "alice"}, {"kanbanId", beta}}).toBool());
  EXPECT_TRUE(view()->spaceView()->isHidden());  // nothing published yet: no empty state either

  ASSERT_TRUE(showPage(3));
  EXPECT_TRUE(view()->spaceView()->isHidden());
  const QStringList titles = tileTitles();
  EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()), (QSet<QString>{"Alpha", "Beta", "Gamma"}));
  // Gamma's cards and due date, and the unread marks: Beta was read.
  const BoardMeCellItemPtr gamma = tileItem(QStringLiteral("Gamma"));
  ASSERT_TRUE(gamma);
  EXPECT_EQ(gamma->data->cardCount.value_or(-1), 2);
  EXPECT_EQ(gamma->data->expireCardCount.value_or(-1), 1);
  EXPECT_TRUE(gamma->data->haveNewActivity());
  EXPECT_FALSE(tileItem(QStringLiteral("Beta"))->data->haveNewActivity());
  // The first tile sits 16 points from the top left and a row's last tile 16 from the right; the
  // room left over goes between the tiles of a row (at least 8), rows are 12 apart.
  const auto checkRows = [&](int columns) {
    ASSERT_EQ(grid()->columns(), columns);
    const QPoint origin = grid()->viewport()->mapTo(view(), grid()->tileRect(0).topLeft());
    EXPECT_EQ(origin, QPoint(16, 16));
    EXPECT_EQ(grid()->tileRect(0).size(), BoardMeCollectionItem::kItemSize);
    const QRect lastOfRow = grid()->tileRect(columns - 1);
    EXPECT_NEAR(grid()->viewport()->width() - lastOfRow.right() - 1, 16, 1);
    if (columns > 1) {
      EXPECT_GE(grid()->tileRect(1).left() - grid()->tileRect(0).right() - 1, 8);
    }
    EXPECT_EQ(lastOfRow.top(), grid()->tileRect(0).top());
    if (grid()->numberOfRowsShown() > columns) {
      EXPECT_EQ(grid()->tileRect(columns).top() - grid()->tileRect(0).bottom() - 1, 12);
    }
  };
  checkRows(2);
  page->resize(740, 700);
  ASSERT_TRUE(testsupport::spinUntil([&] { return grid()->columns() == 3; }));
  ASSERT_TRUE(testsupport::drain());
  checkRows(3);
  page->resize(502, 700);
  ASSERT_TRUE(testsupport::spinUntil([&] { return grid()->columns() == 2; }));
  ASSERT_TRUE(testsupport::drain());
  checkRows(2);

  PostedNotifications posted({foundation::kShowKanbanNotification});
  click(bodyOf(tileOf(QStringLiteral("Gamma"))));
  ASSERT_EQ(posted.entries.size(), 1);
  EXPECT_EQ(posted.objects.at(0).toMap(), (QVariantMap{{"D_SHOW_KANBAN_ROOM_ID", room(aliceId, bobId)}}));
  // The same tile again, and another.
  click(bodyOf(tileOf(QStringLiteral("Gamma"))));
  click(bodyOf(tileOf(QStringLiteral("Beta"))));
  ASSERT_EQ(posted.entries.size(), 3);
  EXPECT_EQ(posted.objects.at(2).toMap().value("D_SHOW_KANBAN_ROOM_ID"), QVariant(QStringLiteral("9702")));
  // Between the tiles nothing opens.
  const QRect first = grid()->tileRect(0);
  click(QPoint(first.right() + 4, first.center().y()));
  EXPECT_EQ(posted.entries.size(), 3);
}

TEST_F(BoardMePageTest, TheStarAndTheMenuChangeTheFavouriteOnTheService) {
  seed(QStringLiteral("alice"), QStringLiteral("9711"), QStringLiteral("Alpha"));
  seed(QStringLiteral("alice"), QStringLiteral("9712"), QStringLiteral("Beta"));
  seed(QStringLiteral("alice"), QStringLiteral("9713"), QStringLiteral("Gamma"));
  ASSERT_TRUE(showPage(3));
  PostedNotifications posted({foundation::kShowKanbanNotification});

  // The star of the last tile: a favourite on the service, first on the page.
  const QString last = tileTitles().last();
  const qint64 lastId = *tileItem(last)->data->kanbanId;
  click(starOf(tileOf(last)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return favouritesOnService() == QList<qint64>{lastId}; }, 20000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return tileTitles().first() == last && tileItem(last)->favorite; }, 20000));
  EXPECT_TRUE(posted.entries.isEmpty());  // the star opens nothing

  // The tile's menu offers exactly one item by the state.
  const int other = tileOf(tileTitles().at(1));
  const QString otherTitle = tileTitles().at(1);
  const QPoint at = bodyOf(other);
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, grid()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(grid()->viewport(), &rightClick);
  QMenu* menu = view()->findChild<QMenu*>();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().at(0)->text(), foundation::localized(QStringLiteral("Add To Favorite")));
  menu->actions().at(0)->trigger();
  const qint64 otherId = *tileItem(otherTitle)->data->kanbanId;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QList<qint64> ids = favouritesOnService();
        return QSet<qint64>(ids.begin(), ids.end()) == QSet<qint64>{lastId, otherId};
      },
      20000));
  ASSERT_TRUE(testsupport::spinUntil([&] { return tileItem(otherTitle)->favorite && !model->gettingData(); }, 20000));

  // On a favourite the menu removes it, and the star of a favourite removes it too.
  menu = view()->showTileMenu(tileOf(otherTitle), QPoint(10, 10));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions().at(0)->text(), foundation::localized(QStringLiteral("Remove From Favorite")));
  menu->close();
  click(starOf(tileOf(last)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return favouritesOnService() == QList<qint64>{otherId}; }, 20000));
  // The kanban no longer a favourite goes behind the remaining one.
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return !tileItem(last)->favorite && tileTitles().first() == otherTitle; }, 20000));
  EXPECT_TRUE(posted.entries.isEmpty());
}

TEST_F(BoardMePageTest, ARefusedFavouriteIsShownAndChangesNothing) {
  seed(QStringLiteral("alice"), QStringLiteral("9721"), QStringLiteral("Alpha"));
  ASSERT_TRUE(showPage(1));
  PostedNotifications posted({foundation::kPopupNormalAlertNotification});
  emulator->control(QStringLiteral("board.refuseNext"), {{"op", "POST /favorite"}, {"status", 500}});
  click(starOf(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !posted.entries.isEmpty(); }, 20000));
  ASSERT_TRUE(settle());
  EXPECT_EQ(posted.entries.size(), 1);
  EXPECT_FALSE(posted.msgs.at(0).isEmpty());
  EXPECT_TRUE(favouritesOnService().isEmpty());
  EXPECT_FALSE(view()->dataSource().at(0)->favorite);
}

TEST_F(BoardMePageTest, NoKanbansShowTheEmptyStateAndReloadsAskTheServiceAgain) {
  ASSERT_TRUE(showPage(0));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view()->spaceView()->isHidden(); }, 20000));
  EXPECT_EQ(view()->spaceTopLabel()->text(), QStringLiteral("No Kanban"));
  EXPECT_EQ(grid()->numberOfRowsShown(), 0);
  const qsizetype asked = emulator->requests(allPath()).size();

  // The kanban window's "read" notice reloads; a new kanban then shows and the empty state goes.
  seed(QStringLiteral("alice"), QStringLiteral("9731"), QStringLiteral("Fresh"));
  platform::NotificationCenter::defaultCenter().post(foundation::kReloadMeKanbanNotification);
  ASSERT_TRUE(waitTiles(1));
  EXPECT_TRUE(view()->spaceView()->isHidden());
  EXPECT_EQ(emulator->requests(allPath()).size(), asked + 1);

  // Shown again: loaded again.
  page->hide();
  page->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return emulator->requests(allPath()).size() == asked + 2; }, 20000));
  ASSERT_TRUE(settle());
}

// Right after sign-in the page can be opened before the account's engine has made its list
// model: the page then shows the list that model's own first load publishes, without being shown
// again, and later publishes follow as usual.
TEST_F(BoardMePageTest, APageShownBeforeTheModelExistsShowsItsFirstPublish) {
  seed(QStringLiteral("alice"), QStringLiteral("9741"), QStringLiteral("Early"));
  bool engineStarted = false;
  BoardMeViewController early([&]() -> BoardMeModel::Ptr { return engineStarted ? model : nullptr; });
  early.resize(502, 700);
  early.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&early));
  ASSERT_TRUE(settle());
  EXPECT_FALSE(early.model());
  EXPECT_TRUE(early.myView()->dataSource().isEmpty());

  // The engine starts: the model is made and asks for the list, as sign-in does.
  engineStarted = true;
  model->getMyBoardsFromServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return early.myView()->dataSource().size() == 1; }, 20000))
      << "the page stayed empty";
  EXPECT_EQ(early.model(), model);
  EXPECT_EQ(early.myView()->dataSource().at(0)->topString, QStringLiteral("Early"));
  EXPECT_TRUE(early.myView()->spaceView()->isHidden());

  seed(QStringLiteral("alice"), QStringLiteral("9742"), QStringLiteral("Later"));
  model->getMyBoardsFromServer();
  ASSERT_TRUE(testsupport::spinUntil([&] { return early.myView()->dataSource().size() == 2; }, 20000));
  ASSERT_TRUE(settle());
}

TEST_F(BoardMePageTest, CoversAreFetchedOnceAndALateOneForAGoneKanbanIsDropped) {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const auto kanban = [&](qint64 id, const QString& title, const QString& cover) {
    return QJsonObject{
        {"kanbanId", id},  {"roomId", QString::number(9740 + id)}, {"title", title},  {"coverObject", cover},
        {"background", 3}, {"lastLogTime", now - 60000},           {"readTime", now}, {"cardCount", 1}};
  };
  script(QStringLiteral("GET"), allPath(),
         {{"status", 1},
          {"data", QJsonArray{kanban(1, "Shown", "cover-shown"), kanban(2, "Gone", "cover-gone"),
                              kanban(3, "Same", "cover-shown")}}});
  ASSERT_TRUE(showPage(3));
  // One request per cover key, as an uploaded file of the service.
  ASSERT_EQ(coverAsks.size(), 2);
  for (const CoverAsk& ask : std::as_const(coverAsks)) EXPECT_EQ(ask.creatorId, std::optional<qint64>(1));
  const auto askOf = [&](const QString& key) {
    for (const CoverAsk& ask : std::as_const(coverAsks))
      if (ask.key == key) return ask.done;
    return std::function<void(const std::optional<QByteArray>&)>();
  };
  const auto shownDone = askOf(QStringLiteral("cover-shown"));
  const auto goneDone = askOf(QStringLiteral("cover-gone"));
  ASSERT_TRUE(shownDone && goneDone);

  // The next list no longer has the second kanban; its late picture is not kept.
  script(QStringLiteral("GET"), allPath(),
         {{"status", 1}, {"data", QJsonArray{kanban(1, "Shown", "cover-shown"), kanban(3, "Same", "cover-shown")}}});
  page->reload();
  ASSERT_TRUE(waitTiles(2));
  // Until its cover comes, a kanban with a cover shows no picture, not its built-in background.
  EXPECT_FALSE(tileItem(QStringLiteral("Shown"))->bgImage.isNull());
  EXPECT_TRUE(grid()->pictureAt(tileOf(QStringLiteral("Shown"))).isNull());
  goneDone(pictureBytes(Qt::red, Qt::black));
  shownDone(pictureBytes(Qt::blue, Qt::white));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view()->coverImage(QStringLiteral("cover-shown")).isNull(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view()->coverImage(QStringLiteral("cover-gone")).isNull());
  // Both kanbans of that cover show it (blue at the top, as sent), cut to the tile.
  for (const QString& title : {QStringLiteral("Shown"), QStringLiteral("Same")}) {
    const QImage picture = grid()->pictureAt(tileOf(title));
    ASSERT_FALSE(picture.isNull()) << title.toStdString();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), BoardMeCollectionItem::kItemSize * qApp->devicePixelRatio());
    const QColor top = picture.pixelColor(picture.width() / 2, 2);
    EXPECT_GT(top.blue(), 200) << title.toStdString();
    EXPECT_LT(top.red(), 60) << title.toStdString();
  }
  EXPECT_EQ(coverAsks.size(), 2);  // nothing asked again for a cover already asked
  // Decoded at the tile's size (filling it), not the upload's.
  const QSize tile = (QSizeF(BoardMeCollectionItem::kItemSize) * qApp->devicePixelRatio()).toSize();
  EXPECT_EQ(view()->coverImage(QStringLiteral("cover-shown")).size(),
            QSize(640, 400).scaled(tile, Qt::KeepAspectRatioByExpanding));
}

}  // namespace
}  // namespace boardmepage
