// The chat header: its look after loading, the notice bar's height, the notices' texts and
// hover colours, the red dots, which delegate operation each control sends (and that a gone
// delegate hears nothing), removed elements, and a layout that keeps every icon whole from 300
// to 1400 points wide while a long name gives way.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "../foundation/ButtonsTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/chat/IMHeadView.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Expected colours go through StyleUtil, so both sides of a comparison are QColor values. Equality
// then covers alpha as well as red, green and blue.
QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// Reads the text role for the label's present colour group, so a disabled label may answer with a
// different colour from an enabled one.
QColor textColour(const QLabel* label) {
  return label->palette().color(QPalette::WindowText);
}

// Two null QImages compare equal, so a comparison against a name that does not resolve could pass
// for a missing picture. Where that matters, check the result for null first, as the button loop
// below does.
QImage named(const char* name) {
  return StyleUtil::getImageByName(QString::fromLatin1(name));
}

// Every operation of the protocol, recorded by name; the lifetime object can be destroyed while
// the recorder stays.
struct RecordingDelegate : IMHeadViewDelegate {
  std::unique_ptr<QObject> lifetime = std::make_unique<QObject>();
  // Operations are appended in the order they arrive, so a click that sends two operations, or one
  // twice, shows as a longer list and not just as a hit.
  QStringList calls;
  void onHeadViewAvatarImgOrLabel() override { calls << "avatar"; }
  void onHeadViewSettingButton() override { calls << "setting"; }
  void onHeadViewCallButton() override { calls << "call"; }
  // No control in these tests is expected to send "video". It is recorded all the same, so a
  // button that sent it would fail the list comparison.
  void onHeadViewVideoCallButton() override { calls << "video"; }
  void onHeadViewPostButton() override { calls << "post"; }
  void onHeadViewKanbanButton() override { calls << "kanban"; }
  void onHeadViewSearchButton() override { calls << "search"; }
  void onHeadViewScheduleButton() override { calls << "schedule"; }
  void onHeadViewDeleteTimeButton() override { calls << "deleteTime"; }
  void onHeadViewAlertIcon() override { calls << "alert"; }
  QObject* headViewDelegateObject() override { return lifetime.get(); }
};

// A delegate that answers only the settings and call buttons, as a view without search,
// kanban, posts or notices would.
struct SettingsAndCallDelegate : IMHeadViewDelegate {
  // Dies together with the struct, unlike the resettable lifetime above. Only two operations are
  // overridden here, which compiles because the others have bodies in IMHeadViewDelegate.
  QObject lifetime;
  QStringList calls;
  void onHeadViewSettingButton() override { calls << "setting"; }
  void onHeadViewCallButton() override { calls << "call"; }
  QObject* headViewDelegateObject() override { return &lifetime; }
};

// Owns one header at a time. head is null until makeHead() runs, so each test calls that before
// any other helper. A delegate declared in a test body is destroyed before the header is.
class IMHeadViewTest : public ::testing::Test {
 protected:
  // Several expectations are English sentences and one test switches to Japanese. The language is
  // a static setting that outlasts a test, so it is set before and put back after.
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  void TearDown() override { BundleEx::setLanguage(QStringLiteral("en")); }

  // Builds the header, gives it its name and size before showing it, and waits until it is exposed
  // so that visibility and geometry are real. The check is an EXPECT because gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  IMHeadView* makeHead(int width = 640, const QString& name = QStringLiteral("Ada Lovelace")) {
    // A second call in the same test replaces the header and destroys the earlier one, so pointers
    // to its labels and buttons must not be kept across calls.
    head = std::make_unique<IMHeadView>();
    head->nameLabel()->setText(name);
    head->resize(width, IMHeadView::kHeight);
    head->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(head.get()));
    return head.get();
  }

  // The three notices shown with the texts the chat views give them.
  void showAllNotices() {
    head->setScheduleMessageCount(2);
    head->showScheduleListGroupView(true);
    head->setupHistoryString(QStringLiteral("7 days"));
    head->setupHistoryViewToolTip(QStringLiteral("Chat history is kept for 7 days"));
    head->showHistoryView(true);
    head->setupDisbandTimeViewString(QStringLiteral("Disbands 2025/06/30 18:00"));
    head->setupDisbandTimeViewToolTip(QStringLiteral("This group disbands on 2025/06/30 18:00"));
    head->showDisbandTimeView(true);
  }

  // Nested layouts pass a size change up one level per round of posted events.
  void settle() {
    // Six rounds is a fixed number, not a wait until nothing changes. A layout nested deeper than
    // that could still be moving when this returns.
    for (int round = 0; round < 6; ++round) QCoreApplication::processEvents();
  }

  // geometry() is relative to the direct parent, so frames of widgets in different holders cannot
  // be compared with it. This maps them all to the header's coordinates. The widget must be a
  // descendant of the header, as mapTo() requires.
  QRect inHead(const QWidget* widget) const { return QRect(widget->mapTo(head.get(), QPoint(0, 0)), widget->size()); }

  std::unique_ptr<IMHeadView> head;
};

}  // namespace

TEST_F(IMHeadViewTest, AfterLoadingOnlyTheNameAndTheButtonsShow) {
  makeHead();
  EXPECT_EQ(head->view()->layer().backgroundColor, hex("fafafa"));
  EXPECT_EQ(head->view()->geometry(), head->rect());
  // A second size shows that the inner view follows later resizes too, not just the size it was
  // first shown at.
  head->resize(900, IMHeadView::kHeight);
  settle();
  EXPECT_EQ(head->view()->geometry(), head->rect());

  ClickableTextField* name = head->nameLabel();
  EXPECT_EQ(textColour(name), hex("03071A"));
  EXPECT_EQ(name->font().pixelSize(), 20);
  EXPECT_EQ(name->textFormat(), Qt::PlainText);

  // isHidden() asks for the widget's own state. A widget that is off screen only because its
  // parent is hidden would answer false and fail here.
  for (QWidget* hidden :
       {static_cast<QWidget*>(head->officialIconImageView()), static_cast<QWidget*>(head->alertIconImageView()),
        static_cast<QWidget*>(head->blockImageview()), head->postButtonRedDotView(), head->kanbanButtonRedDotView(),
        head->scheduleView(), head->historyView(), head->disbandTimeView()})
    EXPECT_TRUE(hidden->isHidden()) << hidden->metaObject()->className();
  // The first height is the one the header reports, the second the one the layout gave the bar.
  // They are separate values and both have to be 0.
  EXPECT_EQ(head->bottomStackViewHeight(), 0);
  EXPECT_EQ(head->bottomStackView()->height(), 0);
  EXPECT_FALSE(head->haveNewPost());

  EXPECT_EQ(head->officialIconImageView()->pixmap().toImage(), named("icon_addcontacts_official_active"));
  EXPECT_FALSE(head->alertIconImageView()->pixmap().isNull());
  EXPECT_FALSE(head->blockImageview()->pixmap().isNull());
  EXPECT_FALSE(head->muteImageView()->pixmap().isNull());

  struct ButtonImages {
    BoardCursorButton* button;
    const char* image;
    const char* hover;
  };
  // Each button is checked for its resting picture, its hover picture and the one it shows now,
  // which must be the resting one. The search button's two pictures come from differently named
  // families, so one name cannot be derived from the other.
  for (const ButtonImages& b :
       {ButtonImages{head->settingButton(), "icon_chat_more", "icon_chat_more_hover"},
        ButtonImages{head->postButton(), "icon_chat_post", "icon_chat_post_hover"},
        ButtonImages{head->kanbanButton(), "icon_chat_kanban", "icon_chat_kanban_hover"},
        ButtonImages{head->callButton(), "icon_chat_call", "icon_chat_call_hover"},
        ButtonImages{head->searchButton(), "icon_me_kanban_search", "icon_chat_search_hover"}}) {
    // Without these two checks a missing picture would go unnoticed, because a null image on the
    // button equals a null image from the lookup.
    ASSERT_FALSE(named(b.image).isNull()) << b.image;
    ASSERT_FALSE(named(b.hover).isNull()) << b.hover;
    EXPECT_EQ(b.button->unHoverImage(), named(b.image)) << b.image;
    EXPECT_EQ(b.button->image(), named(b.image)) << b.image;
    EXPECT_EQ(b.button->hoverImage(), named(b.hover)) << b.hover;
    EXPECT_TRUE(b.button->trackingArea()) << b.image;
    EXPECT_TRUE(b.button->isVisible()) << b.image;
  }

  for (QWidget* dot : {head->postButtonRedDotView(), head->kanbanButtonRedDotView()}) {
    // The accessors return plain QWidget pointers and this cast is unchecked, so it relies on the
    // dots being LayerViews.
    auto* layer = static_cast<foundation::LayerView*>(dot);
    EXPECT_EQ(layer->layer().backgroundColor, hex("dc3232"));
    // Equal sides with a radius of half the width make the dot a circle. Dividing by 2.0 keeps the
    // half for an odd width: 7 gives 3.5, not 3.
    EXPECT_DOUBLE_EQ(layer->layer().cornerRadius, dot->width() / 2.0);
    EXPECT_EQ(dot->width(), dot->height());
  }

  EXPECT_EQ(head->scheduleImgView()->pixmap().toImage(), named("icon_chat_menu_schedule"));
  EXPECT_EQ(head->historyImgView()->pixmap().toImage(), named("icon_sign_duedate"));
  EXPECT_EQ(head->disbandTimeImgView()->pixmap().toImage(),
            StyleUtil::getImageByName(QStringLiteral("icon_sign_limited"), hex("00D790")));
  for (QLabel* label : {head->scheduleLabel(), head->historyLabel(), head->disbandTimeLabel()}) {
    EXPECT_EQ(textColour(label), hex("0AB87F"));
    EXPECT_EQ(label->font().pixelSize(), 12);
  }
  // A snapshot only has to come back non-null. Its pixels are not compared with a stored picture.
  EXPECT_FALSE(testsupport::saveSnapshot(head.get(), QStringLiteral("IMHeadView-plain")).isNull());
}

// Walks one header through showing and hiding the three notices, then checks how they are placed,
// and last that a removed notice no longer counts towards the height.
TEST_F(IMHeadViewTest, TheNoticeBarIsSixteenHighWhileAnyNoticeShows) {
  makeHead();
  using Show = void (IMHeadView::*)(bool);
  // Member pointers let one table drive all three notices through the same loop.
  const Show schedule = &IMHeadView::showScheduleListGroupView;
  const Show history = &IMHeadView::showHistoryView;
  const Show disband = &IMHeadView::showDisbandTimeView;
  // The height is the one expected after this step and all steps before it. With schedule, disband
  // and history on, hiding schedule and then disband still leaves 16, since history remains.
  // Hiding history then gives 0, and hiding the already hidden disband keeps it there.
  struct Step {
    Show show;
    bool on;
    int height;
  };
  // One after another on the same header: only history, hidden again, two, three, back down.
  for (const Step& step : {Step{history, true, 16}, Step{history, false, 0}, Step{schedule, true, 16},
                           Step{disband, true, 16}, Step{history, true, 16}, Step{schedule, false, 16},
                           Step{disband, false, 16}, Step{history, false, 0}, Step{disband, false, 0}}) {
    (head.get()->*step.show)(step.on);
    // The reported height has to be right at once, before any event runs. The bar's real height
    // follows only when the layouts have been processed, so settle() stands between the two
    // checks.
    EXPECT_EQ(head->bottomStackViewHeight(), step.height);
    settle();
    EXPECT_EQ(head->bottomStackView()->height(), step.height);
  }

  // Shown notices sit side by side from the left; a hidden one leaves no gap.
  head->showHistoryView(true);
  head->showDisbandTimeView(true);
  head->setupHistoryString(QStringLiteral("7 days"));
  head->setupDisbandTimeViewString(QStringLiteral("3 hours"));
  settle();
  // Both frames are relative to the notices' parent, so 0 means the left edge of that parent and
  // not of the header.
  const QRect historyFrame = head->historyView()->geometry();
  const QRect disbandFrame = head->disbandTimeView()->geometry();
  EXPECT_EQ(historyFrame.left(), 0);
  EXPECT_GT(disbandFrame.left(), historyFrame.right());
  EXPECT_EQ(historyFrame.top(), disbandFrame.top());
  // The notice's button covers the whole notice.
  EXPECT_EQ(head->historyBtn()->geometry(), head->historyView()->rect());

  // A removed notice no longer holds the bar open, even when asked to show.
  head->showHistoryView(false);
  // History was hidden just before, so the disband notice alone holds the bar open here and its
  // removal has to bring the height to 0.
  head->removeElement(head->disbandTimeView());
  EXPECT_EQ(head->bottomStackViewHeight(), 0);
  head->showDisbandTimeView(true);
  EXPECT_EQ(head->bottomStackViewHeight(), 0);
  EXPECT_FALSE(head->disbandTimeView()->isVisible());
}

// Checks the texts through the setters' visible results: the label's text, its tool tip, its width
// after a layout, and the tool tip that appears on pointing.
TEST_F(IMHeadViewTest, NoticeTextsAndToolTips) {
  makeHead();
  head->setScheduleMessageCount(3);
  EXPECT_EQ(head->scheduleLabel()->text(), QStringLiteral("3"));
  // Taken while English is active and kept for the comparison after the switch to Japanese. Looked
  // up later, it would be the Japanese text.
  const QString format = foundation::localized(IMHeadView::kScheduleToolTipKey);
  EXPECT_EQ(head->scheduleLabel()->toolTip(), QStringLiteral("You have set 3 schedule messages."));
  head->setScheduleMessageCount(1);
  // A count of 1 has its own wording, "message" without the s, so the English text cannot come
  // from putting the number into one fixed sentence.
  EXPECT_EQ(head->scheduleLabel()->toolTip(), QStringLiteral("You have set 1 schedule message."));

  // The label grows to a longer count.
  head->showScheduleListGroupView(true);
  head->setScheduleMessageCount(12345);
  // The new text is there at once, but the label's width changes only when the layout runs.
  settle();
  EXPECT_EQ(head->scheduleLabel()->text(), QStringLiteral("12345"));
  EXPECT_GE(head->scheduleLabel()->width(),
            head->scheduleLabel()->fontMetrics().horizontalAdvance(QStringLiteral("12345")));

  // The label lies under the notice's button: pointing at the notice shows the label's tool tip.
  const QPoint center = head->scheduleButton()->rect().center();
  // Sending the help event directly avoids waiting for Qt's hover delay. It goes to the button
  // because the button, being on top, is what the pointer would hit, while the expected text
  // belongs to the label.
  QHelpEvent help(QEvent::ToolTip, center, head->scheduleButton()->mapToGlobal(center));
  QCoreApplication::sendEvent(head->scheduleButton(), &help);
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), head->scheduleLabel()->toolTip());
  // The tool tip is a window of its own, so it is closed here and does not stay up during the
  // remaining checks.
  QToolTip::hideText();

  // In another language the tool tip follows that language's table.
  BundleEx::setLanguage(QStringLiteral("ja"));
  // The count is set again after the switch. The test does not ask that a tool tip already built
  // changes by itself when the language does.
  head->setScheduleMessageCount(4);
  const QString japanese =
      platform::stringWithFormat(foundation::localized(IMHeadView::kScheduleToolTipKey), QStringLiteral("4"));
  EXPECT_EQ(head->scheduleLabel()->toolTip(), japanese);
  // Guards the check above: if the Japanese lookup fell back to the English text, both sides there
  // would still agree.
  EXPECT_NE(japanese, platform::stringWithFormat(format, QStringLiteral("4")));

  head->setupHistoryString(QStringLiteral("30 days"));
  head->setupHistoryViewToolTip(QStringLiteral("kept for 30 days"));
  head->setupDisbandTimeViewString(QStringLiteral("in 2 hours"));
  head->setupDisbandTimeViewToolTip(QStringLiteral("disbands in 2 hours"));
  EXPECT_EQ(head->historyLabel()->text(), QStringLiteral("30 days"));
  EXPECT_EQ(head->historyBtn()->toolTip(), QStringLiteral("kept for 30 days"));
  EXPECT_EQ(head->disbandTimeLabel()->text(), QStringLiteral("in 2 hours"));
  EXPECT_EQ(head->disbandTimeBtn()->toolTip(), QStringLiteral("disbands in 2 hours"));

  // Texts from the service are never read as markup.
  head->setupHistoryString(QStringLiteral("<b>7</b> days"));
  // The text format is what decides this: with PlainText the label draws the tags as characters,
  // whereas QLabel's default guesses whether a text is rich.
  EXPECT_EQ(head->historyLabel()->textFormat(), Qt::PlainText);
}

TEST_F(IMHeadViewTest, RedDotsFollowTheirOwnFlags) {
  makeHead();
  head->setHaveNewPost(true);
  EXPECT_TRUE(head->haveNewPost());
  EXPECT_TRUE(head->postButtonRedDotView()->isVisible());
  EXPECT_FALSE(head->kanbanButtonRedDotView()->isVisible());

  head->showKanbanRedDot(true);
  // The kanban dot is already on when the post flag is cleared, so a setter that cleared both dots
  // would be caught.
  head->setHaveNewPost(false);
  EXPECT_FALSE(head->haveNewPost());
  EXPECT_FALSE(head->postButtonRedDotView()->isVisible());
  EXPECT_TRUE(head->kanbanButtonRedDotView()->isVisible());

  // The dot sits on its button's upper right, inside the holder.
  const QRect dot = head->kanbanButtonRedDotView()->geometry();
  // The two frames can be compared directly only because dot and button have the same parent. For
  // widgets in different holders use inHead().
  const QRect button = head->kanbanButton()->geometry();
  EXPECT_TRUE(button.contains(dot));
  EXPECT_GT(dot.center().x(), button.center().x());
  // Qt's y axis grows downwards, so the smaller y is the higher position.
  EXPECT_LT(dot.center().y(), button.center().y());
  head->setHaveNewPost(true);
  EXPECT_FALSE(testsupport::saveSnapshot(head.get(), QStringLiteral("IMHeadView-reddots")).isNull());
}

// Clicks every control in three states of the delegate: alive, its lifetime object destroyed, and
// set to null.
TEST_F(IMHeadViewTest, EachControlSendsItsOwnOperation) {
  makeHead();
  showAllNotices();
  head->alertIconImageView()->show();
  // The alert icon starts hidden and sits in front of the name. It needs this space so that a
  // click at its centre hits the icon.
  head->setNameLabeLeadingConstraints(20);
  settle();
  RecordingDelegate delegate;
  // The header keeps this pointer while the recorder is a local of the test. What tells the header
  // that the delegate is gone is the object returned by headViewDelegateObject(), not the recorder
  // itself.
  head->setDelegate(&delegate);
  EXPECT_EQ(head->delegate(), &delegate);

  // The whole list is compared, so an empty one means that the click must send nothing at all.
  struct Case {
    QWidget* control;
    QStringList expected;
  };
  const QList<Case> cases = {
      {head->nameLabel(), {"avatar"}},
      {head->alertIconImageView(), {"alert"}},
      {head->settingButton(), {"setting"}},
      {head->callButton(), {"call"}},
      {head->postButton(), {"post"}},
      {head->searchButton(), {"search"}},
      {head->kanbanButton(), {"kanban"}},
      {head->scheduleButton(), {"schedule"}},
      {head->historyBtn(), {"deleteTime"}},
      // The disband notice only carries its tool tip.
      {head->disbandTimeBtn(), {}},
  };
  for (const Case& c : cases) {
    // Makes an empty result meaningful: the control was on screen and sent nothing, rather than
    // never having been reachable.
    ASSERT_TRUE(c.control->isVisible()) << c.control->metaObject()->className();
    delegate.calls.clear();
    QTest::mouseClick(c.control, Qt::LeftButton, Qt::NoModifier, c.control->rect().center());
    EXPECT_EQ(delegate.calls, c.expected) << c.control->metaObject()->className();
  }
  // Only the left button clicks the name.
  delegate.calls.clear();
  QTest::mouseClick(head->nameLabel(), Qt::RightButton);
  QTest::mouseClick(head->alertIconImageView(), Qt::RightButton);
  EXPECT_TRUE(delegate.calls.isEmpty());

  // Once the delegate's object is gone, no click reaches it.
  delegate.lifetime.reset();
  // setDelegate() has not been called again, so the null comes from the destroyed lifetime object
  // alone. The recorder is still alive, which is why its list can show that no call came through.
  EXPECT_EQ(head->delegate(), nullptr);
  for (const Case& c : cases) QTest::mouseClick(c.control, Qt::LeftButton, Qt::NoModifier, c.control->rect().center());
  EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(',').toStdString();

  // Without a delegate clicks do nothing (and do not crash).
  head->setDelegate(nullptr);
  for (const Case& c : cases) QTest::mouseClick(c.control, Qt::LeftButton, Qt::NoModifier, c.control->rect().center());
}

// The silent controls are clicked first and the answered ones afterwards, so the test also shows
// that unanswered operations do not stop later ones from arriving.
TEST_F(IMHeadViewTest, ADelegateHearsOnlyTheOperationsItAnswers) {
  makeHead();
  showAllNotices();
  settle();
  SettingsAndCallDelegate delegate;
  head->setDelegate(&delegate);
  for (QWidget* control : {static_cast<QWidget*>(head->searchButton()), static_cast<QWidget*>(head->kanbanButton()),
                           static_cast<QWidget*>(head->scheduleButton()), static_cast<QWidget*>(head->historyBtn()),
                           static_cast<QWidget*>(head->postButton()), static_cast<QWidget*>(head->nameLabel())})
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
  EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(',').toStdString();
  QTest::mouseClick(head->settingButton(), Qt::LeftButton);
  QTest::mouseClick(head->callButton(), Qt::LeftButton);
  // The exact list, in click order, also proves that neither click was reported twice.
  EXPECT_EQ(delegate.calls, (QStringList{"setting", "call"}));
}

TEST_F(IMHeadViewTest, HoveringANoticeDarkensItsText) {
  makeHead();
  showAllNotices();
  settle();
  // A point on the name, in header coordinates, that lies outside both notices. Moving there is
  // how the test makes the pointer leave a button.
  const QPoint away = head->nameLabel()->mapTo(head.get(), head->nameLabel()->rect().center());
  // Starts the pointer from a known place, so that the first move onto a notice is a real entry.
  QTest::mouseMove(head.get(), away);

  struct Notice {
    QWidget* button;
    QLabel* label;
  };
  for (const Notice& n :
       {Notice{head->historyBtn(), head->historyLabel()}, Notice{head->scheduleButton(), head->scheduleLabel()}}) {
    // The pointer enters the button, yet the colour is read from the label beneath it: the header
    // has to pass the hover on from one to the other.
    QTest::mouseMove(n.button, n.button->rect().center());
    EXPECT_EQ(textColour(n.label), hex("049F6C")) << n.label->text().toStdString();
    if (n.label == head->historyLabel()) {
      EXPECT_FALSE(testsupport::saveSnapshot(head.get(), QStringLiteral("IMHeadView-notice-hover")).isNull());
    }
    QTest::mouseMove(head.get(), away);
    EXPECT_EQ(textColour(n.label), hex("0AB87F")) << n.label->text().toStdString();
  }
  // The images stay what they were.
  EXPECT_EQ(head->historyImgView()->pixmap().toImage(), named("icon_sign_duedate"));
  EXPECT_EQ(head->scheduleImgView()->pixmap().toImage(), named("icon_chat_menu_schedule"));

  // The disband notice has no hover; reports from other buttons are ignored.
  QTest::mouseMove(head->disbandTimeBtn(), head->disbandTimeBtn()->rect().center());
  EXPECT_EQ(textColour(head->disbandTimeLabel()), hex("0AB87F"));
  // Calls the hover handler directly for buttons whose hover must not colour a notice. No event is
  // passed, so for these buttons the handler must cope with a null event.
  head->cursorButtonMouseEntered(head->settingButton(), nullptr);
  head->cursorButtonMouseEntered(head->disbandTimeBtn(), nullptr);
  for (QLabel* label : {head->scheduleLabel(), head->historyLabel(), head->disbandTimeLabel()})
    EXPECT_EQ(textColour(label), hex("0AB87F"));

  // The icon buttons light up under the pointer.
  QTest::mouseMove(head->searchButton(), head->searchButton()->rect().center());
  EXPECT_EQ(head->searchButton()->image(), named("icon_chat_search_hover"));
  QTest::mouseMove(head.get(), away);
  // Leaving must bring the resting picture back, and for this button that picture has an unrelated
  // name.
  EXPECT_EQ(head->searchButton()->image(), named("icon_me_kanban_search"));
}

TEST_F(IMHeadViewTest, LeadingSpaceAndIconsInFrontOfTheName) {
  makeHead();
  settle();
  // The later positions are measured against this one, so the test does not depend on the margin
  // in front of the name.
  const int plainX = head->nameLabel()->geometry().left();
  EXPECT_EQ(head->nameLabeLeadingConstraints(), 0);

  head->officialIconImageView()->show();
  head->setNameLabeLeadingConstraints(20);
  settle();
  EXPECT_EQ(head->nameLabeLeadingConstraints(), 20);
  EXPECT_EQ(head->nameLabel()->geometry().left(), plainX + 20);
  // The icon lies in the space left for it, level with the name.
  const QRect icon = inHead(head->officialIconImageView());
  const QRect name = inHead(head->nameLabel());
  EXPECT_LE(icon.right(), name.left());
  EXPECT_GE(icon.left(), inHead(head->nameLabel()->parentWidget()).left());
  // QRect::center() rounds down, so level widgets can differ by one. A 16 high icon centred beside
  // a 25 high name has its centre at 11, the name at 12.
  EXPECT_NEAR(icon.center().y(), name.center().y(), 1);
  EXPECT_FALSE(testsupport::saveSnapshot(head.get(), QStringLiteral("IMHeadView-official")).isNull());

  head->officialIconImageView()->hide();
  head->alertIconImageView()->show();
  settle();
  // The official and the alert icon use the same spot, which is why the official one is hidden
  // before the alert one is shown.
  EXPECT_EQ(inHead(head->alertIconImageView()).topLeft(), icon.topLeft());
  EXPECT_FALSE(testsupport::saveSnapshot(head.get(), QStringLiteral("IMHeadView-alert")).isNull());

  head->setNameLabeLeadingConstraints(0);
  settle();
  // The alert icon is still showing here. The name goes back all the same, so its position follows
  // the number set and not whether an icon is visible.
  EXPECT_EQ(head->nameLabel()->geometry().left(), plainX);
}

TEST_F(IMHeadViewTest, MutedAndBlockedMarksFollowTheName) {
  // A short name in a wide header leaves free space in the row, so the marks have to stay close to
  // the name instead of moving to the far end.
  makeHead(640, QStringLiteral("Grace"));
  head->muteImageView()->show();
  settle();
  const QRect name = inHead(head->nameLabel());
  const QRect mute = inHead(head->muteImageView());
  EXPECT_GT(mute.left(), name.right());
  // right() is the last column inside the rectangle, so this difference is one more than the gap:
  // 8 free columns give 9.
  EXPECT_LT(mute.left() - name.right(), 12);
  EXPECT_NEAR(mute.center().y(), name.center().y(), 1);
  EXPECT_FALSE(testsupport::saveSnapshot(head.get(), QStringLiteral("IMHeadView-muted")).isNull());

  // Blocked, as the one-to-one view shows it: the mark, no mute, no buttons.
  head->muteImageView()->hide();
  head->blockImageview()->show();
  for (QWidget* element :
       {static_cast<QWidget*>(head->settingButton()), static_cast<QWidget*>(head->callButton()),
        static_cast<QWidget*>(head->searchButton()), head->kanbanContentView(), head->postContentView()})
    element->hide();
  settle();
  const QRect block = inHead(head->blockImageview());
  // The name's frame was measured while the mute mark was showing. Using it again relies on the
  // name keeping its place when the marks change and the buttons go.
  EXPECT_GT(block.left(), name.right());
  EXPECT_NEAR(block.center().y(), name.center().y(), 1);
  EXPECT_FALSE(testsupport::saveSnapshot(head.get(), QStringLiteral("IMHeadView-blocked")).isNull());
}

TEST_F(IMHeadViewTest, RemovedElementsStayAwayAndTheOthersCloseUp) {
  makeHead();
  settle();
  // Measured before the removal, because the check afterwards expects a shift by exactly one
  // button, 32, and one gap, 8.
  const int searchLeft = head->searchButton()->geometry().left();
  head->removeElement(head->callButton());
  settle();
  EXPECT_FALSE(head->callButton()->isVisible());
  // Search moves up to the settings button, which keeps its place at the right.
  EXPECT_EQ(head->searchButton()->geometry().left(), searchLeft + 32 + 8);
  // right() is the last column inside, so + 1 gives the first free one, and 8 more is the gap
  // between neighbours.
  EXPECT_EQ(head->settingButton()->geometry().left(), head->searchButton()->geometry().right() + 1 + 8);
  // At the default width of 640 the last column is 639, and a margin of 12 puts the button's right
  // edge at 627.
  EXPECT_EQ(head->settingButton()->geometry().right(), head->width() - 1 - 12);

  // Shown again by an owner that does not know: still not on screen.
  head->callButton()->show();
  // Removes the holder, which takes the kanban button and its red dot away together.
  head->removeElement(head->kanbanContentView());
  head->kanbanContentView()->setVisible(true);
  settle();
  // show() was called on the button, so isHidden() would not be the right question. isVisible()
  // tells whether it is really on screen.
  EXPECT_FALSE(head->callButton()->isVisible());
  EXPECT_FALSE(head->kanbanContentView()->isVisible());
  EXPECT_TRUE(head->postContentView()->isVisible());
  // A removed element's operations still work without effect on screen.
  head->showKanbanRedDot(true);
  EXPECT_FALSE(head->kanbanButtonRedDotView()->isVisible());
  // Removing twice, or something that is not the header's, changes nothing.
  head->removeElement(head->callButton());
  QWidget stranger;
  // A widget without a parent must come out unchanged. That it still has no parent shows the
  // header did not adopt it on the way to removing it.
  head->removeElement(&stranger);
  head->removeElement(nullptr);
  EXPECT_EQ(stranger.parentWidget(), nullptr);
}

TEST_F(IMHeadViewTest, ALongNameGivesWayBeforeAnyIcon) {
  const QString longName = QStringLiteral(
      "Maximiliana Theodora Alexandrovna Wolfeschlegelsteinhausenbergerdorff of the Northern Research Station");
  // Each width gets a fresh header, so no layout from the previous width can carry over.
  for (int width : {300, 360, 480, 800, 1400}) {
    makeHead(width, longName);
    head->officialIconImageView()->show();
    head->setNameLabeLeadingConstraints(20);
    head->muteImageView()->show();
    showAllNotices();
    settle();
    const QRect bounds = head->rect();
    // Holds the frames checked so far. Comparing each new button with these covers every pair
    // once, 10 pairs for the 5 buttons.
    QList<QRect> icons;
    for (QWidget* button : {static_cast<QWidget*>(head->postButton()), static_cast<QWidget*>(head->kanbanButton()),
                            static_cast<QWidget*>(head->searchButton()), static_cast<QWidget*>(head->callButton()),
                            static_cast<QWidget*>(head->settingButton())}) {
      const QRect frame = inHead(button);
      EXPECT_EQ(frame.size(), QSize(32, 32)) << width;
      EXPECT_TRUE(bounds.contains(frame)) << width;
      for (const QRect& other : icons) EXPECT_FALSE(other.intersects(frame)) << width;
      icons.append(frame);
    }
    // The post holder marks where the button group begins. The name, the mute mark and the notices
    // all have to end before it.
    const int firstButton = inHead(head->postContentView()).left();
    const QRect mute = inHead(head->muteImageView());
    EXPECT_EQ(mute.size(), QSize(16, 16)) << width;
    EXPECT_LT(mute.right(), firstButton) << width;
    EXPECT_LT(inHead(head->nameLabel()).right(), mute.left()) << width;
    EXPECT_LT(inHead(head->bottomStackView()).right(), firstButton) << width;
    EXPECT_TRUE(bounds.contains(inHead(head->officialIconImageView()))) << width;
    // The whole name and both rows stay inside the strip's height.
    EXPECT_GE(inHead(head->nameLabel()).top(), 0) << width;
    EXPECT_LE(inHead(head->bottomStackView()).bottom(), bounds.bottom()) << width;
    // sizeHint() is the width the whole name would need, so a smaller width proves that the name
    // gave way. Nothing is claimed for 1400, where there is much more room.
    if (width <= 800) {
      EXPECT_LT(head->nameLabel()->width(), head->nameLabel()->sizeHint().width()) << width;
    }
    if (width == 300 || width == 800) {
      const QString snapshot = QStringLiteral("IMHeadView-longname-%1").arg(width);
      EXPECT_FALSE(testsupport::saveSnapshot(head.get(), snapshot).isNull());
    }
  }
  // With room to spare the name shows whole.
  makeHead(1400, QStringLiteral("Ada Lovelace"));
  settle();
  EXPECT_EQ(head->nameLabel()->width(), head->nameLabel()->sizeHint().width());
}

TEST_F(IMHeadViewTest, NamesInEveryScriptRender) {
  // The snapshot part is plain ASCII because it becomes part of the snapshot's name, while the
  // text can be in any script.
  struct Name {
    const char* snapshot;
    QString text;
  };
  for (const Name& n : {Name{"short", QStringLiteral("Li")}, Name{"emoji", QStringLiteral("🐱🚀🌸")},
                        Name{"arabic", QStringLiteral("مريم الأحمد")}, Name{"hebrew", QStringLiteral("דוד לוי")},
                        Name{"mixed", QStringLiteral("Chen 陳大文 مريم 🌸")}}) {
    makeHead(420, n.text);
    head->muteImageView()->show();
    settle();
    EXPECT_EQ(head->nameLabel()->text(), n.text);
    // Holds for the right-to-left names as well: their text runs the other way, but the mark still
    // comes after the label on its right.
    EXPECT_LT(inHead(head->nameLabel()).right(), inHead(head->muteImageView()).left());
    // Something is drawn where the name is.
    const QImage image = buttonstest::render(head.get(), Qt::white);
    // The frame is used directly as pixel coordinates, which relies on the rendered image having
    // one pixel per point.
    const QRect name = inHead(head->nameLabel());
    // The background fafafa has a lightness of 250 and the name's colour 03071A one of about 14,
    // so 200 separates text from background. The loops stop at the first dark pixel.
    bool inked = false;
    for (int x = name.left(); x <= name.right() && !inked; ++x)
      for (int y = name.top(); y <= name.bottom() && !inked; ++y) inked = image.pixelColor(x, y).lightness() < 200;
    EXPECT_TRUE(inked) << n.snapshot;
    EXPECT_FALSE(
        testsupport::saveSnapshot(head.get(), QStringLiteral("IMHeadView-name-%1").arg(QLatin1String(n.snapshot)))
            .isNull());
  }
}
