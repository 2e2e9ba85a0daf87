// The one-line input dialog: OK, Return, Cancel and Esc each call the right completion with the
// typed text unchanged and close the window that holds the dialog; OK with an empty field is a
// Cancel, so that a host waiting for a completion is never left with a closed window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/InputTextViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// The dialog in the custom-title window the chat view uses, with what its completions reported.
struct Host {
  // A QPointer turns null by itself when the window is destroyed, so the destructor and the checks
  // can tell a live window from a deleted one.
  QPointer<CustomTittleWindowController> window = new CustomTittleWindowController(QString());
  // Belongs to the window once setContentViewController has taken it, and dies with it; Host
  // therefore never deletes it.
  InputTextViewController* dialog = new InputTextViewController;
  // Empty means that the success completion was not called, which differs from a call with an
  // empty string.
  std::optional<QString> success;
  int successCalls = 0;
  int giveupCalls = 0;

  // Both completions capture this and write into the members, so a Host must stay where it was
  // built and not be copied or moved.
  Host() {
    dialog->setTopTitle(QStringLiteral("Reply to the bot"));
    dialog->setSuccessCallback([this](const QString& text) {
      success = text;
      ++successCalls;
    });
    dialog->setGiveupCallback([this] { ++giveupCalls; });
    window->setContentViewController(dialog);
    window->setMinimumSize(500, 662);
    window->show();
    dialog->inputTextField()->setFocus();
  }
  // Deleting a QPointer that has become null does nothing, so this also holds if the window is
  // already gone.
  ~Host() { delete window; }
};

// The language is shared by the whole process. It is set before each test because the button texts
// are compared in English, and again afterwards because the rendering test leaves another one
// behind.
class InputTextTest : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  void TearDown() override { BundleEx::setLanguage(QStringLiteral("en")); }
};

}  // namespace

TEST_F(InputTextTest, EachWayOutCallsOnlyItsCompletionAndClosesTheWindow) {
  enum class Way { OKButton, Return, CancelButton, Escape };
  struct Case {
    const char* name;
    QString typed;
    Way way;
    // For three spaces this holds the three spaces: only a truly empty field turns OK into a
    // giveup, and nothing is trimmed.
    std::optional<QString> success;  // what the success completion got, if it was called
    bool giveup;
    bool closes;
  };
  const QString spaces = QStringLiteral("   ");
  // Spaces at both ends and an emoji, which takes two UTF-16 units, show up any trimming or
  // cutting on the way to the completion.
  const QString text = QStringLiteral("  yes, book it 👍 ");
  const Case cases[] = {
      {"ok with text", text, Way::OKButton, text, false, true},
      {"return with text", text, Way::Return, text, false, true},
      {"ok with spaces only", spaces, Way::OKButton, spaces, false, true},
      {"ok with nothing", QString(), Way::OKButton, std::nullopt, true, true},
      {"return with nothing", QString(), Way::Return, std::nullopt, true, true},
      {"cancel with text", text, Way::CancelButton, std::nullopt, true, true},
      {"cancel with nothing", QString(), Way::CancelButton, std::nullopt, true, true},
      {"esc with text", text, Way::Escape, std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    // The spy has to exist before the press, since it counts only the signals sent after its
    // creation.
    QSignalSpy closed(host.window.data(), &CustomTittleWindowController::didCloseWindow);
    QLineEdit* field = host.dialog->inputTextField();
    field->insert(c.typed);  // key clicks cannot type emoji
    // Makes sure that the field itself took the text unaltered, so that a later mismatch can only
    // come from the dialog.
    ASSERT_EQ(field->text(), c.typed);
    switch (c.way) {
      case Way::OKButton:
        QTest::mouseClick(host.dialog->rightButton(), Qt::LeftButton);
        break;
      case Way::Return:
        // Return and Esc are sent to the field, which has the focus in real use, so their way from
        // the field to the dialog is tested too.
        QTest::keyClick(field, Qt::Key_Return);
        break;
      case Way::CancelButton:
        QTest::mouseClick(host.dialog->leftButton(), Qt::LeftButton);
        break;
      case Way::Escape:
        QTest::keyClick(field, Qt::Key_Escape);
        break;
    }
    // An empty optional equals only another empty one, so a cancel that also reported text fails
    // here, and the counts below catch a completion called twice.
    EXPECT_EQ(host.success, c.success);
    EXPECT_EQ(host.successCalls, c.success ? 1 : 0);
    EXPECT_EQ(host.giveupCalls, c.giveup ? 1 : 0);
    // The window is read after it closed, so closing must hide it and not destroy it on the spot.
    EXPECT_EQ(host.window->isVisible(), !c.closes);
    EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
  }
}

// Neither completion is set here. The typed "hi" makes OK take the success path, while the second
// round takes the giveup path.
TEST_F(InputTextTest, WithoutCompletionsTheButtonsStillCloseTheWindow) {
  for (bool ok : {true, false}) {
    // The braces matter: with round brackets this line would declare a function. The window lives
    // on the stack, the dialog on the heap because the window deletes its content.
    CustomTittleWindowController window{QString()};
    auto* dialog = new InputTextViewController;
    window.setContentViewController(dialog);
    window.show();
    QTest::keyClicks(dialog->inputTextField(), QStringLiteral("hi"));
    QTest::mouseClick(ok ? dialog->rightButton() : dialog->leftButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible()) << ok;
  }
}

TEST_F(InputTextTest, ACompletionThatDestroysTheWindowEndsThePress) {
  // The chat view drops its window from the completions; the dialog must not touch itself after.
  for (bool ok : {true, false}) {
    // The completions capture this variable by reference, so their delete clears the very pointer
    // that is checked below.
    QPointer<CustomTittleWindowController> window = new CustomTittleWindowController(QString());
    auto* dialog = new InputTextViewController;
    // The plain dialog pointer dangles once the completion has run; this one can still be asked.
    QPointer<InputTextViewController> watched(dialog);
    dialog->setSuccessCallback([&window](const QString&) { delete window; });
    dialog->setGiveupCallback([&window] { delete window; });
    window->setContentViewController(dialog);
    window->show();
    QTest::keyClicks(dialog->inputTextField(), QStringLiteral("ok"));
    // Calling the handlers directly means that the dialog is destroyed inside its own method, with
    // no mouse event of a button still in progress.
    if (ok)
      dialog->onRightButton();
    else
      dialog->onLeftButton();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(watched.isNull());
  }
}

// The label must follow the title in both orders, and the getter must agree with the label after
// the change.
TEST_F(InputTextTest, TheTitleShowsWhetherSetBeforeOrAfterTheDialogIsShown) {
  InputTextViewController dialog;
  dialog.setTopTitle(QStringLiteral("Your order number"));
  dialog.show();
  EXPECT_EQ(dialog.topLabel()->text(), QStringLiteral("Your order number"));
  dialog.setTopTitle(QStringLiteral("Ваш номер"));
  EXPECT_EQ(dialog.topLabel()->text(), QStringLiteral("Ваш номер"));
  EXPECT_EQ(dialog.topTitle(), QStringLiteral("Ваш номер"));
}

TEST_F(InputTextTest, TheDialogHasItsFontsColoursAndButtons) {
  InputTextViewController dialog;
  EXPECT_EQ(dialog.palette().color(QPalette::Window), hex("fafafa"));
  // Without this flag a child widget does not paint its own window colour, and the palette entry
  // above would have no visible effect.
  EXPECT_TRUE(dialog.autoFillBackground());
  EXPECT_EQ(dialog.topLabel()->font().pixelSize(), 20);
  EXPECT_EQ(dialog.inputTextField()->font().pixelSize(), 16);
  EXPECT_FALSE(dialog.inputTextField()->hasFrame());
  EXPECT_EQ(dialog.contentView()->layer().borderWidth, 1);
  EXPECT_EQ(dialog.contentView()->layer().borderColor, hex("33000000"));
  EXPECT_EQ(dialog.contentView()->layer().cornerRadius, 2);

  CursorButton* ok = dialog.rightButton();
  // A fatal check, because the next lines dereference the title.
  ASSERT_TRUE(ok->attributedTitle());
  EXPECT_EQ(ok->attributedTitle()->text, QStringLiteral("OK"));
  EXPECT_EQ(ok->attributedTitle()->foregroundColor, hex("ffffff"));
  EXPECT_EQ(ok->layer().backgroundColor, hex("00D790"));
  EXPECT_EQ(ok->layer().cornerRadius, 8);
  EXPECT_EQ(ok->colorArray(), StyleUtil::getGradientColorArray());
  ASSERT_TRUE(ok->existingLabel());
  EXPECT_EQ(ok->existingLabel()->text(), QStringLiteral("OK"));

  CursorButton* cancel = dialog.leftButton();
  ASSERT_TRUE(cancel->attributedTitle());
  EXPECT_EQ(cancel->attributedTitle()->text, QStringLiteral("Cancel"));
  EXPECT_EQ(cancel->attributedTitle()->foregroundColor, hex("ffffff"));
  EXPECT_EQ(cancel->layer().backgroundColor, hex("B4B8CC"));
  EXPECT_EQ(cancel->layer().cornerRadius, 8);
  // Only OK has gradient colours; Cancel keeps its plain background.
  EXPECT_FALSE(cancel->colorArray());
  for (CursorButton* button : {ok, cancel}) EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(InputTextTest, RenderingsInSeveralLanguagesAndScripts) {
  struct Case {
    const char* language;
    QString title;
    QString typed;
  };
  const Case cases[] = {
      {"en", QStringLiteral("Enter your booking code"), QStringLiteral("AB-1234")},
      {"my", QStringLiteral("သင်၏ ဘွတ်ကင်ကုဒ်ကို ထည့်ပါ"), QStringLiteral("မင်္ဂလာပါ")},
      {"ja", QStringLiteral("予約コードを入力してください"), QStringLiteral("🎉🎂🥳")},
      {"en", QStringLiteral("أدخل رمز الحجز الخاص بك"), QStringLiteral("שלום עולם")},
      {"en", QStringLiteral("Please tell us which of the delivery windows next week suits you best and why"),
       QStringLiteral("Mixed 注文 ✔ مرحبا Привет 👋 and a very long reply that runs past the field's edge")},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Set before Host builds the dialog, so that its button texts are looked up in this language
    // from the start.
    BundleEx::setLanguage(QString::fromLatin1(c.language));
    Host host;
    host.dialog->setTopTitle(c.title);
    host.dialog->inputTextField()->insert(c.typed);
    // A title equal to its key would mean that the lookup found no text for this language.
    EXPECT_NE(host.dialog->leftButton()->attributedTitle()->text, InputTextViewController::kCancelTextKey);
    // Three rows share "en", so the running number keeps the names apart: inputtext-en-0,
    // inputtext-my-1, inputtext-ja-2, inputtext-en-3, inputtext-en-4.
    testsupport::saveSnapshot(host.window,
                              QStringLiteral("inputtext-%1-%2").arg(QString::fromLatin1(c.language)).arg(n++));
  }
}
