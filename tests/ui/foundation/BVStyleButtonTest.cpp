// The styled button: the three looks, their switching with hover, selection and enabling, the
// title colours and the layer's corners and border.
#include <gtest/gtest.h>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/StyleUtil.h"

using buttonstest::render;

namespace {

// Checks the styled button both by reading its settings back and by rendering it and sampling
// pixels. makeButton() prepares a shown button, enterState() then moves it through selection,
// enabling and synthetic pointer events, and stateName() labels traces and snapshots. Style 0 is
// solid red, 1 is bordered with a clear background and 2 is a gradient; the other numbers tried
// here have no look of their own. The background follows the state as it changes, while the
// bordered title's colour is settled when the style is set up.
QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// The order matters: setEnabled() has to come before setupStyle(), because the bordered title
// takes its colour from the enabled state at that moment. Pixel reads further down rely on the
// size of 160 by 40, for example (159, 39) as the bottom-right corner. The button has no parent,
// so the returned pointer is its only owner.
std::unique_ptr<BVStyleButton> makeButton(qint64 style, bool enabled = true) {
  auto button = std::make_unique<BVStyleButton>();
  button->resize(160, 40);
  button->initialize();
  button->setEnabled(enabled);
  button->setupStyle(style, QStringLiteral("Confirm"));
  button->show();
  return button;
}

// A button that is merely constructed still has square corners. The rounding comes from
// initialize(), which is why makeButton() calls it before anything is drawn.
TEST(BVStyleButtonTest, InitializeRoundsTheLayer) {
  BVStyleButton plain;
  EXPECT_EQ(plain.layer().cornerRadius, 0);
  BVStyleButton button;
  button.initialize();
  EXPECT_EQ(button.layer().cornerRadius, 8);
  EXPECT_TRUE(button.trackingArea());
}

TEST(BVStyleButtonTest, SetupStyleSettings) {
  auto red = makeButton(0);
  EXPECT_EQ(red->style(), 0);
  EXPECT_EQ(red->hoverColor(), hex("D91616"));
  EXPECT_EQ(red->unHoverColor(), hex("FF0000"));
  EXPECT_EQ(red->disableColor(), hex("FF8080"));
  EXPECT_EQ(red->layer().backgroundColor, hex("FF0000"));
  EXPECT_EQ(red->layer().borderWidth, 0);
  EXPECT_FALSE(red->colorArray().has_value());
  // The solid look comes without a title label, so code that reads existingLabel() has to allow
  // for null.
  EXPECT_EQ(red->existingLabel(), nullptr);

  auto bordered = makeButton(1);
  EXPECT_EQ(bordered->hoverColor(), hex("E6E9F2"));
  // Clear and unset are different things: this colour is valid with alpha 0, so a leave paints a
  // clear background. An invalid QColor means that the state has no colour at all.
  EXPECT_TRUE(bordered->unHoverColor().isValid());
  EXPECT_EQ(bordered->unHoverColor().alpha(), 0);
  EXPECT_EQ(bordered->disableColor(), hex("8D92A6"));
  EXPECT_EQ(bordered->layer().borderWidth, 1);
  EXPECT_EQ(bordered->layer().borderColor, hex("B4B8CC"));
  EXPECT_EQ(bordered->layer().backgroundColor.alpha(), 0);  // background left as it was

  auto gradient = makeButton(2);
  EXPECT_EQ(gradient->hoverColors(), StyleUtil::getGradientHoverColorArray());
  EXPECT_EQ(gradient->unHoverColors(), StyleUtil::getGradientColorArray());
  EXPECT_EQ(gradient->colorArray(), StyleUtil::getGradientColorArray());
  EXPECT_EQ(gradient->disableColor(), hex("8D92A6"));
  // The gradient keeps its hover look in hoverColors(), and the single hover colour remains unset.
  EXPECT_FALSE(gradient->hoverColor().isValid());
  ASSERT_NE(gradient->existingLabel(), nullptr);
  EXPECT_EQ(gradient->existingLabel()->text(), QStringLiteral("Confirm"));
}

// Each known style comes first because each leaves something else to clear: 0 its solid colours, 1
// a border, 2 a gradient and a label. Both -1 and 3, the numbers just outside the known range,
// must reset all of it.
TEST(BVStyleButtonTest, OtherStylesClearEverything) {
  for (qint64 other : {qint64(3), qint64(-1)}) {
    for (qint64 previous : {0, 1, 2}) {
      auto button = makeButton(previous);
      button->setupStyle(other);
      SCOPED_TRACE(testing::Message() << "style " << previous << " then " << other);
      EXPECT_EQ(button->style(), other);
      EXPECT_FALSE(button->hoverColor().isValid());
      EXPECT_FALSE(button->unHoverColor().isValid());
      EXPECT_FALSE(button->disableColor().isValid());
      EXPECT_FALSE(button->hoverColors().has_value());
      EXPECT_FALSE(button->unHoverColors().has_value());
      EXPECT_FALSE(button->colorArray().has_value());
      EXPECT_EQ(button->layer().borderWidth, 0);
      // The label can be missing, as after style 0. The visibility check means something only
      // because makeButton() has shown the button; in a hidden window isVisible() is false for
      // every child.
      if (button->existingLabel()) {
        EXPECT_FALSE(button->existingLabel()->isVisible());
      }
      // No state colours: hovering changes nothing.
      const QColor before = button->layer().backgroundColor;
      buttonstest::sendEnter(button.get());
      EXPECT_EQ(button->layer().backgroundColor, before);
      EXPECT_FALSE(button->colorArray().has_value());
    }
  }
}

// Outside means that the pointer came and left again, not that it was never there. Disabled gets
// no pointer event at all, which sets it apart from DisabledOver.
enum class State { Outside, Over, SelectedOutside, Disabled, DisabledOver };

// Expects a fresh button, since nothing here undoes an earlier state. Selecting and disabling come
// before the pointer events, so that enter and leave are handled with that state already in force.
void enterState(BVStyleButton* button, State state) {
  switch (state) {
    case State::Outside:
      buttonstest::sendEnter(button);
      buttonstest::sendLeave(button);
      break;
    case State::Over:
      buttonstest::sendEnter(button);
      break;
    case State::SelectedOutside:
      button->setSelected(true);
      buttonstest::sendEnter(button);
      buttonstest::sendLeave(button);
      break;
    case State::Disabled:
      button->setEnabled(false);
      break;
    case State::DisabledOver:
      button->setEnabled(false);
      buttonstest::sendEnter(button);
      break;
  }
}

const char* stateName(State state) {
  switch (state) {
    case State::Outside:
      return "outside";
    case State::Over:
      return "hover";
    case State::SelectedOutside:
      return "selected";
    case State::Disabled:
      return "disabled";
    case State::DisabledOver:
      return "disabled-hover";
  }
  // Reached only by a value outside the enumerators; without it the function would then run off
  // its end with nothing returned.
  return "";
}

struct SolidCase {
  qint64 style;
  State state;
  const char* background;  // nullptr: clear
};

// The black backdrop makes a clear background readable, since the sampled pixel then has to be
// black. The rows also fix which state wins: disabled beats hover, as both disabled rows of a
// style agree, and a selected button keeps its hover colour after the pointer has left.
TEST(BVStyleButtonTest, SolidLooksPerState) {
  const SolidCase cases[] = {
      {0, State::Outside, "FF0000"},
      {0, State::Over, "D91616"},
      {0, State::SelectedOutside, "D91616"},
      {0, State::Disabled, "FF8080"},
      {0, State::DisabledOver, "FF8080"},
      {1, State::Outside, nullptr},
      {1, State::Over, "E6E9F2"},
      {1, State::SelectedOutside, "E6E9F2"},
      {1, State::Disabled, "8D92A6"},
      {1, State::DisabledOver, "8D92A6"},
  };
  const QColor backdrop(0, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " " << stateName(c.state));
    auto button = makeButton(c.style);
    enterState(button.get(), c.state);
    const QImage image = render(button.get(), backdrop);
    // Away from the title and the border.
    const QColor pixel = image.pixelColor(12, 20);
    if (c.background) {
      EXPECT_COLOR_NEAR(pixel, hex(c.background));
    } else {
      EXPECT_COLOR_NEAR(pixel, backdrop);
    }
    EXPECT_FALSE(button->colorArray().has_value());
    testsupport::saveSnapshot(button.get(), QStringLiteral("BVStyleButton-%1-%2").arg(c.style).arg(stateName(c.state)));
  }
}

// Disabling takes the gradient away altogether: colorArray() becomes empty, the flat disabled
// colour is drawn and the label is hidden. Hovering a disabled button must not bring any of it
// back.
TEST(BVStyleButtonTest, GradientLooksPerState) {
  const QList<QColor> normal = StyleUtil::getGradientColorArray();
  const QList<QColor> hover = StyleUtil::getGradientHoverColorArray();
  struct Case {
    State state;
    // nullopt stands for no gradient, which the comparison keeps apart from a list without
    // colours.
    std::optional<QList<QColor>> colors;
  } cases[] = {{State::Outside, normal},
               {State::Over, hover},
               {State::Disabled, std::nullopt},
               {State::DisabledOver, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(stateName(c.state));
    auto button = makeButton(2);
    enterState(button.get(), c.state);
    EXPECT_EQ(button->colorArray(), c.colors);
    const QImage image = render(button.get());
    if (c.colors) {
      // The axis runs from the top-left corner to the bottom-right one.
      EXPECT_COLOR_NEAR(image.pixelColor(0, 0), c.colors->first());
      EXPECT_COLOR_NEAR(image.pixelColor(159, 39), c.colors->last());
      EXPECT_TRUE(button->existingLabel()->isVisible());
    } else {
      EXPECT_COLOR_NEAR(image.pixelColor(12, 20), hex("8D92A6"));
      EXPECT_FALSE(button->existingLabel()->isVisible());
    }
    testsupport::saveSnapshot(button.get(), QStringLiteral("BVStyleButton-2-%1").arg(stateName(c.state)));
  }
}

// No pointer event is sent, so setEnabled() alone has to restore the look. For the gradient that
// means setting its colours again and showing the hidden label with its text intact.
TEST(BVStyleButtonTest, ReenablingRestoresTheNormalLook) {
  auto red = makeButton(0);
  red->setEnabled(false);
  red->setEnabled(true);
  EXPECT_EQ(red->layer().backgroundColor, hex("FF0000"));

  auto gradient = makeButton(2);
  gradient->setEnabled(false);
  gradient->setEnabled(true);
  EXPECT_EQ(gradient->colorArray(), StyleUtil::getGradientColorArray());
  EXPECT_TRUE(gradient->existingLabel()->isVisible());
  EXPECT_EQ(gradient->existingLabel()->text(), QStringLiteral("Confirm"));
}

// With a radius of 8 the corner circle is centred on (8, 8). The middle of pixel (0, 0) is about
// 10.6 away from it and so outside, while (8, 1) and (1, 8) are about 6.5 away and must be red.
TEST(BVStyleButtonTest, RoundedCornersAndBorder) {
  auto red = makeButton(0);
  QImage image = render(red.get(), QColor(255, 255, 255));
  EXPECT_COLOR_NEAR(image.pixelColor(0, 0), QColor(255, 255, 255));  // outside the 8-point corner
  EXPECT_COLOR_NEAR(image.pixelColor(159, 39), QColor(255, 255, 255));
  EXPECT_COLOR_NEAR(image.pixelColor(8, 1), hex("FF0000"));
  EXPECT_COLOR_NEAR(image.pixelColor(1, 8), hex("FF0000"));

  auto bordered = makeButton(1);
  image = render(bordered.get(), QColor(255, 255, 255));
  // The border is one pixel wide, so it is read on the outermost rows and column, at mid-side
  // where the rounding does not reach.
  EXPECT_COLOR_NEAR(image.pixelColor(80, 0), hex("B4B8CC"));
  EXPECT_COLOR_NEAR(image.pixelColor(80, 39), hex("B4B8CC"));
  EXPECT_COLOR_NEAR(image.pixelColor(0, 20), hex("B4B8CC"));
  EXPECT_COLOR_NEAR(image.pixelColor(12, 2), QColor(255, 255, 255));  // clear inside
}

// Only the enabled bordered button gets the dark title; the other rows are white. Style 5 shows
// that an unknown style still sets text, font and alignment.
TEST(BVStyleButtonTest, TitleColourFontAndAlignment) {
  struct Case {
    qint64 style;
    bool enabled;
    QColor color;
  } cases[] = {{0, true, QColor(Qt::white)},
               {1, true, hex("03071a")},
               {1, false, QColor(Qt::white)},
               {2, true, QColor(Qt::white)},
               {5, true, QColor(Qt::white)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << (c.enabled ? " enabled" : " disabled"));
    auto button = makeButton(c.style, c.enabled);
    ASSERT_TRUE(button->attributedTitle().has_value());
    const auto& title = *button->attributedTitle();
    EXPECT_EQ(title.text, QStringLiteral("Confirm"));
    EXPECT_EQ(title.foregroundColor, c.color);
    ASSERT_TRUE(title.font.has_value());
    EXPECT_EQ(title.font->pixelSize(), 14);
    EXPECT_EQ(title.alignment, Qt::AlignHCenter);
    EXPECT_EQ(button->title(), QStringLiteral("Confirm"));
  }
}

// Enabling does not work out the title colour again. Here it stays white, whereas a button set up
// while enabled gets 03071a.
TEST(BVStyleButtonTest, BorderedTitleSetUpWhileDisabledStaysWhite) {
  auto button = makeButton(1, false);
  button->setEnabled(true);
  EXPECT_EQ(button->attributedTitle()->foregroundColor, QColor(Qt::white));
  // And it is drawn white on the clear enabled look.
  const QImage image = render(button.get());
  // One matching pixel is enough. The tolerance of 30 lets in antialiased glyph pixels, yet the
  // border colour B4B8CC is too far from white to match, and the backdrop is black, so a hit comes
  // from the title.
  bool white = false;
  for (int y = 2; y < 38; ++y)
    for (int x = 2; x < 158; ++x) white |= buttonstest::near(image.pixelColor(x, y), QColor(255, 255, 255), 30);
  EXPECT_TRUE(white);
}

TEST(BVStyleButtonTest, SwitchingStylesDropsThePreviousLook) {
  auto button = makeButton(2);
  button->setupStyle(0);
  EXPECT_FALSE(button->colorArray().has_value());
  EXPECT_FALSE(button->hoverColors().has_value());
  EXPECT_FALSE(button->existingLabel()->isVisible());
  // The hover is the telling step: gradient colours left over from style 2 would come back now, in
  // place of the solid D91616.
  buttonstest::sendEnter(button.get());
  EXPECT_EQ(button->layer().backgroundColor, hex("D91616"));
  EXPECT_FALSE(button->colorArray().has_value());

  // The same layer is used again for each style, so returning to style 0 has to set the border
  // width back to 0.
  button->setupStyle(1);
  EXPECT_EQ(button->layer().borderWidth, 1);
  button->setupStyle(0);
  EXPECT_EQ(button->layer().borderWidth, 0);
}

}  // namespace
