// Binding a message to a cell: separator, hosted content, notices, time, avatar and name.
#include <QDateTime>

#include "CellTestSupport.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/StyleUtil.h"

using namespace celltest;
using cells::CellKind;

namespace {

// Binds hand-made records and models to table cells and reads back what the binding left in
// labels, constraints and views. Each test turns a record into a model, passes it to setData with
// a row number and room data, and compares the cell with values worked out in the test. Where one
// cell shows several rows, prepareForReuse mostly runs between two binds, so these cases also show
// whether something of the previous row stays behind. Avatar pictures come through callbacks that
// the tests hold back, and repaint requests are counted on the host.
class CellBindingTest : public CellTest {};

// Row 0 gets a date line even with the date flag off; at row 5 the flag decides. The heights add
// up: 24 for the date and 22 for the unread line give 46. The gap of 15 is there as soon as one
// line shows and is 0 without any. One cell serves all cases, so a value kept from the case before
// shows as a mismatch.
TEST_F(CellBindingTest, TheSeparatorShowsDayAndUnreadLinesWithTheirHeights) {
  struct Case {
    const char* name;
    qint64 row;
    bool date;
    bool unread;
    double height;
    double gap;
    bool dayText;
  };
  const std::vector<Case> cases = {
      {"first row always has a date", 0, false, false, 24, 15, true},
      {"date and unread", 0, false, true, 46, 15, true},
      {"unread only", 5, false, true, 22, 15, false},
      {"nothing", 5, false, false, 0, 0, false},
      {"date flag", 5, true, false, 24, 15, true},
  };
  auto cell = makeCell(CellKind::CustomIncoming);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto tag = record<GroupChat>(2, QStringLiteral("gus"));
    tag->server_time = 1'600'000'000;  // the separator prefers the server's time
    auto m = model(tag, QStringLiteral("Gus"), 1'700'000'000);
    m->showDateLabel = c.date;
    m->showUnreadLabel = c.unread;
    cell->prepareForReuse();
    cell->setData(m, c.row, {});
    EXPECT_DOUBLE_EQ(*cell->topLabelHeightConstraint, c.height);
    EXPECT_DOUBLE_EQ(*cell->topLabelBottomToNameLabelTopConstraint, c.gap);
    QString expected = c.dayText ? StyleUtil::normalrizeDateString(1'600'000'000) : QString();
    if (c.unread) expected += (c.dayText ? QStringLiteral("\n") : QString()) + tr("msg_unread");
    EXPECT_EQ(cell->topLabel->shownText(), expected);
  }
}

TEST_F(CellBindingTest, AGroupRowWithoutServerTimeShowsTheModelDateEverywhere) {
  auto cell = makeCell(CellKind::CustomIncoming);
  auto tag = record<GroupChat>(2, QStringLiteral("gus"));
  const double date = 1'650'000'000;
  // The record's server_time is left unset, so the model's date has to feed both the separator and
  // the clock text. Row 0 brings up the separator without the date flag.
  cell->setData(model(tag, QStringLiteral("Gus"), date), 0, {});
  EXPECT_EQ(cell->topLabel->shownText(), StyleUtil::normalrizeDateString(date));
  EXPECT_EQ(cell->messageDateLabel->text,
            QDateTime::fromSecsSinceEpoch(static_cast<qint64>(date)).toString(QStringLiteral("HH:mm")));
  // Without any date the texts are empty.
  cell->prepareForReuse();
  cell->setData(model(tag, QStringLiteral("Gus"), std::nullopt), 3, {});
  EXPECT_EQ(cell->messageDateLabel->text, QString());
}

TEST_F(CellBindingTest, ARowBoundAfterAZoneChangeShowsTheNewZonesTime) {
  // For an unset variable qgetenv just gives an empty array, so whether TZ was set is kept apart
  // from its value. The end of the test needs this to choose between putting it back and removing
  // it.
  const bool hadZone = qEnvironmentVariableIsSet("TZ");
  const QByteArray savedZone = qgetenv("TZ");
  auto cell = makeCell(CellKind::CustomIncoming);
  auto tag = record<GroupChat>(2, QStringLiteral("gus"));
  const double date = 1'798'761'600;  // 2027-01-01 00:00 UTC
  struct Case {
    const char* zone;
    const char* time;
  };
  // Midnight UTC on 1 January is 9 hours later in Tokyo, so 09:00, and 5 hours earlier in New
  // York, so 19:00 on the day before. A zone looked up once and kept would repeat the Tokyo time.
  for (const Case& c : {Case{"Asia/Tokyo", "09:00"}, Case{"America/New_York", "19:00"}, Case{"UTC", "00:00"}}) {
    SCOPED_TRACE(c.zone);
    qputenv("TZ", c.zone);
    cell->prepareForReuse();
    cell->setData(model(tag, QStringLiteral("Gus"), date), 3, {});
    EXPECT_EQ(cell->messageDateLabel->text, QString::fromLatin1(c.time));
  }
  // The checks above are EXPECTs, which carry on after a failure, so this restore is still reached
  // and later tests in the process keep their zone.
  if (hadZone) {
    qputenv("TZ", savedZone);
  } else {
    qunsetenv("TZ");
  }
}

// One item serves two cells in turn. Binding it to the second takes its view away from the first,
// although the first was neither reused nor rebound. A click at the old place must then reach
// nothing, while the same click in the second cell counts as one press.
TEST_F(CellBindingTest, TheItemsContentIsHostedAtItsSizeAndMovesToTheCellThatShowsIt) {
  auto first = makeCell(CellKind::CustomOutgoing);
  auto second = makeCell(CellKind::CustomOutgoing);
  auto item = std::make_shared<TestBubbleItem>(QSizeF(180, 64));
  auto m = model(record<Chat>(2, kLogin));
  m->item = item;
  first->setData(m, 3, {});
  EXPECT_DOUBLE_EQ(*first->customViewWidthConstraint, 180);
  EXPECT_DOUBLE_EQ(*first->customViewHeightConstraint, 64);
  EXPECT_EQ(item->reloads, 1);
  // The item's repaint requests reach the hosting cell's list.
  const int before = host.displays;
  item->changed();
  EXPECT_EQ(host.displays, before + 1);

  second->setData(m, 3, {});
  const QPointF inside = second->customView->frame.center();
  click(*first, first->customView->frame.center());  // the first cell hosts nothing now
  EXPECT_EQ(item->view().presses, 0);
  click(*second, inside);
  EXPECT_EQ(item->view().presses, 1);
  // A model without an item leaves the host empty.
  second->prepareForReuse();
  second->setData(model(record<Chat>(2, kLogin)), 3, {});
  EXPECT_DOUBLE_EQ(*second->customViewWidthConstraint, 0);
  // The item outlives its hosting, as m and this test still hold it. Its changed() must no longer
  // reach the list, or rows would repaint for content they do not show.
  const int after = host.displays;
  item->changed();
  EXPECT_EQ(host.displays, after);
}

// A cell 600 wide puts the middle of centred content at x = 300. Centring swaps constraints: the
// centre one goes on, the avatar's leading one and the content's trailing one go off.
// prepareForReuse has to swap them back, or the next bubble in this cell would stay centred.
TEST_F(CellBindingTest, NoticeRowsAreCentredWithoutAvatarNameOrTimeAndReuseUndoesIt) {
  for (int kind : {4, 302, 400, 903, 904}) {
    SCOPED_TRACE(kind);
    auto cell = makeCell(CellKind::CustomIncoming, 600);
    auto m = model(record<GroupChat>(kind, QStringLiteral("gus")), QStringLiteral("Gus"));
    m->item = std::make_shared<TestBubbleItem>(QSizeF(200, 30));
    cell->setData(m, 4, {});
    EXPECT_TRUE(cell->customViewCenterXConstraint->active);
    EXPECT_FALSE(cell->avatarImageViewLeadingConstraint->active);
    EXPECT_FALSE(cell->customViewTraillingConstraint->active);
    EXPECT_TRUE(cell->nameLabel->text.isEmpty());
    EXPECT_TRUE(cell->nameAvatarContentView.hidden);
    EXPECT_TRUE(cell->avatarImageView->image.isNull());
    EXPECT_TRUE(cell->messageDateLabel->text.isEmpty());
    EXPECT_DOUBLE_EQ(cell->customView->frame.center().x(), 300);
    EXPECT_EQ(cell->hitTest(cell->customView->frame.center()), cells::CellPart::CustomView);
    cell->prepareForReuse();
    EXPECT_FALSE(cell->customViewCenterXConstraint->active);
    EXPECT_TRUE(cell->avatarImageViewLeadingConstraint->active);
    EXPECT_TRUE(cell->customViewTraillingConstraint->active);
  }
}

// The yardstick is the notice's frame in a cell that showed nothing before. The other cells first
// show a row that collapses the name line, are reused, and must then give the same frame; a
// leftover height or gap of that line would move it.
TEST_F(CellBindingTest, ANoticeSitsInTheSamePlaceInANewAndInAReusedCell) {
  auto notice = model(record<Chat>(400, QStringLiteral("pia")), QStringLiteral("Pia"));
  notice->item = std::make_shared<TestBubbleItem>(QSizeF(200, 30));
  auto fresh = makeCell(CellKind::CustomIncoming, 600);
  fresh->setData(notice, 4, {});
  const QRectF expected = fresh->customView->frame;
  // Own rows and one-to-one rows drop the name line; a notice bound after them must not move up.
  for (const QString& sender : {kLogin, QStringLiteral("pia")}) {
    SCOPED_TRACE(sender.toStdString());
    auto reused = makeCell(CellKind::CustomIncoming, 600);
    auto before = model(record<Chat>(0, sender), QStringLiteral("Pia"));
    before->isOutgoing = sender == kLogin;
    before->item = std::make_shared<TestBubbleItem>(QSizeF(120, 30));
    reused->setData(before, 3, roomWith(contact(7, QStringLiteral("pia"), QStringLiteral("Pia"))));
    reused->prepareForReuse();
    // A second model with an item of equal size is built because the first item is hosted by the
    // fresh cell, and an item moves to the cell bound last.
    auto again = model(record<Chat>(400, QStringLiteral("pia")), QStringLiteral("Pia"));
    again->item = std::make_shared<TestBubbleItem>(QSizeF(200, 30));
    reused->setData(again, 4, {});
    EXPECT_EQ(reused->customView->frame, expected);
  }
}

// For kind 130 the payload decides: the number 2 under conference_call_attendance gives the
// notice. The number 1, text that is no JSON, an array and the string "2" bind as group rows with
// name and time, so reading the string as a number would break the last case.
TEST_F(CellBindingTest, AConferenceLeaveShowsOnlyTheNoticeOtherValuesBindAsBubbles) {
  auto cell = makeCell(CellKind::GroupAnnounce);
  auto left = model(record<GroupChat>(130, QStringLiteral("gus"), json({{"conference_call_attendance", 2}})),
                    QStringLiteral("Gus"));
  cell->setData(left, 3, {});
  EXPECT_EQ(cell->announceLabel->text, StyleUtil::announceDateString(left->date) + QStringLiteral("\n") +
                                           tr("%@ leave conference call.").replace(QStringLiteral("%@"), "Gus"));
  EXPECT_EQ(cell->model(), left);

  auto bubbleCell = makeCell(CellKind::CustomIncoming);
  for (const QString& text : {json({{"conference_call_attendance", 1}}), QStringLiteral("not json"),
                              QStringLiteral("[2]"), json({{"conference_call_attendance", "2"}})}) {
    SCOPED_TRACE(text.toStdString());
    bubbleCell->prepareForReuse();
    bubbleCell->setData(model(record<GroupChat>(130, QStringLiteral("gus"), text), QStringLiteral("Gus")), 3, {});
    EXPECT_EQ(bubbleCell->nameLabel->text, QStringLiteral("Gus"));
    EXPECT_FALSE(bubbleCell->messageDateLabel->text.isEmpty());
  }
  // In a cell with a time label and a name, the leave notice touches neither.
  bubbleCell->prepareForReuse();
  bubbleCell->setData(left, 3, {});
  EXPECT_TRUE(bubbleCell->messageDateLabel->text.isEmpty());
  EXPECT_TRUE(bubbleCell->nameLabel->text.isEmpty());
}

// A hidden name gives up its line: height 0, with the bubble 4 below. The warning icon moves the
// name's leading edge from 5 to 25, which leaves 20 for the icon.
TEST_F(CellBindingTest, SenderNamesByDirectionChatAndAlertFlag) {
  // Own rows never show a name.
  auto outgoingModel = model(record<GroupChat>(2, QStringLiteral("gus")), QStringLiteral("Gus"));
  // Direction wins over the chat type: this is a group row with a name in an incoming cell, and
  // the flag alone hides the name.
  outgoingModel->isOutgoing = true;
  auto incomingCell = makeCell(CellKind::CustomIncoming);
  incomingCell->setData(outgoingModel, 3, {});
  EXPECT_TRUE(incomingCell->nameLabel->hidden);
  EXPECT_DOUBLE_EQ(*incomingCell->nameLabelHeightConstraint, 0);
  EXPECT_DOUBLE_EQ(*incomingCell->bubbleToNameLabelTopConstraint, 4);

  // A one-to-one peer's name shows only with the alert flag, behind the warning icon.
  auto peer = contact(7, QStringLiteral("pia"), QStringLiteral("Pia Peer"));
  auto cell = makeCell(CellKind::CustomIncoming);
  cell->setData(model(record<Chat>(2, QStringLiteral("pia"))), 3, roomWith(peer));
  EXPECT_TRUE(cell->nameLabel->hidden);
  EXPECT_TRUE(cell->alertIconImageView->hidden);
  EXPECT_DOUBLE_EQ(*cell->nameLabelLeadingConstraint, 5);
  peer->illegalAlert = 1;
  cell->prepareForReuse();
  cell->setData(model(record<Chat>(2, QStringLiteral("pia"))), 3, roomWith(peer));
  EXPECT_FALSE(cell->nameLabel->hidden);
  EXPECT_EQ(cell->nameLabel->text, QStringLiteral("Pia Peer"));
  EXPECT_FALSE(cell->alertIconImageView->hidden);
  EXPECT_EQ(cell->alertIconImageView->imageName, QStringLiteral("icon_sign_alert"));
  EXPECT_DOUBLE_EQ(*cell->nameLabelLeadingConstraint, 25);

  // Group rows of the chat views' own text kinds take the official look.
  auto group = makeCell(CellKind::Incoming);
  group->setData(model(record<GroupChat>(101, QStringLiteral("gus")), QStringLiteral("Notices")), 3, {});
  EXPECT_EQ(group->avatarImageView->imageName, QStringLiteral("offcial_img"));
  EXPECT_TRUE(group->nameAvatarContentView.hidden);
  EXPECT_EQ(group->nameLabel->text, QStringLiteral("Notices"));
}

// The initial is a grapheme cluster, not a QChar or a code point. The family emoji is three emoji
// with two joiners, 2+1+2+1+2 = 8 UTF-16 units; cutting after one unit leaves half a surrogate
// pair, after one code point only the first face. The e and its combining accent stay together as
// well. An empty name falls back to U.
TEST_F(CellBindingTest, InitialsTakeTheFirstUserPerceivedCharacter) {
  struct Case {
    QString name;
    QString initial;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("gus"), QStringLiteral("g")},
      {QString(), QStringLiteral("U")},
      {QStringLiteral("👩‍👩‍👧 family"), QStringLiteral("👩‍👩‍👧")},
      {QStringLiteral("😀"), QStringLiteral("😀")},
      {QStringLiteral("שלום"), QStringLiteral("ש")},
      {QStringLiteral("e\u0301tienne"), QStringLiteral("e\u0301")},
  };
  auto cell = makeCell(CellKind::CustomIncoming);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    cell->prepareForReuse();
    cell->setData(model(record<GroupChat>(2, QStringLiteral("gus")), c.name), 3, {});
    EXPECT_EQ(cell->nameAvatarContentView.text, c.initial);
    EXPECT_FALSE(cell->nameAvatarContentView.hidden);
    EXPECT_EQ(cell->nameAvatarContentView.color, StyleUtil::getAvatarBGColorByAccountName(QStringLiteral("gus")));
  }
}

// The provider returns a null image and keeps the callback, so the test chooses when each picture
// arrives. A picture has to match what the cell shows on arrival: the one for gus comes while ann
// is shown and is ignored, the one for ann then replaces the initials.
TEST_F(CellBindingTest, ALateAvatarIsShownOnlyWhileTheCellStillShowsItsSender) {
  QHash<QString, IMTableCellView::AvatarArrived> pending;
  QStringList asked;
  IMTableCellView::setAvatarImageProvider([&](const QString& key, IMTableCellView::AvatarArrived arrived) {
    asked << key;
    // insert overwrites an earlier callback under the same key, so once gus is bound and asked for
    // again, the hash gives the later one.
    pending.insert(key, std::move(arrived));
    return QImage();
  });
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  delegate.photoKeys = {{QStringLiteral("gus"), QStringLiteral("photo-gus")},
                        {QStringLiteral("ann"), QStringLiteral("photo-ann")},
                        {QStringLiteral("zed"), QStringLiteral("0")}};
  auto cell = makeCell(CellKind::CustomIncoming);
  cell->setData(model(record<GroupChat>(2, QStringLiteral("gus")), QStringLiteral("Gus")), 3, {});
  EXPECT_EQ(cell->key, QStringLiteral("photo-gus"));
  // Reused for another sender before the picture came.
  cell->prepareForReuse();
  cell->setData(model(record<GroupChat>(2, QStringLiteral("ann")), QStringLiteral("Ann")), 4, {});
  pending.value(QStringLiteral("photo-gus"))(picture);
  EXPECT_TRUE(cell->avatarImageView->image.isNull());
  EXPECT_FALSE(cell->nameAvatarContentView.hidden);
  pending.value(QStringLiteral("photo-ann"))(picture);
  EXPECT_FALSE(cell->avatarImageView->image.isNull());
  EXPECT_TRUE(cell->nameAvatarContentView.hidden);
  // A placeholder key is not asked for; the initials stay.
  cell->prepareForReuse();
  cell->setData(model(record<GroupChat>(2, QStringLiteral("zed")), QStringLiteral("Zed")), 5, {});
  EXPECT_EQ(asked, QStringList({QStringLiteral("photo-gus"), QStringLiteral("photo-ann")}));
  EXPECT_FALSE(cell->nameAvatarContentView.hidden);
  // A picture for a cell that is gone is dropped.
  cell->prepareForReuse();
  cell->setData(model(record<GroupChat>(2, QStringLiteral("gus")), QStringLiteral("Gus")), 3, {});
  // The callback is taken out first and the cell destroyed after that. No check follows the call:
  // getting through it without touching the dead cell is the result.
  auto last = pending.value(QStringLiteral("photo-gus"));
  cell.reset();
  last(picture);
}

TEST_F(CellBindingTest, OneToOneAvatarsByPictureBotOrInitialsAndALateOne) {
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  IMTableCellView::AvatarArrived later;
  IMTableCellView::setAvatarImageProvider([&](const QString& key, IMTableCellView::AvatarArrived arrived) {
    if (key == QStringLiteral("known")) return picture;
    later = std::move(arrived);
    return QImage();
  });
  auto cell = makeCell(CellKind::CustomIncoming);
  auto known = contact(3, QStringLiteral("kim"), QStringLiteral("Kim"));
  known->photoKey = QStringLiteral("known");
  cell->setData(model(record<Chat>(2, QStringLiteral("kim"))), 3, roomWith(known));
  EXPECT_EQ(cell->avatarImageView->image, picture);
  EXPECT_TRUE(cell->nameAvatarContentView.hidden);

  auto bot = contact(4, QStringLiteral("@helper"), QStringLiteral("Helper"));
  cell->prepareForReuse();
  cell->setData(model(record<Chat>(2, QStringLiteral("@helper"))), 3, roomWith(bot));
  EXPECT_EQ(cell->avatarImageView->imageName, QStringLiteral("offcial_img"));
  // The bot has no photoKey set, so the cell's key is the contact's id, 4, as text.
  EXPECT_EQ(cell->key, QStringLiteral("4"));

  auto slow = contact(5, QStringLiteral("sue"), QStringLiteral("Sue"));
  slow->photoKey = QStringLiteral("slow");
  cell->prepareForReuse();
  cell->setData(model(record<Chat>(2, QStringLiteral("sue"))), 3, roomWith(slow));
  EXPECT_EQ(cell->nameAvatarContentView.text, QStringLiteral("S"));
  EXPECT_FALSE(cell->nameAvatarContentView.hidden);
  // An ASSERT, since later stays empty if the provider was not asked for the slow key, and the
  // next line calls it.
  ASSERT_TRUE(later);
  later(picture);
  EXPECT_EQ(cell->avatarImageView->image, picture);
  EXPECT_TRUE(cell->nameAvatarContentView.hidden);
}

// Kind 302 is centred as a notice when its record is decoded. With sendStatus -2 the kind must not
// count, so the centre constraint stays off.
TEST_F(CellBindingTest, AnUndecodedRowRunsNoKindStep) {
  auto cell = makeCell(CellKind::CustomIncoming);
  auto tag = record<GroupChat>(302, QStringLiteral("gus"));
  tag->sendStatus = -2;
  cell->setData(model(tag, QStringLiteral("Gus")), 3, {});
  EXPECT_FALSE(cell->customViewCenterXConstraint->active);  // the notice step did not run
  EXPECT_EQ(cell->nameLabel->text, QStringLiteral(""));     // notice rows empty the name too
}

// Waking starts the observation, prepareForReuse ends it, and setData must start it again. Without
// that last step a recycled cell would stop following the tick while a new one goes on.
TEST_F(CellBindingTest, ABoundCellRefreshesOnTheTickAlsoAfterReuse) {
  auto cell = makeCell(CellKind::CustomOutgoing);
  EXPECT_TRUE(cell->observesRefreshTick());  // from waking
  cell->prepareForReuse();
  EXPECT_FALSE(cell->observesRefreshTick());
  cell->setData(model(record<Chat>(2, kLogin)), 3, {});
  EXPECT_TRUE(cell->observesRefreshTick());
  // The tick reaches the bound row: it recomputes the line and only repaints on a change.
  const int before = host.displays;
  platform::NotificationCenter::defaultCenter().post(QStringLiteral("D_REFRESH_TIMER_NOTIFY"));
  // The event loop gets a turn before the check, so that a queued delivery has run by then.
  testsupport::spinFor(0);
  EXPECT_EQ(host.displays, before);
  EXPECT_TRUE(cell->statusLine().inprogressHidden);
}

}  // namespace
