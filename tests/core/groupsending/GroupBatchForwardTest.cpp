// Forwarding into groups against the emulator: rows built for a forward (text, media with their
// own copies of the files, stickers, album photos) published as one batch, which finishes only the
// rows the service reported delivered and reports every failure to its caller; and the single
// forward and safe-box entry points.
#include <gtest/gtest.h>

#include <QFile>
#include <QUuid>
#include <mutex>

#include "GroupSendTestSupport.h"
#include "LogCapture.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

using groupsendtest::GroupSendTest;

constexpr double kOld = 400;  // seconds: beyond the 302 s a sending row counts as in progress

// Offers the steps the tests share: making media files, publishing a batch and waiting for its
// completion, and reading rows back from the database.
class GroupForward : public GroupSendTest {
 protected:
  // Keeps each call of the completion in order, so a test can see how often it came as well as
  // what it said. The mutex is there because calls may arrive on another thread than the one
  // polling.
  struct Outcome {
    std::mutex mutex;
    QList<std::pair<bool, QString>> calls;
    void add(bool ok, const QString& text) {
      std::lock_guard lock(mutex);
      calls.append({ok, text});
    }
    // Returns a copy made under the lock, so the caller can walk it while further calls come in.
    QList<std::pair<bool, QString>> all() {
      std::lock_guard lock(mutex);
      return calls;
    }
  };

  static double now() { return platform::NetworkClock::sharedNetworkClock().now(); }
  // Answers the file's name and not its path, as the message infos carry names. The random name
  // keeps files with equal bytes apart, and `keep` puts the file in the safe box's folder instead
  // of the media folder.
  static QString mediaFile(const QByteArray& bytes, const QString& ending = QStringLiteral(".jpg"), bool keep = false) {
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + ending;
    const QString path = keep ? DNMRMediaFileManager::getKeepFilePathByFileName(name)
                              : DNMRMediaFileManager::getFilePathByFileName(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return name;
  }
  // Looks in the media folder alone, so a safe-box file is found here only after it has been
  // copied. A file that cannot be opened reads as empty, which matches none of the expected
  // contents.
  static QByteArray mediaBytes(const QString& name) {
    QFile file(DNMRMediaFileManager::getFilePathByFileName(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Runs the batch and waits until the completion was called `calls` times.
  QList<std::pair<bool, QString>> publish(const QList<GroupIMManager::MediaRowPtr>& rows, int calls) {
    // Shared with the completion, which may still be called after the wait below has given up.
    auto outcome = std::make_shared<Outcome>();
    groups().publishChatsToServer(rows, true, [outcome](bool ok, const QString& text) { outcome->add(ok, text); });
    // A timeout is not reported here; it shows as too few calls in the list, which the tests that
    // depend on it check.
    testsupport::spinUntil([&] { return outcome->all().size() >= calls; }, 20000);
    // The empty block lets work already queued on the manager's internal queue go first, before
    // the caller reads the rows.
    runOn(groups().internalQueue(), [] {});
    return outcome->all();
  }
  // Reads the stored row, because the object a test holds need not show what the send wrote to the
  // database.
  static GroupChatPtr reread(const GroupChatPtr& row) { return GroupChat::read(row->chatId().value_or(0)); }
};

// Rows after an expired one are not sent: only the delivered row finishes, with its due date; the
// others stay pending for a resend instead of passing for sent.
TEST_F(GroupForward, ABatchFinishesOnlyTheRowsTheServiceDelivered) {
  storeGroup({.id = 61});
  const GroupChatPtr first = groups().createMessage(QStringLiteral("first"), 61, 0, std::nullopt, std::nullopt, 0);
  const GroupChatPtr expired = groups().createMessage(QStringLiteral("expired"), 61, 0, std::nullopt, std::nullopt, 0);
  const GroupChatPtr after = groups().createMessage(QStringLiteral("after"), 61, 0, std::nullopt, std::nullopt, 0);
  ASSERT_TRUE(first && expired && after);
  // Created with a current time and then moved back 400 seconds, past the limit. The new time is
  // also written to the database, so memory and table agree.
  expired->time = now() - kOld;
  expired->updateTime();

  const auto calls = publish({first, expired, after}, 1);
  ASSERT_GE(calls.size(), 1);
  // One delivered row is enough for the batch to report success; which rows went out has to be
  // read from the rows themselves.
  for (const auto& call : calls) EXPECT_EQ(call, std::make_pair(true, QStringLiteral("success")));
  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(61), 1);
  ASSERT_EQ(envelopes.size(), 1);
  EXPECT_EQ(decrypt(envelopes[0], tableKey(61)).value("msg").toString(), QStringLiteral("first"));

  // A delivered text stands at 2 with a due date. The other two remain at the pending 1, the
  // expired row as well as the one behind it.
  EXPECT_EQ(reread(first)->sendStatus, 2);
  EXPECT_TRUE(reread(first)->dueDate.has_value());
  EXPECT_EQ(reread(expired)->sendStatus, 1);
  EXPECT_EQ(reread(after)->sendStatus, 1) << "never sent, so not finished";
  EXPECT_FALSE(reread(after)->dueDate.has_value());
}

// Batch envelopes: media kinds as their wire types, "from" 0, one content key for the batch, and
// an album photo with its album row following it.
TEST_F(GroupForward, BuiltMediaRowsGoOutAsOneBatchWithTheirOwnCopies) {
  storeGroup({.id = 62});
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
  const QString thumb = mediaFile("thumb bytes");
  const QString image = mediaFile("image bytes");
  const QString voice = mediaFile("voice bytes", QStringLiteral(".m4a"));
  // Already marked as forwarded from "zed", while the extras below say "bob", so the stored mark
  // tells which of the two wins.
  const QJsonObject photoInfo{
      {"thumb_path", thumb}, {"image_path", image}, {"image_key", "ik"}, {"thumb_key", "tk"}, {"forward_from", "zed"}};
  const QJsonObject extra{{"forward_from", "bob"}};
  const GroupChatPtr photo = groups().createMessage(QString(), 62, 2, photoInfo, extra, 0);
  const GroupChatPtr voiceRow = groups().createMessage(
      QString(), 62, 3, QJsonObject{{"voice_path", voice}, {"voice_key", "vk"}}, std::nullopt, 0);
  const GroupChatPtr noThumb = groups().createMessage(
      QString(), 62, 2, QJsonObject{{"image_path", image}, {"image_key", "ik2"}}, std::nullopt, 0);
  const QJsonObject albumSource{{"image_path", image}, {"thumb_path", thumb}, {"album_id", "SRC"}, {"album_index", 1}};
  const auto albumPhoto = groups().createAlbumMessage(QString(), 62, 2, albumSource, std::nullopt, 3);
  // Same source album and same last argument as the first photo, so both get the same album id and
  // should share one album row.
  const auto albumPhoto2 = groups().createAlbumMessage(QString(), 62, 2, albumSource, std::nullopt, 3);
  ASSERT_TRUE(photo && voiceRow && noThumb && albumPhoto && albumPhoto2);

  // The built rows name copies of their own, never the source's files.
  const QJsonObject stored = photo->txtDict().value_or(QJsonObject());
  // A new name with the same bytes shows that the file was copied and not shared.
  EXPECT_NE(stored.value("image_path").toString(), image);
  EXPECT_EQ(mediaBytes(stored.value("image_path").toString()), QByteArray("image bytes"));
  EXPECT_EQ(mediaBytes(stored.value("thumb_path").toString()), QByteArray("thumb bytes"));
  EXPECT_EQ(stored.value("forward_from").toString(), QStringLiteral("bob")) << "the extras replace the marks";
  // The default "x" would come back if the field were missing, so an empty result means that the
  // field is there and empty.
  EXPECT_EQ(noThumb->txtDict().value_or(QJsonObject()).value("thumb_path").toString("x"), QString(""));
  // Built from the 3 passed to createAlbumMessage and the source's album id "SRC", so the
  // forwarded album does not take the source's id.
  EXPECT_EQ(albumPhoto->album_id, QStringLiteral("F_3_SRC"));
  const QJsonObject albumInfo = albumPhoto->txtDict().value_or(QJsonObject());
  EXPECT_NE(albumInfo.value("image_path").toString(), image);
  EXPECT_EQ(mediaBytes(albumInfo.value("image_path").toString()), QByteArray("image bytes"));
  int albumRows = 0;
  for (const GroupChatPtr& row : rowsOf(62)) albumRows += row->messageType == GroupChat::kTypeAlbum ? 1 : 0;
  EXPECT_EQ(albumRows, 1) << "the second photo joins the album row of the first";

  // The row without a thumbnail and the second album photo are left out, which makes three
  // envelopes; the second photo later serves to show that an unsent item keeps its status.
  publish({photo, voiceRow, albumPhoto}, 1);
  const QList<QJsonObject> envelopes = waitForEnvelopes(topicOf(62), 3);
  ASSERT_EQ(envelopes.size(), 3);
  // A multimap, because the image row and the album photo both go out as type 4 and a plain map
  // would keep one of them.
  QMultiMap<int, QJsonObject> byType;
  for (const QJsonObject& e : envelopes) {
    EXPECT_EQ(e.value("from").toInt(-1), 0);
    EXPECT_EQ(e.value("hash_content_key"), envelopes[0].value("hash_content_key")) << "one content key per batch";
    EXPECT_EQ(e.value("user_id").toString(), QStringLiteral("alice"));
    byType.insert(e.value("type").toInt(), e);
  }
  EXPECT_EQ(byType.count(4), 2) << "image row and album photo as 4";
  EXPECT_EQ(byType.count(5), 1) << "voice as 5";
  EXPECT_EQ(decrypt(byType.value(5), tableKey(62)).value("voice_key").toString(), QStringLiteral("vk"));

  // The wait's own result is dropped; on a timeout the checks below fail and show the status that
  // was reached.
  testsupport::spinUntil([&] { return reread(photo)->sendStatus == 3 && reread(voiceRow)->sendStatus == 2; }, 20000);
  EXPECT_EQ(reread(photo)->sendStatus, 3);
  EXPECT_EQ(reread(voiceRow)->sendStatus, 2);
  // An album photo's status is kept in its own item row, found through albumMediaId, and not in
  // the group message row.
  testsupport::spinUntil([&] { return AlbumMedia::read(*albumPhoto->albumMediaId)->sendStatus == 3; }, 20000);
  EXPECT_EQ(AlbumMedia::read(*albumPhoto->albumMediaId)->sendStatus, 3);
  EXPECT_EQ(AlbumMedia::read(*albumPhoto2->albumMediaId)->sendStatus, 0) << "not in the batch";
}

// A forwarded sticker finishes at 1 like a sent one; left at its pending 0 it would expire and be
// sent again by the reconnect pass.
TEST_F(GroupForward, AForwardedStickerFinishesAtOne) {
  storeGroup({.id = 63});
  const GroupChatPtr sticker = groups().createMessage(
      QString(), 63, GroupChat::kTypeSticker, QJsonObject{{"sticker_id", "s1"}, {"package_id", "p1"}}, std::nullopt, 0);
  const GroupChatPtr card = groups().createMessage(QString(), 63, GroupChat::kTypeContactCard,
                                                   QJsonObject{{"user_name", "bob"}}, std::nullopt, 0);
  ASSERT_TRUE(sticker && card);
  EXPECT_EQ(sticker->sendStatus, 0);
  // The info has a display name but no user_name, and that is the field a contact card cannot do
  // without.
  EXPECT_EQ(groups().createMessage(QString(), 63, GroupChat::kTypeContactCard, QJsonObject{{"display_name", "x"}},
                                   std::nullopt, 0),
            nullptr)
      << "a card naming nobody makes no row";

  publish({sticker, card}, 1);
  waitForEnvelopes(topicOf(63), 2);
  // Delivery and the final status are waited for apart: first the sticker's global_id, then, once
  // the internal queue has run, its change from 0 to 1.
  testsupport::spinUntil([&] { return reread(sticker)->global_id && reread(card)->sendStatus == 1; }, 20000);
  runOn(groups().internalQueue(), [] {});
  testsupport::spinUntil([&] { return reread(sticker)->sendStatus == 1; }, 5000);
  EXPECT_EQ(reread(sticker)->sendStatus, 1);
  EXPECT_FALSE(reread(sticker)->checkIsSending());
  EXPECT_EQ(reread(card)->sendStatus, 1);
}

// Forwarded pins and call notices are pending at 1, the only status that counts as sending for
// their kinds: the batch finishes them and gives them their due date (a call at most 10 minutes).
TEST_F(GroupForward, AForwardedPinAndCallNoticeFinishWithTheirDueDates) {
  storeGroup({.id = 64});
  const GroupChatPtr pin =
      groups().createMessage(QString(), 64, GroupChat::kTypePin, QJsonObject{{"pin_global_id", 12}}, std::nullopt, 0);
  const GroupChatPtr call = groups().createMessage(QString(), 64, GroupChat::kTypeConference,
                                                   QJsonObject{{"conference_call_attendance", 1}}, std::nullopt, 0);
  ASSERT_TRUE(pin && call);
  EXPECT_EQ(pin->sendStatus, 1);
  EXPECT_EQ(call->sendStatus, 1);
  EXPECT_TRUE(pin->checkIsSending());
  EXPECT_TRUE(call->checkIsSending());

  // Taken before the publish, so the due date can be bounded from a known moment: 600 seconds for
  // the call, plus 5 for the time that passes until the batch finishes.
  const double before = now();
  publish({pin, call}, 1);
  waitForEnvelopes(topicOf(64), 2);
  // Both rows start at status 1, so the status would not show that they are done; the due date is
  // what appears on finishing.
  testsupport::spinUntil([&] { return reread(pin)->dueDate && reread(call)->dueDate; }, 20000);
  ASSERT_TRUE(reread(pin)->dueDate) << "the batch skipped the pin";
  ASSERT_TRUE(reread(call)->dueDate) << "the batch skipped the call notice";
  EXPECT_FALSE(reread(pin)->checkIsSending());
  EXPECT_FALSE(reread(call)->checkIsSending());
  EXPECT_LE(*reread(call)->dueDate, before + 600 + 5);
}

// Goes through three ways a batch can fail: no rows, a group that is not stored, and rows that are
// all expired. Each has to call the completion once with false.
TEST_F(GroupForward, EveryBatchFailureReachesTheCompletion) {
  testlog::LogCapture log;
  EXPECT_EQ(publish({}, 1), (QList<std::pair<bool, QString>>{{false, "send groupChats empty"}}));

  // Built by hand and never stored, with a group id that was not stored either, so the lookup of
  // the group finds nothing.
  auto unknown = std::make_shared<GroupChat>();
  unknown->setGroupID(999);
  EXPECT_EQ(publish({unknown}, 1), (QList<std::pair<bool, QString>>{{false, "no groupIngo"}}));
  EXPECT_TRUE(log.contains("no groupIngo"));

  storeGroup({.id = 64});
  const GroupChatPtr stale = groups().createMessage(QStringLiteral("stale"), 64, 0, std::nullopt, std::nullopt, 0);
  stale->time = now() - kOld;
  stale->updateTime();
  // The expired row is alone in the batch, so nothing is delivered and the result is false, unlike
  // the first test, where one row got through.
  const auto calls = publish({stale}, 1);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_FALSE(calls[0].first) << "nothing was sent";
}

// ---- single forwards and safe-box sends ----

TEST_F(GroupForward, AForwardedPhotoGetsItsOwnFilesAndAMarkedSource) {
  storeGroup({.id = 65});
  ASSERT_TRUE(LoginManager::instance().setLoginDisplayName(QStringLiteral("Alice A")));
  const QString image = mediaFile("img");
  const QString thumb = mediaFile("thb");
  groups().sendImageTypeMessageToReceiverGroupID(
      65, 2, QJsonObject{{"image_path", image}, {"thumb_path", thumb}, {"image_key", "k"}}, QStringLiteral("alice"));
  const QString keptThumb = mediaFile("kept thumb", QStringLiteral(".jpg"), true);
  // The thumbnail exists in the safe box's folder alone and no sender is named, so the row should
  // get a copied file and no forward mark.
  groups().sendKeepImageTypeMessageToReceiverGroupID(65, 2, QJsonObject{{"thumb_path", keptThumb}, {"image_key", "k2"}},
                                                     QString());
  groups().sendFileTypeMessageToReceiverGroupID(65, 1, QJsonObject{{"file_key", "fk"}, {"file_name", "a.pdf"}},
                                                QStringLiteral("nobody-known"));
  groups().sendGIF(QString(), 65);
  // The sends above do their work on this queue; once the empty block has run, their rows can be
  // read.
  runOn(groups().immediateQueue(), [] {});

  QList<GroupChatPtr> rows;
  for (const GroupChatPtr& row : GroupChat::listAll())
    if (row->groupID() == 65) rows << row;
  // Four sends and three rows. The checks below take the rows by position, in the order of the
  // sends.
  ASSERT_EQ(rows.size(), 3) << "a GIF without a key makes no row";
  const QJsonObject photo = rows[0]->txtDict().value_or(QJsonObject());
  EXPECT_EQ(rows[0]->messageType, 2);
  EXPECT_NE(photo.value("image_path").toString(), image);
  EXPECT_EQ(mediaBytes(photo.value("image_path").toString()), QByteArray("img"));
  EXPECT_EQ(mediaBytes(photo.value("thumb_path").toString()), QByteArray("thb"));
  EXPECT_FALSE(photo.contains("gif_path"));
  EXPECT_EQ(photo.value("forward_from").toString(), QStringLiteral("alice"));
  EXPECT_EQ(photo.value("forward_from_display_name").toString(), QStringLiteral("Alice A"));

  const QJsonObject kept = rows[1]->txtDict().value_or(QJsonObject());
  EXPECT_EQ(mediaBytes(kept.value("thumb_path").toString()), QByteArray("kept thumb")) << "copied from the safe box";
  EXPECT_EQ(kept.value("image_path").toString("x"), QString(""));
  EXPECT_FALSE(kept.contains("forward_from"));

  const QJsonObject file = rows[2]->txtDict().value_or(QJsonObject());
  EXPECT_EQ(rows[2]->messageType, 8);
  // The publish is still running, so the status may already have moved on from 1; a missing status
  // reads as -1 and fails.
  EXPECT_EQ(rows[2]->sendStatus.value_or(-1) >= 1, true);
  EXPECT_EQ(file.value("file_key").toString(), QStringLiteral("fk"));
  EXPECT_EQ(file.value("forward_from").toString(), QStringLiteral("nobody-known"));
  // The mark itself is kept for an unknown user; just the display name, which cannot be looked up,
  // is left out.
  EXPECT_FALSE(file.contains("forward_from_display_name"));
  // The file row is offered as the group's last message by the send path while the publishes run.
  // It stays last unless an earlier row's server time, come back meanwhile, puts that row later.
  const auto lastIsTheFileOrLater = [&] {
    const GroupInfoPtr group = GroupInfo::readByGroupID(65);
    const GroupChatPtr last =
        group && group->lastReceiveMessageId ? GroupChat::read(*group->lastReceiveMessageId) : nullptr;
    // No group, no last message id or no such row all mean not yet, so the wait polls on.
    if (!last) return false;
    if (last->chatId() == rows[2]->chatId()) return true;
    return last->server_time.value_or(0) >= rows[2]->time.value_or(0);
  };
  EXPECT_TRUE(testsupport::spinUntil(lastIsTheFileOrLater, 10000));
}

TEST_F(GroupForward, AnAlbumBecomesItemsOfOneAlbumRowUnlessItBurnsOrHasOnePhoto) {
  storeGroup({.id = 66});
  QList<QJsonObject> infos;
  // The photos have equal bytes but separate files, and their keys "0", "1" and "2" follow the
  // order in which they are passed.
  for (int i = 0; i < 3; ++i) infos << QJsonObject{{"image_path", mediaFile("p")}, {"image_key", QString::number(i)}};
  groups().sendAlbumTypeMessageToReceiverGroupID(66, 2, infos, QString());
  runOn(groups().immediateQueue(), [] {});
  QList<GroupChatPtr> rows = rowsOf(66);
  // Three photos make one row in the group table; the photos themselves are items in the album
  // table, found through this row's unique_id.
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]->messageType, GroupChat::kTypeAlbum);
  EXPECT_EQ(rows[0]->sendStatus, 3);
  QList<std::shared_ptr<AlbumMedia>> items;
  DataBaseManager::instance()
      .getDBQueueWithAccountName(QStringLiteral("alice"))
      ->inDatabase(
          [&](database::Connection& db) { items = AlbumMedia::loadMediaByAlbumId(rows[0]->unique_id, 1, db); });
  ASSERT_EQ(items.size(), 3);
  // The items come back in the order sent, numbered from 0.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->album_index, i);

  storeGroup({.id = 67, .burnMsgSwitch = true, .readToDeleteTime = 30});
  // Two photos would be enough for an album, so it is the burn setting that makes them two image
  // rows here, each with the group's 30 as its own readToDeleteTime.
  groups().sendAlbumTypeMessageToReceiverGroupID(67, 2, infos.mid(0, 2), QString());
  runOn(groups().immediateQueue(), [] {});
  rows = rowsOf(67);
  ASSERT_EQ(rows.size(), 2) << "single images in a burning group";
  for (const GroupChatPtr& row : rows) {
    EXPECT_EQ(row->messageType, 2);
    EXPECT_EQ(row->readToDeleteTime, 30);
  }
}

}  // namespace
