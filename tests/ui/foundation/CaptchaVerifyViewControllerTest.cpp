// The captcha view: its look, the picture stretched over its area, and which of Done, Return,
// Escape and Cancel report what.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CaptchaVerifyViewController.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Works the captcha view through its field and buttons and checks what it reports to its host. The
// Captcha helper shows the view, stores each reported text, counts the cancels and verifies that
// the view passes itself along with the signal. Text goes out unchanged and only when there is
// some, Escape merely clears the field, and closing is left to the host.
QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// A captcha-like picture: left half red, right half blue, with a few letters.
QImage captchaPicture(QSize size = QSize(100, 40)) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QPainter painter(&image);
  // The blue part takes whatever remains after the integer division, so an odd width is covered
  // too: 5 columns become 2 red and 3 blue.
  painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
  painter.setPen(Qt::white);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("x7Kp"));
  return image;
}

// The view on screen with everything it reports.
struct Captcha {
  CaptchaVerifyViewController view;
  QList<QString> done;
  int cancelled = 0;

  // The lambdas write to this object's own members, so it has to stay where it was built for as
  // long as the view can emit.
  Captcha() {
    QObject::connect(&view, &CaptchaVerifyViewController::captchaVerifyVCDoneActionWithVc,
                     [this](CaptchaVerifyViewController* vc, const QString& text) {
                       EXPECT_EQ(vc, &view);
                       done.append(text);
                     });
    QObject::connect(&view, &CaptchaVerifyViewController::captchaVerifyVCCancelActionWithVc,
                     [this](CaptchaVerifyViewController* vc) {
                       EXPECT_EQ(vc, &view);
                       ++cancelled;
                     });
    // Nothing outside gives the view a size here, so it takes its own hint before it is shown.
    view.resize(view.sizeHint());
    view.show();
  }
  QLineEdit* field() const { return view.inputTextField(); }
};

}  // namespace

TEST(CaptchaVerifyViewControllerTest, LooksAsDesignedAndStretchesThePicture) {
  Captcha captcha;
  CaptchaVerifyViewController& view = captcha.view;
  EXPECT_EQ(view.palette().color(QPalette::Window), hex("fafafa"));
  EXPECT_TRUE(view.autoFillBackground());
  // Only the outer view fills its background. The two inner areas leave it visible behind them.
  EXPECT_FALSE(view.topContentView()->autoFillBackground());
  EXPECT_FALSE(view.bottomView()->autoFillBackground());

  const foundation::ViewLayer& box = view.inputContentView()->layer();
  EXPECT_EQ(box.backgroundColor, hex("fafafa"));
  EXPECT_EQ(box.cornerRadius, 12);
  EXPECT_EQ(box.borderColor, hex("e6e9f2"));
  EXPECT_EQ(box.borderWidth, 1);

  // Style 1 is the bordered look and style 2 the gradient one.
  EXPECT_EQ(view.cancelButton()->style(), 1);
  EXPECT_EQ(view.cancelButton()->title(), foundation::localized(QStringLiteral("btn_cancel")));
  EXPECT_EQ(view.doneButton()->style(), 2);
  EXPECT_EQ(view.doneButton()->title(), foundation::localized(QStringLiteral("btn_done")));
  EXPECT_NE(view.doneButton()->title(), QStringLiteral("btn_done"));  // the table has the key

  // Derived from the app's setting, so the checks follow a changed font size: a setting of 14
  // would ask for 11 pixels.
  const int fontSize = InAppSettingManager::getAppFontSize() - 3;
  EXPECT_EQ(view.tipLabel()->text(), foundation::localized(QStringLiteral("Please enter the above text")));
  EXPECT_EQ(view.tipLabel()->font().pixelSize(), fontSize);
  EXPECT_EQ(view.tipLabel()->palette().color(QPalette::WindowText), hex("03071a"));
  EXPECT_EQ(captcha.field()->font().pixelSize(), fontSize);
  EXPECT_EQ(captcha.field()->palette().color(QPalette::Text), hex("03071a"));
  EXPECT_FALSE(captcha.field()->hasFrame());

  // A picture of another shape fills the whole area: both halves reach the corners.
  view.setupImageWithImage(captchaPicture(QSize(60, 60)));
  foundation::ImageView* imageView = view.captchaImageView();
  EXPECT_EQ(imageView->imageScaling(), foundation::ImageView::Scaling::AxesIndependently);
  const QImage drawn = buttonstest::render(imageView, Qt::green);
  // Pixels count from zero, so the last column is width - 1; reading at the width itself would
  // fall outside the image.
  const int right = drawn.width() - 1;
  const int bottom = drawn.height() - 1;
  EXPECT_COLOR_NEAR(drawn.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_COLOR_NEAR(drawn.pixelColor(0, bottom), QColor(Qt::red));
  EXPECT_COLOR_NEAR(drawn.pixelColor(right, 0), QColor(Qt::blue));
  EXPECT_COLOR_NEAR(drawn.pixelColor(right, bottom), QColor(Qt::blue));

  // This replaces the square picture with one of 100 by 40, and the typed text puts the field in
  // its filled state for the snapshot.
  view.setupImageWithImage(captchaPicture());
  QTest::keyClicks(captcha.field(), QStringLiteral("x7K"));
  EXPECT_FALSE(testsupport::saveSnapshot(&view, QStringLiteral("CaptchaVerifyViewController")).isNull());
}

// Each way of confirming gets a view of its own. The list must then hold exactly one text, so a
// key press that triggered the report twice would show up as a second entry.
TEST(CaptchaVerifyViewControllerTest, DoneReportsTheTextAsTypedOnce) {
  enum class Press { DoneButton, Return, Enter };
  for (const Press press : {Press::DoneButton, Press::Return, Press::Enter}) {
    SCOPED_TRACE(static_cast<int>(press));
    Captcha captcha;
    QTest::keyClicks(captcha.field(), QStringLiteral(" x7 Kp "));
    switch (press) {
      case Press::DoneButton:
        QTest::mouseClick(captcha.view.doneButton(), Qt::LeftButton);
        break;
      case Press::Return:
        QTest::keyClick(captcha.field(), Qt::Key_Return);
        break;
      case Press::Enter:
        // Qt has a separate key code for the keypad's Enter, so the Return case does not cover it.
        QTest::keyClick(captcha.field(), Qt::Key_Enter, Qt::KeypadModifier);
        break;
    }
    EXPECT_EQ(captcha.done, QList<QString>{QStringLiteral(" x7 Kp ")});  // not trimmed
    EXPECT_EQ(captcha.cancelled, 0);
    // The view never closes itself; the host does.
    EXPECT_TRUE(captcha.view.isVisible());
  }
}

// What counts is the text at the moment of the press, not whether anything was ever typed. An
// empty field is not taken for a cancel either, so both records stay untouched.
TEST(CaptchaVerifyViewControllerTest, EmptyTextIsNotReported) {
  Captcha captcha;
  QTest::mouseClick(captcha.view.doneButton(), Qt::LeftButton);
  QTest::keyClick(captcha.field(), Qt::Key_Return);
  EXPECT_TRUE(captcha.done.isEmpty());

  // Typed and erased again is empty too.
  QTest::keyClicks(captcha.field(), QStringLiteral("ab"));
  // One Backspace for each of the two letters leaves the field with nothing in it.
  QTest::keyClick(captcha.field(), Qt::Key_Backspace);
  QTest::keyClick(captcha.field(), Qt::Key_Backspace);
  QTest::keyClick(captcha.field(), Qt::Key_Return);
  EXPECT_TRUE(captcha.done.isEmpty());
  EXPECT_EQ(captcha.cancelled, 0);
}

// Escape could easily be taken for Cancel. Here it acts on the field alone: neither signal is sent
// and the view stays open.
TEST(CaptchaVerifyViewControllerTest, EscapeEmptiesTheFieldAndReportsNothing) {
  Captcha captcha;
  QTest::keyClicks(captcha.field(), QStringLiteral("x7Kp"));
  QTest::keyClick(captcha.field(), Qt::Key_Escape);
  // In Qt a null QString equals an empty one, so the check does not depend on which of the two the
  // field returns.
  EXPECT_EQ(captcha.field()->text(), QString());
  EXPECT_TRUE(captcha.done.isEmpty());
  EXPECT_EQ(captcha.cancelled, 0);
  EXPECT_TRUE(captcha.view.isVisible());

  // Typing goes on in the same field.
  QTest::keyClicks(captcha.field(), QStringLiteral("ab"));
  QTest::keyClick(captcha.field(), Qt::Key_Return);
  // Only the new letters may arrive. A text such as "x7Kpab" would mean that Escape had not really
  // emptied the field.
  EXPECT_EQ(captcha.done, QList<QString>{QStringLiteral("ab")});
}

// The text is typed first so that there is something to report; the empty list then shows that
// Cancel discards it.
TEST(CaptchaVerifyViewControllerTest, CancelReportsOnlyCancel) {
  Captcha captcha;
  QTest::keyClicks(captcha.field(), QStringLiteral("x7Kp"));
  QTest::mouseClick(captcha.view.cancelButton(), Qt::LeftButton);
  EXPECT_EQ(captcha.cancelled, 1);
  EXPECT_TRUE(captcha.done.isEmpty());
}
