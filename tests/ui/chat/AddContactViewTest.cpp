// The add-contact bar: its look, its two forms (add and block on the right; for a blocked peer one
// add button in the middle), the warning never running under a shown button, even in a long
// language, and clicks reaching the button under the pointer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/IMAddContactView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Puts the bar on a page, reads the geometry, titles and colours of its label and buttons, and
// saves pictures to look at. A form is nothing but a choice of visible buttons: Page hides two and
// shows one, and the bar has to lay out the warning again in response. expectNoOverlap and
// expectTitleFits hold the rules common to both forms. The language is shared by the whole process
// and is set before a page is built.
QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

class AddContactViewTest : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  // Puts English back whatever language a test set last, so that tests run later in the same
  // process are not affected.
  void TearDown() override { BundleEx::setLanguage(QStringLiteral("en")); }
};

// The bar on a white page, as it sits above the messages.
struct Page {
  QWidget widget;
  // Owned by widget as its Qt child and deleted with it, so Page needs no destructor.
  IMAddContactView* bar;
  explicit Page(int width) {
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
    bar = new IMAddContactView(&widget);
    // No layout manages the bar; it is placed by hand and the page is given the same size.
    bar->setGeometry(0, 0, width, IMAddContactView::kBarHeight);
    widget.resize(width, IMAddContactView::kBarHeight);
  }
  void showBlockedForm() {
    bar->addButton()->hide();
    bar->blockButton()->hide();
    bar->centerAddButton()->show();
  }
};

// The warning's right edge stays left of every shown button, and no shown button overlaps another
// or leaves the bar.
void expectNoOverlap(IMAddContactView* bar) {
  const QRect label = bar->warningLabel()->geometry();
  QList<QRect> shown;
  for (CursorButton* button : {bar->addButton(), bar->blockButton(), bar->centerAddButton()}) {
    // isHidden() reads the button's own flag, so it gives the same answer whether or not the page
    // itself is on screen.
    if (button->isHidden()) continue;
    const QRect frame = button->geometry();
    // QRect::right() is left + width - 1, the last column inside, so strictly less means that not
    // even one column is shared.
    EXPECT_LT(label.right(), frame.left()) << button->text().toStdString();
    EXPECT_TRUE(bar->rect().contains(frame)) << button->text().toStdString();
    // Comparing with the buttons already seen covers each pair once.
    for (const QRect& other : shown) EXPECT_FALSE(other.intersects(frame));
    shown.append(frame);
  }
  // A warning squeezed to nothing would pass the checks above, so it must keep some width.
  EXPECT_GT(label.width(), 0);
}

// The title fits its button with room on both sides.
void expectTitleFits(const CursorButton* button) {
  // The title is optional and dereferenced below. A failed ASSERT leaves this helper only; the
  // calling test goes on.
  ASSERT_TRUE(button->attributedTitle());
  const QFontMetrics metrics(*button->attributedTitle()->font);
  // 16 spare pixels are 8 on each side of a centred title.
  EXPECT_GE(button->width(), metrics.horizontalAdvance(button->attributedTitle()->text) + 16);
}

}  // namespace

TEST_F(AddContactViewTest, TheBarIsDarkWithAWhiteWarningAndLightRoundedButtons) {
  Page page(480);
  IMAddContactView* bar = page.bar;
  // Qt may hold back resize events until a widget is shown, so the page is shown before any
  // geometry is read.
  page.widget.show();
  EXPECT_EQ(bar->view()->layer().backgroundColor, hex("8A000000"));
  // The first two of the eight digits are the alpha. Both sides of the check above go through the
  // same parser, so this one makes sure the alpha was not lost there.
  EXPECT_EQ(bar->view()->layer().backgroundColor.alpha(), 0x8A);
  EXPECT_EQ(bar->view()->geometry(), bar->rect());
  // The backing view has to follow a later resize and not just take the first size.
  bar->resize(700, 60);
  EXPECT_EQ(bar->view()->geometry(), QRect(0, 0, 700, 60));

  EXPECT_EQ(bar->warningLabel()->text(), QStringLiteral("The sender is not in your contact list"));
  EXPECT_EQ(bar->warningLabel()->palette().color(QPalette::WindowText), hex("ffffff"));

  struct Expected {
    CursorButton* button;
    const char* title;
    const char* colour;
  };
  for (const Expected& e :
       {Expected{bar->addButton(), "Add", "00D790"}, Expected{bar->blockButton(), "Block", "dc3232"},
        Expected{bar->centerAddButton(), "Add", "00D790"}}) {
    ASSERT_TRUE(e.button->attributedTitle());
    EXPECT_EQ(e.button->attributedTitle()->text, QString::fromLatin1(e.title));
    EXPECT_EQ(e.button->attributedTitle()->foregroundColor, hex(e.colour));
    EXPECT_EQ(e.button->layer().backgroundColor, hex("fafafa"));
    EXPECT_EQ(e.button->layer().cornerRadius, 8);
    EXPECT_EQ(e.button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(e.button->isCheckable());
  }
  // The form with two buttons is the one a new bar starts in.
  EXPECT_FALSE(bar->addButton()->isHidden());
  EXPECT_FALSE(bar->blockButton()->isHidden());
  EXPECT_TRUE(bar->centerAddButton()->isHidden());
}

TEST_F(AddContactViewTest, BothFormsKeepTheWarningClearOfTheButtons) {
  Page page(480);
  IMAddContactView* bar = page.bar;
  page.widget.show();

  // Add and block: block at the right margin, add to its left, both centred vertically.
  const QRect block = bar->blockButton()->geometry();
  const QRect add = bar->addButton()->geometry();
  // The + 1 turns QRect's last inner column into the outer edge: 480 - 16 = 464.
  EXPECT_EQ(block.right() + 1, 480 - 16);
  EXPECT_LT(add.right(), block.left());
  EXPECT_EQ(add.top(), (IMAddContactView::kBarHeight - IMAddContactView::kButtonHeight) / 2);
  EXPECT_EQ(block.height(), IMAddContactView::kButtonHeight);
  expectNoOverlap(bar);
  // Kept to show at the end that switching forms and back restores the very same width.
  const int warningWidthWithTwoButtons = bar->warningLabel()->width();
  testsupport::saveSnapshot(&page.widget, QStringLiteral("addcontact-bar-add-and-block"));

  // Blocked peer: one add button in the middle; the warning ends before it.
  page.showBlockedForm();
  const QRect centre = bar->centerAddButton()->geometry();
  // 240 is half of 480. One pixel of tolerance covers integer rounding, as a rectangle of even
  // width has no middle column.
  EXPECT_LE(std::abs(centre.center().x() - 240), 1);
  expectNoOverlap(bar);
  EXPECT_NE(bar->warningLabel()->width(), warningWidthWithTwoButtons);
  testsupport::saveSnapshot(&page.widget, QStringLiteral("addcontact-bar-add-only"));

  // Back to the first form: the warning gets its room back.
  bar->centerAddButton()->hide();
  bar->addButton()->show();
  bar->blockButton()->show();
  // No layout call is made here: showing and hiding the buttons has to be enough.
  EXPECT_EQ(bar->warningLabel()->width(), warningWidthWithTwoButtons);
}

TEST_F(AddContactViewTest, AClickReachesOnlyTheButtonUnderThePointer) {
  Page page(480);
  IMAddContactView* bar = page.bar;
  page.widget.show();
  QSignalSpy add(bar->addButton(), &QAbstractButton::clicked);
  QSignalSpy block(bar->blockButton(), &QAbstractButton::clicked);
  QSignalSpy centre(bar->centerAddButton(), &QAbstractButton::clicked);

  // Sent straight to the widget, so this tells that the button reacts and that its neighbour does
  // not.
  QTest::mouseClick(bar->blockButton(), Qt::LeftButton);
  EXPECT_EQ(block.count(), 1);
  EXPECT_EQ(add.count(), 0);
  QTest::mouseClick(bar->addButton(), Qt::LeftButton);
  EXPECT_EQ(add.count(), 1);

  page.showBlockedForm();
  QWidget* window = page.widget.window();
  const QPoint middle = bar->centerAddButton()->geometry().center();
  // Sent to the window at a mapped point, so Qt itself finds the widget there. A click sent to the
  // button directly would arrive even if something else lay on top of it. windowHandle() needs the
  // page to have been shown.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, bar->mapTo(window, middle));
  EXPECT_EQ(centre.count(), 1);
  EXPECT_EQ(add.count(), 1);
  EXPECT_EQ(block.count(), 1);
}

TEST_F(AddContactViewTest, LongTextsInEveryLanguageStayClearOfTheButtons) {
  struct Case {
    const char* language;
    int width;
    QString warning;  // null: the language's own text
  };
  const Case cases[] = {
      {"my", 420, QString()},
      {"vi", 360, QString()},
      {"th", 480, QString()},
      {"ja", 480, QString()},
      {"en", 480, QStringLiteral("هذا المرسل ليس ضمن جهات الاتصال الخاصة بك")},
      {"en", 480, QStringLiteral("🙈🙉🙊")},
      {"en", 480, QStringLiteral("Mixed 連絡先 ✔ שלום Привет 👋")},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Has to come before the Page, whose bar is built with the texts of the current language.
    BundleEx::setLanguage(QString::fromLatin1(c.language));
    Page page(c.width);
    IMAddContactView* bar = page.bar;
    // isNull() and not isEmpty(): null is the mark for keeping the language's own text.
    if (!c.warning.isNull()) bar->warningLabel()->setText(c.warning);
    page.widget.show();
    // The number tells the three "en" cases apart in a failure message.
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(n));
    // Text equal to the key would mean that the lookup found no translation.
    EXPECT_NE(bar->warningLabel()->text(), IMAddContactView::kWarningTextKey);
    expectNoOverlap(bar);
    // The middle button is hidden in this form; its title is checked after the switch below.
    for (CursorButton* button : {bar->addButton(), bar->blockButton()}) expectTitleFits(button);
    testsupport::saveSnapshot(&page.widget,
                              QStringLiteral("addcontact-bar-%1-%2").arg(QString::fromLatin1(c.language)).arg(n));
    page.showBlockedForm();
    expectNoOverlap(bar);
    expectTitleFits(bar->centerAddButton());
    testsupport::saveSnapshot(
        &page.widget, QStringLiteral("addcontact-bar-%1-%2-add-only").arg(QString::fromLatin1(c.language)).arg(n));
    // Also part of the picture names, so the "en" cases, numbered 4 to 6, do not overwrite one
    // another.
    ++n;
  }
}
