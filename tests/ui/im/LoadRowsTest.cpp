// Records into rows: the builder of each kind, what a converted list leaves out, the one row
// order, the date labels, and a single record put in its place.
#include <QTemporaryDir>

#include "RowModelTestSupport.h"
#include "RowsTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using imtest::IMRowsTest;

// Every test starts with a loaded view and fills its row list by one of two paths:
// chatModelsToIMMessageUIModel turns a batch of records into sorted rows and hands them back,
// while addDataSourceByNewChat puts a single record straight into the view's messages. Records are
// mostly built in memory with fixed ids and times, so the expected order can be read off the
// arguments.
class LoadRows : public IMRowsTest {
 protected:
  void SetUp() override {
    IMRowsTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check a
    // view would be loaded on a half-made fixture.
    if (HasFatalFailure()) return;
    vc = &loadedView();
  }
  // Borrowed from loadedView(), not owned here. A test that loads a second view works with the
  // reference that call returns, not with this pointer.
  IMViewController* vc = nullptr;
};

// The fourth argument of record is the local time and the fifth the server time; leaving out the
// fifth makes a record the server has not dated.
TEST_F(LoadRows, RowsAreOrderedByServerTimeElseTimeWithUnsentOnesLast) {
  struct Case {
    const char* name;
    QList<ChatPtr> records;
    QList<qint64> order;
  };
  const double t = 1700000000;
  // In the second case all server times are t, so the local offsets 3, 6 and 9 give 2, 3, 1. In
  // the third, record 2 has no server time and its local t+10 is compared with the server times
  // t+20 and t+30. In the last, message 1 is 400 seconds old and message 3 only 5; by time alone 1
  // would come before 3, but it is past its grace time and goes behind it.
  const Case cases[] = {
      {"server time decides over local time",
       {record(1, 0, "peer", t + 50, t + 10), record(2, 0, "peer", t, t + 5)},
       {2, 1}},
      {"same server time: local time",
       {record(1, 0, "peer", t + 9, t), record(2, 0, "peer", t + 3, t), record(3, 0, "peer", t + 6, t)},
       {2, 3, 1}},
      {"no server time: local time against the others' server time",
       {record(1, 0, "peer", t + 20, t + 20), record(2, 0, "peer", t + 10), record(3, 0, "peer", t + 30, t + 30)},
       {2, 1, 3}},
      {"an unsent own message past its grace time goes last",
       {sending(1, 400), record(2, 0, "peer", t, t), sending(3, 5)},
       {2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Conversion skips ids that already have a row in messages, and the cases reuse the ids 1 to
    // 3, so each one starts from an empty list.
    vc->messages.clear();
    EXPECT_EQ(rowIds(vc->chatModelsToIMMessageUIModel(c.records)), c.order);
    // The same order whatever the order the records come in.
    QList<ChatPtr> reversed(c.records.rbegin(), c.records.rend());
    // This second conversion needs no clearing in between, because converting only returns rows
    // and does not add them to messages. If it did, these ids would count as shown and the result
    // would be empty.
    EXPECT_EQ(rowIds(vc->chatModelsToIMMessageUIModel(reversed)), c.order);
  }
  // The comparator answers -1, 0 or 1. Equal times give 0 even though the ids are 1 and 2, so the
  // id does not break a tie.
  const auto compare = IMViewController::getComparator();
  IMMessageUIModel a(QStringLiteral("peer"), {}, t);
  a.tag = record(1, 0, "peer", t, t);
  IMMessageUIModel b(QStringLiteral("peer"), {}, t);
  b.tag = record(2, 0, "peer", t, t);
  EXPECT_EQ(compare(a, b), 0);
  // Only the record behind the row changes, the row's own date stays t. The result still changes,
  // so the comparator reads the times through tag at the moment of the call.
  b.tag->server_time = t + 1;
  EXPECT_EQ(compare(a, b), -1);
  EXPECT_EQ(compare(b, a), 1);
}

// Record 1 is dropped because messages already shows it, the second record 2 because the same call
// has made its row, and record 3 for its kind, which leaves 2 and 4.
TEST_F(LoadRows, ShownRecordsRepeatsAndKind300AreLeftOut) {
  vc->messages = vc->chatModelsToIMMessageUIModel({record(1, 0, "peer", 1700000000, 1700000000)});
  const QList<IMMessageUIModelPtr> rows = vc->chatModelsToIMMessageUIModel(
      {record(1, 0, "peer", 1700000000, 1700000000), record(2, 0, "peer", 1700000010, 1700000010),
       record(2, 0, "peer", 1700000010, 1700000010), record(3, 300, "peer", 1700000020, 1700000020),
       record(4, 0, "peer", 1700000030, 1700000030)});
  EXPECT_EQ(rowIds(rows), (QList<qint64>{2, 4}));
  // A record without any text has no text row.
  ChatPtr empty = record(5, 0, "peer", 1700000040);
  empty->setText(QString());
  EXPECT_TRUE(vc->chatModelsToIMMessageUIModel({empty}).isEmpty());
}

// Two different marks lead to the same row: a sendStatus of -2 on a kind that otherwise has its
// own row, and the kind 402 itself.
TEST_F(LoadRows, RecordsNotDecryptedBecomeTextRowsWhateverTheirKind) {
  ChatPtr gif = record(1, 7, "peer", 1700000000);
  gif->sendStatus = -2;
  ChatPtr failed = record(2, 402, "peer", 1700000010);
  const QList<IMMessageUIModelPtr> rows = vc->chatModelsToIMMessageUIModel({gif, failed});
  ASSERT_EQ(rows.size(), 2);
  for (const auto& row : rows) {
    EXPECT_EQ(row->text, foundation::localized(QStringLiteral("msg_message_decode_fail")));
    EXPECT_EQ(row->textColor, StyleUtil::colorWithHex(QStringLiteral("8D92A6")));
    ASSERT_TRUE(dynamic_cast<IMMessageTextItem*>(row->item.get()));
  }
  // The row keeps the kind of its record although it is shown as text, so msgType alone does not
  // tell which item class a row holds.
  EXPECT_EQ(rows[0]->msgType, 7);
}

// localNoon takes the days before today and an offset in seconds. Working from noon keeps small
// offsets such as 30 or -3600 within the same day, whatever the hour the test runs.
TEST_F(LoadRows, DateLabelsMarkTheFirstRowOfEachLaterDay) {
  using imtest::localNoon;
  // Shuffled on purpose: each insertion sets the labels around its place.
  const QList<ChatPtr> records = {
      record(4, 0, "peer", localNoon(0), localNoon(0)), record(1, 0, "peer", localNoon(2), localNoon(2)),
      record(3, 0, "peer", localNoon(1), localNoon(1)), record(2, 0, "peer", localNoon(2, 30), localNoon(2, 30))};
  const QList<IMMessageUIModelPtr> rows = vc->chatModelsToIMMessageUIModel(records);
  EXPECT_EQ(rowIds(rows), (QList<qint64>{1, 2, 3, 4}));
  // Rows 1 and 2 share the oldest day, row 3 is from yesterday and row 4 from today. The very
  // first row has no label, as no earlier day comes before it in the list.
  EXPECT_EQ(dateLabels(rows), (QList<bool>{false, false, true, true}));

  // An unsent row past its grace time neither gets a label nor changes one.
  vc->messages = rows;
  vc->addDataSourceByNewChat(sending(5, 4000));
  EXPECT_EQ(dateLabels(vc->messages), (QList<bool>{false, false, true, true, false}));
  // A new row on the last day: the row after it loses its label, the new row takes it.
  vc->messages.clear();
  // This relies on the list having just been emptied: with ids 1 to 4 still shown, the conversion
  // would leave them all out.
  vc->messages = vc->chatModelsToIMMessageUIModel(records);
  // Record 6 is dated one hour before today's noon, so it falls between row 3 at yesterday's noon
  // and row 4 at today's.
  vc->addDataSourceByNewChat(record(6, 0, "peer", localNoon(0, -3600), localNoon(0, -3600)));
  EXPECT_EQ(rowIds(vc->messages), (QList<qint64>{1, 2, 3, 6, 4}));
  EXPECT_EQ(dateLabels(vc->messages), (QList<bool>{false, false, true, true, false}));
}

// Record 3 first has only its local time, 200 seconds after record 1, and stands last. Its
// accepted version has a server time 50 seconds after record 1, so the row with the same id has to
// move between 1 and 2 and not merely change its text.
TEST_F(LoadRows, ASingleRecordReplacesItsRowAndKeepsTheOrder) {
  vc->messages = vc->chatModelsToIMMessageUIModel(
      {record(1, 0, "peer", 1700000000, 1700000000), record(2, 0, "peer", 1700000100, 1700000100)});
  // An own message accepted by the server: the same row id, now with its server time.
  vc->addDataSourceByNewChat(record(3, 0, accountName, 1700000200));
  ChatPtr accepted = record(3, 0, accountName, 1700000050, 1700000050);
  accepted->setText(imtest::textPayload(QStringLiteral("edited")));
  vc->addDataSourceByNewChat(accepted);
  EXPECT_EQ(rowIds(vc->messages), (QList<qint64>{1, 3, 2}));
  EXPECT_EQ(vc->messages[1]->text, QStringLiteral("edited"));
  // This compares pointers: the row must refer to the new record object, not to the earlier one
  // with the same id.
  EXPECT_EQ(vc->messages[1]->tag, accepted);
}

// A new bubble colour or font size: every row is made anew from its record, in the same order.
TEST_F(LoadRows, RebuildingMakesEveryRowAnewFromItsRecord) {
  vc->messages = vc->chatModelsToIMMessageUIModel(
      {record(1, 0, "peer", 1700000000, 1700000000), record(2, 0, accountName, 1700000100, 1700000100)});
  // The copy shares the old rows and keeps them alive during the rebuild. A new row therefore
  // cannot land at the address of an old one, which makes the pointer comparison below reliable.
  const QList<IMMessageUIModelPtr> before = vc->messages;
  vc->rebuildRows();
  ASSERT_EQ(rowIds(vc->messages), (QList<qint64>{1, 2}));
  for (int i = 0; i < before.size(); ++i) {
    EXPECT_NE(vc->messages[i], before[i]) << "row " << i << " was kept, not made anew";
    // Only the row objects are new; the record behind each of them is still the same object.
    EXPECT_EQ(vc->messages[i]->tag, before[i]->tag);
  }
}

TEST_F(LoadRows, ARecordWithoutARowLeavesTheListAsItWas) {
  vc->messages = vc->chatModelsToIMMessageUIModel({record(1, 0, "peer", 1700000000, 1700000000)});
  QVariant galleryObject;
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto token =
      center.addObserver(QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY"), {}, platform::DispatchQueue::main(),
                         [&](const platform::Notification& n) { galleryObject = n.object; });
  // No image builder: no row, but the gallery still hears of the new picture.
  vc->addDataSourceByNewChat(record(2, 2, "peer", 1700000100, 1700000100));
  EXPECT_EQ(rowIds(vc->messages), (QList<qint64>{1}));
  // The notification is delivered through the main queue, so the test has to let the event loop
  // run before it can look at the object.
  ASSERT_TRUE(testsupport::spinUntil([&] { return galleryObject.isValid(); }));
  EXPECT_EQ(galleryObject.value<ChatRoomPtr>(), vc->roomInfo);
  center.removeObserver(token);
}

// RecordingItems notes the name of each item builder that runs, in the order of the calls, so made
// shows both which builder a kind reached and that it ran once.
TEST_F(LoadRows, EachKindGoesToItsBuilder) {
  using imtest::json;
  imtest::RecordingItems items;
  IMViewController::setRowItemServices(items.services());
  const QList<std::pair<int, QJsonObject>> kinds = {
      {2, {{"thumb_path", "t.jpg"}}},
      {6, {{"thumb_path", "t.jpg"}}},
      {8, {{"file_name", "report.pdf"}}},
      {33, {{"productId", 7}, {"stickerId", "s1"}}},
      {7, {{"gif_url", "https://media.giphy.com/a.gif"}, {"gif_width", 80}, {"gif_height", 60}}},
      {34, {{"user_name", accountName}}},
      {3, {{"voice_path", "v.m4a"}}},
      {1, {{"msg", "call"}}}};
  QList<ChatPtr> records;
  // The times are one second apart, so sorting keeps the order of kinds and an index into rows is
  // also an index into kinds: 2 is the file and 4 the gif.
  for (int i = 0; i < kinds.size(); ++i)
    records << record(i + 1, kinds[i].first, "peer", 1700000000 + i, 1700000000 + i, json(kinds[i].second));
  const QList<IMMessageUIModelPtr> rows = vc->chatModelsToIMMessageUIModel(records);
  ASSERT_EQ(rows.size(), kinds.size());
  // Eight kinds give six names, because the file and the gif keep their content in the row itself
  // and have no item.
  EXPECT_EQ(items.made, (QStringList{"photo", "video", "sticker", "contact", "voice", "call"}));
  EXPECT_EQ(rows[2]->text, QStringLiteral("report.pdf"));
  EXPECT_FALSE(rows[2]->item);
  EXPECT_EQ(rows[4]->gifUrl, QUrl(QStringLiteral("https://media.giphy.com/a.gif")));
  EXPECT_FALSE(rows[4]->item);

  // The kinds the chat views share go to the base's rows, none of them to the view's builders.
  items.made.clear();
  QList<ChatPtr> shared;
  // All of these share one time, but 200 + kind gives each its own id, so none is left out as a
  // repeat.
  for (int kind : {700, 701, 710, 711, 702, 909, 902, 900, 901, 906, 907, 9})
    shared << record(200 + kind, kind, "peer", 1700000500, 1700000500);
  QList<int> commentKinds;
  // A row may have no item; dynamic_cast of a null pointer gives null, so such a row is passed
  // over.
  for (const auto& row : vc->chatModelsToIMMessageUIModel(shared))
    if (dynamic_cast<IMMessageTextItem*>(row->item.get())) commentKinds << row->msgType;
  EXPECT_TRUE(items.made.isEmpty());
  EXPECT_TRUE(commentKinds.contains(702));
  EXPECT_TRUE(commentKinds.contains(902));

  // One record at a time: every kind has its row (a file the view's own file row).
  vc->messages.clear();
  // These records have no server time, so their places come from the local times, again one second
  // apart, and the file is still at index 2.
  for (int i = 0; i < kinds.size(); ++i)
    vc->addDataSourceByNewChat(record(100 + i, kinds[i].first, "peer", 1700001000 + i, {}, json(kinds[i].second)));
  ASSERT_EQ(vc->messages.size(), kinds.size());
  EXPECT_EQ(vc->messages[2]->text, QStringLiteral("report.pdf"));

  // Without their items those kinds still have rows, with nothing in the bubble.
  IMViewController::setRowItemServices({});
  vc->messages.clear();
  const QList<IMMessageUIModelPtr> bare = vc->chatModelsToIMMessageUIModel(records);
  ASSERT_EQ(bare.size(), kinds.size());
  for (const auto& row : bare) EXPECT_FALSE(row->item) << row->msgType;
}

TEST_F(LoadRows, NoticeAndTextKindsAreBuiltHere) {
  struct Case {
    int kind;
    bool notice;
    // The msgType expected on the row, which can differ from the record's kind: 712 and 715 both
    // become 4, while the other kinds here keep their number.
    int rowKind;
  };
  const Case cases[] = {{712, true, 4},    {715, true, 4},    {903, true, 903},  {904, true, 904}, {400, true, 400},
                        {4, true, 4},      {0, false, 0},     {30, false, 30},   {35, false, 35},  {130, false, 130},
                        {200, false, 200}, {401, false, 401}, {507, false, 507}, {905, false, 905}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    vc->messages.clear();
    const QList<IMMessageUIModelPtr> rows =
        vc->chatModelsToIMMessageUIModel({record(1, c.kind, "peer", 1700000000, 1700000000)});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->msgType, c.rowKind);
    if (c.notice) {
      EXPECT_TRUE(dynamic_cast<IMMessageBoardAnnounceItem*>(rows[0]->item.get()));
    } else {
      EXPECT_TRUE(dynamic_cast<IMMessageTextItem*>(rows[0]->item.get()));
    }
  }
}

// The file is really written to disk, so the empty fileURL of the own row cannot come from a
// missing file: the path in oriPath is simply not taken over.
TEST_F(LoadRows, TheFileRowOfASingleRecord) {
  QTemporaryDir dir;
  const QString original = dir.filePath(QStringLiteral("report.pdf"));
  QFile file(original);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("pdf");
  file.close();
  ChatPtr sent = record(1, 8, accountName, 1700000000, {},
                        imtest::json({{QStringLiteral("file_path"), QString()},
                                      {QStringLiteral("oriPath"), original},
                                      {QStringLiteral("file_size"), qint64(123456789012)},
                                      {QStringLiteral("file_name"), QStringLiteral("report.pdf")}}));
  vc->addDataSourceByNewChat(sent);
  ASSERT_EQ(vc->messages.size(), 1);
  const IMMessageUIModel& own = *vc->messages[0];
  EXPECT_EQ(own.sender, accountName);
  EXPECT_EQ(own.senderDisplayName, accountName);
  EXPECT_TRUE(own.fileURL().isEmpty()) << "a payload's path names no file here";
  // The size is larger than 32 bits can hold (4294967295 at most), so it must stay a 64-bit value
  // all the way from the payload to the row.
  EXPECT_EQ(own.fileSize, 123456789012);
  EXPECT_EQ(own.maskType, 0);
  EXPECT_EQ(own.text, QStringLiteral("report.pdf"));
  EXPECT_EQ(own.msgType, 8);

  // Received, expired, its file gone: no location.
  ChatPtr received = record(2, 8, "peer", 1700000100, 1700000100,
                            imtest::json({{QStringLiteral("file_path"), QStringLiteral("missing.bin")},
                                          {QStringLiteral("expired"), 1},
                                          {QStringLiteral("file_name"), QStringLiteral("old.bin")}}));
  vc->addDataSourceByNewChat(received);
  ASSERT_EQ(vc->messages.size(), 2);
  const IMMessageUIModel& in = *vc->messages[1];
  EXPECT_EQ(in.sender, QStringLiteral("peer"));
  // A received row shows the peer contact's search key as its name, whereas an own row shows the
  // account name.
  EXPECT_EQ(in.senderDisplayName, vc->peerContact()->searchKey());
  EXPECT_TRUE(in.fileURL().isEmpty());
  EXPECT_EQ(in.maskType, 1);
}

// createTextInfoUIModel is called directly, so a single row is built without sorting or date
// labels. One payload carries every optional part at once, and the checks tell which parts a
// person's message keeps: the forward line and the location, but neither HTML nor buttons.
TEST_F(LoadRows, TheTextRow) {
  const QString forwarder = QStringLiteral("carol");
  ChatPtr chat =
      record(1, 0, "peer", 1700000000, 1700000000,
             imtest::json({{QStringLiteral("msg"), QStringLiteral("<b>bold</b>")},
                           {QStringLiteral("parse_mode"), QStringLiteral("HTML")},
                           {QStringLiteral("forward_from"), forwarder},
                           {QStringLiteral("reply_markup"), QJsonObject{{QStringLiteral("k"), 1}}},
                           {QStringLiteral("location_info"),
                            QJsonObject{{QStringLiteral("latitude"), 1}, {QStringLiteral("longitude"), 2}}}}));
  const IMMessageUIModelPtr row = vc->createTextInfoUIModel(chat);
  ASSERT_TRUE(row);
  // A person may not send HTML: the text stays plain.
  EXPECT_FALSE(row->isHTMLString);
  EXPECT_EQ(row->text, QStringLiteral("<b>bold</b>"));
  EXPECT_EQ(row->senderDisplayName, vc->peerContact()->searchKey());
  auto* item = dynamic_cast<IMMessageTextItem*>(row->item.get());
  ASSERT_TRUE(item);
  // The flag follows the side the message is on: false for this row of the peer, true for the own
  // row at the end of the test.
  EXPECT_FALSE(item->appliesMediaViewMaskAsOutgoing);
  // Nor show bot buttons (BotActionTest shows a bot's).
  EXPECT_TRUE(item->actionSheetInfo.isEmpty());
  EXPECT_FALSE(item->locationInfo.isEmpty());
  ASSERT_TRUE(item->forwardDisplayString);
  for (const RichTextRun& run : item->forwardDisplayString->runs) EXPECT_EQ(run.color, row->textColor);

  // The same payload on a pin shows neither bot buttons nor a location.
  chat->messageType = 30;
  auto* pin = dynamic_cast<IMMessageTextItem*>(vc->createTextInfoUIModel(chat)->item.get());
  ASSERT_TRUE(pin);
  EXPECT_TRUE(pin->actionSheetInfo.isEmpty());
  EXPECT_TRUE(pin->locationInfo.isEmpty());

  // An own row.
  const IMMessageUIModelPtr own = vc->createTextInfoUIModel(record(2, 0, accountName, 1700000000));
  EXPECT_EQ(own->senderDisplayName, accountName);
  EXPECT_TRUE(own->item->appliesMediaViewMaskAsOutgoing);
  EXPECT_EQ(own->textColor, vc->getTextColorByMessage(*own->tag));
}

// The payload has the same msg and parse_mode as in the text row test; what differs is the sender,
// here a contact whose name starts with @.
TEST_F(LoadRows, ABotMayShowHtml) {
  // roomId has to change before loadedView is called, since the new view opens on that room.
  roomId = addRoom(addContact(QStringLiteral("@helper")), 1);
  IMViewController& bot = loadedView();
  ChatPtr chat = record(1, 0, "@helper", 1700000000, 1700000000,
                        imtest::json({{QStringLiteral("msg"), QStringLiteral("<b>bold</b>")},
                                      {QStringLiteral("parse_mode"), QStringLiteral("HTML")}}));
  EXPECT_TRUE(bot.createTextInfoUIModel(chat)->isHTMLString);
}

}  // namespace

namespace {

// The row comes in two steps. Converting the album record returns nothing while its photos are
// still to be loaded; once they are there, the view itself inserts the row into messages, so the
// test waits for the list to grow instead of using a returned row.
TEST_F(LoadRows, AnAlbumGetsItsRowOnceItsPhotosArrive) {
  chatspecial::Services services;
  // Only the presence of the row is checked, so any item will do as the album's.
  services.albumItem = [](const chatspecial::AlbumItemValues&) {
    return std::make_shared<IMMessageBoardAnnounceItem>();
  };
  BaseMessageViewController::setSpecialRowServices(services);
  addAlbumPhoto(roomId, QStringLiteral("album-1"), 1700000100);
  vc->messages = vc->chatModelsToIMMessageUIModel({record(1, 0, "peer", 1700000000, 1700000000)});
  ChatPtr album = record(2, 9, "peer", 1700000100, 1700000100, QStringLiteral("{}"));
  // This id ties the record to the photo stored above under album-1.
  album->unique_id = QStringLiteral("album-1");
  // Its photos are not loaded yet: no row now.
  EXPECT_TRUE(vc->chatModelsToIMMessageUIModel({album}).isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->messages.size() == 2; }));
  EXPECT_EQ(rowIds(vc->messages), (QList<qint64>{1, 2}));
  EXPECT_EQ(vc->tableView()->numberOfRows(), 2);
  // An album of another room is not this view's.
  ChatPtr other = record(3, 9, "peer", 1700000200, 1700000200, QStringLiteral("{}"));
  // Only the room differs from what this view would accept. The signal is raised by hand with this
  // record, and the list must stay at two rows.
  other->chatroomId = static_cast<int>(roomId + 1);
  Q_EMIT vc->albumMediasDidLoad(other);
  EXPECT_EQ(vc->messages.size(), 2);
  // The services are set on the class, not on vc, so they are put back to none here.
  BaseMessageViewController::setSpecialRowServices({});
}

}  // namespace
