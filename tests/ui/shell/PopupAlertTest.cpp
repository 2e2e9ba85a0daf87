// The standard alert window: buttons by type, titles and messages, the button block, the growing
// rule for long messages and the window's band and look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <memory>

#include "LabelFit.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/PopupWindowHeadView.h"

namespace {

// A left click in the middle of the widget, as the window system delivers it.
void click(QWidget* widget) {
  // Worked out from the widget's own size, so a click on a hidden or resized button still lands
  // inside it.
  const QPointF at = QRectF(widget->rect()).center();
  // Local and global positions both go into the event, because the handlers of a widget may read
  // either one.
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent runs the handlers before it returns, so callers can check the result right after
  // click() without an event loop.
  QCoreApplication::sendEvent(widget, &press);
  // The last two button arguments are the button that caused the event and the buttons still down
  // after it: a release names the left button but holds none.
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// An alert window with a shortcut to its content. The members are initialised in the order they
// are declared, so window has to stay above alert, which is read from it. The alert pointer is
// borrowed and holds only as long as the window lives. Tests set type, title and message first and
// call show() last, so the layout is checked with its final content.
struct Shown {
  std::unique_ptr<PopupAlertWindowController> window = std::make_unique<PopupAlertWindowController>();
  PopupAlertViewController* alert = window->contentViewController();

  void show() {
    window->show();
    // An EXPECT, so a window that fails to show is reported and the test goes on.
    EXPECT_TRUE(window->isVisible());
  }
};

// Looks the text up in the language that is current at the time of the call, so a test that
// switches languages has to switch before calling this.
QString text(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

TEST(PopupAlertTest, ButtonsOfEachType) {
  // For a type with an ok button the two keys are null and yesStyle is not read, since the checks
  // on them are in the other branch. A null snapshot means no picture is saved for that row.
  struct Case {
    qint32 type;
    const char* snapshot;
    bool ok;
    qint64 yesStyle;
    const char* yesKey;
    const char* noKey;
  };
  const Case cases[] = {
      {0, "PopupAlert-ok", true, 0, nullptr, nullptr},
      {1, "PopupAlert-yes-no", false, 2, "btn_yes", "btn_no"},
      {2, "PopupAlert-delete", false, 0, "Delete", "btn_cancel"},
      {7, nullptr, false, 0, "Delete", "btn_cancel"},  // any other type behaves as 2
  };
  // Each round builds a window of its own, so nothing set for one type carries over to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Shown s;
    s.alert->setType(c.type);
    s.alert->setAlertTitle(QStringLiteral("Remove the chat"));
    s.alert->setAlertMsg(QStringLiteral("The chat and its messages go from this device."));
    s.show();
    // isVisible() is true only when the widget and all its parents are shown, so these checks mean
    // something only after s.show(). The ok button and the yes/no pair exclude each other: type 0
    // shows the first, types 1, 2 and 7 the pair.
    EXPECT_EQ(s.alert->okButton()->isVisible(), c.ok);
    EXPECT_EQ(s.alert->yesButton()->isVisible(), !c.ok);
    EXPECT_EQ(s.alert->noButton()->isVisible(), !c.ok);
    if (c.ok) {
      EXPECT_EQ(s.alert->okButton()->style(), 2);
      EXPECT_EQ(s.alert->okButton()->title(), text("btn_ok"));
      EXPECT_NE(s.alert->okButton()->title(), QStringLiteral("btn_ok"));  // the table has the key
    } else {
      EXPECT_EQ(s.alert->yesButton()->style(), c.yesStyle);
      EXPECT_EQ(s.alert->yesButton()->title(), text(c.yesKey));
      EXPECT_EQ(s.alert->noButton()->style(), 1);
      EXPECT_EQ(s.alert->noButton()->title(), text(c.noKey));
      // The equality above would also hold if the lookup merely handed the key back on both sides;
      // this rules that out.
      EXPECT_NE(s.alert->noButton()->title(), QString::fromLatin1(c.noKey));
    }
    if (c.snapshot) {
      EXPECT_FALSE(testsupport::saveSnapshot(s.window.get(), QString::fromLatin1(c.snapshot)).isNull());
    }
  }
}

TEST(PopupAlertTest, CustomTitlesReplaceOnlyTheTitles) {
  for (const qint32 type : {1, 2}) {
    SCOPED_TRACE(type);
    Shown s;
    s.alert->setType(type);
    s.alert->setAlertMsg(QStringLiteral("Leave the group?"));
    // The first title goes to the yes button and the second to the no button. Set after the type,
    // so the titles of the type are the ones being replaced.
    s.alert->setConfirmButtonTitleButton0(QStringLiteral("Leave"), QStringLiteral("Stay"));
    s.show();
    EXPECT_EQ(s.alert->yesButton()->title(), QStringLiteral("Leave"));
    EXPECT_EQ(s.alert->noButton()->title(), QStringLiteral("Stay"));
    // The same styles as the type gives with its standard titles: 2 for type 1 and 0 for type 2.
    EXPECT_EQ(s.alert->yesButton()->style(), type == 1 ? 2 : 0);
    EXPECT_EQ(s.alert->noButton()->style(), 1);
  }
}

// The create-group window's "same members" question has the longest button titles: in every
// language each title fits its button, and both buttons stay inside the window.
TEST(PopupAlertTest, LongButtonTitlesWidenTheirButtonsInEveryLanguage) {
  for (const QString& language : testsupport::allLanguages()) {
    SCOPED_TRACE(language.toStdString());
    // The language is a setting of the whole program, not of one window. It has to change before
    // the alert is built and before text() is called below, or the titles would come from the
    // previous round's language.
    BundleEx::setLanguage(language);
    Shown s;
    s.alert->setType(1);
    s.alert->setAlertMsg(QStringLiteral("A group with the same members already exists."));
    s.alert->setConfirmButtonTitleButton0(text("Go To Chatroom"), text("title_create_group"));
    s.show();
    const QFontMetrics metrics(BVStyleButton::titleFont());
    for (BVStyleButton* button : {s.alert->yesButton(), s.alert->noButton()}) {
      SCOPED_TRACE(button->title().toStdString());
      // At least 16 pixels of the button's width must stay free of text: a title 84 pixels wide
      // needs a button of 100 or more. The metrics come from the font the buttons draw titles
      // with, otherwise the measured width would not match.
      EXPECT_LE(metrics.horizontalAdvance(button->title()), button->width() - 16);
      // A button's geometry is relative to its parent, so its origin is first mapped to the window
      // before the two rectangles are compared.
      const QRect inWindow(button->mapTo(s.window.get(), QPoint()), button->size());
      EXPECT_TRUE(s.window->rect().contains(inWindow)) << "the button leaves the window";
    }
    if (language == QLatin1String("en")) {
      EXPECT_FALSE(testsupport::saveSnapshot(s.window.get(), QStringLiteral("PopupAlert-long-button-titles")).isNull());
    }
  }
  // Put back for the tests that run after this one in the same process. The checks in the loop are
  // EXPECTs, which do not leave the test, so this is reached even when a language fails.
  BundleEx::setLanguage(QStringLiteral("en"));
}

TEST(PopupAlertTest, TitleLabelAndMessage) {
  {
    Shown s;
    s.alert->setAlertTitle(QStringLiteral("Notice"));
    // A QLabel left on its automatic text format would take this string for rich text and show it
    // in bold without the tags.
    s.alert->setAlertMsg(QStringLiteral("<b>not bold</b>"));
    s.show();
    EXPECT_TRUE(s.alert->titleLabel()->isVisible());
    EXPECT_EQ(s.alert->titleLabel()->text(), QStringLiteral("Notice"));
    // A plain message is shown as written, never read as markup.
    EXPECT_EQ(s.alert->alertLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(s.alert->alertLabel()->text(), QStringLiteral("<b>not bold</b>"));
    EXPECT_EQ(s.alert->titleLabel()->font().pixelSize(), 20);
    EXPECT_TRUE(s.alert->titleLabel()->font().bold());
    EXPECT_EQ(s.alert->alertLabel()->font().pixelSize(), 14);
    EXPECT_EQ(s.alert->alertLabel()->palette().color(QPalette::WindowText), StyleUtil::colorWithHex("03071A"));
  }
  for (const QString& title : {QString(), QStringLiteral("")}) {
    Shown s;
    s.alert->setAlertTitle(title);
    s.alert->setAlertMsg(QStringLiteral("Saved."));
    s.show();
    EXPECT_FALSE(s.alert->titleLabel()->isVisible());
  }
  {
    // The rich-text message wins over the plain one.
    Shown s;
    // Both messages are set, the plain one first; the label must end up with the text and the
    // format of the second.
    s.alert->setAlertMsg(QStringLiteral("plain"));
    s.alert->setAlertAttributeMsg(QStringLiteral("<b>rich</b> text"));
    s.show();
    EXPECT_EQ(s.alert->alertLabel()->textFormat(), Qt::RichText);
    EXPECT_EQ(s.alert->alertLabel()->text(), QStringLiteral("<b>rich</b> text"));
    EXPECT_FALSE(testsupport::saveSnapshot(s.window.get(), QStringLiteral("PopupAlert-rich-message")).isNull());
  }
}

TEST(PopupAlertTest, PressingAButtonCallsTheBlockWithItsIndex) {
  // One press: which type the alert has, which button is clicked and which index the block must
  // receive. The index is not the button's number here: ok and yes both report 0, no reports 1.
  // Case{1, 2, 1} is a type 1 alert whose no button is clicked and reports 1.
  struct Case {
    qint32 type;
    int button;  // 0 ok, 1 yes, 2 no
    qint32 index;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{1, 2, 1}, Case{2, 1, 0}, Case{2, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.button);
    Shown s;
    s.alert->setType(c.type);
    QList<std::pair<PopupAlertViewController*, qint32>> calls;
    s.alert->setOnButtonTouchUpInside([&](PopupAlertViewController* alert, qint32 index) {
      calls.append({alert, index});
    });
    s.show();
    // In the order of Case::button, which indexes this array.
    BVStyleButton* buttons[] = {s.alert->okButton(), s.alert->yesButton(), s.alert->noButton()};
    click(buttons[c.button]);
    // Exactly one call for a press and release together. It is an ASSERT because calls[0] is read
    // next.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].first, s.alert);
    EXPECT_EQ(calls[0].second, c.index);
  }
  // Without a block a press does nothing.
  Shown s;
  // No type is set here. The click arrives whichever buttons are showing, since sendEvent does not
  // look at visibility.
  s.show();
  click(s.alert->okButton());
  EXPECT_TRUE(s.window->isVisible());
}

TEST(PopupAlertTest, LongMessagesGrowTheWindow) {
  {
    Shown s;
    s.show();
    const QRect before = s.window->geometry();
    // 75 is the tallest message the standard window takes without growing. One pixel more adds one
    // pixel of height: 202 becomes 203, which is also 76 + 127.
    s.alert->growWindowForMessageHeight(75);
    EXPECT_EQ(s.window->geometry(), before);
    s.alert->growWindowForMessageHeight(76);
    // The window grows downwards and to no side; its top left corner stays.
    EXPECT_EQ(s.window->geometry().topLeft(), before.topLeft());
    EXPECT_EQ(s.window->size(), QSize(380, 203));
  }
  {
    // A short message fits the window as laid out.
    Shown s;
    s.alert->setAlertTitle(QStringLiteral("Notice"));
    s.alert->setAlertMsg(QStringLiteral("Saved."));
    s.show();
    EXPECT_LE(s.alert->messageLabelHeight(), 75);
    EXPECT_EQ(s.window->size(), QSize(380, 202));
    EXPECT_GE(s.alert->alertLabel()->height(), s.alert->messageLabelHeight());
  }
  {
    // A long one grows it so that the whole message shows above the buttons.
    Shown s;
    s.alert->setType(1);
    s.alert->setAlertTitle(QStringLiteral("Notice"));
    s.alert->setAlertMsg(
        QString(QStringLiteral("Every message of this chat is removed from this device. ")).repeated(8));
    s.show();
    const int needed = s.alert->messageLabelHeight();
    // Guards the next check: height = message height + 127 holds only above the limit. A message
    // of 100 pixels would give a window of 227.
    ASSERT_GT(needed, 75);
    EXPECT_EQ(s.window->size(), QSize(380, needed + 127));
    // The label must be as tall as its text needs, or the last lines would be cut off even in a
    // grown window.
    EXPECT_GE(s.alert->alertLabel()->height(), needed);
    const QRect label = s.alert->alertLabel()->geometry();
    EXPECT_LE(label.bottom(), s.alert->yesButton()->geometry().top());
    EXPECT_LE(s.alert->yesButton()->geometry().bottom(), s.alert->height());
    EXPECT_FALSE(testsupport::saveSnapshot(s.window.get(), QStringLiteral("PopupAlert-long-message")).isNull());
  }
}

TEST(PopupAlertTest, WindowBandAndClosing) {
  Shown s;
  s.show();
  // Qt keeps child widgets in stacking order with the lowest first, so the first direct child is
  // the one drawn behind the others.
  PopupWindowHeadView* head = s.window->headView();
  ASSERT_NE(head, nullptr);
  // Behind everything, covering the window, with the band above the content.
  EXPECT_EQ(s.window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first(), head);
  EXPECT_EQ(head->geometry(), s.window->rect());
  EXPECT_EQ(head->titleBarHeight(), 22);
  // The band takes rows 0 to 21, so the content starts on row 22.
  EXPECT_EQ(s.alert->geometry().top(), 22);
  EXPECT_TRUE(s.window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(s.window->palette().color(QPalette::Window), StyleUtil::colorWithHex("FAFAFA"));
  // Rendered from the widget itself, so other windows on the desktop cannot affect the pixel. Row
  // 5 lies inside the 22-pixel band.
  const QImage image = s.window->grab().toImage();
  EXPECT_EQ(image.pixelColor(s.window->width() / 2, 5), StyleUtil::colorWithHex("FAFAFA"));

  // A list instead of a flag, so the comparison below also fails on a second signal or on a wrong
  // sender. It is read straight after close(), so the signal has to come during that call.
  QList<PopupAlertWindowController*> closing;
  QObject::connect(s.window.get(), &PopupAlertWindowController::popupAlertWindowWillClose,
                   [&](PopupAlertWindowController* window) { closing.append(window); });
  s.window->close();
  EXPECT_EQ(closing, QList<PopupAlertWindowController*>{s.window.get()});
}

TEST(PopupAlertTest, DraggingTheBackgroundMovesTheWindow) {
  Shown s;
  s.show();
  const QPoint start = s.window->pos();
  // Positions are given relative to the window and turned into global ones at the moment of
  // sending, so the same local point means another place on the screen once the window has moved.
  const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, s.window->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(s.window.get(), &event);
  };
  send(QEvent::MouseButtonPress, QPointF(100, 10), Qt::LeftButton, Qt::LeftButton);
  // A move is caused by no button, hence NoButton, while the buttons argument says the left one is
  // still held. From (100, 10) to (140, 30) the pointer travels 40 to the right and 20 down.
  send(QEvent::MouseMove, QPointF(140, 30), Qt::NoButton, Qt::LeftButton);
  // The window moved with the pointer, which stays over the same spot of the window.
  EXPECT_EQ(s.window->pos(), start + QPoint(40, 20));
  // Mapped against the window as moved, this is start + (180, 50) on the screen, so the resting
  // place is read after the release.
  send(QEvent::MouseButtonRelease, QPointF(140, 30), Qt::LeftButton, Qt::NoButton);
  const QPoint dropped = s.window->pos();
  // Without the button held the pointer no longer drags.
  send(QEvent::MouseMove, QPointF(200, 60), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(s.window->pos(), dropped);
}

}  // namespace
