// The status line of a message cell: spinner delay, fail icon, read marks and thresholds, group
// read counts, read-to-delete countdowns and the schedule mark.
#include <gtest/gtest.h>

#include <QObject>

#include "ItemPaintSupport.h"
#include "MessageRows.h"
#include "RecordTestSupport.h"
#include "core/engine/GroupRead.h"
#include "core/groups/BroadcastChat.h"
#include "platform/NetworkClock.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/CellStatusLine.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Builds message records, runs the status line step on them and reads back the hidden flags and
// the label. A record is wrapped in a model by modelOf(), and run() hands that model to
// setupSendStatusLabel() with a cell whose delegate is the test's ChatView. Group tests change the
// own id and the read table in that view between runs, so the order of their steps matters. Labels
// are compared through shape(), which turns their runs into a plain string. Ages and countdowns
// are set relative to the network clock read here.
double now() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// The smallest cell that can be passed along; its delegate is where the group answers come from.
class TestCell : public IMTableCellView {
 public:
  QString cellReuseIdentifier() const override { return QStringLiteral("TestCell"); }
};

// Answers for the chat view with what a test puts into its fields. Without an own id the login
// name counts as the author; without a read table there is nothing to count.
struct ChatView : IMTableCellViewDelegate {
  QObject owner;
  std::optional<QString> ownId;
  std::shared_ptr<GroupRead> reads;
  std::optional<QString> getIMVCSenderIdByCell(IMTableCellView*) override { return ownId; }
  std::shared_ptr<GroupRead> getGroupReadByCell(IMTableCellView*) override { return reads; }
  QObject* delegateObject() override { return &owner; }
};

// Puts the same member object into the list and into the dictionary, so both ways of looking a
// reader up agree on name and time.
std::shared_ptr<GroupRead> readsOf(const QList<std::pair<QString, double>>& members) {
  auto table = std::make_shared<GroupRead>();
  for (const auto& [name, time] : members) {
    auto member = std::make_shared<UserReadTime>();
    member->account_name = name;
    member->read_time = time;
    table->memberReadStats.append(member);
    table->memberReadStatsDict.insert(name, member);
  }
  return table;
}

// "[icon]" for an inline picture, the text of the other runs.
QString shape(const RichText& text) {
  QString out;
  // A picture followed by the run " 1" reads "[icon] 1", so the blank before the count is part of
  // the comparison.
  for (const RichTextRun& run : text.runs) out += run.isAttachment() ? QStringLiteral("[icon]") : run.text;
  return out;
}

RichTextRun textRun(const QString& text) {
  RichTextRun run;
  run.text = text;
  return run;
}

// The picture a label is expected to hold. QImage compares by content, so equality covers the tint
// as well as the name.
QImage icon(const QString& name, const QColor& tint = QColor()) {
  return StyleUtil::getImageByName(name, tint);
}

// Signs an account in and gives it a cell and a chat view. sending() and sent() both build own
// one-to-one text or media records; they differ in the global id, which sending() leaves out.
class StatusLineTest : public recordtest::SignedInTest {
 protected:
  // The tag carries the record itself, which the read label needs: a model without it gets no
  // label at all. A record without a type is treated as kind 0.
  IMMessageUIModel modelOf(const std::shared_ptr<MessageProtocol>& record) {
    IMMessageUIModel model(record->sender, QString(), record->time);
    model.msgType = record->messageType.value_or(0);
    model.tag = record;
    return model;
  }
  // Starts from a default line, so nothing of an earlier run shows through. Tests that need
  // earlier contents call setupSendStatusLabel() on a line of their own.
  cells::StatusLine run(const std::shared_ptr<MessageProtocol>& record, bool hasSpinner = true) {
    cells::StatusLine line;
    const IMMessageUIModel model = modelOf(record);
    cells::setupSendStatusLabel(line, model, &cell, hasSpinner);
    return line;
  }
  // An own one-to-one message of this device still on its way.
  std::shared_ptr<Chat> sending(int kind, int status, double age) {
    return messagerows::chat(1).sender(accountName).kind(kind).status(status).fromDevice(1).time(now() - age).build();
  }
  // An own one-to-one message the server accepted.
  std::shared_ptr<Chat> sent(int kind, int status) {
    return messagerows::chat(1)
        .sender(accountName)
        .kind(kind)
        .status(status)
        .fromDevice(1)
        .globalId(77)
        .time(now() - 60)
        .build();
  }
  TestCell cell;
  ChatView view;
  void SetUp() override {
    recordtest::SignedInTest::SetUp();
    // The cell is given the address of the view, so a field changed later in a test is seen by the
    // next run.
    cell.setDelegate(&view);
  }
};

// Text and stickers wait before the spinner appears, while pictures, voice, video and files show
// it at once. A message pending for too long swaps the spinner for the fail icon. The ages stay
// clear of the limits on both sides, so the time the test takes does not tip a case over.
TEST_F(StatusLineTest, SpinnerAndFailIcon) {
  struct Case {
    const char* what;
    int kind;
    int status;
    double age;
    bool spinner;
    bool fail;
  };
  // A text shows nothing at 0.2 s, the spinner at 3 s and the fail icon at 303 s. The video with
  // status 404 fails at age 0, so the status alone is enough there.
  const Case cases[] = {
      {"text in its first second", 0, 1, 0.2, false, false},
      {"text after 3 s", 0, 1, 3, true, false},
      {"image at once", 2, 0, 0, true, false},
      {"voice at once", 3, 0, 0, true, false},
      {"video at once", 6, 2, 0, true, false},
      {"file at once", 8, 1, 0, true, false},
      {"sticker waits like text", 33, 0, 0, false, false},
      {"text pending 303 s", 0, 1, 303, false, true},
      {"image pending 303 s", 2, 1, 303, false, true},
      {"video whose upload failed", 6, 404, 0, false, true},
  };
  for (const Case& c : cases) {
    const cells::StatusLine line = run(sending(c.kind, c.status, c.age));
    EXPECT_EQ(!line.inprogressHidden, c.spinner) << c.what;
    EXPECT_EQ(!line.failHidden, c.fail) << c.what;
    EXPECT_TRUE(line.burnTipHidden) << c.what;
    // On a fresh line the label stays empty and without a colour while nothing spins. What happens
    // to the label beside a spinner is covered by the next test.
    if (!c.spinner) {
      EXPECT_TRUE(line.readStatus.runs.isEmpty() && !line.readStatus.color) << c.what;
    }
  }
}

TEST_F(StatusLineTest, SpinnerKeepsTheLabelAndAShownFailIconStays) {
  cells::StatusLine line;
  line.readStatus.runs.append(textRun(QStringLiteral("earlier")));
  // Five seconds is past the text's waiting time, so a spinner is due in all three parts and only
  // the other inputs can hold it back.
  const IMMessageUIModel model = modelOf(sending(0, 1, 5));
  cells::setupSendStatusLabel(line, model, &cell, true);
  EXPECT_FALSE(line.inprogressHidden);
  EXPECT_EQ(shape(line.readStatus), QStringLiteral("earlier")) << "the spinner leaves the label as it was";

  cells::StatusLine failed;
  failed.failHidden = false;  // set by the kind's own step
  failed.readStatus.runs.append(textRun(QStringLiteral("earlier")));
  // The icon already shown wins over the spinner that the age would call for.
  cells::setupSendStatusLabel(failed, model, &cell, true);
  EXPECT_FALSE(failed.failHidden);
  EXPECT_TRUE(failed.inprogressHidden);
  EXPECT_TRUE(failed.readStatus.runs.isEmpty()) << "the read label is recomputed (nothing while sending)";

  cells::StatusLine noSpinnerView;
  noSpinnerView.readStatus.runs.append(textRun(QStringLiteral("earlier")));
  // The last argument says that the cell has no spinner view. The spinner stays hidden and, unlike
  // in the first part, the old label is cleared.
  cells::setupSendStatusLabel(noSpinnerView, model, &cell, false);
  EXPECT_TRUE(noSpinnerView.inprogressHidden);
  EXPECT_TRUE(noSpinnerView.readStatus.runs.isEmpty());
}

// The status at which a message counts as read depends on its kind. Every pair holds the highest
// status still unread and the next one, which is read.
TEST_F(StatusLineTest, OneToOneReadThresholds) {
  struct Case {
    int kind;
    int unread;
    int read;
  };
  // Status 4 is read for a text (kind 0) but still unread for kind 2, which needs 5; kind 7 is
  // read from 2 on. One shared threshold would fail rows of this table.
  const Case cases[] = {{0, 3, 4},  {2, 4, 5},  {9, 4, 5}, {6, 5, 6},  {7, 1, 2},
                        {33, 2, 3}, {34, 2, 3}, {8, 3, 4}, {902, 3, 4}};
  const QColor readColor = cells::outgoingReadColor();
  for (const Case& c : cases) {
    const RichText read = run(sent(c.kind, c.read)).readStatus;
    EXPECT_EQ(shape(read), QStringLiteral("[icon]")) << c.kind;
    // Stops here unless there is exactly one run, since first() on an empty list is not allowed.
    ASSERT_EQ(read.runs.size(), 1);
    EXPECT_EQ(read.runs.first().attachment, icon(QStringLiteral("icon_sign_read"), readColor));
    const RichText unread = run(sent(c.kind, c.unread)).readStatus;
    EXPECT_TRUE(unread.runs.isEmpty()) << c.kind;
    EXPECT_EQ(unread.color, readColor) << "the empty text carries the read colour";
    // The font is optional and is dereferenced next. The empty label of an accepted message has a
    // font and a colour, unlike that of a message still being sent.
    ASSERT_TRUE(unread.font);
    EXPECT_EQ(unread.font->pixelSize(), 12);
  }
  // Status 4 would be read for a text, so the empty label comes from the kind.
  EXPECT_TRUE(run(sent(30, 4)).readStatus.runs.isEmpty()) << "pins never show a read mark";
  // A message from the peer gets no mark, even with a status that reads as read on an own text.
  auto incoming = messagerows::chat(1).sender(QStringLiteral("peer")).status(4).globalId(5).time(1).build();
  EXPECT_TRUE(run(incoming).readStatus.runs.isEmpty());
}

// Counts the members whose read time is strictly later than the message's server time, leaving out
// the author. Nobody gives an empty label, and from 100 on the number stays at "99+".
TEST_F(StatusLineTest, GroupReadCounts) {
  struct Case {
    const char* what;
    int members;  // readers other than the author, all after the message
    QString text;
  };
  const Case cases[] = {
      {"nobody", 0, QString()},
      {"one", 1, QStringLiteral("[icon] 1")},
      {"99", 99, QStringLiteral("[icon] 99")},
      {"100", 100, QStringLiteral("[icon] 99+")},
      {"150", 150, QStringLiteral("[icon] 99+")},
  };
  for (const Case& c : cases) {
    // "early" read up to before the message, "equal" up to its very moment: neither has read it.
    QList<std::pair<QString, double>> members{
        {accountName, 5000}, {QStringLiteral("early"), 999}, {QStringLiteral("equal"), 1000}};
    // A thousandth after the message is enough to count. The author's 5000 lies later still and is
    // left out by name.
    for (int i = 0; i < c.members; ++i) members.append({QStringLiteral("m%1").arg(i), 1000.001 + i});
    view.reads = readsOf(members);
    // The local time 900 lies before the server time 1000. Were the local time compared, "early"
    // at 999 and "equal" at 1000 would count and every row would be two too high.
    auto record = messagerows::group(9).sender(accountName).status(2).globalId(3).time(900).serverTime(1000).build();
    const RichText label = run(record).readStatus;
    EXPECT_EQ(shape(label), c.text) << c.what;
    // With no reader the label has no runs, and last() must not be called on an empty list.
    if (!c.text.isEmpty()) {
      EXPECT_EQ(label.runs.last().color, cells::outgoingReadColor()) << c.what;
    }
  }
}

TEST_F(StatusLineTest, GroupRowsWithoutACount) {
  // Both members have read past the messages that follow, so the empty labels below come from the
  // sender and the kind, not from a lack of readers.
  view.reads = readsOf({{QStringLiteral("m1"), 2000}, {accountName, 2000}});
  auto incoming = messagerows::group(9).sender(QStringLiteral("m1")).globalId(3).time(1000).build();
  EXPECT_TRUE(run(incoming).readStatus.runs.isEmpty());
  auto pin = messagerows::group(9).sender(accountName).kind(30).globalId(3).time(1000).build();
  EXPECT_TRUE(run(pin).readStatus.runs.isEmpty());

  // Without a server time the local time is compared.
  auto noServerTime = messagerows::group(9).sender(accountName).globalId(3).time(1500).build();
  // Only m1 is counted: 2000 lies after the local time 1500, and the author's 2000 is skipped.
  EXPECT_EQ(shape(run(noServerTime).readStatus), QStringLiteral("[icon] 1")) << "the author's own entry never counts";

  // Anonymous groups: the chat view names the own sender id.
  view.ownId = QStringLiteral("anon-me");
  // With anon-me as the own id, m1 and the login name are both ordinary readers, which makes 2.
  view.reads = readsOf({{QStringLiteral("m1"), 2000}, {QStringLiteral("anon-me"), 2000}, {accountName, 2000}});
  auto anonymous = messagerows::group(9).sender(QStringLiteral("anon-me")).globalId(3).time(1500).build();
  EXPECT_EQ(shape(run(anonymous).readStatus), QStringLiteral("[icon] 2")) << "only the view's own id is left out";
  auto loginNamed = messagerows::group(9).sender(accountName).globalId(3).time(1500).build();
  EXPECT_TRUE(run(loginNamed).readStatus.runs.isEmpty()) << "in an anonymous group the login name is not the author";
  // Left in place, this id would make the login name a stranger again in the broadcast case below.
  view.ownId.reset();

  // A broadcast view gives no read table.
  view.reads = nullptr;
  // The author's own message without a table still gets the read colour on its empty label, so it
  // is treated as own and merely has no count.
  auto broadcast = messagerows::group<BroadcastChat>(4).sender(accountName).globalId(3).time(1500).build();
  const RichText label = run(broadcast).readStatus;
  EXPECT_TRUE(label.runs.isEmpty());
  EXPECT_EQ(label.color, cells::outgoingReadColor());
}

// Before the countdown starts the label shows the whole lifetime with a plus sign in grey. Once a
// burn time is set it shows the time left in red, whatever the lifetime.
TEST_F(StatusLineTest, ReadToDeleteCountdowns) {
  struct Case {
    const char* what;
    std::optional<double> burnIn;  // seconds from now; nullopt: not started
    qint64 lifetime;
    QString text;
  };
  // A remainder of 30.2 s reads 30s, and 0.4 s reads 1s rather than 0s. A lifetime of 7 * 86400 s
  // turns into one week, while eight days stay in days.
  const Case cases[] = {
      {"not started", std::nullopt, 5 * 3600, QStringLiteral("[icon]5h+")},
      {"running", 30.2, 86400, QStringLiteral("[icon]30s")},
      {"last second", 0.4, 86400, QStringLiteral("[icon]1s")},
      {"seven days", std::nullopt, 7 * 86400, QStringLiteral("[icon]1w+")},
      {"eight days", std::nullopt, 8 * 86400, QStringLiteral("[icon]8d+")},
  };
  for (const Case& c : cases) {
    auto row =
        messagerows::chat(1).sender(QStringLiteral("peer")).globalId(8).time(now() - 10).readToDeleteTime(c.lifetime);
    auto record = row.build();
    // The burn time is a moment on the clock, not a duration. It is set right before the run, and
    // the 0.2 s over the full 30 leaves room for the time spent in between.
    if (c.burnIn) record->burnTime = now() + *c.burnIn;
    const RichText label = run(record).readStatus;
    EXPECT_EQ(shape(label), c.text) << c.what;
    // Both runs are reached by index below, so the count has to hold first.
    ASSERT_EQ(label.runs.size(), 2) << c.what;
    const bool red = c.burnIn.has_value();
    EXPECT_EQ(label.runs[0].attachment,
              icon(red ? QStringLiteral("icon _ fire_red") : QStringLiteral("icon _ fire_gray_small")))
        << c.what;
    EXPECT_EQ(label.runs[1].color, StyleUtil::colorWithHex(red ? QStringLiteral("DD3C3C") : QStringLiteral("8D92A6")))
        << c.what;
  }
  auto stillSending = sending(0, 1, 0);
  // Even with a lifetime set, a message on its way gives no label at all, which is not the same as
  // an empty one.
  stillSending->readToDeleteTime = 60;
  EXPECT_FALSE(cells::getReadLabelString(modelOf(stillSending), &cell).has_value());
}

// The same record from device 1 would show the read mark at status 4; with device 3 the schedule
// mark takes its place. The second half checks how an inline picture is scaled and set on the
// line.
TEST_F(StatusLineTest, ScheduleMarkAndInlineIconBounds) {
  auto scheduled = sent(0, 4);
  scheduled->fromDevice = 3;
  const RichText label = run(scheduled).readStatus;
  ASSERT_EQ(shape(label), QStringLiteral("[icon]")) << "only the schedule mark, not the read mark";
  EXPECT_EQ(label.runs.first().attachment, icon(QStringLiteral("icon_sign_schedule"), cells::outgoingReadColor()));

  for (const int size : {11, 12}) {
    QFont font;
    font.setPixelSize(size);
    const double l = StyleUtil::fontLineHeight(font);
    const QImage image(30, 10, QImage::Format_ARGB32);
    // The height becomes the font's pixel size and the proportions stay: 30 by 10 at size 12 gives
    // 36 by 12.
    const QRectF bounds = cells::inlineIcon(image, size).attachmentBounds;
    EXPECT_DOUBLE_EQ(bounds.height(), size);
    EXPECT_DOUBLE_EQ(bounds.width(), size * 3.0);
    // Centred on the line: its bottom sits (L - P) / 2 below the base line.
    EXPECT_DOUBLE_EQ(bounds.bottom(), (l - size) / 2);
  }

  // This model never gets a tag, so there is no record to read a status from.
  IMMessageUIModel bare(accountName, QString(), 1.0);
  EXPECT_FALSE(cells::getReadLabelString(bare, &cell).has_value()) << "no record";
}

// Collects the labels first and paints them afterwards, because the group counts depend on the
// table held by the view at the moment of the run. No pixel is compared; the picture is for
// looking at.
TEST_F(StatusLineTest, ReadLabelsSnapshot) {
  QList<RichText> labels;
  labels.append(run(sent(0, 4)).readStatus);
  // One reader, the last number written out, and one that is cut to "99+".
  for (const int n : {1, 99, 120}) {
    QList<std::pair<QString, double>> members;
    for (int i = 0; i < n; ++i) members.append({QStringLiteral("m%1").arg(i), 2000});
    view.reads = readsOf(members);
    labels.append(run(messagerows::group(9).sender(accountName).globalId(3).time(1000).build()).readStatus);
  }
  auto grey =
      messagerows::chat(1).sender(QStringLiteral("peer")).globalId(8).time(1).readToDeleteTime(3 * 3600).build();
  labels.append(run(grey).readStatus);
  auto red = messagerows::chat(1).sender(QStringLiteral("peer")).globalId(8).time(1).readToDeleteTime(60).build();
  red->burnTime = now() + 42.5;
  labels.append(run(red).readStatus);
  auto scheduled = sent(0, 4);
  scheduled->fromDevice = 3;
  labels.append(run(scheduled).readStatus);

  // Seven labels give a height of 16 + 22 * 7 = 170, with the last one painted at y 24 + 22 * 6 =
  // 156.
  const QString path = itempaint::snapshot(QSize(120, 16 + 22 * labels.size()),
                                           QStringLiteral("status-line-read-labels"), [&](QPainter& painter) {
                                             painter.setRenderHint(QPainter::Antialiasing);
                                             for (int i = 0; i < labels.size(); ++i)
                                               itempaint::paintRuns(painter, labels[i], QPointF(10, 24 + 22 * i));
                                           });
  EXPECT_FALSE(path.isEmpty());
}

}  // namespace
