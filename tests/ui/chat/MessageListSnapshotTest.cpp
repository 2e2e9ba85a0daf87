// The message list as a person sees a chat: real records through the chat views' row building,
// cell kinds, heights and binding into a real list, rendered screen by screen, with every row's
// content inside its row, own rows at the right, others at the left and no text cut off.
#include <gtest/gtest.h>

#include "MessageListFixture.h"
#include "core/groups/GroupInfo.h"
#include "ui/cells/TextItemHeaders.h"

namespace {

using listtest::ChatRows;
using listtest::json;
using listtest::now;

// Payload of a plain text record: a JSON object with the single key "msg". Shapes that need more
// keys, such as a quote or a parse mode, write their object out instead.
QJsonObject text(const QString& msg) {
  return {{"msg", msg}};
}

// Fixture for all the list tests. Each test builds a ChatRows on `vc`, adds its rows, sets the
// per-row and list-wide flags, and only then calls show(); cells, heights and status lines are
// read after that.
class MessageListSnapshotTest : public roomtest::ChatRoomTest {
 protected:
  // The base goes first because the rest builds on its room. The language is fixed to English so
  // that localized labels, and the row heights that follow from them, do not depend on the
  // machine.
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    BundleEx::setLanguage(QStringLiteral("en"));
    vc = std::make_unique<BaseMessageViewController>();
    // Records whose sender is accountName are the user's own, which is what the helpers below rely
    // on when `own` is set.
    vc->senderId = accountName;
    // Stands in for the card notice text. Kind 903 with the title "Launch plan" gives "「 Launch
    // plan 」Overdue Soon"; any other kind ends in "Overdue". Both values go into one arg() call,
    // so a "%2" inside a title would not be replaced.
    BaseMessageViewController::setKanbanContentSource([](int kind, const QJsonObject& payload, const QString&) {
      return QStringLiteral("「 %1 」%2")
          .arg(payload.value(QStringLiteral("cardTitle")).toString(),
               kind == 903 ? QStringLiteral("Overdue Soon") : QStringLiteral("Overdue"));
    });
  }
  void TearDown() override {
    // The source is set on the class, not on `vc`, so it would outlive this test and reach the
    // next one unless it is emptied here.
    BaseMessageViewController::setKanbanContentSource({});
    vc.reset();
    roomtest::ChatRoomTest::TearDown();
  }

  CellRoomInfo oneToOneRoom() { return listtest::oneToOneRoom(QStringLiteral("Pia Peer")); }
  // Both objects are default-built. The notices of the group test take a separate GroupInfo of
  // their own.
  CellRoomInfo groupRoom() { return {std::make_shared<ChatRoom>(), std::make_shared<GroupInfo>()}; }

  // A one-to-one text record: own when `own`, else from the peer; sent and read by default.
  std::shared_ptr<Chat> chatText(bool own, const QJsonObject& payload, qint64 globalId) {
    // The id also orders the records in time: 101 gives now() - 3499 and 102 one later. Ids must
    // stay below 3600 to keep the time in the past. Tests change the returned record before adding
    // it when they need another state.
    return messagerows::chat(2)
        .sender(own ? accountName : QStringLiteral("pia"))
        .status(own ? 4 : 2)
        .fromDevice(1)
        .globalId(globalId)
        .time(now() - 3600 + globalId)
        .text(json(payload))
        .build();
  }
  std::shared_ptr<GroupChat> groupText(const QString& sender, const QJsonObject& payload, qint64 globalId,
                                       int kind = 0) {
    // Unlike the one-to-one record this one carries a server time too, which the read count test
    // compares the members' reading times with. An own record also gets status 2 here, since
    // reading is told by the members' times.
    return messagerows::group(3)
        .sender(sender)
        .kind(kind)
        .status(2)
        .fromDevice(1)
        .globalId(globalId)
        .time(now() - 3600 + globalId)
        .serverTime(now() - 3600 + globalId)
        .text(json(payload))
        .build();
  }

  // Text bubbles of every shape, from the peer and from the user, in turn.
  void addTextBubbles(ChatRows& rows) {
    const QString longText = QStringLiteral(
        "This is a longer message that has to wrap onto several lines because it does not fit into the bubble's "
        "maximum width, which the chat view gives the item from its own width.");
    // One bubble variant: `payload` is what the record stores, `more` sets what lives on the text
    // item instead of in the payload. It is empty where the payload alone makes the shape.
    struct Shape {
      QString what;
      QJsonObject payload;
      std::function<void(IMMessageTextItem&)> more;
    };
    QJsonArray buttons;
    for (const char* label : {"Yes, remind me", "No thanks", "Remind me tomorrow morning at nine"})
      buttons.append(QJsonObject{{"label", label}});
    // The order matters, because the tests address rows by number. Shape i takes row 2i from the
    // peer and row 2i + 1 from the user: "long" is second, so rows 2 and 3, and "edited" is
    // twelfth, so rows 22 and 23. New shapes belong at the end. The quote points at id 77, so a
    // test puts that record into rows.cache before adding these bubbles.
    const std::vector<Shape> shapes = {
        {"short", text(QStringLiteral("Hi! Are you coming tonight?")), {}},
        {"long", text(longText), {}},
        {"emoji only", text(QStringLiteral("😀")), {}},
        {"emoji", text(QStringLiteral("🎉🎂👍")), {}},
        {"Arabic", text(QStringLiteral("مرحبا بكم في الدردشة، كيف حالك اليوم؟")), {}},
        {"Hebrew", text(QStringLiteral("שלום, מה שלומך היום?")), {}},
        {"mixed", text(QStringLiteral("Meeting 会议 ประชุม အစည်းအဝေး at 10, مرحبا")), {}},
        {"quote", QJsonObject{{"msg", "Sounds good to me"}, {"quote", QJsonObject{{"qoute_global_id", 77}}}}, {}},
        {"forwarded", text(QStringLiteral("Look at this")),
         [](IMMessageTextItem& i) {
           i.forwardDisplayString = textitem::forwardedFromLine("carol", "Carol Chen", QColor(0x03, 0x07, 0x1A));
         }},
        {"location", text(QStringLiteral("I'm here")),
         [](IMMessageTextItem& i) {
           i.locationInfo = QJsonObject{{"latitude", 25.033}, {"longitude", 121.5654}};
         }},
        {"preview card", text(QStringLiteral("https://example.com/articles/2024/summer")),
         [](IMMessageTextItem& i) {
           // The picture is filled in memory, so the card has its image at once and the drawn page
           // does not depend on the network.
           auto info = std::make_shared<LinkPreviewInfo>();
           info->title = "Summer at the lake: ten places to swim";
           info->webDescription = "Clear water, short walks and where to park, from the north shore to the islands.";
           QImage picture(96, 96, QImage::Format_ARGB32);
           picture.fill(QColor(0x34, 0xB7, 0xFF));
           info->image = picture;
           i.setLinkPreviewInfo(info);
         }},
        {"edited", text(QStringLiteral("Edited text")), {}},
    };
    // Ids start at 101 because of the increment before use, which keeps them clear of the quoted
    // record 77.
    qint64 id = 100;
    for (const Shape& shape : shapes) {
      for (const bool own : {false, true}) {
        auto record = chatText(own, shape.payload, ++id);
        // The mark is a field of the record rather than of the payload, and has to be there before
        // the row is built from it.
        if (shape.what == QStringLiteral("edited")) record->edited = 1;
        rows.addText(record, QStringLiteral("Pia Peer"), shape.more);
      }
    }
    // Bot buttons and HTML come from bots, so only from the peer.
    rows.addText(chatText(false, text(QStringLiteral("Would you like a reminder?")), ++id), QStringLiteral("Pia Peer"),
                 [buttons](IMMessageTextItem& i) {
                   // The buttons are captured by value, so the callback does not depend on how
                   // long the local array lives.
                   i.actionSheetInfo = QJsonObject{{"actions", buttons}};
                 });
    rows.addText(chatText(false,
                          QJsonObject{{"msg",
                                       "<b>Order shipped</b><br>Track it <a href=\"https://example.com/t/1\">here</a>."
                                       "<ul><li>2 items</li><li><i>arrives</i> <code>Fri</code></li></ul>"},
                                      {"parse_mode", "HTML"}},
                          ++id),
                 QStringLiteral("Pia Peer"));
    // Not decoded, both ways.
    for (const bool own : {false, true}) {
      // Status -2 marks the record as not decoded, so the text "x" is not what the bubble is
      // about. These are the last two rows, 26 and 27.
      auto locked = chatText(own, text(QStringLiteral("x")), ++id);
      locked->sendStatus = -2;
      rows.addText(locked, QStringLiteral("Pia Peer"));
    }
  }

  // ChatRows is given this controller by reference. It is a local of the test body and so is gone
  // before TearDown resets the pointer.
  std::unique_ptr<BaseMessageViewController> vc;
};

TEST_F(MessageListSnapshotTest, OneToOneTextBubbles) {
  ChatRows rows(*vc, cells::ChatViewKind::OneToOne, oneToOneRoom(), QSize(720, 1000));
  // The record the quote bubbles refer to. Its sender is changed to someone outside the chat, so
  // the quoted name has to come from the names table filled below.
  auto quoted = chatText(false, text(QStringLiteral("Dinner at eight?")), 77);
  quoted->sender = QStringLiteral("bob");
  rows.cache.insert(77, quoted);
  rows.names.insert(QStringLiteral("bob"), QStringLiteral("Bob Builder"));
  addTextBubbles(rows);
  // Row 6 is the peer's "emoji" shape. The label adds to the row, so it is set before show() lays
  // the list out.
  rows.rows[6]->showUnreadLabel = true;
  rows.show();
  ASSERT_GT(rows.table.documentHeight(), 1000) << "several screens";
  expectRowsHoldTheirContent(rows);
  expectSides(rows);
  // The lone emoji shows large without a bubble; the long text wraps within the item's width.
  EXPECT_TRUE(rows.rows[4]->bubbleHidden);
  // The chat view leaves 160 points beside a bubble, so 560 is the limit at this width.
  EXPECT_LE(rows.rows[2]->item->mediaViewDisplaySize().width(), 720 - 160);
  EXPECT_GT(rows.rows[2]->item->mediaViewDisplaySize().height(), rows.rows[0]->item->mediaViewDisplaySize().height());
  // Edited rows carry the 30 points of the edit mark.
  const double edited = rows.table.rectOfRow(22).height();
  // rowHeight() gives the height without the edit mark, hence the added 30. Row 22 is the peer's
  // edited text.
  EXPECT_EQ(edited, cells::rowHeight(cells::CellKind::CustomIncoming, *rows.rows[22], 22, {}) + 30);
  for (const QString& path : savePages(rows, QStringLiteral("list-one-to-one-texts"))) EXPECT_FALSE(path.isEmpty());
}

TEST_F(MessageListSnapshotTest, OneToOneStatusLinesNoticesFilesAndFlash) {
  ChatRows rows(*vc, cells::ChatViewKind::OneToOne, oneToOneRoom(), QSize(720, 1000));
  auto sending = chatText(true, text(QStringLiteral("On its way…")), 1);
  // This record and the next both have status 1 and no global id, as the server has not answered
  // for them. Their age decides what shows: 5 seconds is still sending, 400 counts as failed.
  sending->sendStatus = 1;
  sending->global_id.reset();
  sending->time = now() - 5;
  auto failed = chatText(true, text(QStringLiteral("This one did not get out")), 2);
  failed->sendStatus = 1;
  failed->global_id.reset();
  failed->time = now() - 400;
  auto read = chatText(true, text(QStringLiteral("Read by Pia")), 3);
  auto delivered = chatText(true, text(QStringLiteral("Not read yet")), 4);
  // Lowers the default of an own record from 4, read, to 2, sent, so row 3 must show no read mark.
  delivered->sendStatus = 2;
  auto burning = chatText(false, text(QStringLiteral("This disappears after reading")), 5);
  burning->readToDeleteTime = 3600;
  // Half of the 3600 seconds is left, so the countdown is under way. The waiting record below has
  // the same lifetime but no burn time.
  burning->burnTime = now() + 1800;
  auto waiting = chatText(true, text(QStringLiteral("Not opened yet, gone an hour after")), 6);
  waiting->readToDeleteTime = 3600;
  auto scheduled = chatText(true, text(QStringLiteral("Happy birthday! 🎂")), 7);
  // Device 3 is the scheduler, which gives row 6 its schedule mark.
  scheduled->fromDevice = 3;
  auto flashing = chatText(false, text(QStringLiteral("The message you jumped to")), 8);
  // These become rows 0 to 7 in this order, which the status checks below count on.
  for (const auto& record : {sending, failed, read, delivered, burning, waiting, scheduled, flashing})
    rows.addText(record, QStringLiteral("Pia Peer"));
  // Matches the id of the last record, so row 7 flashes. It must be set before show().
  rows.flashGlobalId = 8;

  // The notices are rows 8 to 11. The 903 and 904 ones get their text from the content source in
  // SetUp, the second with a right-to-left title inside left-to-right text.
  rows.addNotice(vc->createNoticeUIModel(messagerows::chat(2).kind(400).time(now() - 300).build(), nullptr));
  rows.addNotice(vc->createNoticeUIModel(
      messagerows::chat(2).kind(903).time(now() - 200).text(json({{"cardTitle", "Launch plan"}})).build(), nullptr));
  rows.addNotice(vc->createNoticeUIModel(
      messagerows::chat(2).kind(904).time(now() - 100).text(json({{"cardTitle", "مراجعة التصميم"}})).build(), nullptr));
  rows.addNotice(vc->createHideoutIntroductionUIModel(now() - 50));
  // Files and GIFs, as far as their cells draw them.
  for (const bool own : {false, true}) {
    auto file = messagerows::chat(2)
                    .sender(own ? accountName : QStringLiteral("pia"))
                    .kind(8)
                    .status(own ? 4 : 2)
                    .globalId(own ? 31 : 30)
                    .time(now() - 40)
                    .build();
    auto m = rows.addPlain(
        file, QStringLiteral("Pia Peer"),
        own ? QStringLiteral("Quarterly report — final version with appendix.pdf") : QStringLiteral("notes.txt"));
    // The size is set on the returned row model, not on the record, and before show() so that the
    // cell draws it.
    m->fileSize = own ? 2'400'000 : 1536;
    auto gif = messagerows::chat(2)
                   .sender(own ? accountName : QStringLiteral("pia"))
                   .kind(7)
                   .status(2)
                   .globalId(own ? 33 : 32)
                   .time(now() - 30)
                   .build();
    rows.addPlain(gif, QStringLiteral("Pia Peer"));
  }
  rows.rows[8]->showDateLabel = true;
  rows.show();

  // The status lines the records ask for.
  EXPECT_FALSE(rows.cellAt(0)->statusLine().inprogressHidden) << "spinner";
  EXPECT_FALSE(rows.cellAt(1)->statusLine().failHidden) << "fail icon";
  EXPECT_FALSE(rows.cellAt(2)->statusLine().readStatus.runs.isEmpty()) << "read mark";
  EXPECT_TRUE(rows.cellAt(3)->statusLine().readStatus.runs.isEmpty()) << "not read";
  EXPECT_EQ(rows.cellAt(4)->statusLine().readStatus.runs.size(), 2) << "countdown";
  EXPECT_EQ(rows.cellAt(6)->statusLine().readStatus.runs.size(), 1) << "schedule mark";
  // The flash runs on the row that was jumped to.
  IMTableCellView* flash = rows.cellAt(7);
  // The flash is animated, so the event loop runs until it is clearly visible, for up to three
  // seconds. The row above must stay at zero, which shows that only the matching id is lit.
  ASSERT_TRUE(testsupport::spinUntil([&] { return flash->highlightOpacity() > 0.2; }, 3000));
  EXPECT_EQ(rows.cellAt(6)->highlightOpacity(), 0);

  expectRowsHoldTheirContent(rows);
  expectSides(rows);
  for (const QString& path : savePages(rows, QStringLiteral("list-one-to-one-status"))) EXPECT_FALSE(path.isEmpty());
}

TEST_F(MessageListSnapshotTest, GroupChat) {
  // The wider window lets the long bubble reach its width limit, and leaves room for the sender
  // names, among them a very long one, a Hebrew one and one of emoji only.
  ChatRows rows(*vc, cells::ChatViewKind::Group, groupRoom(), QSize(1100, 1000));
  auto group = std::make_shared<GroupInfo>();
  rows.addText(groupText(QStringLiteral("ann"), text(QStringLiteral("Morning all! 早上好")), 1), QStringLiteral("Ann"));
  rows.addText(groupText(QStringLiteral("max"),
                         text(QStringLiteral("A longer message that wraps over more than one line so that the "
                                             "bubble grows in height and the time sits at its bottom edge, even in "
                                             "a wide window where the bubble may be up to its limit wide.")),
                         2),
               QStringLiteral("Maximilian Alexander von Hohenberg-Strelitz, Head of Regional Operations"));
  rows.addText(groupText(QStringLiteral("dana"), text(QStringLiteral("שלום לכולם")), 3), QStringLiteral("דנה כהן"));
  rows.addText(groupText(QStringLiteral("party"), text(QStringLiteral("🙂👍🎂")), 4), QStringLiteral("🎉🎉"));
  // Own rows: read by three members, by nobody yet.
  auto seen = groupText(accountName, text(QStringLiteral("See you at ten")), 5);
  rows.addText(seen, QString());
  rows.addText(groupText(accountName, text(QStringLiteral("Anyone else?")), 6), QString());
  rows.reads = std::make_shared<GroupRead>();
  for (const QString& member : {QStringLiteral("ann"), QStringLiteral("max"), QStringLiteral("dana")}) {
    auto reader = std::make_shared<UserReadTime>();
    reader->account_name = member;
    // One past the server time of `seen`, so row 4 counts as read by all three. The next own
    // record has id 6 and a server time no earlier than this, so it stays unread; a larger step
    // would count it too.
    reader->read_time = *seen->server_time + 1;
    // The list and the dictionary share one reader object and are filled together, so both ways of
    // looking a member up agree.
    rows.reads->memberReadStats.append(reader);
    rows.reads->memberReadStatsDict.insert(member, reader);
  }
  rows.addNotice(vc->createNoticeUIModel(messagerows::group(3)
                                             .kind(4)
                                             .status(37)
                                             .time(now() - 3000)
                                             .text(json({{"actor", "carol"}, {"actorDisplayname", "Carol 🌸"}}))
                                             .build(),
                                         group));
  rows.addNotice(vc->createNoticeUIModel(
      messagerows::group(3).kind(400).time(now() - 2900).text(json({{"isAdminDelete", true}})).build(), group));
  // Becomes row 8, the one whose cell is checked below to be the announcement cell.
  rows.addPlain(groupText(QStringLiteral("gus"), QJsonObject{{"conference_call_attendance", 2}}, 9, 130),
                QStringLiteral("Gus Grünewald"));
  // Rows the cell draws itself: an official notice and an own hidden-media line.
  rows.addPlain(groupText(QStringLiteral("official"), {}, 10, 5), QStringLiteral("Team Announcements"),
                QStringLiteral("The office is closed on Friday."));
  rows.addPlain(groupText(accountName, {}, 11, 507), QString(), QStringLiteral("Photo hidden on this device"));
  for (const bool own : {false, true}) {
    auto m =
        rows.addPlain(groupText(own ? accountName : QStringLiteral("ann"), {}, own ? 13 : 12, 8), QStringLiteral("Ann"),
                      own ? QStringLiteral("slides.key") : QStringLiteral("Budget 2025.xlsx"));
    m->fileSize = own ? 12'000'000 : 48'000;
    rows.addPlain(groupText(own ? accountName : QStringLiteral("ann"), {}, own ? 15 : 14, 7), QStringLiteral("Ann"));
  }
  rows.show();

  const RichText readCount = rows.cellAt(4)->statusLine().readStatus;
  // Stops the test here if the count is absent, since the next line reads the second run. The
  // first run is the mark, the second the number with a leading space.
  ASSERT_EQ(readCount.runs.size(), 2);
  EXPECT_EQ(readCount.runs[1].text, QStringLiteral(" 3")) << "three members read it";
  EXPECT_TRUE(rows.cellAt(5)->statusLine().readStatus.runs.isEmpty());
  EXPECT_EQ(rows.cellAt(8)->cellReuseIdentifier(), QStringLiteral("IMTableCellViewGroupAnnounce"));
  expectRowsHoldTheirContent(rows);
  expectSides(rows);
  for (const QString& path : savePages(rows, QStringLiteral("list-group"))) EXPECT_FALSE(path.isEmpty());
}

TEST_F(MessageListSnapshotTest, WidthChangeRebuildsBubbles) {
  ChatRows rows(*vc, cells::ChatViewKind::OneToOne, oneToOneRoom(), QSize(720, 1000));
  auto quoted = chatText(false, text(QStringLiteral("Dinner at eight?")), 77);
  rows.cache.insert(77, quoted);
  addTextBubbles(rows);
  rows.show();
  // The sizes at 720 wide, kept for two comparisons: with the wide layout, and with the layout
  // after going back.
  std::vector<double> narrowHeights, narrowWidths;
  for (int row = 0; row < rows.table.numberOfRows(); ++row) {
    narrowHeights.push_back(rows.table.rectOfRow(row).height());
    narrowWidths.push_back(rows.rows[row]->item->mediaViewDisplaySize().width());
  }

  // What the chat view does on a width change.
  rows.table.resize(1100, 1000);
  // Lets the pending resize events be handled before anything is measured again.
  testsupport::spinFor(0);
  // Each item keeps the views and size it built for the old width. Without clearing them first,
  // the reload would lay the rows out with the old bubbles.
  for (const auto& m : rows.rows) m->item->clearCachedMediaViews();
  rows.table.reloadData();
  testsupport::spinFor(0);

  const int longRow = 2;
  const int shortRow = 0;
  EXPECT_LT(rows.table.rectOfRow(longRow).height(), narrowHeights[longRow]) << "fewer lines when wider";
  EXPECT_GT(rows.rows[longRow]->item->mediaViewDisplaySize().width(), narrowWidths[longRow]);
  // The same 160 points are left free at the new width, so the limit is now 940.
  EXPECT_LE(rows.rows[longRow]->item->mediaViewDisplaySize().width(), 1100 - 160);
  EXPECT_EQ(rows.table.rectOfRow(shortRow).height(), narrowHeights[shortRow]) << "a short text keeps its height";
  // Rows must stack without gaps or overlaps: each top equals the sum of the heights above it, and
  // the document ends where the last row does.
  double total = 0;
  for (int row = 0; row < rows.table.numberOfRows(); ++row) {
    EXPECT_EQ(rows.table.rectOfRow(row).top(), total) << "row " << row;
    total += rows.table.rectOfRow(row).height();
  }
  EXPECT_EQ(rows.table.documentHeight(), total);
  expectRowsHoldTheirContent(rows);
  expectSides(rows);
  for (const QString& path : savePages(rows, QStringLiteral("list-one-to-one-wide"))) EXPECT_FALSE(path.isEmpty());

  // And back: the bubbles return to their first sizes.
  rows.table.resize(720, 1000);
  testsupport::spinFor(0);
  // The same order as for widening: resize, handle events, clear, reload. A size left over from
  // the wide layout would show up as a height that differs from the first one.
  for (const auto& m : rows.rows) m->item->clearCachedMediaViews();
  rows.table.reloadData();
  // Compares all rows, not just the long one, so a shape that does not shrink back is named by its
  // row number.
  for (int row = 0; row < rows.table.numberOfRows(); ++row)
    EXPECT_EQ(rows.table.rectOfRow(row).height(), narrowHeights[row]) << "row " << row;
  expectRowsHoldTheirContent(rows);
}

}  // namespace
