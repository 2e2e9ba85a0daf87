// The feedback form's own controls: the comment box's 200-character rule, pastes and drops, its
// placeholder; a picture slot's looks in every state and its clicks; the progress window's bar.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <cmath>

#include "TestSupport.h"
#include "ui/feedback/FeedBackProgressViewController.h"
#include "ui/feedback/FeedbackTextView.h"
#include "ui/feedback/FeedbackThumbImageView.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Exercises three feedback widgets one at a time, without the page that holds them. Input arrives
// as simulated keys, clipboard content and mouse, drag or hover events, and results are read back
// through the widgets' accessors, their signals or, for the placeholder, the painted pixels. Each
// test builds its own widgets, and tests that need a painted or exposed window wait for it first.
// The small helpers here make the long texts, caret positions and plain pictures that the cases
// start from.
QString repeated(QChar c, int n) {
  return QString(n, c);
}

// textCursor() returns a copy, so moving it does nothing to the view until it is set back.
void placeCaret(FeedbackTextView& view, int position) {
  QTextCursor cursor = view.textCursor();
  cursor.setPosition(position);
  view.setTextCursor(cursor);
}

// A new QImage holds undefined pixels, so the fill is needed before it is used.
QImage picture(int width, int height, const QColor& colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(FeedbackTextViewTest, AnEditPastTwoHundredKeepsTheFirstTwoHundredOfItsResult) {
  // The different last letter shows which end was cut: it vanishes as soon as an insertion pushes
  // the text past 200.
  const QString full = repeated(QLatin1Char('a'), 199) + QLatin1Char('z');
  struct Case {
    const char* what;
    int caret;
    QString typed;  // typed key by key
    QString pasted;
    QString expected;
  };
  // Inserting at 100 makes 201 characters and drops the z. Pasting five at 10 makes 205, so the z
  // and four of the letters before it go: 10 + 5 + 185 = 200.
  const Case cases[] = {
      {"typing at the end changes nothing", 200, QStringLiteral("x"), QString(), full},
      {"typing in the middle inserts and loses the last", 100, QStringLiteral("x"), QString(),
       repeated(QLatin1Char('a'), 100) + QLatin1Char('x') + repeated(QLatin1Char('a'), 99)},
      {"a paste keeps the first 200 of what it made", 10, QString(), QStringLiteral("PASTE"),
       repeated(QLatin1Char('a'), 10) + QStringLiteral("PASTE") + repeated(QLatin1Char('a'), 185)},
  };
  for (const Case& c : cases) {
    FeedbackTextView view;
    view.show();
    view.setString(full);
    // The starting text is exactly at the limit and must be taken whole, or the cases below would
    // prove nothing.
    ASSERT_EQ(view.string(), full);
    view.setFocus();
    placeCaret(view, c.caret);
    if (!c.typed.isEmpty()) QTest::keyClicks(&view, c.typed);
    if (!c.pasted.isEmpty()) {
      QApplication::clipboard()->setText(c.pasted);
      view.paste();
    }
    EXPECT_EQ(view.string(), c.expected) << c.what;
    EXPECT_LE(view.string().size(), FeedbackTextView::kMaximumLength) << c.what;
  }
}

TEST(FeedbackTextViewTest, TheLimitNeverSplitsAnEmojiAndShortTextsStayWhole) {
  // 199 letters and a two-unit emoji would end on half of the emoji at 200.
  const QString text = repeated(QLatin1Char('b'), 199) + QStringLiteral("🙂");
  // The text is 201 units long; a plain cut at 200 would leave a lone surrogate, so the result
  // stops at 199.
  EXPECT_EQ(FeedbackTextView::limitedText(text), repeated(QLatin1Char('b'), 199));
  EXPECT_EQ(FeedbackTextView::limitedText(QStringLiteral("短い")), QStringLiteral("短い"));
  FeedbackTextView view;
  view.setString(repeated(QLatin1Char('c'), 198));
  view.show();
  view.setFocus();
  placeCaret(view, 198);
  // The insertion would make 198 + 4 = 202 units. The first emoji ends exactly at 200 and stays;
  // the second is dropped whole.
  view.insertPlainText(QStringLiteral("🙂🙂"));
  EXPECT_EQ(view.string(), repeated(QLatin1Char('c'), 198) + QStringLiteral("🙂"));
}

TEST(FeedbackTextViewTest, PastesArePlainAndOnlyTextsAreTakenFromADrag) {
  FeedbackTextView view;
  view.show();
  view.setString(QStringLiteral("start"));
  placeCaret(view, 5);
  // Allocated without a matching delete because the clipboard takes ownership of the data set on
  // it.
  auto* copy = new QMimeData;
  // Both forms are offered, so the paste has a rich version to choose and must still take the
  // plain one.
  copy->setHtml(QStringLiteral("<b>bold</b>"));
  copy->setText(QStringLiteral("bold"));
  QApplication::clipboard()->setMimeData(copy);
  view.paste();
  EXPECT_EQ(view.toPlainText(), QStringLiteral("startbold"));
  EXPECT_FALSE(view.toHtml().contains(QStringLiteral("font-weight:700")));

  // A dropped text goes to the end wherever it lands; a drag of files changes nothing.
  placeCaret(view, 0);
  // The drag and drop events keep only a pointer to this data, so it has to outlive them.
  QMimeData text;
  text.setText(QStringLiteral(" dropped"));
  QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  ASSERT_TRUE(view.viewport()->acceptDrops());
  QDragEnterEvent textEnter(QPoint(2, 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // The enter event goes before the drop, as Qt hands a drop to the widget that accepted the drag.
  QApplication::sendEvent(view.viewport(), &textEnter);
  EXPECT_TRUE(textEnter.isAccepted());
  QApplication::sendEvent(view.viewport(), &drop);
  EXPECT_EQ(view.string(), QStringLiteral("startbold dropped"));
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
  // The file drag carries text as well, so its refusal has to rest on the file URLs and not on a
  // lack of text.
  files.setText(QStringLiteral("/tmp/a.png"));
  QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  QDropEvent fileDrop(QPointF(2, 2), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &fileDrop);
  EXPECT_EQ(view.string(), QStringLiteral("startbold dropped"));
}

TEST(FeedbackTextViewTest, ThePlaceholderShowsExactlyWhileTheTextIsEmpty) {
  FeedbackTextView view;
  view.resize(320, 120);
  view.setPlaceHolderString(QStringLiteral("Tell us what happened"));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QColor placeholder = StyleUtil::colorWithHex(QStringLiteral("8D92A6"));
  // Looks for one pixel of exactly the placeholder's colour in the top left 200 by 40 area, where
  // the first line is drawn. The view is painted afresh on each call, so the answer follows the
  // current text.
  const auto showsPlaceholder = [&] {
    const QImage shot = view.grab().toImage();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x)
        if (shot.pixelColor(x, y) == placeholder) return true;
    return false;
  };
  EXPECT_TRUE(showsPlaceholder());
  testsupport::saveSnapshot(&view, QStringLiteral("feedback-textview-placeholder"));
  view.setFocus();
  EXPECT_TRUE(showsPlaceholder()) << "focus alone does not hide it";
  QTest::keyClicks(&view, QStringLiteral("x"));
  EXPECT_FALSE(showsPlaceholder());
  // Deleting the only character empties the text again, and the placeholder has to come back
  // without a new call to set it.
  QTest::keyClick(&view, Qt::Key_Backspace);
  EXPECT_TRUE(showsPlaceholder());
}

TEST(FeedbackTextViewTest, LongEmojiRightToLeftAndMixedTextsRender) {
  // The long text is 63 units repeated three times, 189 in all, so even this one stays below the
  // limit of 200.
  const std::pair<const char*, QString> texts[] = {
      {"long", QString(QStringLiteral("The upload stalls at ninety percent every time I send a video. ")).repeated(3)},
      {"short", QStringLiteral("Hi")},
      {"emoji", QStringLiteral("🙂🙃😡🎉")},
      {"rtl", QStringLiteral("التطبيق يتوقف عند إرسال الصور")},
      {"mixed", QStringLiteral("Crash in 聊天 list — שלום after 3 tries 🙃")},
  };
  for (const auto& [name, content] : texts) {
    FeedbackTextView view;
    view.resize(420, 130);
    view.setString(content);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Compared with the limited form of the content, so the check would also hold for a sample
    // made longer than the limit.
    EXPECT_EQ(view.string(), FeedbackTextView::limitedText(content)) << name;
    testsupport::saveSnapshot(&view, QStringLiteral("feedback-textview-%1").arg(QString::fromLatin1(name)));
  }
}

TEST(FeedbackThumbImageViewTest, EachStateHasItsLook) {
  FeedbackThumbImageView slot;
  slot.resize(96, 96);
  slot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&slot));
  const QColor green = StyleUtil::colorWithHex(QStringLiteral("50c964"));
  struct Case {
    bool filled;
    bool hover;
    bool press;
    bool showsAdd;
    QColor background;
    int border;
    double mask;
  };
  // An empty slot shows the add sign and a border, and its background follows the pointer. A
  // filled one has a black background and no border, and only its delete mask changes: 0.4 at
  // rest, 0.5 under the pointer, 0.6 when pressed.
  const Case cases[] = {
      {false, false, false, true, QColor(Qt::transparent), 1, 0},
      {false, true, false, true, StyleUtil::colorWithHex(QStringLiteral("8e8e8e")), 1, 0},
      {false, true, true, true, StyleUtil::colorWithHex(QStringLiteral("5e5e5e")), 1, 0},
      {true, false, false, false, QColor(Qt::black), 0, 0.4},
      {true, true, false, false, QColor(Qt::black), 0, 0.5},
      {true, true, true, false, QColor(Qt::black), 0, 0.6},
  };
  for (const Case& c : cases) {
    // A null image empties the slot, so one widget can serve the filled and the empty rows.
    slot.setThumbImage(c.filled ? picture(160, 90, Qt::blue) : QImage());
    QTest::mouseMove(&slot, c.hover ? QPoint(48, 48) : QPoint(-20, -20));
    // Enter and leave are sent directly, so the hover state does not depend on the window system
    // delivering them.
    if (c.hover) {
      QEnterEvent enter(QPointF(48, 48), QPointF(48, 48), QPointF(48, 48));
      QApplication::sendEvent(&slot, &enter);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(&slot, &leave);
    }
    if (c.press) QTest::mousePress(&slot, Qt::LeftButton, {}, QPoint(48, 48));
    const FeedbackThumbImageView::Look look = slot.currentLook();
    const QString what = QStringLiteral("filled %1 hover %2 press %3").arg(c.filled).arg(c.hover).arg(c.press);
    EXPECT_EQ(look.showsAdd, c.showsAdd) << what.toStdString();
    // Packed values are compared because QColor's own equality also takes in how a colour is
    // stored.
    EXPECT_EQ(look.background.rgba(), c.background.rgba()) << what.toStdString();
    EXPECT_EQ(look.borderWidth, c.border) << what.toStdString();
    if (c.border) {
      EXPECT_EQ(look.borderColor, green);
    }
    EXPECT_DOUBLE_EQ(look.deleteMaskAlpha, c.mask) << what.toStdString();
    testsupport::saveSnapshot(
        &slot, QStringLiteral("feedback-slot-%1-%2-%3")
                   .arg(c.filled ? "filled" : "empty", c.hover ? "hover" : "rest", c.press ? "pressed" : "up"));
    // Released well outside the 96 by 96 slot, which ends the press without a click and leaves the
    // next row unpressed.
    if (c.press) QTest::mouseRelease(&slot, Qt::LeftButton, {}, QPoint(200, 200));
  }
}

TEST(FeedbackThumbImageViewTest, OnlyAReleaseInsideTellsTheDelegate) {
  FeedbackThumbImageView slot;
  slot.resize(96, 96);
  slot.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&slot));
  QList<FeedbackThumbImageView*> told;
  QObject::connect(&slot, &FeedbackThumbImageView::userClickUpInside, [&](FeedbackThumbImageView* v) { told << v; });
  QTest::mousePress(&slot, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(slot.isPressed());
  // x = 150 lies beyond the slot's width of 96, so this release ends the press but must not count
  // as a click.
  QTest::mouseRelease(&slot, Qt::LeftButton, {}, QPoint(150, 10));
  EXPECT_TRUE(told.isEmpty());
  EXPECT_FALSE(slot.isPressed());
  EXPECT_FALSE(slot.isHovered()) << "outside: back to the resting look";
  QTest::mouseClick(&slot, Qt::LeftButton, {}, QPoint(40, 40));
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told.first(), &slot);
  EXPECT_TRUE(slot.isHovered()) << "inside: back to the pointer-over look";
  EXPECT_FALSE(slot.acceptDrops());
  EXPECT_EQ(slot.cursor().shape(), Qt::PointingHandCursor);
}

TEST(FeedBackProgressViewControllerTest, TheBarTakesHalfStepsAndCancelTellsTheDelegate) {
  FeedBackProgressViewController progress;
  progress.resize(progress.sizeHint());
  progress.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  progress.updateProgressValue(62.5);
  EXPECT_DOUBLE_EQ(progress.progressValue(), 62.5);
  // The bar counts in tenths of a percent, which is how 62.5 can be shown exactly, as 625.
  EXPECT_EQ(progress.progressBar()->value(), 625);
  // Values above the range are held at 100.
  progress.updateProgressValue(140);
  EXPECT_DOUBLE_EQ(progress.progressValue(), 100);
  // Every ordered comparison with NaN is false, so a range check alone may let it through; the
  // value must still read 100 afterwards.
  progress.updateProgressValue(std::nan(""));
  EXPECT_DOUBLE_EQ(progress.progressValue(), 100);
  progress.updateProgressValue(37);
  testsupport::saveSnapshot(&progress, QStringLiteral("feedback-progress"));
  int cancels = 0;
  QObject::connect(&progress, &FeedBackProgressViewController::feedBackProgressViewControllerDidCancelAction,
                   [&] { ++cancels; });
  QTest::mouseClick(progress.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(cancels, 1);
}

}  // namespace
