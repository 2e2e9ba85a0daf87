// The immediate change of one record: new messages and pins, changed media and announcements,
// removals, room changes, and the contact and delete-time changes; anything of another group is
// left alone.
#include <QTemporaryDir>

#include "../chat/LiveArrivalCases.h"
#include "GroupLiveTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/StyleUtil.h"

namespace grouptest {
namespace {

// The number given to postImmediate() selects the change: the tests here use 0 for a new message
// or pin, 1 for a changed record, 2 for a removal and 4 for a change of the group itself. The
// tests use addUnannouncedRow() before a change and wholeTableReloaded() after it to tell a redraw
// of single rows from a reload of the table.
class GroupLiveImmediate : public GroupLiveTest {
 protected:
  bool shows(qint64 globalId) const {
    const std::vector<qint64> ids = rowIds();
    return std::find(ids.begin(), ids.end(), globalId) != ids.end();
  }
  void scrollUp() {
    // Needs a list clearly taller than the view, which is why the scrolling test shows forty
    // messages; a short list would still be at its bottom. A failed ASSERT ends only this helper,
    // not the test that called it.
    view->tableView()->scrollToPoint(view->tableView()->documentHeight() / 3);
    ASSERT_TRUE(testsupport::drain());
    ASSERT_FALSE(view->currentIsbottom());
  }
  // A stored record of `kind` with `payload`, put among the rows the way a page puts it.
  GroupChatPtr shownRecord(int n, int kind, const QJsonObject& payload, int status = 2) {
    GroupChatPtr chat = newMessage(QStringLiteral("alice"), n, kind, payload);
    chat->sendStatus = status;
    chat->update();
    // The row builder is called directly, so no notice is involved and a later postImmediate() is
    // the first one the record gets. EXPECT is used because a fatal assertion needs a function
    // that returns void.
    EXPECT_GE(view->rowBuilder().addDataSourceByNewChat(chat), 0);
    // The builder changes only the rows; the table learns of the new one through this reload, so
    // that later checks for a reload start level.
    view->reloadMessageTable();
    return chat;
  }
  GroupChatPtr changed(const GroupChatPtr& shown, const QJsonObject& payload) {
    GroupChatPtr copy = shown->copy();
    // The payload replaces the whole text and is not merged into the old one, so a caller must
    // repeat each key that should stay, such as "thumb_path". The shown record is left as it is
    // because the change is made on a copy.
    copy->setText(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    return copy;
  }
  IMMessageUIModelPtr rowOf(const GroupChat& chat) const {
    for (const auto& row : view->rows)
      if (row->tag && row->tag->chatId() == chat.chatId()) return row;
    return nullptr;
  }
};

TEST_F(GroupLiveImmediate, ANewMessageIsInsertedAndScrolledToByTheRules) {
  shownGroup(40);
  int n = 100;
  for (const livearrivalcases::Case& c : livearrivalcases::cases()) {
    if (!c.group) continue;
    SCOPED_TRACE(c.name);
    // Each case starts from its own state, whatever the case before left: the flag is set anew and
    // the list is scrolled up or down explicitly.
    view->haveMoreNewMessage = c.newerUnloaded;
    if (c.scrolledUp) {
      scrollUp();
    } else {
      view->tableViewScrollToBottom();
      ASSERT_TRUE(testsupport::drain());
    }
    // `n` grows with each case, so each message is newer than all before it and has an id that no
    // earlier case used.
    const GroupChatPtr chat = newMessage(c.own ? accountName : QStringLiteral("bob"), n++);
    postImmediate(0, asPosted(chat));
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(shows(*chat->global_id), c.inserted);
    EXPECT_EQ(view->currentIsbottom(), c.atBottomAfter);
    // Holds for the cases that insert nothing too: the table and the rows must agree either way.
    EXPECT_EQ(view->tableView()->numberOfRows(), view->rows.size());
  }
  EXPECT_TRUE(pinIds().empty());
}

// A text's "sent" can reach the view in a batch before the notice of its new row: the row shows
// the change, not the record the notice holds.
TEST_F(GroupLiveImmediate, AChangeThatCameBeforeItsNewRowIsWhatTheRowShows) {
  shownGroup(5);
  const GroupChatPtr made = newMessage(accountName, 100);
  made->sendStatus = 1;
  // Copied after the status was set, so the two records are the same message and differ only in
  // sendStatus, 1 against 2.
  const GroupChatPtr sent = made->copy();
  sent->sendStatus = 2;
  postChanges({sent});
  // A change alone makes no row. The message appears only when the notice of the new row comes,
  // and must then show the later state.
  EXPECT_FALSE(rowOf(*made));
  postImmediate(0, asPosted(made));
  const IMMessageUIModelPtr row = rowOf(*made);
  ASSERT_TRUE(row);
  ASSERT_TRUE(row->tag);
  EXPECT_EQ(row->tag->sendStatus, 2) << "the row was made from the record as it was when made";
}

TEST_F(GroupLiveImmediate, ANewPinRefreshesThePinnedListAndAddsNoRow) {
  shownGroup();
  const std::vector<qint64> before = rowIds();
  const GroupChatPtr pin = newMessage(QStringLiteral("alice"), 50, foundation::kTypePin);
  view->haveMoreNewMessage = false;
  postImmediate(0, asPosted(pin));
  // Compared as a whole list, so that a row added for the pin or a changed order would both be
  // noticed.
  EXPECT_EQ(rowIds(), before);
  EXPECT_EQ(pinIds(), (std::vector<qint64>{*pin->chatId()}));
  EXPECT_EQ(shownPinCount(), QStringLiteral("1"));
}

TEST_F(GroupLiveImmediate, ChangesOfAnotherGroupLeaveTheViewAlone) {
  shownGroup();
  view->haveMoreNewMessage = false;
  const std::vector<qint64> before = rowIds();
  const QString header = view->headView->nameLabel()->text();
  // The shown record itself, as if it were another group's: removing it would be visible.
  GroupChatPtr foreign = changedCopy(3);
  // The message id is still that of a shown row, so a view that matched by message alone would act
  // on it; only the group id tells the two apart.
  foreign->chatroomId = static_cast<int>(kGroupId + 1);
  for (const int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    postImmediate(type, asPosted(foreign));
    EXPECT_EQ(rowIds(), before);
  }
  auto otherGroup = std::make_shared<GroupInfo>(*group());
  otherGroup->groupId = kGroupId + 1;
  otherGroup->groupName = QStringLiteral("Another group");
  postImmediate(4, QVariant::fromValue(otherGroup));
  // The check after this expects no change, so pending work must run first; otherwise a late
  // update of the header would go unseen.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->headView->nameLabel()->text(), header);
  // Batches of another group, and batches without records, change nothing either.
  foreign->show = 0;
  // Here both the posted group and the record name the other group, and with `show` at 0 the
  // record would take a row away if it were accepted.
  postBatch(foundation::kMessageUpdatedMultiNotification, otherGroup, {foreign});
  postBatch(foundation::kMessageIncomingMultiNotification, otherGroup, {newMessage(QStringLiteral("bob"), 60)});
  postChanges({});
  EXPECT_EQ(rowIds(), before);
  EXPECT_TRUE(galleryRooms.empty());
}

TEST_F(GroupLiveImmediate, ARemovedMessageLosesItsRowAndChangesRedrawOnlyTheirRows) {
  shownGroup();
  // Kept as an object, not as an index, so the check after the change proves that the row was
  // reused and not rebuilt.
  const IMMessageUIModelPtr kept = view->rows[2];
  GroupChatPtr textChange = changedCopy(2);
  addUnannouncedRow();
  postImmediate(1, asPosted(textChange));
  EXPECT_EQ(view->rows[2], kept);
  EXPECT_FALSE(wholeTableReloaded()) << "redrawn in place";
  // The table still lacks the unannounced row. It is brought level here, because the counts below
  // compare the table with the rows after one removal.
  view->reloadMessageTable();

  // The table is told of the one row that went.
  const qint64 removedId = *changedCopy(4)->global_id;
  // Taken while the row is still there, as the id above it was: after the removal, index 4 belongs
  // to the next message.
  const std::size_t count = view->rows.size();
  postImmediate(2, asPosted(changedCopy(4)));
  EXPECT_FALSE(shows(removedId));
  EXPECT_EQ(view->rows.size(), count - 1);
  EXPECT_EQ(view->tableView()->numberOfRows(), count - 1);

  // A message no row shows: nothing is removed, and a change of any kind reloads nothing.
  postImmediate(2, asPosted(newMessage(QStringLiteral("bob"), 70)));
  EXPECT_EQ(view->rows.size(), count - 1);
  const int kinds[] = {foundation::kTypeImage, foundation::kTypeVideo, foundation::kTypeFile,
                       foundation::kTypeAnnouncementFile, foundation::kTypeSticker};
  int n = 71;
  for (int kind : kinds) {
    SCOPED_TRACE(kind);
    // A new unannounced row for each kind, since the reload at the end of the loop has used up the
    // last one.
    addUnannouncedRow();
    postImmediate(1, asPosted(newMessage(QStringLiteral("bob"), n++, kind, {{"thumb_path", "x.jpg"}})));
    EXPECT_FALSE(wholeTableReloaded());
    view->reloadMessageTable();
  }
}

TEST_F(GroupLiveImmediate, FileAndVideoChangesOnlyEverPointIntoTheMediaFolder) {
  shownGroup(3);
  // A real file outside the media folder, named by the sender's payload.
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const QString foreign = outside.filePath(QStringLiteral("saved.pdf"));
  QFile f(foreign);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  // mediaFile() gives back the name that goes into a payload; getFilePathByFileName() turns such a
  // name into the path the row is expected to offer.
  const QString stored = mediaFile(QStringLiteral("doc.pdf"));
  const QString movie = mediaFile(QStringLiteral("clip.mp4"));
  const QUrl storedUrl = QUrl::fromLocalFile(DNMRMediaFileManager::getFilePathByFileName(stored));

  const GroupChatPtr file = shownRecord(20, foundation::kTypeFile, {{"file_name", "doc.pdf"}});
  postImmediate(1, asPosted(changed(file, {{"file_path", stored}, {"ori_path", foreign}, {"expired", 1}})));
  IMMessageUIModelPtr row = rowOf(*file);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->fileURL(), storedUrl);
  // The outside file does exist, so an empty URL here means that its path was not taken, not that
  // the file was missing.
  EXPECT_TRUE(row->saveAsFileURL().isEmpty());
  EXPECT_EQ(row->maskType, 1);
  // Only the name counts: the same name in the media folder is the one offered.
  mediaFile(QStringLiteral("saved.pdf"));
  postImmediate(1, asPosted(changed(file, {{"file_path", stored}, {"ori_path", foreign}})));
  EXPECT_EQ(rowOf(*file)->saveAsFileURL(),
            QUrl::fromLocalFile(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("saved.pdf"))));

  // The video below names the same outside path. With "saved.pdf" still in the media folder that
  // name would be found there, and the row would not be left without a file.
  QFile::remove(DNMRMediaFileManager::getFilePathByFileName(QStringLiteral("saved.pdf")));
  const GroupChatPtr video = shownRecord(21, foundation::kTypeVideo, {{"thumb_path", "none.jpg"}});
  postImmediate(
      1, asPosted(changed(
             video, {{"thumb_path", "none.jpg"}, {"oriPath", foreign}, {"video_size", 4096}, {"video_duration", 12}})));
  row = rowOf(*video);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->fileURL().isEmpty());
  // A path that is not taken must not spoil the rest of the payload: the size and the duration
  // still arrive.
  EXPECT_EQ(row->fileSize, 4096);
  EXPECT_EQ(row->videoDuration, 12);
  postImmediate(1, asPosted(changed(video, {{"thumb_path", "none.jpg"}, {"video_path", movie}, {"expired", 1}})));
  row = rowOf(*video);
  // Expiry does not take away a file that is in the media folder: the row keeps its URL, and only
  // the picture and the mask change.
  EXPECT_EQ(row->fileURL(), QUrl::fromLocalFile(DNMRMediaFileManager::getFilePathByFileName(movie)));
  // No thumbnail of an expired video: the placeholder.
  EXPECT_FALSE(row->thumbImage.isNull());
  EXPECT_EQ(row->maskType, 1);
}

TEST_F(GroupLiveImmediate, AChangedPhotoGetsItsThumbnailOrThePlaceholder) {
  addGroup();
  addMessages(3);
  makeView();
  // Loaded, not shown: no cell loads the picture on its own.
  loadView();
  struct Case {
    const char* name;
    QByteArray thumbnail;  // empty: no file
    QJsonObject extra;
    // Whether the picture comes from the stored file. The files that can be read are plain blue,
    // so one pixel is enough to tell them from the placeholder.
    bool readsPicture;
    // The expected maskType: 0 for a readable thumbnail, 2 when that photo has expired, 1 when
    // nothing can be read, and 3 in both forwarded cases, readable or not.
    int mask;
  };
  const Case cases[] = {
      {"a stored thumbnail", pngBytes(Qt::blue), {}, true, 0},
      {"a stored thumbnail of an expired photo", pngBytes(Qt::blue), {{"expired", 1}}, true, 2},
      {"an expired forwarded photo",
       pngBytes(Qt::blue),
       {{"expired", 1}, {"forward_from_display_name", "Ann"}},
       true,
       3},
      {"an unreadable thumbnail", QByteArrayLiteral("not a picture"), {}, false, 1},
      {"an unreadable thumbnail of a forwarded photo",
       QByteArrayLiteral("?"),
       {{"forward_from_display_name", "A"}},
       false,
       3},
      {"no thumbnail of an expired photo", {}, {{"expired", 1}}, false, 1},
  };
  int n = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString thumb = QStringLiteral("thumb-%1.png").arg(n);
    // With no bytes no file is written, but the payload still names one, so the last case is a
    // thumbnail that is missing on disk.
    if (!c.thumbnail.isEmpty()) mediaFile(thumb, c.thumbnail);
    const GroupChatPtr photo = shownRecord(n++, foundation::kTypeImage, {{"thumb_path", thumb}});
    addUnannouncedRow();
    QJsonObject payload = c.extra;
    // Added after the copy of `extra` because changed() replaces the whole payload; without it the
    // change would lose the thumbnail's name.
    payload.insert(QStringLiteral("thumb_path"), thumb);
    postImmediate(1, asPosted(changed(photo, payload)));
    const auto item = std::dynamic_pointer_cast<IMMessagePhotoItem>(rowOf(*photo)->item);
    ASSERT_TRUE(item);
    // The picture may be set later than the notice, so this waits for one. The placeholder counts
    // as well, which lets the unreadable cases pass this point.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !item->image().isNull(); }));
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(item->image().pixelColor(1, 1) == QColor(Qt::blue), c.readsPicture);
    EXPECT_EQ(item->maskType, c.mask);
    EXPECT_FALSE(wholeTableReloaded()) << "the picture redraws its row alone";
  }
}

TEST_F(GroupLiveImmediate, AnnouncementPlaceholdersFollowTheirFile) {
  shownGroup(3);
  const GroupChatPtr loading = shownRecord(40, foundation::kTypeAnnouncementFile, {{"msg", "notice"}}, 2);
  const GroupChatPtr pending = shownRecord(41, foundation::kTypeAnnouncementFile, {{"msg", "notice"}}, 2);
  GroupChatPtr stillLoading = loading->copy();
  // The record was stored with status 2; setting it to -1 is what must bring up the loading text
  // in the row.
  stillLoading->sendStatus = -1;
  postImmediate(1, asPosted(stillLoading));
  EXPECT_EQ(rowOf(*loading)->text, foundation::localized(QStringLiteral("msg_loading")));
  EXPECT_EQ(rowOf(*loading)->tag, stillLoading);

  const QString picture = mediaFile(QStringLiteral("announce.png"), pngBytes(Qt::green));
  GroupChatPtr arrived = changed(pending, {{"image_path", picture}});
  // The type changes together with the payload, from the announcement's file to its photo, so the
  // text row has to be rebuilt with a photo item.
  arrived->messageType = foundation::kTypeAnnouncementPhoto;
  postImmediate(1, asPosted(arrived));
  const IMMessageUIModelPtr row = rowOf(*pending);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->msgType, foundation::kTypeAnnouncementPhoto);
  EXPECT_TRUE(std::dynamic_pointer_cast<IMMessagePhotoItem>(row->item));
}

TEST_F(GroupLiveImmediate, ARoomChangeReReadsTheGroupItsPhotoAndItsBan) {
  shownGroup(3);
  ASSERT_FALSE(view->isBannedSpeaking());
  GroupInfoPtr stored = group();
  stored->groupName = QStringLiteral("Mountain hikers");
  // A new group photo: whoever shows the view's record (its settings window) loads the new key.
  stored->photoKey = QStringLiteral("group-photo-2");
  stored->ban_expired_time = 9999;
  stored->update();
  // The end of the ban has its own database write, made after update() has saved the record.
  inDB([&](database::Connection& db) { stored->updateBanExpiredTimeWithDB(db); });
  const GroupInfoPtr shown = view->roomInfo_;
  postImmediate(4, QVariant::fromValue(group()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->isBannedSpeaking(); }));
  // The same object must stay and take over the new values. A view that swapped it would leave
  // others who hold the record with the old name and photo key.
  EXPECT_EQ(view->roomInfo_, shown);
  EXPECT_EQ(view->roomInfo_->groupName, QStringLiteral("Mountain hikers"));
  EXPECT_EQ(view->roomInfo_->photoKey, QStringLiteral("group-photo-2"));
  EXPECT_TRUE(view->headView->nameLabel()->text().startsWith(QStringLiteral("Mountain hikers")));
}

TEST_F(GroupLiveImmediate, ContactChangesRedrawForAnyContactOrAMember) {
  shownGroup(3);
  const qint64 member = addContact(QStringLiteral("alice"));
  // No message in this group comes from this contact, so a change of it must not redraw the rows.
  const qint64 stranger = addContact(QStringLiteral("zoe"));
  struct Case {
    const char* name;
    QVariantMap userInfo;
    bool reloads;
  };
  const Case cases[] = {
      {"any contact", {{"updateID", -1}}, true},
      {"a member", {{"updateID", member}}, true},
      {"someone outside the group", {{"updateID", stranger}}, false},
      {"an id no contact has", {{"updateID", 424242}}, false},
      {"no id", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addUnannouncedRow();
    platform::NotificationCenter::defaultCenter().post(foundation::kContactDataUpdateNotification, QVariant(),
                                                       c.userInfo);
    // A reload that is expected may take some turns of the event loop and is waited for. One that
    // must not happen can only be checked after the pending work has run.
    if (c.reloads) {
      EXPECT_TRUE(testsupport::spinUntil([&] { return wholeTableReloaded(); }));
    } else {
      ASSERT_TRUE(testsupport::drain());
      EXPECT_FALSE(wholeTableReloaded());
    }
    view->reloadMessageTable();
  }
}

TEST_F(GroupLiveImmediate, ADeleteTimeChangeOfTheGroupRedrawsTheHeader) {
  shownGroup(3);
  struct Case {
    const char* name;
    // The posted object has to be a map with the group's id and a timer. Both may be numbers or
    // texts that read as numbers, and the remaining cases each spoil one part.
    QVariant object;
    bool redraws;
  };
  const Case cases[] = {
      {"numbers", QVariantMap{{"id", kGroupId}, {"timer", 3600}}, true},
      {"numeric texts", QVariantMap{{"id", QString::number(kGroupId)}, {"timer", "86400"}}, true},
      {"another group", QVariantMap{{"id", kGroupId + 1}, {"timer", 3600}}, false},
      {"a text that is no number", QVariantMap{{"id", "eleven"}, {"timer", 3600}}, false},
      {"no timer", QVariantMap{{"id", kGroupId}}, false},
      {"no object", QVariant(), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QStringLiteral("Hikers %1").arg(n++);
    // The name is set straight on the record without a notice, so the header shows it only if the
    // posted change redraws it. A new name per case keeps an earlier redraw from passing for this
    // one.
    view->roomInfo_->groupName = name;
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("D_NOTIFICATION_UPDATE_DELETE_TIME"), c.object);
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(view->headView->nameLabel()->text().startsWith(name), c.redraws);
  }
}

}  // namespace
}  // namespace grouptest

namespace grouptest {
namespace {

// The user's newest bubble shows at the list's foot; its record changes and the redraw makes it
// taller (the edited mark; a sent picture's thumbnail does the same): the list stays at its end
// and the bubble whole, where it used to keep its old place and hide the growth under the input.
TEST_F(GroupLiveImmediate, TheNewestOwnBubbleStaysWholeWhenAChangeMakesItTaller) {
  shownGroup(40);
  IMTableView& table = *view->tableView();
  const GroupChatPtr chat = newMessage(accountName, 100);
  postImmediate(0, asPosted(chat));
  const int newest = table.numberOfRows() - 1;
  ASSERT_EQ(newest, view->rows.size() - 1);
  // Half a pixel of tolerance absorbs rounding, and the inset is taken off because the input
  // covers that strip. With the visible bottom at 700 and an inset of 60, the bubble has to end by
  // 640.5.
  const auto wholeInView = [&] {
    const QRectF shown = table.visibleRect();
    const QRectF bubble = table.rectOfRow(newest);
    return bubble.top() >= shown.top() - 0.5 && bubble.bottom() <= shown.bottom() - table.bottomContentInset() + 0.5;
  };
  ASSERT_TRUE(wholeInView());
  const double before = table.rectOfRow(newest).height();
  const auto shownRecord = std::dynamic_pointer_cast<GroupChat>(view->rows.at(newest)->tag);
  ASSERT_TRUE(shownRecord);
  // Marked on the row's own record first, and the notice then carries a copy of it.
  shownRecord->edited = 1;
  postImmediate(1, asPosted(shownRecord->copy()));
  // Stops the test if the height did not change, since the checks after it would then hold without
  // any scrolling.
  ASSERT_GT(table.rectOfRow(newest).height(), before) << "the bubble did not grow";
  EXPECT_TRUE(wholeInView()) << "its bottom " << table.rectOfRow(newest).bottom() << ", the list's "
                             << table.visibleRect().bottom();
  EXPECT_TRUE(table.isAtBottom());
}

}  // namespace
}  // namespace grouptest
