// The cell frame: transfer progress, the highlight flash, hover, presses and the click forwarders.
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "CellTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/NotificationCenter.h"

using namespace celltest;
using cells::CellKind;
using cells::CellPart;

namespace {

// The tests drive a cell through its own methods, through posted notifications and through made-up
// mouse events. They then read back the cell's fields, the calls recorded in `delegate` and what
// `host` was asked for.
class CellFrameTest : public CellTest {
 protected:
  // The key's name is a parameter so that a test can also post a key under a name the notification
  // does not use. It is static because a lambda that captures nothing calls it from another
  // thread.
  static void postProgress(const char* name, const char* keyName, const QString& key, double progress) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(name),
        QVariantMap{{QString::fromLatin1(keyName), key}, {QStringLiteral("progress"), progress}});
  }
  // A bound row with a text the text view shows.
  std::unique_ptr<IMTableCellView> textCell(const QString& text) {
    auto cell = makeCell(CellKind::Incoming);
    cell->setData(model(record<GroupChat>(5, QStringLiteral("gus")), QStringLiteral("Gus")), 3, {});
    // What the text step sets for this text.
    cell->textView->setString(text);
    cell->textView->setTextColor(Qt::black);
    *cell->textViewWidthConstraint = 200;
    *cell->textViewHeightConstraint = 20;
    cell->setFrameSize(QSizeF(600, 80));
    return cell;
  }
  // No timer of the cell is counting down (the flash runs on one of its own).
  static bool noTimerRunning(const QObject& cell) {
    // `findChildren` searches the whole tree below the cell, but only that tree: a timer with
    // another parent would go unnoticed here.
    const QList<QTimer*> timers = cell.findChildren<QTimer*>();
    return std::none_of(timers.begin(), timers.end(), [](const QTimer* timer) { return timer->isActive(); });
  }
};

TEST_F(CellFrameTest, ProgressReachesTheCellOfItsKeyAndNeverGoesBack) {
  auto cell = makeCell(CellKind::FileOutgoing);
  cell->setFileKey(QStringLiteral("12-3"));
  // 0.456 is 45.6 percent, which tells rounding from cutting off: the label must read 46, while
  // the view keeps the exact fraction.
  postProgress("VIDEO_CONVERT_AND_UPLOAD_PROGRESS_NOTIFICATION", "upload_key", QStringLiteral("12-3"), 0.456);
  // The update is queued, so the event loop has to turn once before the views are read.
  testsupport::spinFor(0);
  EXPECT_DOUBLE_EQ(cell->progressView->progress, 0.456);
  EXPECT_EQ(cell->progressLabel->text, QStringLiteral("46 %"));
  // Lower values, another key, and the other notification's key name change nothing.
  postProgress("VIDEO_CONVERT_AND_UPLOAD_PROGRESS_NOTIFICATION", "upload_key", QStringLiteral("12-3"), 0.3);
  postProgress("VIDEO_CONVERT_AND_UPLOAD_PROGRESS_NOTIFICATION", "upload_key", QStringLiteral("99-3"), 0.9);
  // 0.9 is above the 0.456 already shown, so the rule against going back cannot hide a wrong
  // match: an accepted post would turn the label to 90 %.
  postProgress("VIDEO_DOWNLOAD_PROGRESS_NOTIFICATION", "upload_key", QStringLiteral("12-3"), 0.9);
  testsupport::spinFor(0);
  EXPECT_EQ(cell->progressLabel->text, QStringLiteral("46 %"));
  // A download from another thread reaches the GUI thread.
  cell->setFileKey(QStringLiteral("file-key"));
  QThread* poster = QThread::create(
      [] { postProgress("VIDEO_DOWNLOAD_PROGRESS_NOTIFICATION", "download_key", QStringLiteral("file-key"), 1.0); });
  poster->start();
  // Waiting blocks this thread until the post is done, and a QThread must have finished before it
  // is deleted. The label can only change once the event loop runs again, in the `spinUntil`
  // below.
  poster->wait();
  delete poster;
  ASSERT_TRUE(testsupport::spinUntil([&] { return cell->progressLabel->text == QStringLiteral("100 %"); }));
  // Reuse starts the ring again from 0.
  cell->prepareForReuse();
  EXPECT_DOUBLE_EQ(cell->progressView->progress, 0);
  // The key is not set again, so reuse has kept it. 0.2 is below the 1.0 shown before, so it is
  // accepted only because reuse also cleared the highest value reached.
  postProgress("VIDEO_DOWNLOAD_PROGRESS_NOTIFICATION", "download_key", QStringLiteral("file-key"), 0.2);
  testsupport::spinFor(0);
  EXPECT_EQ(cell->progressLabel->text, QStringLiteral("20 %"));
}

TEST_F(CellFrameTest, ACellWithoutTransferKeyOrGoneIgnoresProgress) {
  auto cell = makeCell(CellKind::FileIncoming);
  // The cell has no key yet. A plain comparison could take a missing key for a match, and the
  // progress would then rise to 0.5.
  postProgress("VIDEO_DOWNLOAD_PROGRESS_NOTIFICATION", "download_key", QString(), 0.5);
  postProgress("VIDEO_DOWNLOAD_PROGRESS_NOTIFICATION", "download_key", QStringLiteral(""), 0.5);
  testsupport::spinFor(0);
  EXPECT_DOUBLE_EQ(cell->progressView->progress, 0);
  // An update queued for a cell released before it runs does nothing.
  cell->setFileKey(QStringLiteral("k"));
  postProgress("VIDEO_DOWNLOAD_PROGRESS_NOTIFICATION", "download_key", QStringLiteral("k"), 0.5);
  // The order matters: the post has queued its update, the cell goes, and only then does the loop
  // run. There is nothing left to compare, so the check is that the late update does not touch the
  // destroyed cell.
  cell.reset();
  testsupport::spinFor(0);
}

TEST_F(CellFrameTest, TransferViewsFollowTheDownloadingFlag) {
  auto cell = makeCell(CellKind::FileIncoming);
  // The flag goes on before it goes off, so that the second half sees views that were really
  // showing and not ones that merely started out hidden.
  cell->setIsDownloading(true);
  EXPECT_FALSE(cell->cancelImageView->hidden);
  EXPECT_FALSE(cell->progressView->hidden);
  EXPECT_FALSE(cell->progressLabel->hidden);
  EXPECT_FALSE(cell->fileProgressContentView->hidden);
  cell->setIsDownloading(false);
  EXPECT_TRUE(cell->cancelImageView->hidden);
  EXPECT_TRUE(cell->progressView->hidden);
  EXPECT_TRUE(cell->fileProgressContentView->hidden);
  EXPECT_FALSE(cell->isDownloading());
}

TEST_F(CellFrameTest, ContentThatStartsMovingAfterBindingAsksForFrames) {
  auto cell = makeCell(CellKind::CustomIncoming);
  auto item = std::make_shared<TestBubbleItem>(QSizeF(120, 80));
  auto row = model(record<Chat>(2, QStringLiteral("peer")));
  row->item = item;
  cell->setData(row, 1, {});
  // Counted after binding, so that requests made by `setData` itself do not matter to the
  // comparisons below.
  const int before = host.frameRequests;
  EXPECT_FALSE(cell->needsFrames());
  // A still picture arrives: a repaint, no frames.
  item->changed();
  EXPECT_EQ(host.frameRequests, before);
  // An animated one arrives later: the list is asked for frames.
  item->view().animating = true;
  // Setting `animating` alone tells the cell nothing. It is `changed()` that makes it look at the
  // content again and ask the host for frames.
  item->changed();
  EXPECT_GT(host.frameRequests, before);
  EXPECT_TRUE(cell->needsFrames());
}

TEST_F(CellFrameTest, TheHighlightFlashCompletesOnceAsItFadesOut) {
  auto cell = makeCell(CellKind::CustomIncoming);
  int completions = 0;
  bool result = false;
  // The lambda writes to locals by reference, so they have to outlive every chance of a call. The
  // test therefore drains the loop before it ends.
  cell->showHilgihtAnimatedWithCompletion([&](bool finished) {
    ++completions;
    result = finished;
  });
  EXPECT_TRUE(cell->doAnimated());
  // The fade does not start within the call above. The loop has to run until the cell asks for
  // frames, and frames advanced earlier would not count towards the fade.
  ASSERT_TRUE(testsupport::spinUntil([&] { return cell->needsFrames(); }, 1000));
  EXPECT_GE(host.frameRequests, 1);
  // The first frame only sets the start of the fade. At 1650, 650 later, the opacity is 0.15, half
  // of the 0.3 peak; at 2400, 1400 after the start, it has reached the peak and stays there.
  cell->advanceFrame(1000);
  cell->advanceFrame(1650);
  EXPECT_NEAR(cell->highlightOpacity(), 0.15, 1e-9);
  cell->advanceFrame(2400);
  EXPECT_DOUBLE_EQ(cell->highlightOpacity(), 0.3);
  // The peak is held without frames, so the list need not repaint while nothing moves. A timer
  // ends the hold.
  EXPECT_FALSE(cell->needsFrames());
  // This waits in real time, unlike the made-up frame times around it. The completion comes before
  // any frame of the fade-out has been advanced, so it marks the start of that fade and not its
  // end.
  ASSERT_TRUE(testsupport::spinUntil([&] { return completions > 0; }, 4000));
  EXPECT_TRUE(result);
  // The fade-out takes its start from its own first frame, here 5000, and is down to 0 at 6300,
  // 1300 later.
  cell->advanceFrame(5000);
  cell->advanceFrame(6300);
  EXPECT_DOUBLE_EQ(cell->highlightOpacity(), 0);
  // Nothing is left to fire a second completion.
  EXPECT_TRUE(noTimerRunning(*cell));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(completions, 1);
}

TEST_F(CellFrameTest, AHighlightCancelledByReuseNeverCompletes) {
  auto cell = makeCell(CellKind::CustomIncoming);
  int completions = 0;
  cell->showHilgihtAnimatedWithCompletion([&](bool) { ++completions; });
  // Reuse has to hit a flash that is under way, so the test waits until the fade is asking for
  // frames.
  ASSERT_TRUE(testsupport::spinUntil([&] { return cell->needsFrames(); }, 1000));
  cell->prepareForReuse();
  EXPECT_FALSE(cell->doAnimated());
  EXPECT_DOUBLE_EQ(cell->highlightOpacity(), 0);
  // The flash's timer is stopped: its completion can no longer come.
  EXPECT_TRUE(noTimerRunning(*cell));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(completions, 0);
}

TEST_F(CellFrameTest, TheReactionButtonShowsOnHoverOnlyWhereTheChatViewAllowsIt) {
  auto cell = makeCell(CellKind::CustomIncoming);
  // A chat view that does not answer leaves the button as it was.
  cell->feedbackButton->hidden = false;
  cell->mouseEntered();
  EXPECT_FALSE(cell->feedbackButton->hidden);
  // Leaving hides the button without regard to the chat view, which still gives no answer here.
  // Entering again then leaves it hidden, so "as it was" holds for both states.
  cell->mouseExited();
  EXPECT_TRUE(cell->feedbackButton->hidden);
  cell->mouseEntered();
  EXPECT_TRUE(cell->feedbackButton->hidden);

  delegate.showFeedbackButton = true;
  cell->mouseEntered();
  EXPECT_FALSE(cell->feedbackButton->hidden);
  cell->mouseExited();
  // The select layer keeps it hidden.
  cell->selectView.hidden = false;
  cell->mouseEntered();
  EXPECT_TRUE(cell->feedbackButton->hidden);
  // With the layer gone, the chat view's refusal is the only thing left that can keep the button
  // hidden.
  cell->selectView.hidden = true;
  delegate.showFeedbackButton = false;
  cell->mouseEntered();
  EXPECT_TRUE(cell->feedbackButton->hidden);

  // A hovered cell that is reused for another row starts without the button.
  delegate.showFeedbackButton = true;
  cell->mouseEntered();
  // An assertion that stops the test: if the button were not showing here, the check after reuse
  // would prove nothing.
  ASSERT_FALSE(cell->feedbackButton->hidden);
  cell->prepareForReuse();
  EXPECT_TRUE(cell->feedbackButton->hidden);
}

TEST_F(CellFrameTest, TheReactionButtonSitsBesideTheDateLabel) {
  for (CellKind kind : {CellKind::CustomOutgoing, CellKind::CustomIncoming}) {
    auto cell = makeCell(kind);
    auto m = model(record<Chat>(2, kLogin));
    m->item = std::make_shared<TestBubbleItem>(QSizeF(120, 60));
    cell->setData(m, 3, {});
    cell->feedbackButton->hidden = false;
    cell->hitTest(QPointF(1, 1));  // lays the cell out
    const QRectF date = cell->messageDateLabel->frame;
    const QRectF button = cell->feedbackButton->frame;
    // The button lies on the left of the date in an outgoing cell, with a gap of 10, and on the
    // right in an incoming one, with a gap of 8. With a date from 300 to 340, its right edge would
    // be at 290, or its left edge at 348.
    if (cell->isOutgoingCellView()) {
      EXPECT_DOUBLE_EQ(button.right(), date.left() - 10);
    } else {
      EXPECT_DOUBLE_EQ(button.left(), date.right() + 8);
    }
    EXPECT_DOUBLE_EQ(button.bottom(), date.bottom());
    EXPECT_EQ(cell->hitTest(button.center()), CellPart::FeedbackButton);
    // Both rounds click once and share one delegate, hence the two equal entries expected after
    // the loop.
    click(*cell, button.center());
  }
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("clickFeedback"), QStringLiteral("clickFeedback")}));
}

TEST_F(CellFrameTest, ClickCountsOfTheCellThePictureAndTheContentHost) {
  auto cell = makeCell(CellKind::ImageIncoming);
  cell->setData(model(record<GroupChat>(7, QStringLiteral("gus")), QStringLiteral("Gus")), 3, {});
  cell->setFrameSize(QSizeF(600, 160));
  const QPointF picture = cell->thumbImageView->frame.center();
  ASSERT_EQ(cell->hitTest(picture), CellPart::ThumbImage);
  // Three clicks in a row give two calls: the first is a click, the second a double click, and the
  // third adds nothing.
  click(*cell, picture, 3);
  cell->mouseEvent(rightPress(picture));
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("clickImage"), QStringLiteral("doubleClickImage"),
                                         QStringLiteral("rightClickImage")}));
  // Presses on nothing in particular reach the cell: a double click once, on its second press.
  delegate.calls.clear();
  // Near the bottom right corner of the 600 by 160 cell, away from the picture. The assertion
  // below makes sure that no part lies there.
  const QPointF empty(560, 150);
  ASSERT_EQ(cell->hitTest(empty), CellPart::Cell);
  click(*cell, empty, 3);
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("doubleClickEntireCellView")}));
  EXPECT_EQ(host.firstResponder, 3);

  // The hosted content first; the host's own rules when it does not take the press.
  auto custom = makeCell(CellKind::CustomIncoming);
  auto m = model(record<GroupChat>(2, QStringLiteral("gus")), QStringLiteral("Gus"));
  auto item = std::make_shared<TestBubbleItem>(QSizeF(150, 50));
  m->item = item;
  custom->setData(m, 3, {});
  delegate.calls.clear();
  const QPointF inside = custom->customView->frame.center();
  click(*custom, inside, 3);
  custom->mouseEvent(rightPress(inside));
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("clickCustom"), QStringLiteral("doubleClickCustom"),
                                         QStringLiteral("rightClickCustom")}));
  // Once the content takes the press, the host's rules are skipped altogether, so not even a
  // single click reaches the delegate.
  item->view().takesPresses = true;
  delegate.calls.clear();
  click(*custom, inside);
  EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(CellFrameTest, TextSelectionAndTheRightClickHandTheSelectedTextOver) {
  auto cell = textCell(QStringLiteral("hello brave world"));
  // Called for its side effect: it lays the cell out, and the text view's frame read next depends
  // on that.
  cell->hitTest(QPointF(1, 1));
  const QRectF text = cell->textView->frame();
  // Right click without a selection: the empty text.
  cell->mouseEvent(rightPress(text.center()));
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("rightClickText:")}));
  // The chat view has answered the right click, so the text view must not offer its own menu on
  // top.
  EXPECT_FALSE(cell->textView->wantsStandardMenu());
  // Dragging across "brave" selects it.
  const int start = cell->textView->positionAt(text.topLeft() + QPointF(1, 10));
  ASSERT_EQ(start, 0);
  // Finds where a character starts without knowing the font: it walks right in steps of 0.5 and
  // returns the first x whose position is at least the one wanted, or the right edge if there is
  // none.
  auto xOf = [&](int position) {
    for (double x = text.left(); x < text.right(); x += 0.5)
      if (cell->textView->positionAt(QPointF(x, text.top() + 10)) >= position) return x;
    return text.right();
  };
  // In "hello brave world" the word "brave" runs from position 6 up to 11. The extra 0.2 moves the
  // points a little past the place where the position changes, so that they do not sit right on
  // it.
  const QPointF from(xOf(6) + 0.2, text.top() + 10);
  const QPointF to(xOf(11) + 0.2, text.top() + 10);
  cell->mouseEvent(press(from));
  CellMouseEvent drag;
  drag.type = CellMouseEvent::Type::Move;
  drag.pos = to;
  drag.dragging = true;
  cell->mouseEvent(drag);
  cell->mouseEvent(release(to));
  EXPECT_EQ(cell->selectedText(), QStringLiteral("brave"));
  // The right press lands at the centre of the view, wherever the selection is, and must hand over
  // the selected text without clearing it.
  cell->mouseEvent(rightPress(text.center()));
  EXPECT_EQ(delegate.calls.last(), QStringLiteral("rightClickText:brave"));
  // A double press selects the word under the pointer.
  cell->mouseEvent(press(QPointF(xOf(13), text.top() + 10), 1));
  cell->mouseEvent(release(QPointF(xOf(13), text.top() + 10)));
  // Position 13 is inside "world", which starts at 12. The click count of 2 makes this a double
  // press, and the word is selected at once, before any release.
  cell->mouseEvent(press(QPointF(xOf(13), text.top() + 10), 2));
  EXPECT_EQ(cell->selectedText(), QStringLiteral("world"));
}

TEST_F(CellFrameTest, TheTextViewOnItsOwnReportsSingleClicksAndLeavesTheMenuToUnansweredRightClicks) {
  struct Recorder : IMTableCellTextViewDelegate {
    QStringList left;
    bool answerRight = false;
    bool userLeftClickTextViewWithSelectString(const QString& s) override {
      left << s;
      return true;
    }
    bool userRightClickTextViewWithSelectString(const QString&) override { return answerRight; }
  } recorder;
  // Declared after the recorder, so it is destroyed first and its `clickDelegate` pointer never
  // outlives what it points to.
  IMTableCellTextView view;
  view.clickDelegate = &recorder;
  view.setString(QStringLiteral("one two"));
  view.setFrame(QRectF(10, 10, 200, 20));
  auto at = [](CellMouseEvent::Type type, int count) {
    CellMouseEvent e;
    e.type = type;
    e.pos = QPointF(15, 15);
    e.clickCount = count;
    return e;
  };
  // The point (15, 15) lies inside the frame set above. Press and release go in pairs, and the
  // click count alone tells the second pair from the first.
  view.mouseEvent(at(CellMouseEvent::Type::Press, 1));
  view.mouseEvent(at(CellMouseEvent::Type::Release, 1));
  view.mouseEvent(at(CellMouseEvent::Type::Press, 2));
  view.mouseEvent(at(CellMouseEvent::Type::Release, 2));
  EXPECT_EQ(recorder.left, QStringList({QString()}));  // the second press of a double click sends nothing
  view.mouseEvent(at(CellMouseEvent::Type::RightPress, 1));
  EXPECT_TRUE(view.wantsStandardMenu());
  recorder.answerRight = true;
  // The answer is asked for again at each right press, so this one clears the wish for the
  // standard menu that the unanswered press left behind.
  view.mouseEvent(at(CellMouseEvent::Type::RightPress, 1));
  EXPECT_FALSE(view.wantsStandardMenu());
}

TEST_F(CellFrameTest, TheSelectLayerAndTheClickTargetsComeBeforeWhatLiesBeneath) {
  auto cell = makeCell(CellKind::CustomIncoming);
  auto m = model(record<GroupChat>(2, QStringLiteral("gus")), QStringLiteral("Gus"));
  m->item = std::make_shared<TestBubbleItem>(QSizeF(150, 50));
  cell->setData(m, 3, {});
  // Lays the cell out, since the points below are taken from the frames of its parts.
  cell->hitTest(QPointF(1, 1));
  const QPointF avatar = cell->avatarImageView->frame.center();
  const QPointF name = cell->nameLabel->frame.topLeft() + QPointF(4, 4);
  const QPointF content = cell->customView->frame.center();
  EXPECT_EQ(cell->hitTest(avatar), CellPart::AvatarFakeButton);
  EXPECT_EQ(cell->hitTest(name), CellPart::NameLabelFakeButton);
  click(*cell, avatar);
  click(*cell, name);
  // A press that leaves its button before the release does not click.
  cell->mouseEvent(press(avatar));
  // This release is far from the avatar, so the list at the end holds a single `clickAvatar`, the
  // one from the full click above.
  cell->mouseEvent(release(QPointF(590, 5)));
  // The reaction bar's target while the bar shows under the content.
  cell->feedbackView->hidden = false;
  // 10 below the content's bottom edge, where the bar's click target lies once the bar is shown.
  click(*cell, QPointF(content.x(), cell->customView->frame.bottom() + 10));
  // In select mode the layer takes every press.
  cell->selectView.hidden = false;
  // The same point lies on the content, which would get the press if the layer were hidden.
  EXPECT_EQ(cell->hitTest(content), CellPart::SelectButton);
  click(*cell, content);
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("clickAvatar"), QStringLiteral("clickName"),
                                         QStringLiteral("clickFeedbackInfo"), QStringLiteral("clickSelect")}));
}

TEST_F(CellFrameTest, QuickUnsendCountsOnlyAReleaseInsideTheButton) {
  auto cell = makeCell(CellKind::CustomOutgoing);
  auto m = model(record<Chat>(2, kLogin));
  m->item = std::make_shared<TestBubbleItem>(QSizeF(150, 50));
  cell->setData(m, 3, {});
  // Shown before the layout call, so that the frame read next is that of a visible button.
  cell->quickUnsendButton.hidden = false;
  cell->hitTest(QPointF(1, 1));
  const QPointF inside = cell->quickUnsendButton.frame.center();
  cell->mouseEvent(press(inside));
  EXPECT_TRUE(cell->quickButtonPressing());
  // The release outside ends the pressed state and brings the normal picture back, but sends no
  // call. Without that reset the button would go on looking pressed.
  cell->mouseEvent(release(QPointF(300, 2)));
  EXPECT_FALSE(cell->quickButtonPressing());
  EXPECT_TRUE(delegate.calls.isEmpty());
  EXPECT_EQ(cell->quickUnsendButton.imageName, QStringLiteral("button_send_unsent_normal"));
  click(*cell, inside);
  EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("clickQuickUnsend")}));

  // An icon alone: its name shows over it, in the language chosen, and only while it is there.
  const QString tip = foundation::localized(QStringLiteral("quick_unsend_tooltip"));
  // A lookup that finds no text could hand the key itself back, and the comparison below would
  // then pass without any translation.
  EXPECT_NE(tip, QStringLiteral("quick_unsend_tooltip"));
  EXPECT_EQ(cell->toolTipAt(inside), tip);
  EXPECT_TRUE(cell->toolTipAt(QPointF(300, 2)).isEmpty());
  cell->quickUnsendButton.hidden = true;
  EXPECT_TRUE(cell->toolTipAt(inside).isEmpty());
}

}  // namespace

namespace {

// The avatar is drawn once per look and copied after: a new picture, new initials or a new
// colour never shows the look before, at either screen ratio.
TEST_F(CellFrameTest, TheAvatarShowsItsCurrentLookAtEveryPaint) {
  auto cell = makeCell(CellKind::Incoming);
  cell->setData(model(record<GroupChat>(5, QStringLiteral("gus")), QStringLiteral("Gus")), 3, {});
  cell->setFrameSize(QSizeF(600, 80));
  ASSERT_TRUE(cell->avatarImageView && !cell->avatarImageView->hidden && !cell->avatarImageView->frame.isEmpty());
  const QRectF frame = cell->avatarImageView->frame;
  // Paints the whole cell afresh and returns the colour at a point given in cell coordinates.
  // `pixel` counts device pixels, so the point is scaled too: (20, 40) is read at (40, 80) when
  // the ratio is 2.
  const auto colourAt = [&](QPointF point, double ratio) {
    QImage canvas((QSizeF(600, 80) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    cell->paint(painter);
    painter.end();
    return QColor(canvas.pixel((point * ratio).toPoint()));
  };
  // One colour throughout, so scaling the picture to the avatar's size cannot change what is read
  // at its middle.
  const auto solid = [](QColor colour) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    return image;
  };
  const QPointF middle = frame.center();
  // At 15 percent of the height the point is still on the ground colour but above the initials,
  // whose strokes could cover the middle.
  const QPointF nearTop(frame.center().x(), frame.top() + frame.height() * 0.15);

  cell->nameAvatarContentView.hidden = true;
  struct Look {
    const char* name;
    QImage picture;
    QString initials;
    QColor ground;
    QPointF where;
    QColor shown;
  };
  // The order is part of the test: each look differs from the one before, so a stale copy shows as
  // a wrong colour. The two looks with initials differ in their ground alone, and the last returns
  // to a picture replaced long before.
  const Look looks[] = {
      {"a blue picture", solid(Qt::blue), {}, {}, middle, Qt::blue},
      {"another picture", solid(Qt::green), {}, {}, middle, Qt::green},
      {"initials on red", QImage(), QStringLiteral("G"), Qt::red, nearTop, Qt::red},
      {"the same initials on magenta", QImage(), QStringLiteral("G"), Qt::magenta, nearTop, Qt::magenta},
      {"the blue picture again", solid(Qt::blue), {}, {}, middle, Qt::blue},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.name);
    cell->avatarImageView->image = look.picture;
    // Only one of the two shows at a time: a look without initials hides their view, which would
    // otherwise lie over the picture.
    cell->nameAvatarContentView.hidden = look.initials.isEmpty();
    cell->nameAvatarContentView.text = look.initials;
    cell->nameAvatarContentView.color = look.ground;
    // Both ratios are painted for each look before the next one is set, so a copy made for one
    // ratio must not be kept for the other after a change.
    for (double ratio : {1.0, 2.0}) {
      EXPECT_EQ(colourAt(look.where, ratio), look.shown) << "ratio " << ratio;
      // Nothing has changed since the last paint, so this one may use the stored copy, which must
      // look the same as the first drawing.
      EXPECT_EQ(colourAt(look.where, ratio), look.shown) << "painted again, ratio " << ratio;
    }
  }
}

}  // namespace
