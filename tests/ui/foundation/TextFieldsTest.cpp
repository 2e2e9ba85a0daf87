/*
 * Drives the custom line edits, the length-limiting formatter, the clickable label and the
 * vertically centred cell through synthetic events and direct calls, without a user or a real
 * focus change. The limit is tested twice: first on the formatter alone, then installed as the
 * validator of a QLineEdit, where a refused edit must leave the field as it was and raise
 * exceedMaxLimit once. The focus tests compare the state inside a signal handler with the state
 * after the event, because the order of the two is what matters. The cell is checked both through
 * the rectangle it computes and through the pixels it paints into an image.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <limits>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/AvoidSelectAllSecureTextField.h"
#include "ui/foundation/AvoidSelectAllTextField.h"
#include "ui/foundation/CheckFocusTextField.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/DisplayNameTextFieldFormatter.h"
#include "ui/foundation/FocusEventTextField.h"
#include "ui/foundation/VerticallyCenteredTextFieldCell.h"

namespace {

const QString kGrin = QString::fromUtf8("\U0001F600");            // 2 UTF-16 units
const QString kFlag = QString::fromUtf8("\U0001F1EF\U0001F1F5");  // 4 units, one cluster
// Four people at 2 units each plus three joiners at 1 unit each make the 11.
const QString kFamily = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");  // 11
const QString kAccented = QStringLiteral("e\u0301");  // 2 units, one letter

// With `times` at zero or below the loop is skipped and the result is a null QString. The size is
// piece.size() * times, so 15 of kGrin give 30 units.
QString repeated(const QString& piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Calls the widget's focus handling directly and synchronously. The widget need not be shown or
// active, and its handler sees exactly the reason given, which is what QLineEdit uses to decide
// whether to select its text.
void focusIn(QWidget* widget, Qt::FocusReason reason) {
  QFocusEvent event(QEvent::FocusIn, reason);
  QCoreApplication::sendEvent(widget, &event);
}

// On release the set of held buttons is empty, since Qt reports the state after the event. For a
// move, `button` is passed as held, so the widget sees a drag rather than a hover.
void mouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPointF at = QPointF(5, 5)) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// A name field limited as the tag editor limits it.
struct LimitedField {
  // Must stay declared before `formatter`, whose initializer takes the address of this field.
  QLineEdit field;
  DisplayNameTextFieldFormatter* formatter = new DisplayNameTextFieldFormatter(&field);
  // Number of exceedMaxLimit signals since construction. A refused edit should add exactly one, an
  // accepted edit none.
  int exceeded = 0;

  // The maximum is set before the validator is installed, so the field is never checked against
  // the default limit. The lambda captures `this`, so the object has to stay at the address where
  // it was built.
  explicit LimitedField(qint32 maximum) {
    formatter->setMaximumLength(maximum);
    field.setValidator(formatter);
    QObject::connect(formatter, &DisplayNameTextFieldFormatter::exceedMaxLimit, [this] { ++exceeded; });
  }
};

}  // namespace

TEST(DisplayNameTextFieldFormatter, CountsUtf16UnitsAgainstTheMaximum) {
  struct Case {
    const char* name;
    qint32 maximum;
    QString text;
    bool valid;
  };
  // The cases sit on both sides of each boundary: a text whose size equals the maximum is valid
  // and one unit more is not. Zero is a real limit that admits just the empty text, whereas a
  // negative maximum switches the limit off.
  const std::vector<Case> cases = {
      {"30 letters at 30", 30, repeated(QStringLiteral("a"), 30), true},
      {"31 letters at 30", 30, repeated(QStringLiteral("a"), 31), false},
      {"15 emoji are 30 units", 30, repeated(kGrin, 15), true},
      {"16 emoji are 32 units", 30, repeated(kGrin, 16), false},
      {"a family emoji is 11 units", 10, kFamily, false},
      {"a family emoji at 11", 11, kFamily, true},
      {"empty text at 0", 0, QString(), true},
      {"one letter at 0", 0, QStringLiteral("a"), false},
      {"negative maximum imposes no limit", -1, repeated(QStringLiteral("a"), 5000), true},
      {"the default is no limit", std::numeric_limits<qint32>::max(), repeated(QStringLiteral("a"), 5000), true},
  };
  for (const Case& c : cases) {
    // A new formatter and counter for each case keep one case's signals out of the next.
    DisplayNameTextFieldFormatter formatter;
    formatter.setMaximumLength(c.maximum);
    int exceeded = 0;
    QObject::connect(&formatter, &DisplayNameTextFieldFormatter::exceedMaxLimit, [&] { ++exceeded; });
    // This call is what emits the signal, so it has to come before the check of `exceeded`.
    EXPECT_EQ(formatter.isPartialStringValid(c.text), c.valid) << c.name;
    EXPECT_EQ(exceeded, c.valid ? 0 : 1) << c.name;
  }
  // An untouched formatter reports the largest qint32, so code that sets no maximum gets no
  // practical limit.
  EXPECT_EQ(DisplayNameTextFieldFormatter().maximumLength(), std::numeric_limits<qint32>::max());
}

// The value is the plain string in both directions, so converting text to a value and back loses
// nothing. The attributed form is null, meaning that the formatter supplies no styling of its own.
TEST(DisplayNameTextFieldFormatter, ObjectValueIsTheTextItself) {
  DisplayNameTextFieldFormatter formatter;
  QVariant value;
  EXPECT_TRUE(formatter.getObjectValue(&value, QStringLiteral("Team A")));
  EXPECT_EQ(value.toString(), QStringLiteral("Team A"));
  EXPECT_EQ(formatter.stringForObjectValue(value), QStringLiteral("Team A"));
  EXPECT_TRUE(formatter.attributedStringForObjectValue(value, {}).isNull());
}

// An insert is judged by the text it would produce. 31 letters into an empty field leave it empty
// rather than filled with the first 30, which is what QLineEdit's own maxLength would do.
TEST(DisplayNameTextFieldFormatter, FieldRefusesAPasteThatWouldPassTheLimitAsAWhole) {
  LimitedField tooLong(30);
  tooLong.field.insert(repeated(QStringLiteral("a"), 31));
  EXPECT_EQ(tooLong.field.text(), QString());
  EXPECT_EQ(tooLong.exceeded, 1);

  // A second field is used so that the refusal counted above does not show up here.
  LimitedField fits(30);
  fits.field.insert(repeated(QStringLiteral("a"), 30));
  EXPECT_EQ(fits.field.text().size(), 30);
  EXPECT_EQ(fits.exceeded, 0);
}

TEST(DisplayNameTextFieldFormatter, FieldTakesFifteenEmojiAndRefusesTheSixteenth) {
  LimitedField limited(30);
  // Each emoji adds 2 units, so the fifteenth brings the text to exactly 30, which is still
  // allowed.
  for (int i = 0; i < 15; ++i) limited.field.insert(kGrin);
  EXPECT_EQ(limited.field.text(), repeated(kGrin, 15));
  EXPECT_EQ(limited.exceeded, 0);

  // Goes through the field's key handling instead of insert(), to show that typing meets the same
  // limit. The key code can be 0 because the line edit takes the characters from the event's text.
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, kGrin);
  QCoreApplication::sendEvent(&limited.field, &typed);
  EXPECT_EQ(limited.field.text(), repeated(kGrin, 15));
  EXPECT_EQ(limited.exceeded, 1);
}

TEST(DisplayNameTextFieldFormatter, ClustersCrossingTheLimitAreRefusedWholeNeverSplit) {
  // Each piece would end past the limit; a cut at the limit would leave half of it behind.
  struct Case {
    const char* name;
    QString before;
    QString piece;
  };
  // Sizes that would result at a limit of 30: 29 + 2 = 31, 28 + 4 = 32, 25 + 11 = 36 and 29 + 2 =
  // 31. In each case at least one unit of the piece would still have fitted, so a truncating field
  // would fail here.
  const std::vector<Case> cases = {
      {"emoji surrogate pair", repeated(QStringLiteral("a"), 29), kGrin},
      {"flag", repeated(QStringLiteral("a"), 28), kFlag},
      {"family emoji", repeated(QStringLiteral("a"), 25), kFamily},
      {"combining accent", repeated(QStringLiteral("a"), 29), kAccented},
  };
  for (const Case& c : cases) {
    LimitedField limited(30);
    limited.field.insert(c.before);
    limited.field.insert(c.piece);
    EXPECT_EQ(limited.field.text(), c.before) << c.name;
    // The caret must stay where it was too, or the next accepted edit would land in the wrong
    // place.
    EXPECT_EQ(limited.field.cursorPosition(), c.before.size()) << c.name;
    EXPECT_EQ(limited.exceeded, 1) << c.name;
  }
}

// The length is counted after the selection is replaced. With "bc" selected in "abcde", "xyz"
// gives 5 - 2 + 3 = 6 and is refused, while "xy" gives 5 - 2 + 2 = 5 and is taken.
TEST(DisplayNameTextFieldFormatter, RefusedEditKeepsTextAndSelection) {
  LimitedField limited(5);
  limited.field.insert(QStringLiteral("abcde"));
  limited.field.setSelection(1, 2);             // "bc"
  limited.field.insert(QStringLiteral("xyz"));  // would make 6
  EXPECT_EQ(limited.field.text(), QStringLiteral("abcde"));
  // The selection has to survive the refusal, because the next insert relies on it to replace
  // "bc".
  EXPECT_EQ(limited.field.selectedText(), QStringLiteral("bc"));
  limited.field.insert(QStringLiteral("xy"));  // 5: fits
  EXPECT_EQ(limited.field.text(), QStringLiteral("axyde"));
  EXPECT_EQ(limited.exceeded, 1);
}

// The limit binds edits, not text that the program sets. Starting from 40 units, backspace would
// leave 39 and is refused, deleting 10 leaves 30 and is taken, and one more letter would make 31
// and is refused, which gives two signals in total.
TEST(DisplayNameTextFieldFormatter, LongerTextSetInCodeStaysButEditsMustFit) {
  LimitedField limited(30);
  const QString fromServer = repeated(QStringLiteral("n"), 40);
  limited.field.setText(fromServer);
  EXPECT_EQ(limited.field.text(), fromServer);
  EXPECT_TRUE(limited.field.hasAcceptableInput());  // Enter and focus loss still finish editing
  // Setting the text does not count as a refusal, so loading a long name raises no warning.
  EXPECT_EQ(limited.exceeded, 0);

  // Shorter, yet still too long: refused.
  limited.field.backspace();
  EXPECT_EQ(limited.field.text(), fromServer);
  EXPECT_EQ(limited.exceeded, 1);

  // Down to the maximum in one edit: taken; from then on the limit holds.
  limited.field.setSelection(0, 10);
  limited.field.del();
  EXPECT_EQ(limited.field.text().size(), 30);
  limited.field.insert(QStringLiteral("x"));
  EXPECT_EQ(limited.field.text().size(), 30);
  EXPECT_EQ(limited.exceeded, 2);
}

namespace {

// Emitted before the field's own focus handling: on Tab focus that handling selects the text.
template <typename Field, typename Signal>
void expectToldBeforeFocusHandling(Signal signal) {
  Field field;
  field.setText(QStringLiteral("abc"));
  int told = 0;
  // Starts as true so that a handler that never ran cannot pass the check for false below.
  bool selectedWhenTold = true;
  // The selection is sampled inside the handler because afterwards the field is selected either
  // way and the order could no longer be seen.
  QObject::connect(&field, signal, [&](Field* sender) {
    EXPECT_EQ(sender, &field);
    selectedWhenTold = sender->hasSelectedText();
    ++told;
  });
  focusIn(&field, Qt::TabFocusReason);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(selectedWhenTold);
  // Proves that the field's own Tab handling did run after the signal. Without it, the false value
  // above could simply mean that nothing ever selects the text.
  EXPECT_TRUE(field.hasSelectedText());
}

}  // namespace

// Both classes promise the same order through differently named signals, so a listener on either
// can still act on the field before its selection changes.
TEST(FocusTextFields, TellTheirListenerBeforeTakingFocus) {
  expectToldBeforeFocusHandling<CheckFocusTextField>(&CheckFocusTextField::checkFocusTextFieldStartBecome);
  expectToldBeforeFocusHandling<FocusEventTextField>(&FocusEventTextField::focusEventTextFieldStartBecome);
}

namespace {

// Runs for any field type with the QLineEdit interface. A new field per reason keeps the caret and
// selection of one pass from affecting the next.
template <typename Field>
void expectCaretAfterTextWithoutSelection() {
  // These are the reasons for which a QLineEdit selects its whole text when it gains focus.
  for (Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ShortcutFocusReason}) {
    Field field;
    field.setText(QStringLiteral("abc"));
    // setText leaves the caret at the end, position 3. Moving it to 1 first makes the later 3
    // prove that focus moved it.
    field.setCursorPosition(1);
    focusIn(&field, reason);
    EXPECT_FALSE(field.hasSelectedText()) << reason;
    EXPECT_EQ(field.cursorPosition(), 3) << reason;
  }
  // Focus that selects nothing leaves the caret where it was.
  Field field;
  // The counterpart with a reason that selects nothing: here moving the caret to the end would
  // lose the user's place.
  field.setText(QStringLiteral("abc"));
  field.setCursorPosition(1);
  focusIn(&field, Qt::OtherFocusReason);
  EXPECT_FALSE(field.hasSelectedText());
  EXPECT_EQ(field.cursorPosition(), 1);
}

}  // namespace

TEST(AvoidSelectAllTextFields, FocusPutsTheCaretAfterTheTextInsteadOfSelectingIt) {
  // The plain field selects everything on Tab focus, which these fields undo.
  QLineEdit plain;
  plain.setText(QStringLiteral("abc"));
  focusIn(&plain, Qt::TabFocusReason);
  // An ASSERT, since the checks that follow prove nothing unless the plain field really selects on
  // Tab.
  ASSERT_EQ(plain.selectedText(), QStringLiteral("abc"));

  expectCaretAfterTextWithoutSelection<AvoidSelectAllTextField>();
  expectCaretAfterTextWithoutSelection<AvoidSelectAllSecureTextField>();
  // The secure variant must hide its text from construction on, without its owner setting the echo
  // mode.
  EXPECT_EQ(AvoidSelectAllSecureTextField().echoMode(), QLineEdit::Password);
}

TEST(TextFields, Snapshots) {
  const QString placeholder = foundation::localized(QStringLiteral("setting_tittle"));
  // The empty shot is taken before any text is set, since the placeholder is drawn only while the
  // field is empty. The sample text mixes letters, an emoji and a flag to show font fallback and
  // line height.
  auto shoot = [&](QLineEdit* field, const QString& name) {
    field->resize(220, 28);
    field->setPlaceholderText(placeholder);
    EXPECT_FALSE(testsupport::saveSnapshot(field, name + QStringLiteral("-empty")).isNull());
    field->setText(QStringLiteral("Team A ") + kGrin + kFlag);
    EXPECT_FALSE(testsupport::saveSnapshot(field, name + QStringLiteral("-filled")).isNull());
  };
  CheckFocusTextField check;
  shoot(&check, QStringLiteral("CheckFocusTextField"));
  FocusEventTextField search;
  shoot(&search, QStringLiteral("FocusEventTextField"));
  AvoidSelectAllTextField avoid;
  shoot(&avoid, QStringLiteral("AvoidSelectAllTextField"));
  AvoidSelectAllSecureTextField secure;
  shoot(&secure, QStringLiteral("AvoidSelectAllSecureTextField"));

  // Handled apart from the others because `shoot` takes a QLineEdit and relies on a placeholder.
  ClickableTextField link;
  link.setText(placeholder);
  link.resize(160, 24);
  EXPECT_FALSE(testsupport::saveSnapshot(&link, QStringLiteral("ClickableTextField")).isNull());
}

TEST(ClickableTextField, LeftPressSendsTheActionAndShowsAPointingHand) {
  ClickableTextField link;
  link.setText(QStringLiteral("open"));
  // Makes the text selectable, so a press passed on to the default mouse handling would start a
  // selection on the drag below. Without this flag the check for no selection would pass
  // trivially.
  link.setTextInteractionFlags(Qt::TextSelectableByMouse);
  link.resize(100, 24);
  EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);

  int clicks = 0;
  QObject::connect(&link, &ClickableTextField::clicked, [&] { ++clicks; });
  mouse(&link, QEvent::MouseButtonPress, Qt::LeftButton);
  mouse(&link, QEvent::MouseMove, Qt::LeftButton, QPointF(60, 5));
  mouse(&link, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(60, 5));
  // The press alone counts: neither the move nor the release at another point adds a click or
  // cancels it.
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(link.hasSelectedText());

  // A double click is a second press.
  mouse(&link, QEvent::MouseButtonDblClick, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);

  // Other buttons must not trigger the action, so the count stays at 2.
  mouse(&link, QEvent::MouseButtonPress, Qt::RightButton);
  EXPECT_EQ(clicks, 2);
}

namespace {

// Rows of the image holding any pixel that differs from the background.
std::pair<int, int> inkRows(const QImage& image, QRgb background) {
  // Both stay -1 when the image holds nothing but background, so callers test `first` before using
  // the range.
  int first = -1;
  int last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) {
        if (first < 0) first = y;
        last = y;
        // One differing pixel is enough to count the row, so the rest of it is skipped.
        break;
      }
  return {first, last};
}

// Paints the cell over black at its current size. Black serves as the background for inkRows and
// keeps both red and white text distinguishable.
QImage render(VerticallyCenteredTextFieldCell& cell) {
  QImage image(cell.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  cell.drawInteriorWithFrame(QRectF(cell.rect()), painter);
  return image;
}

}  // namespace

TEST(VerticallyCenteredTextFieldCell, TitleRectSitsInTheVerticalMiddle) {
  VerticallyCenteredTextFieldCell cell;
  QFont font = cell.font();
  font.setPixelSize(14);
  cell.setFont(font);
  cell.setText(QStringLiteral("Line"));
  // Rounded up because laid-out text takes whole pixels. The comparison below still allows one
  // pixel of difference.
  const double lineHeight = std::ceil(QFontMetricsF(font).height());

  // The bounds start at 10 to catch code that forgets their offset. With a text height of 16, the
  // top would be 10 + (100 - 16) / 2 = 52.
  const QRectF centred = cell.titleRectForBounds(QRectF(0, 10, 200, 100));
  EXPECT_NEAR(centred.height(), lineHeight, 1.0);
  EXPECT_DOUBLE_EQ(centred.top(), 10 + (100 - centred.height()) / 2);
  EXPECT_DOUBLE_EQ(centred.width(), 200);

  // Taller than the bounds: left as it was.
  cell.setText(repeated(QStringLiteral("word "), 80));
  // Eighty words wrap to far more than 30 pixels at this width. Centring would give a negative
  // offset and push the first line above the bounds, so the bounds come back unchanged.
  EXPECT_EQ(cell.titleRectForBounds(QRectF(0, 10, 200, 30)), QRectF(0, 10, 200, 30));

  // No text: no height, in the middle.
  cell.setText(QString());
  // With zero height the formula gives 0 + (100 - 0) / 2 = 50.
  EXPECT_EQ(cell.titleRectForBounds(QRectF(0, 0, 200, 100)), QRectF(0, 50, 200, 0));

  // Horizontal margins narrow the rectangle: it starts at 4 and is 200 - 4 - 6 = 190 wide.
  cell.setContentsMargins(4, 0, 6, 0);
  cell.setText(QStringLiteral("Line"));
  EXPECT_DOUBLE_EQ(cell.titleRectForBounds(QRectF(0, 0, 200, 100)).left(), 4);
  EXPECT_DOUBLE_EQ(cell.titleRectForBounds(QRectF(0, 0, 200, 100)).width(), 190);
}

TEST(VerticallyCenteredTextFieldCell, DrawsCentredTopAlignedWhenTallAndWhiteWhenEmphasized) {
  VerticallyCenteredTextFieldCell cell;
  QFont font = cell.font();
  font.setPixelSize(14);
  cell.setFont(font);
  QPalette palette = cell.palette();
  // Red is set as the text colour so that the cell's own colour can be told from the white of the
  // emphasized state.
  palette.setColor(cell.foregroundRole(), QColor(255, 0, 0));
  cell.setPalette(palette);
  cell.setText(QStringLiteral("Hg"));
  cell.resize(120, 100);

  const QImage centred = render(cell);
  const auto [top, bottom] = inkRows(centred, qRgb(0, 0, 0));
  // Stops here if nothing was painted, since a range of -1 would make the checks below
  // meaningless.
  ASSERT_GE(top, 0);
  const QRectF title = cell.titleRectForBounds(QRectF(cell.rect()));
  EXPECT_GE(top, title.top() - 1);
  EXPECT_LE(bottom, title.bottom() + 1);
  // The cell is 100 high, so its middle is 50. The tolerance is needed because the ink of "Hg"
  // does not fill its line evenly above and below.
  EXPECT_NEAR((top + bottom) / 2.0, 50, 6);

  bool red = false;
  // Looks for a single strongly red pixel, since antialiased glyph edges blend into the black and
  // are darker.
  for (int x = 0; x < centred.width() && !red; ++x)
    for (int y = top; y <= bottom && !red; ++y)
      red = qRed(centred.pixel(x, y)) > 200 && qGreen(centred.pixel(x, y)) < 60;
  EXPECT_TRUE(red);

  // Highlighted on an emphasized background: white; either alone keeps the text colour.
  auto hasWhite = [](const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200 && qBlue(image.pixel(x, y)) > 200)
          return true;
    return false;
  };
  // Steps through highlighted alone, highlighted with emphasis, and emphasis alone. Only the pair
  // turns the text white.
  cell.setHighlighted(true);
  EXPECT_FALSE(hasWhite(render(cell)));
  cell.setBackgroundStyle(VerticallyCenteredTextFieldCell::BackgroundStyle::Emphasized);
  EXPECT_TRUE(hasWhite(render(cell)));
  cell.setHighlighted(false);
  EXPECT_FALSE(hasWhite(render(cell)));

  // Taller text starts at the top and stops at the last line that fits.
  cell.setText(repeated(QStringLiteral("word "), 80));
  cell.resize(120, 50);
  const auto [tallTop, tallBottom] = inkRows(render(cell), qRgb(0, 0, 0));
  // Ink starts a little below the line's top because of the font's ascent, so half a line is
  // allowed.
  EXPECT_LE(tallTop, QFontMetricsF(font).height() / 2);
  const int lineHeight = qCeil(QFontMetricsF(font).height());
  // The integer division counts the whole lines that fit. With a line height of 17, 50 / 17 is 2,
  // so the last ink row must lie below 2 * 17 + 1 = 35 and no third line may appear cut off.
  EXPECT_LT(tallBottom, (50 / lineHeight) * lineHeight + 1);

  // The emphasized style is still set from the steps above, so it is reset to give the snapshot
  // the ordinary look.
  cell.setHighlighted(false);
  cell.setBackgroundStyle(VerticallyCenteredTextFieldCell::BackgroundStyle::Normal);
  cell.setText(QStringLiteral("Centred"));
  cell.resize(160, 60);
  EXPECT_FALSE(testsupport::saveSnapshot(&cell, QStringLiteral("VerticallyCenteredTextFieldCell")).isNull());
}
