// Delete for me, resend and saving from the broadcast view, with the label under a file row.
#include <QFile>
#include <QTemporaryDir>

#include "BroadcastActionsTestSupport.h"
#include "platform/NetworkClock.h"

using namespace broadcasttest;

namespace {

// A file that cannot be opened reads as empty, so comparing with the expected bytes also fails
// when the file is missing.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Resends are observed through the recorded sends, saves through the faked panel and download, and
// deletes through the table. Rows may change at once while the store follows later, so stored
// values are waited for, and a drain comes before checks that something did not happen.
class BroadcastActionsOpsTest : public BroadcastActionsTest {};

TEST_F(BroadcastActionsOpsTest, DeleteForMeHidesTheRecordAndOnlyAPhotoReloadsTheGallery) {
  addTag();
  const BroadcastChatPtr text = addMessage(1);
  const BroadcastChatPtr photo = addMessage(2, 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 3);
  const BroadcastChatPtr kept = addMessage(3);
  show();
  testsupport::PostedNotifications posted({foundation::kReloadGalleryNotification});
  choose(text, broadcastactions::kDeleteForMeKey);
  EXPECT_FALSE(rowOf(text)) << "the row goes at once";
  ASSERT_TRUE(testsupport::spinUntil([&] { return column(text, "show").toInt() == 0; }));
  // Deleting keeps the record and changes it: show becomes 0 and the type 400. column() can still
  // read it because it selects by id alone.
  EXPECT_EQ(column(text, "msg_type").toInt(), 400);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(posted.entries.isEmpty()) << "a text has no gallery";

  choose(photo, broadcastactions::kDeleteForMeKey);
  ASSERT_TRUE(testsupport::spinUntil([&] { return posted.entries.size() == 1; }));
  EXPECT_EQ(column(photo, "show").toInt(), 0);
  EXPECT_EQ(posted.objects.first().value<TagPtr>()->tag_id, kTagId);
  EXPECT_EQ(rowIds(), std::vector<qint64>{*kept->chatId()});
}

TEST_F(BroadcastActionsOpsTest, ARowWhoseRecordIsGoneIsStillRemovedWithNothingElse) {
  addTag();
  // A photo, because deleting one normally reloads the gallery. A text would stay silent in any
  // case and prove nothing.
  const BroadcastChatPtr photo = addMessage(1, 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 3);
  show();
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(QStringLiteral("DELETE FROM BroadcastMessage WHERE id = ?"), {*photo->chatId()}));
  });
  testsupport::PostedNotifications posted({foundation::kReloadGalleryNotification});
  view->actions().deleteMessageByRow(0);
  EXPECT_TRUE(view->messages.isEmpty());
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(posted.entries.isEmpty());
}

TEST_F(BroadcastActionsOpsTest, ResendingTheFirstRowMovesItToTheEndWithANewTimeAndSendsIt) {
  addTag();
  const BroadcastChatPtr first = addFile(1, {{"file_name", "a.pdf"}, {"file_key", "fk"}}, 404, -1);
  const BroadcastChatPtr second = addMessage(2);
  const BroadcastChatPtr third = addMessage(3);
  show();
  ASSERT_EQ(indexOf(first), 0);
  // Taken from the network clock, so the check on the new time below does not depend on how far
  // the local clock is off.
  const double before = platform::NetworkClock::sharedNetworkClock().networkDate();
  choose(first, broadcastactions::kResendKey);
  // Chosen again before the first resend showed: still one send.
  view->actions().resendMessageByRow(0);
  // Waits for the first send, then drains, so that a second one caused by the repeated choice
  // would have been counted.
  ASSERT_TRUE(testsupport::spinUntil([&] { return recorded->count() == 1; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(recorded->count(), 1u);
  EXPECT_EQ(rowIds(), (std::vector<qint64>{*second->chatId(), *third->chatId(), *first->chatId()}));
  const BroadcastChatPtr sent = recorded->last();
  EXPECT_EQ(sent->chatId(), first->chatId());
  EXPECT_EQ(recorded->sends.back().second->tag_id, kTagId);
  EXPECT_GE(sent->time.value_or(0), before);
  EXPECT_DOUBLE_EQ(column(first, "time").toDouble(), sent->time.value_or(0)) << "the new time is stored";
  EXPECT_TRUE(DNMRIMWebServicer::broadcastCacheCheck(sent)) << "in the send cache, so not failed";
  // The model's last row holds the very object that was sent, and the table still has three rows:
  // the row was moved, not added again.
  EXPECT_EQ(view->messages.last()->tag, sent);
  EXPECT_EQ(view->tableView()->numberOfRows(), 3);
}

TEST_F(BroadcastActionsOpsTest, AResendWithoutItsRowOnlyLogs) {
  addTag();
  const BroadcastChatPtr chat = addMessage(1, 0, {}, 1, -1);
  show();
  // Holding the row keeps its model alive after the delete, so resendMessage() gets a valid row
  // that is no longer in the list.
  const IMMessageUIModelPtr row = rowOf(chat);
  view->actions().deleteMessageByRow(0);
  view->actions().resendMessage(row);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(recorded->count(), 0u);
}

TEST_F(BroadcastActionsOpsTest, ARowDeletedWhileItsResendStartsIsNotSent) {
  addTag();
  const BroadcastChatPtr chat = addMessage(1, 0, {}, 1, -1);
  show();
  view->actions().resendMessageByRow(0);
  // Runs before the resend has got as far as sending. The deleted message must be neither sent nor
  // left in the send cache, where it would count as being sent.
  view->actions().deleteMessageByRow(0);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(recorded->count(), 0u);
  EXPECT_TRUE(view->messages.isEmpty());
  EXPECT_FALSE(DNMRIMWebServicer::broadcastCacheCheck(chat));
}

TEST_F(BroadcastActionsOpsTest, SavingAFileNotDownloadedWritesTheCopyAndItsPlaceThenTheLabelRevealsIt) {
  QTemporaryDir places;
  ASSERT_TRUE(places.isValid());
  addTag();
  const BroadcastChatPtr chat = addFile(1, {{"file_name", "minutes.txt"}, {"file_key", "fk-min"}}, 2);
  show();
  // The stored copy went after the list loaded.
  const QString stored = DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("stored-1"));
  ASSERT_TRUE(QFile::remove(stored));
  choice = places.filePath(QStringLiteral("kept"));
  choose(chat, broadcastactions::kDownloadKey);
  // For a file the panel comes before the download, so the name is proposed at once. A photo does
  // it the other way round.
  EXPECT_EQ(proposals, QStringList{QStringLiteral("minutes.txt")});
  ASSERT_EQ(calls, QStringList{QStringLiteral("download file %1").arg(*chat->chatId())});
  const QString downloaded = places.filePath(QStringLiteral("downloaded"));
  {
    QFile f(downloaded);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the minutes");
  }
  fileSucceeded(downloaded);
  // The chosen name "kept" has no suffix, so it takes that of "minutes.txt" and becomes
  // "kept.txt".
  const QString target = places.filePath(QStringLiteral("kept.txt"));
  // Once the place is stored, the copy must already be complete, as it is read straight after this
  // wait.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedPayload(chat).contains("ori_path"); }));
  EXPECT_EQ(readAll(target), QByteArray("the minutes"));
  EXPECT_EQ(storedPayload(chat).value("ori_path").toString(), target);

  // Built again from the store (the download stored its copy again), the row's label opens the
  // saved copy's folder.
  ASSERT_TRUE(QFile::copy(downloaded, stored));
  // A new view shows that the label works from the stored "ori_path" and not from something the
  // old view remembered.
  view.reset();
  calls.clear();
  show();
  IMTableCellView* cell = cellOf(chat);
  ASSERT_TRUE(cell);
  view->tableViewDidClickBottomLabelByCell(cell, 0);
  EXPECT_TRUE(calls.isEmpty()) << "the first link of a delivered file does nothing";
  view->tableViewDidClickBottomLabelByCell(cell, 1);
  EXPECT_EQ(calls, QStringList{"reveal " + target});
}

TEST_F(BroadcastActionsOpsTest, TheLabelOfAFailedFileResendsOrDeletes) {
  addTag();
  const BroadcastChatPtr resent = addFile(1, {{"file_name", "a.pdf"}, {"file_key", "fa"}}, 404, -1);
  const BroadcastChatPtr removed = addFile(2, {{"file_name", "b.pdf"}, {"file_key", "fb"}}, 404, -1);
  show();
  view->tableViewDidClickBottomLabelByCell(cellOf(resent), 0);
  ASSERT_TRUE(testsupport::spinUntil([&] { return recorded->count() == 1; }));
  EXPECT_EQ(recorded->last()->chatId(), resent->chatId());
  // The resend may have moved the other row, but cellOf() looks the row up by chat id, so the
  // click still lands on the right one. On a failed file link 0 resends and link 1 deletes.
  view->tableViewDidClickBottomLabelByCell(cellOf(removed), 1);
  EXPECT_FALSE(rowOf(removed));
  ASSERT_TRUE(testsupport::spinUntil([&] { return column(removed, "show").toInt() == 0; }));
  // Still the one send from the first row: deleting sent nothing.
  EXPECT_EQ(recorded->count(), 1u);
}

TEST_F(BroadcastActionsOpsTest, SavingAPhotoDownloadsItFirstWithTheCellsIndicator) {
  QTemporaryDir places;
  ASSERT_TRUE(places.isValid());
  addTag();
  const BroadcastChatPtr photo = addMessage(1, 2, {{"thumb_path", "t"}, {"image_key", "ik"}}, 3);
  show();
  IMTableCellView* cell = cellOf(photo);
  ASSERT_TRUE(cell);
  choice = places.filePath(QStringLiteral("holiday"));
  choose(photo, broadcastactions::kDownloadKey, cell);
  ASSERT_TRUE(testsupport::spinUntil([&] { return bool(photoDone); }));
  EXPECT_EQ(calls, QStringList{QStringLiteral("download photo %1").arg(*photo->chatId())});
  EXPECT_TRUE(proposals.isEmpty()) << "the panel waits for the picture";
  // The proposed name keeps the first 8 of these 16 characters and the suffix: "01234567.jpg". The
  // chosen "holiday" likewise gets ".jpg".
  const QString picture = places.filePath(QStringLiteral("0123456789abcdef.jpg"));
  {
    QFile f(picture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("jpeg bytes");
  }
  photoDone(picture, 1, QString());
  ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(places.filePath(QStringLiteral("holiday.jpg"))); }));
  EXPECT_EQ(proposals, QStringList{QStringLiteral("01234567.jpg")});
  EXPECT_EQ(readAll(places.filePath(QStringLiteral("holiday.jpg"))), QByteArray("jpeg bytes"));
}
