// A room's scheduled-message list driven by Qt Test events: row heights by kind, the tabs and
// their loads, the row menu (two entries for a sent row, one for a pending one), cancelling a
// schedule and deleting a sent message; renderings of every cell kind in three languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/dialogs/BVMessageConfirmViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/schedule/ScheduleMessageListViewController.h"
#include "ui/schedule/ScheduleMessageTableView.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

using Record = BVMeDetailMessageUIModel::Ptr;
using Records = ScheduleMessageListViewController::Records;

// Builds one list record. The uuid depends on type and sent flag alone, so two pending records of
// type 600 are both "task-600-0"; a test that tells rows apart by uuid needs different kinds. A
// sent record gets a non-zero globalId, 8300 for type 600, while a pending one keeps the model's
// default.
Record make(qint32 type, const QString& top, bool sent = false, bool repeat = false) {
  auto r = std::make_shared<BVMeDetailMessageUIModel>();
  r->msgType = type;
  r->topString = top;
  r->uuid = QStringLiteral("task-%1-%2").arg(type).arg(sent ? 1 : 0);
  if (sent) r->globalId = 7700 + type;
  r->subString = QStringLiteral("2027/01/05 09:05");
  r->isRepeat = repeat;
  // Localized when the record is made, not when it is drawn, so the language has to be set before
  // make() is called.
  if (repeat) r->repeatString = foundation::localized(QStringLiteral("Every Week: Monday")) + QStringLiteral(" 09:05");
  return r;
}

// The owner's side: records every call and answers when the test says.
struct FakeRoom {
  // Each entry pairs the number the list asked with and the callback that answers it. Entries are
  // never erased, so the size counts all loads so far and an answered load keeps its index.
  // Answering with nullopt stands for a declined load.
  std::vector<std::pair<qint64, std::function<void(std::optional<Records>)>>> loads;
  std::vector<std::pair<QString, std::function<void()>>> deletes;
  std::vector<std::pair<Record, bool>> hidden;
  std::vector<Record> cancelled;
  // The lambdas hold a pointer to this room, so it must stay at the same address for as long as
  // the list may call them.
  ScheduleMessageListViewController::Services services() {
    ScheduleMessageListViewController::Services s;
    s.loadList = [this](qint64 after, std::function<void(std::optional<Records>)> done) {
      loads.emplace_back(after, std::move(done));
    };
    s.deleteTask = [this](const QString& uuid, std::function<void()> done) {
      deletes.emplace_back(uuid, std::move(done));
    };
    // Takes no callback, so there is nothing to answer here; the flow after it hangs on the
    // deleteTask callback.
    s.deleteMessage = [this](const Record& r, bool everyone) { hidden.emplace_back(r, everyone); };
    s.openUrl = [](const QUrl&) {};
    return s;
  }
};

struct Shown {
  ScheduleMessageListViewController list;
  FakeRoom room;
  Shown() {
    // Set before the list is shown, so anything the list asks for from then on is recorded.
    list.setServices(room.services());
    list.setScheduleMessageBedelete([this](const Record& r) { room.cancelled.push_back(r); });
    list.resize(480, 640);
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
  }
  // Gives the point to click for a row's menu button. The row is hovered first and the hover
  // awaited. The button's place is then worked out by a separate cell given the same record and
  // row rectangle.
  QPoint moreButtonOf(int row) {
    ScheduleMessageTableView* table = list.tableView();
    const QRect rect = table->rowRect(row);
    // From elsewhere first: a pointer already resting there gives no move.
    QTest::mouseMove(table->viewport(), rect.topLeft() + QPoint(2, 2));
    QTest::mouseMove(table->viewport(), rect.center());
    EXPECT_TRUE(testsupport::spinUntil([&] { return table->hoveredRow() == row; }));
    ScheduleMessageCellView cell;
    cell.setData(list.dataSource().at(row));
    // The scratch cell is put in the same state as the hovered row, with its button showing,
    // before it is asked for the button's rectangle.
    cell.showMoreBtn(true);
    return cell.moreButtonRect(rect).center();
  }
  // Returns null when no menu comes up in time: EXPECT only records the failure and goes on, so
  // callers must check the pointer before using it.
  QMenu* openMenu(int row) {
    const QPoint at = moreButtonOf(row);
    QTest::mouseClick(list.tableView()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(testsupport::spinUntil([&] { return list.moreMenu() != nullptr; }));
    return list.moreMenu();
  }
};

// Null unless exactly one alert is open. Two open alerts count as none, so an alert left over from
// another test would make the wait for this one time out.
PopupAlertViewController* confirmShown() {
  const auto open = testsupport::openAlerts();
  return open.size() == 1 ? open.first()->contentViewController() : nullptr;
}

TEST(ScheduleCell, RowHeightsByKind) {
  const int width = 480;
  const QString threeLines = QStringLiteral(
      "A scheduled note that is long enough to wrap over three lines of the "
      "card at this width, so its row grows with it.");
  // The text is narrower than the row by 32 and 64, so at 480 it is measured at 384. The expected
  // heights below add their fixed parts to this measure, as fonts differ between machines.
  const int text = ScheduleMessageCellView::getNeedHeightForContentTextView(threeLines, width - 32 - 64);
  // Guards the sample itself: were the text to fit on two lines, the cases below would no longer
  // cover a row that grows.
  EXPECT_GT(text, 2 * QFontMetrics(DefaultStyle::systemFont(15)).lineSpacing());
  auto photo = make(604, "p");
  // The key is what earns a photo its fixed 220. The video below has none and is expected at the
  // height of its text plus 28.
  photo->topImageKey = "schedule/t.jpg";
  auto bareVideo = make(606, "v");
  const struct {
    Record record;
    int height;
  } cases[] = {
      {make(600, threeLines), text + 42 + 28},
      {make(600, threeLines, false, true), text + 42 + 28 + 40},
      {photo, 220},
      {make(608, "f"), 146},
      {make(605, "voice", false, true), 146},
      {make(33, "s"), 220},
      {make(7, "g", false, true), 260},
      {bareVideo, ScheduleMessageCellView::getNeedHeightByText("v", width - 32) + 28},
  };
  // The row height goes by more than the kind: a file without a name is expected at 146 here,
  // though the next test has kindOf call it Other. A repeat line adds 40 to the text row. The type
  // is printed on failure because the cases share one line.
  for (const auto& c : cases)
    EXPECT_EQ(ScheduleMessageCellView::rowHeight(*c.record, width), c.height) << c.record->msgType;
  EXPECT_EQ(ScheduleMessageCellView::getNeedHeightForContentTextView(QString(), 300), 0);
}

TEST(ScheduleCell, KindsFallBackToTextAndVoiceLengths) {
  auto voice = make(605, "v");
  voice->voiceDuration = 0;
  auto file = make(608, "f");
  EXPECT_EQ(ScheduleMessageCellView::kindOf(*make(604, "p")), ScheduleMessageCellView::Kind::Other);
  EXPECT_EQ(ScheduleMessageCellView::kindOf(*file), ScheduleMessageCellView::Kind::Other);
  EXPECT_EQ(ScheduleMessageCellView::kindOf(*voice), ScheduleMessageCellView::Kind::Other);
  // The same record turns from Other to Voice once it has a length, so the kind is read from the
  // record's current values.
  voice->voiceDuration = 125;
  EXPECT_EQ(ScheduleMessageCellView::kindOf(*voice), ScheduleMessageCellView::Kind::Voice);
  // 125 seconds are 2 times 60 plus 5, padded to two digits each.
  EXPECT_EQ(ScheduleMessageCellView::durationText(125), "02:05");
  EXPECT_EQ(ScheduleMessageCellView::durationText(59), "00:59");
}

TEST(ScheduleList, TabsLoadTheSentListOnceAndKeepIt) {
  Shown shown;
  shown.list.setMsgArray({make(600, "pending one")});
  EXPECT_EQ(shown.list.tableView()->numberOfRowsShown(), 1);
  QTest::mouseClick(shown.list.sentButton(), Qt::LeftButton);
  // Still one load in all, so neither showing the list nor setMsgArray asked for any. ASSERT,
  // because the next lines index into the vector.
  ASSERT_EQ(shown.room.loads.size(), 1u);
  EXPECT_EQ(shown.room.loads[0].first, -1);
  EXPECT_TRUE(shown.list.progressMaskView()->isVisible());
  shown.room.loads[0].second(Records{make(600, "sent a", true), make(600, "sent b", true)});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !shown.list.progressMaskView()->isVisible(); }));
  EXPECT_EQ(shown.list.tableView()->numberOfRowsShown(), 2);
  // Pressed again: the kept list, no load.
  QTest::mouseClick(shown.list.sentButton(), Qt::LeftButton);
  EXPECT_EQ(shown.room.loads.size(), 1u);
  // Back to the pending tab: its list at once, then reloaded; a declined reload keeps it.
  QTest::mouseClick(shown.list.toBeSendButton(), Qt::LeftButton);
  EXPECT_EQ(shown.list.tableView()->numberOfRowsShown(), 1);
  ASSERT_EQ(shown.room.loads.size(), 2u);
  // The pending tab asks with 1 where the sent tab asked with -1; this number is all that tells
  // the two loads apart.
  EXPECT_EQ(shown.room.loads[1].first, 1);
  // A declined load must still be answered, since the overlay stays until the callback runs.
  shown.room.loads[1].second(std::nullopt);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !shown.list.progressMaskView()->isVisible(); }));
  EXPECT_EQ(shown.list.tableView()->numberOfRowsShown(), 1);
}

TEST(ScheduleList, CancellingAPendingScheduleAsksAndTellsTheOwner) {
  Shown shown;
  const Record pending = make(600, "see you at nine");
  shown.list.setMsgArray({pending});
  QMenu* menu = shown.openMenu(0);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), foundation::localized("Cancel schedule"));
  // Triggers the action directly, so the test does not depend on where the menu popped up.
  menu->actions()[0]->trigger();
  PopupAlertViewController* alert = nullptr;
  // The lambda assigns alert on every poll, so it holds the confirm once the wait succeeds.
  ASSERT_TRUE(testsupport::spinUntil([&] { return (alert = confirmShown()) != nullptr; }));
  QTest::mouseClick(alert->yesButton(), Qt::LeftButton);
  ASSERT_EQ(shown.room.deletes.size(), 1u);
  EXPECT_EQ(shown.room.deletes[0].first, pending->uuid);
  EXPECT_TRUE(shown.room.cancelled.empty()) << "only after the service agreed";
  // The service's agreement. Only this leads to the owner being told; the yes button alone just
  // sends the request.
  shown.room.deletes[0].second();
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown.room.cancelled.size() == 1; }));
  EXPECT_EQ(shown.list.dataSource().size(), 1u) << "the owner's reload changes the list";
  EXPECT_TRUE(shown.room.loads.empty());
}

TEST(ScheduleList, DeletingASentMessageHidesItDeletesTheRecordAndReloadsSent) {
  for (const bool everyone : {true, false}) {
    SCOPED_TRACE(everyone ? "for everyone" : "for me");
    // A fresh list and room for each pass, so the counts and indexes below start from zero both
    // times.
    Shown shown;
    QTest::mouseClick(shown.list.sentButton(), Qt::LeftButton);
    const Record sent = make(600, "delivered", true);
    ASSERT_EQ(shown.room.loads.size(), 1u);
    shown.room.loads[0].second(Records{sent});
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown.list.tableView()->numberOfRowsShown() == 1; }));
    QMenu* menu = shown.openMenu(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), foundation::localized("Delete Schedule History Only"));
    menu->actions()[0]->trigger();
    ASSERT_NE(shown.list.deleteMessageConfirmWindowController(), nullptr);
    auto* dialog = shown.list.deleteMessageConfirmWindowController()->findChild<BVMessageConfirmViewController*>();
    ASSERT_NE(dialog, nullptr);
    // A second "Delete messages" while the confirm is up opens no other.
    auto* window = shown.list.deleteMessageConfirmWindowController();
    shown.list.onDeleteMessage(sent);
    EXPECT_EQ(shown.list.deleteMessageConfirmWindowController(), window);
    // The box starts out meaning everyone, so one click is needed for the "for me" pass and none
    // for the other.
    if (!everyone) QTest::mouseClick(dialog->checkButton, Qt::LeftButton);
    if (everyone) testsupport::saveSnapshot(window, QStringLiteral("schedulelist_delete_confirm"));
    QTest::mouseClick(dialog->upButton, Qt::LeftButton);
    ASSERT_EQ(shown.room.hidden.size(), 1u);
    EXPECT_EQ(shown.room.hidden[0].second, everyone);
    // Both requests are out before either is answered: hiding the message does not hold back
    // deleting its record. The reload, in contrast, waits for the callback below.
    ASSERT_EQ(shown.room.deletes.size(), 1u);
    shown.room.deletes[0].second();
    ASSERT_TRUE(testsupport::spinUntil([&] { return shown.room.loads.size() == 2; }));
    EXPECT_EQ(shown.room.loads[1].first, -1);
    EXPECT_EQ(shown.list.deleteMessageConfirmWindowController(), nullptr);
  }
}

TEST(ScheduleList, AFailedDeleteTakesTheOverlayDownWithItsAlert) {
  Shown shown;
  QTest::mouseClick(shown.list.sentButton(), Qt::LeftButton);
  const Record sent = make(600, "delivered", true);
  shown.room.loads[0].second(Records{sent});
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown.list.tableView()->numberOfRowsShown() == 1; }));
  // Called directly rather than through the menu, which the test above covers.
  shown.list.onDeleteMessage(sent);
  auto* dialog = shown.list.deleteMessageConfirmWindowController()->findChild<BVMessageConfirmViewController*>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->upButton, Qt::LeftButton);
  ASSERT_EQ(shown.room.deletes.size(), 1u);
  EXPECT_TRUE(shown.list.progressMaskView()->isVisible()) << "waits for the service";
  // The delete is never answered here. The alert alone has to take the overlay down, or the list
  // would stay covered after a failure.
  shown.list.showAlert(QStringLiteral("msg_no_network"));
  EXPECT_FALSE(shown.list.progressMaskView()->isVisible());
  EXPECT_EQ(testsupport::openAlerts().size(), 1);
  // Alerts outlive the list's test, and confirmShown() accepts only a single open one.
  testsupport::closeAlerts();
}

TEST(ScheduleListRendering, EveryCellKindInThreeLanguages) {
  for (const char* code : {"en", "ja", "my"}) {
    // Comes before the records are made, as their labels and repeat lines are localized on
    // creation.
    BundleEx::setLanguage(QString::fromLatin1(code));
    const auto label = [](const char* key) { return foundation::localized(QString::fromLatin1(key)); };
    Records rows;
    rows.push_back(make(600, QStringLiteral("Happy birthday! See you at the usual place tonight."), false, false));
    rows.push_back(make(600, QStringLiteral("Weekly stand-up reminder"), true, true));
    auto photo = make(604, label("photo_message"), false, true);
    // Any non-empty key makes this a picture row; the picture itself is handed to the cell further
    // down.
    photo->topImageKey = QStringLiteral("local");
    auto video = make(606, label("video_message"), true);
    video->topImageKey = QStringLiteral("local");
    auto voice = make(605, label("voice_message"), false, true);
    voice->voiceDuration = 125;
    auto file = make(608, label("file_message"), true);
    file->fileName = QStringLiteral("quarterly-report.final.version.pdf");
    auto lost = make(604, label("photo_message"), true);
    lost->topImageKey = QStringLiteral("gone");
    rows.insert(rows.end(), {photo, video, voice, file, make(33, label("Sticker") + label("Messages")),
                             make(7, QStringLiteral("GIF") + label("Messages"), false, true), lost});
    // One cell serves all the rows, so data and image are both set on every round; otherwise a row
    // would be drawn with the picture of the one before.
    ScheduleMessageCellView cell;
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(QColor("#7FB3D5"));
    for (const Record& r : rows) {
      SCOPED_TRACE(std::to_string(r->msgType));
      const int width = 420;
      const QRect rect(0, 0, width, ScheduleMessageCellView::rowHeight(*r, width));
      QImage image(rect.size(), QImage::Format_ARGB32);
      image.fill(QColor("#fafafa"));
      cell.setData(r);
      // Compared by pointer, since the other photo has the same type.
      const bool isLost = r == lost;
      // Text, voice and file rows get a null image, and so does the lost photo, whose flag sets it
      // apart from a picture that is simply absent.
      cell.setImage(isLost || r->msgType == 600 || r->msgType == 605 || r->msgType == 608 ? QImage() : picture, isLost);
      cell.showMoreBtn(true);
      {
        // The painter has its own scope so that it has finished with the image before the image is
        // turned into a pixmap.
        QPainter painter(&image);
        cell.paint(&painter, rect);
      }
      // The lines stay inside the card: nothing drawn in the margin under it.
      const QRect card = cell.cardRect(rect);
      EXPECT_GT(rect.bottom() - card.bottom(), 8);
      QLabel view;
      view.setPixmap(QPixmap::fromImage(image));
      view.resize(image.size());
      // The lost photo in English becomes "schedulecell_604_sent_once_lost_en". Type, state and
      // repeat together keep the rows' names distinct, so no snapshot overwrites another.
      const QString name = QStringLiteral("schedulecell_%1_%2_%3%4_%5")
                               .arg(r->msgType)
                               .arg(r->globalId ? "sent" : "pending")
                               .arg(r->isRepeat ? "repeat" : "once")
                               .arg(isLost ? "_lost" : "")
                               .arg(QString::fromLatin1(code));
      EXPECT_FALSE(testsupport::saveSnapshot(&view, name).isNull());
    }
    Shown shown;
    shown.list.setMsgArray(rows);
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveSnapshot(&shown.list, QStringLiteral("schedulelist_%1").arg(code)).isNull());
  }
  // The language is global to the process, so it is put back for the tests that run later.
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
