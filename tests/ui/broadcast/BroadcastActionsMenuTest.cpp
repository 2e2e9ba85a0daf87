// The broadcast view's message menu: its items by the row's kind and send state, copy, and a
// rendering of the menu over a failed file row.
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "BroadcastActionsTestSupport.h"

using namespace broadcasttest;

namespace {

// Makes the key from the name, so file("a.pdf") carries "fk-a.pdf". The "file_path" is missing
// here on purpose, as addFile() inserts it.
QJsonObject file(const QString& name) {
  return {{"file_name", name}, {"file_key", "fk-" + name}};
}

}  // namespace

// The menus are compared as lists of text keys, in order, so the tests do not depend on the
// language of the labels. Two tests build the items directly, and the last goes through the view's
// right-click handler to get a real popup.
class BroadcastActionsMenuTest : public BroadcastActionsTest {};

TEST_F(BroadcastActionsMenuTest, TheItemsFollowTheRowsKindAndSendState) {
  const QString copy = broadcastactions::kCopyKey;
  const QString resend = broadcastactions::kResendKey;
  const QString download = broadcastactions::kDownloadKey;
  const QString remove = broadcastactions::kDeleteForMeKey;
  // This file has to exist on disk: the delivered video that names it is offered a download, while
  // the one naming v-missing.mp4 is not.
  const QString videoFile = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("v-local.mp4"));
  {
    QFile f(videoFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mp4");
  }
  struct Case {
    const char* name;
    int kind;
    QJsonObject payload;
    int status;
    QStringList expected;
    // Tells apart messages with the same status: a text at status 1 is being sent while it is in
    // the cache and has failed when it is not.
    bool inSendCache = false;
    bool converting = false;
    std::optional<qint64> readToDelete = std::nullopt;
    // Chooses addFile(), which also writes the stored copy that loaded file rows need.
    bool storedFile = false;
  };
  // A status has no meaning without its kind: 1 is a failure for a text outside the cache, but
  // delivered for a sticker or a contact card. Converting hides resend only while the video is
  // also in the send cache, so after a restart, with the cache empty, the same video can be
  // resent. At 404 a video can be resent even if it is cached.
  const std::vector<Case> cases = {
      {"delivered text", 0, {}, 2, {copy, remove}},
      {"read-to-delete text", 0, {}, 2, {remove}, false, false, 30},
      {"text that failed to send", 0, {}, 1, {copy, resend, remove}},
      {"text being sent", 0, {}, 1, {copy, remove}, true},
      {"delivered sticker", 33, {{"productId", 7}, {"stickerId", "s1"}}, 1, {remove}},
      {"delivered voice", 3, {{"voice_path", "vo"}}, 2, {remove}},
      {"delivered contact card", 34, {{"user_name", accountName}}, 1, {remove}},
      {"sticker that failed", 33, {{"productId", 7}, {"stickerId", "s1"}}, 0, {resend, remove}},
      {"failed file", 8, file("a.pdf"), 404, {resend, remove}, false, false, std::nullopt, true},
      {"delivered file", 8, file("b.pdf"), 2, {download, remove}, false, false, std::nullopt, true},
      {"delivered photo", 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 3, {download, remove}},
      {"photo that failed", 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 0, {resend, remove}},
      {"video being converted", 6, {{"thumb_path", "t"}, {"video_key", ""}}, 0, {remove}, true, true},
      {"video waiting to upload", 6, {{"thumb_path", "t"}, {"video_key", ""}}, 0, {resend, remove}, true, false},
      {"video left at 0 by a restart", 6, {{"thumb_path", "t"}, {"video_key", ""}}, 0, {resend, remove}, false, true},
      {"failed video", 6, {{"thumb_path", "t"}, {"video_key", "vk"}}, 404, {resend, remove}, true},
      {"delivered video stored here",
       6,
       {{"thumb_path", "t"}, {"video_key", "vk"}, {"video_path", "v-local.mp4"}},
       4,
       {download, remove}},
      {"delivered video not stored",
       6,
       {{"thumb_path", "t"}, {"video_key", "vk"}, {"video_path", "v-missing.mp4"}},
       4,
       {remove}},
  };
  addTag();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastChatPtr chat =
        c.storedFile ? addFile(1, c.payload, c.status) : addMessage(1, c.kind, c.payload, c.status, 0);
    if (c.readToDelete) {
      // Set on the object and in the table as well, because the record was stored without it and
      // the view builds its rows from the store.
      chat->readToDeleteTime = c.readToDelete;
      inDB([&](database::Connection& db) {
        EXPECT_TRUE(
            db.executeUpdate(QStringLiteral("UPDATE BroadcastMessage SET read_to_delete_second = ? WHERE id = ?"),
                             {*c.readToDelete, *chat->chatId()}));
      });
    }
    // The cache and the converting flag are set before the view is built, so its rows see them
    // from the start.
    if (c.inSendCache) putInSendCache(chat);
    converting = c.converting;
    show();
    ASSERT_TRUE(rowOf(chat));
    EXPECT_EQ(menuOf(chat), c.expected);
    // Each case adds its message under number 1, so the view, the cache entry and the records all
    // go before the next one. The view goes first, while its records still exist.
    view.reset();
    DNMRIMWebServicer::broadcastCacheRemove(chat);
    inDB([](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM BroadcastMessage"), {}));
    });
  }
}

TEST_F(BroadcastActionsMenuTest, CopyPutsTheSelectionOrElseTheWholeText) {
  addTag();
  const BroadcastChatPtr chat = addMessage(1, 0, {{"msg", "the whole message"}});
  show();
  // A known starting text: if no copy item were found or triggered, the clipboard would still say
  // "earlier" and the check below would fail.
  QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
  QObject owner;
  for (const auto& [selection, expected] : std::vector<std::pair<QString, QString>>{
           {QStringLiteral("whole"), QStringLiteral("whole")}, {QString(), QStringLiteral("the whole message")}}) {
    // The selection is handed over when the items are built, so each selection needs a new set. An
    // empty one makes copy fall back to the message's whole text.
    for (QAction* item : view->actions().createMenuItems(rowOf(chat), nullptr, selection, &owner))
      if (keyOf(item) == broadcastactions::kCopyKey) item->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
  }
  // Nothing to copy leaves the clipboard alone.
  BroadcastActions::copyMessage(QString());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the whole message"));
}

TEST_F(BroadcastActionsMenuTest, ARightClickPopsTheMenuUpOverAFailedFileRow) {
  addTag();
  addMessage(1, 0, {{"msg", "before the file"}});
  const BroadcastChatPtr failed = addFile(2, file("quarterly report.pdf"), 404, -1);
  show();
  IMTableCellView* cell = cellOf(failed);
  ASSERT_TRUE(cell);
  view->tableViewDidRightClickCustomViewByCell(cell);
  // The handler has already returned while the menu is open, so the popup does not block and can
  // be read and drawn here.
  QMenu* menu = view->actions().menuForTesting();
  ASSERT_TRUE(menu);
  EXPECT_EQ(keysOf(menu->actions()), (QStringList{broadcastactions::kResendKey, broadcastactions::kDeleteForMeKey}));
  // The view with the menu drawn where the pointer would have opened it, over the row.
  QPixmap shot = view->grab();
  const QRectF rowRect = view->tableView()->rectOfRow(indexOf(failed));
  // The grabbed picture is in the view's coordinates, so the row's centre is mapped from the
  // table's viewport to the view.
  const QPoint at = view->tableView()->viewport()->mapTo(view.get(), rowRect.center().toPoint());
  {
    // The scope ends the painter before the pixmap is saved.
    QPainter painter(&shot);
    painter.drawPixmap(at, menu->grab());
  }
  const QString dir = QStringLiteral(DNMR_SNAPSHOT_DIR);
  QDir().mkpath(dir);
  // Only the saving is checked. What the picture shows is left to the eye.
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/broadcast-menu-failed-file.png"), "PNG"));
  menu->close();
}
