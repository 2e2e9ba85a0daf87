// Batched changes and arrivals: rows rebuilt, removed, moved, re-measured and replaced; album
// photos; pins; the gallery notification.
#include "../chat/LiveChangeCases.h"
#include "LiveTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageConferenceCallItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using imtest::LiveTest;

// Posts batches of changed and arrived records to a loaded chat view and checks the rows, table,
// pinned list, typing state and gallery notification that result. Tests fill the view with
// showRows, alter copies of the records behind the rows, post them, and compare ids, items and
// records afterwards. Setup leaves the peer typing and no newer pages to read, so a test can see
// whether a batch ended the typing and whether an arrival joins at the end. The live hooks give
// the same view to checks shared with other chat kinds.
class LiveBatch : public LiveTest {
 protected:
  void SetUp() override {
    LiveTest::SetUp();
    if (HasFatalFailure()) return;
    loadedView();
    // Work left over from loading is finished here, so that it cannot change the rows a test puts
    // in later.
    ASSERT_TRUE(testsupport::drain());
    peerTyping();
    view->haveMoreNewMessage = false;
    galleryToken = platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY"), {}, nullptr,
        [this](const platform::Notification& n) { galleryRooms << n.object.value<ChatRoomPtr>(); });
  }
  void TearDown() override {
    // The observer writes into galleryRooms through this fixture, so it is removed before the base
    // tears down.
    platform::NotificationCenter::defaultCenter().removeObserver(galleryToken);
    LiveTest::TearDown();
  }
  IMViewController& vc() { return *view; }
  // A row the table has not been told of: only a whole reload makes it count.
  void addUnannouncedRow() {
    // The row goes into the model only, leaving the table one short. Its time, 1800000000, is
    // later than the other records' times, so it stays last when rows are sorted.
    vc().messages.append(vc().createTextInfoUIModel(record(99, 0, QStringLiteral("peer"), 1800000000, 1800000000)));
  }
  // Meaningful only after addUnannouncedRow. With three rows and the extra one, the model has 4
  // and the table 3; telling the table of single changes keeps that gap, and only a reload closes
  // it.
  bool wholeTableReloaded() const { return view->tableView()->numberOfRows() == view->messages.size(); }
  // The shown view's hooks for the checks every kind shares.
  livechangecases::Live live() {
    // The hooks look the view up at each call, so they see the current rows, but they capture this
    // fixture and must not outlive it.
    livechangecases::Live l;
    l.rows = [this] { return vc().messages; };
    l.table = [this] { return vc().tableView(); };
    // A copy is handed out so that a shared check can alter it without touching the record the row
    // holds. Rows whose tag is not a Chat give null.
    l.copyOfRow = [this](int row) -> std::shared_ptr<MessageProtocol> {
      const ChatPtr shown = std::dynamic_pointer_cast<Chat>(vc().messages.at(row)->tag);
      return shown ? shown->copy() : nullptr;
    };
    l.postChange = [this](const std::shared_ptr<MessageProtocol>& record) { postChanges({record}); };
    l.postArrival = [this](const std::shared_ptr<MessageProtocol>& record) { postArrivals({record}); };
    l.addUnannouncedRow = [this] { addUnannouncedRow(); };
    l.wholeTableReloaded = [this] { return wholeTableReloaded(); };
    l.galleryReloaded = [this] { return !galleryRooms.isEmpty(); };
    l.postImmediate = [this](int type, const std::shared_ptr<MessageProtocol>& record) {
      postImmediate(type, asPosted(record));
    };
    return l;
  }

  platform::NotificationCenter::ObserverToken galleryToken = 0;
  // Gets one entry per notification and is not cleared within a test, so later counts include the
  // earlier steps.
  QList<ChatRoomPtr> galleryRooms;
};

TEST_F(LiveBatch, AHiddenRecordLosesItsRowAndTheGalleryIsReloaded) {
  showRows(peerTexts(3));
  addUnannouncedRow();
  // Altering the row's own record would change the view before the batch arrives, so the change is
  // made on a copy.
  ChatPtr hidden = vc().messages[1]->tag ? std::dynamic_pointer_cast<Chat>(vc().messages[1]->tag)->copy() : nullptr;
  ASSERT_TRUE(hidden);
  hidden->show = 0;
  postChanges({hidden});
  // Only row 2 goes; the unannounced row 99 is still in the model, which makes the reload check
  // below meaningful.
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 3, 99}));
  EXPECT_TRUE(wholeTableReloaded());
  ASSERT_EQ(galleryRooms.size(), 1);
  EXPECT_EQ(galleryRooms[0], vc().roomInfo);
}

TEST_F(LiveBatch, SpecialRecordsRebuildTheirRows) {
  const double t = 1700000000;
  struct Case {
    const char* name;
    std::function<void(Chat&)> change;
    QString text;  // the text of the record's state
    int kind;
  };
  // The state comes from the message type in two cases and from the send status in the other,
  // where the kind stays 0. Both decryption cases must show the same text.
  const Case cases[] = {
      {"expired", [](Chat& c) { c.messageType = 401; }, foundation::localized(QStringLiteral("msg_message_expire")),
       401},
      {"not decrypted", [](Chat& c) { c.sendStatus = -2; },
       foundation::localized(QStringLiteral("msg_message_decode_fail")), 0},
      {"failed to decrypt", [](Chat& c) { c.messageType = 402; },
       foundation::localized(QStringLiteral("msg_message_decode_fail")), 402},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are put in afresh for each case, so one state does not carry over into the next.
    showRows(peerTexts(2));
    ChatPtr changed = std::dynamic_pointer_cast<Chat>(vc().messages[0]->tag)->copy();
    c.change(*changed);
    postChanges({changed});
    ASSERT_EQ(vc().messages.size(), 2);
    const IMMessageUIModel& row = *vc().messages[0];
    EXPECT_EQ(row.text, c.text);
    EXPECT_EQ(row.msgType, c.kind);
    // The row must hold the posted record itself, not a copy of its values.
    EXPECT_EQ(row.tag, changed);
    // A text bubble shows it: a row without an item would show only its time.
    EXPECT_TRUE(std::dynamic_pointer_cast<IMMessageTextItem>(row.item));
    EXPECT_EQ(row.senderDisplayName, vc().peerContact()->searchKey());
    EXPECT_EQ(row.date, std::optional<double>(t));
    testsupport::saveSnapshot(view.get(), QStringLiteral("live-plain-row-%1").arg(c.kind));
  }
}

TEST_F(LiveBatch, EditedTextAndRemovedMessageBecomeTextAndNoticeRows) {
  showRows(peerTexts(2));
  ChatPtr edited = std::dynamic_pointer_cast<Chat>(vc().messages[0]->tag)->copy();
  edited->edited = 1;
  edited->setText(imtest::textPayload(QStringLiteral("مرحبا — edited 👋")));
  ChatPtr removed = std::dynamic_pointer_cast<Chat>(vc().messages[1]->tag)->copy();
  // Type 400 turns the row into a notice in the same place. Unlike a hidden record, a removed
  // message keeps its row, so both ids are still there below.
  removed->messageType = 400;
  postChanges({edited, removed});
  ASSERT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2}));
  EXPECT_EQ(vc().messages[0]->text, QStringLiteral("مرحبا — edited 👋"));
  EXPECT_TRUE(std::dynamic_pointer_cast<IMMessageTextItem>(vc().messages[0]->item));
  const auto notice = std::dynamic_pointer_cast<IMMessageBoardAnnounceItem>(vc().messages[1]->item);
  ASSERT_TRUE(notice);
  EXPECT_EQ(vc().messages[1]->msgType, 400);
  EXPECT_EQ(vc().messages[1]->tag, removed);
  EXPECT_EQ(notice->title, StyleUtil::announceDateString(removed->time) + QStringLiteral("\n") +
                               foundation::localized(QStringLiteral("msg_message_has_been_removed")));
  // One batch gives one gallery reload, though it changed two rows.
  ASSERT_EQ(galleryRooms.size(), 1);
  testsupport::saveSnapshot(view.get(), QStringLiteral("live-edited-and-removed"));
}

TEST_F(LiveBatch, ADeliveredMessageMovesToItsPlaceByServerTime) {
  const double t = 1700000000;
  QList<ChatPtr> records = peerTexts(3);
  // The message being sent starts out last, at index 3.
  records << sending(50, 5);
  showRows(records);
  ASSERT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 3, 50}));
  // A server time of t + 90 falls between rows 2 and 3, so row 50 moves from index 3 to index 2.
  livechangecases::expectDeliveredMoves(live(), 3, 2, t + 90);
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 50, 3}));
}

TEST_F(LiveBatch, OnlyReactionsChangedKeepsTheRowsAndMeasuresThemAgain) {
  showRows(peerTexts(3));
  livechangecases::expectReactionsRedrawInPlace(live());
}

TEST_F(LiveBatch, ABatchMeasuresAndBindsOnlyTheRowsItTouches) {
  showRows(peerTexts(1000));
  // Allows 60 seconds for each of the 1000 rows, giving 1700060000, so that the new record sorts
  // after them.
  const double t = 1700000000 + 60 * 1000;
  livechangecases::expectBatchesTouchOnlyTheirRows(
      live(), record(5000, 0, QStringLiteral("peer"), t, t, imtest::textPayload(QStringLiteral("new"))));
}

TEST_F(LiveBatch, ACallRecordTakesItsOutcomeWhenTheCallHistoryArrives) {
  imrowitems::Services items;
  items.conferenceCallItem = [](const imrowitems::ConferenceCallItemValues& v) -> std::shared_ptr<IMMessageItem> {
    auto item = std::make_shared<IMMessageConferenceCallItem>();
    item->isNormalCall = v.isNormalCall;
    item->isSelf = v.isSelf;
    item->callDescription = v.callDescription;
    item->isNormalCallSuccess = v.isNormalCallSuccess;
    return item;
  };
  // These services are set on the class, not on one view. They must be in place before showRows
  // builds the row and are cleared at the end, so that other tests do not get this item maker.
  IMViewController::setRowItemServices(items);
  // A call the peer placed, not answered yet: the missed-call text.
  ChatPtr call = record(7, Chat::kTypeCall, QStringLiteral("peer"), 1700000000, 1700000000, QString());
  call->sendStatus = 1;
  showRows({call});
  auto item = std::dynamic_pointer_cast<IMMessageConferenceCallItem>(vc().messages[0]->item);
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->isNormalCallSuccess);
  EXPECT_EQ(item->callDescription, foundation::localized(QStringLiteral("call_history_missed")));
  // The view is asked for before the change, so the label check further down covers an item whose
  // view was already requested.
  ASSERT_TRUE(item->mediaView());

  // The history says the call was taken and lasted 42 seconds.
  ChatPtr taken = call->copy();
  // Status 1 gave the missed-call text above; status 4 makes the call a success, and the record's
  // text becomes its description.
  taken->sendStatus = 4;
  taken->setText(QStringLiteral("00:42"));
  postChanges({taken});
  // The same item object must be updated in place, including its label, and not be replaced by a
  // new one.
  EXPECT_EQ(vc().messages[0]->item, item);
  EXPECT_TRUE(item->isNormalCallSuccess);
  EXPECT_EQ(item->callDescription, QStringLiteral("00:42"));
  EXPECT_EQ(item->label.text, QStringLiteral("00:42"));
  IMViewController::setRowItemServices({});
}

TEST_F(LiveBatch, PinsRefreshThePinnedListAndOtherRoomsAreIgnored) {
  showRows(peerTexts(2));
  // The list holds pointers, so comparing with it later proves that the same row objects are there
  // in the same order.
  const QList<IMMessageUIModelPtr> before = vc().messages;
  postChanges({record(8, Chat::kTypePin, QStringLiteral("peer"), 1700000500, 1700000500)});
  // The pin goes to the pinned list alone; the message rows stay as they were.
  EXPECT_EQ(pinIds(), (QList<qint64>{8}));
  // The pinned list shows it.
  ASSERT_FALSE(vc().pins().visibleCellsForTesting().isEmpty());
  EXPECT_EQ(vc().pins().visibleCellsForTesting().first()->pinMsgView()->titleLabel()->text(), QStringLiteral("hi"));
  EXPECT_EQ(vc().messages, before);

  // Typing is started again, so the check at the end speaks only of the batches posted from here
  // on.
  peerTyping();
  ChatRoomPtr other = room();
  other->setID(roomId + 1);
  // Hiding a record that is really shown makes the test strict: if the other room's batch were
  // taken, row 1 would vanish and the gallery would reload.
  ChatPtr hidden = std::dynamic_pointer_cast<Chat>(before[0]->tag)->copy();
  hidden->show = 0;
  postBatch(foundation::kMessageUpdatedMultiNotification, other, {hidden});
  postBatch(foundation::kMessageIncomingMultiNotification, other, {hidden});
  // An empty batch for this room must not count as activity either, so the typing goes on.
  postChanges({});
  EXPECT_EQ(vc().messages, before);
  EXPECT_FALSE(typingEnded());
  EXPECT_TRUE(galleryRooms.isEmpty());
}

// An album row with its photos, as the base builds it once the photos are there.
class LiveAlbum : public LiveBatch {
 protected:
  // Each call makes a new object, even for the same id. Lists of photos are compared by pointer,
  // so tests keep the objects they expect to find again.
  AlbumMediaPtr photo(qint64 id) {
    auto media = std::make_shared<AlbumMedia>();
    media->albumMediaId = id;
    media->album_id = QStringLiteral("album-1");
    media->messageType = 2;
    media->show = 1;
    media->sender = QStringLiteral("peer");
    media->time = 1700000100;
    return media;
  }
  // The album's unique_id equals the photos' album_id, the value that ties them together. The row
  // is made by hand and gets no item.
  IMMessageUIModelPtr albumRow(const QList<AlbumMediaPtr>& medias) {
    ChatPtr album = record(40, Chat::kTypeAlbum, QStringLiteral("peer"), 1700000100, 1700000100);
    album->unique_id = QStringLiteral("album-1");
    album->medias = medias;
    auto row = std::make_shared<IMMessageUIModel>(QStringLiteral("peer"), QString(), album->time);
    row->msgType = Chat::kTypeAlbum;
    row->tag = album;
    return row;
  }
};

TEST_F(LiveAlbum, HidingPhotosShrinksTheAlbumAndTheLastOneRemovesTheRow) {
  showRows(peerTexts(3));
  const AlbumMediaPtr first = photo(1);
  const AlbumMediaPtr second = photo(2);
  const IMMessageUIModelPtr album = albumRow({first, second});
  // Out of place at the start: a change puts it back at its sorted place.
  vc().messages.prepend(album);
  // Only the feedback changes, so the photo is swapped for the posted object and the gallery is
  // left alone. The album's time, 1700000100, puts its row between rows 2 and 3.
  AlbumMediaPtr changed = second->copy();
  changed->setFeedback_record(QStringLiteral("{\"feedback_type\":1,\"feedback_value\":\"1\"}"));
  postChanges({changed});
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 40, 3}));
  // The album's record is altered in place by the batches, so this one pointer serves for all the
  // checks below.
  const auto record = std::dynamic_pointer_cast<Chat>(album->tag);
  EXPECT_EQ(record->medias, (QList<AlbumMediaPtr>{first, changed}));
  EXPECT_TRUE(galleryRooms.isEmpty());

  AlbumMediaPtr hidden = first->copy();
  hidden->show = 0;
  postChanges({hidden});
  EXPECT_EQ(record->medias, (QList<AlbumMediaPtr>{changed}));
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 40, 3}));
  // This is the first reload of the test: hiding a photo causes one, and the feedback change
  // before it did not.
  EXPECT_EQ(galleryRooms.size(), 1);

  // A photo the album does not list changes nothing.
  AlbumMediaPtr stranger = photo(9);
  stranger->show = 0;
  postChanges({stranger});
  EXPECT_EQ(record->medias.size(), 1);

  // Copied from the photo now in the album, not from the original second one, which was replaced
  // earlier.
  AlbumMediaPtr last = changed->copy();
  last->show = 0;
  postChanges({last});
  // An album with no photos left loses its row, while the text rows stay.
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 3}));
  EXPECT_TRUE(record->medias.isEmpty());
  EXPECT_TRUE(wholeTableReloaded());
}

TEST_F(LiveAlbum, AnArrivingAlbumGivesItsPhotosToTheAlbumRowThatIsThere) {
  showRows(peerTexts(2));
  const IMMessageUIModelPtr album = albumRow({photo(1)});
  vc().messages.append(album);
  ChatPtr arrived = std::dynamic_pointer_cast<Chat>(album->tag)->copy();
  // The first photo is a new object with the same id as the one in the row, so the pointer
  // comparison below shows that the row took over the arrived list.
  arrived->medias = {photo(1), photo(2)};
  postArrivals({arrived});
  const auto shown = std::dynamic_pointer_cast<Chat>(album->tag);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->medias, arrived->medias);
  // The row keeps its own record and takes only the photos from the arrived one.
  EXPECT_NE(shown, arrived);
  EXPECT_EQ(vc().messages.count(album), 1);
}

TEST_F(LiveBatch, ArrivalsReplaceTheirRowsAddNewOnesAndEndTyping) {
  showRows(peerTexts(3));
  ChatPtr again = std::dynamic_pointer_cast<Chat>(vc().messages[2]->tag)->copy();
  again->setText(imtest::textPayload(QStringLiteral("replaced")));
  ChatPtr fresh = record(10, 0, QStringLiteral("peer"), 1700000500, 1700000500, imtest::textPayload("new"));
  // One batch covers three cases: a message already shown, a new one, and a pin, which must reach
  // the pinned list without becoming a row.
  postArrivals({again, fresh, record(11, Chat::kTypePin, QStringLiteral("peer"), 1700000600, 1700000600)});
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 2, 3, 10}));
  EXPECT_EQ(vc().messages[2]->text, QStringLiteral("replaced"));
  EXPECT_EQ(vc().tableView()->numberOfRows(), 4);
  EXPECT_TRUE(typingEnded());
  EXPECT_EQ(pinIds(), (QList<qint64>{11}));
}

TEST_F(LiveBatch, ArrivalsAfterTheHeldRowsWaitForTheNewerPagesWhileThoseAreStillToBeRead) {
  showRows(peerTexts(3));
  // Paged back far enough that the newest rows were let go: newer pages are still to be read.
  vc().haveMoreNewMessage = true;
  // Marks row 3 as the newest message held, the point after which arrivals have to wait.
  vc().lastNormalChat = std::dynamic_pointer_cast<Chat>(vc().messages[2]->tag);
  ChatPtr again = std::dynamic_pointer_cast<Chat>(vc().messages[1]->tag)->copy();
  again->setText(imtest::textPayload(QStringLiteral("replaced")));
  // At 1700000030 it belongs between rows 1 and 2, inside the held range, so it is inserted at
  // once. The next record, at 1700000500, lies past row 3 and is held back.
  const ChatPtr between = record(20, 0, QStringLiteral("peer"), 1700000030, 1700000030, imtest::textPayload("b"));
  const ChatPtr after = record(21, 0, QStringLiteral("peer"), 1700000500, 1700000500, imtest::textPayload("a"));
  postArrivals({again, between, after});
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 20, 2, 3}));
  EXPECT_EQ(vc().messages[2]->text, QStringLiteral("replaced"));
  EXPECT_EQ(vc().tableView()->numberOfRows(), 4);

  // With the newest rows held, it joins at the end.
  vc().haveMoreNewMessage = false;
  // The same record is posted again, and only the flag has changed, so the flag alone decides
  // whether it joins.
  postArrivals({after});
  EXPECT_EQ(rowIds(vc().messages), (QList<qint64>{1, 20, 2, 3, 21}));
}

}  // namespace
