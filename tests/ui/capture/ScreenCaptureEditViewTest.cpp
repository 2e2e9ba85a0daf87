/*
 * Drives the screenshot editor inside a test window, calling its button handlers directly and
 * sending strokes either to the canvas or to the viewport of the zooming view. What comes out is
 * checked as button images, panel geometry, swatch borders, undo actions and the rendered picture.
 * Each test builds its own Host, so a tool, colour or width chosen in one does not carry over to
 * the next. Within a test the order of calls matters: a drag acts with the tool chosen last, and
 * opening a drawing tool also raises the option panel and a mask over the whole editor.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "CaptureTestSupport.h"
#include "ui/capture/BorderedTextView.h"
#include "ui/capture/MagnifyingScrollView.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/StyleUtil.h"

using capturetest::drag;
using capturetest::Host;

namespace {

// Border colour of the white swatch, index 7, while it is not the chosen one.
const QColor kWhiteBoard(0xe6, 0xe6, 0xe6);
// Border colour of whichever swatch is chosen, the white one included.
const QColor kSelectedBoard(0x7d, 0xe3, 0x79);

// A red line, a blue rectangle and a text item, as a user would leave them.
void annotate(Host& host) {
  // No tool is picked first because a new editor starts with the line tool, so the first drag is
  // already a line.
  host.editor->onWidthButton(host.editor->widthButtonForTesting(1));
  drag(host.canvas(), {{40, 250}, {90, 230}, {150, 260}, {210, 235}});
  host.editor->onRectangleButton();
  host.editor->onColorButton(host.editor->colorButtonForTesting(5));
  // The rectangle spans the first and last points, x 250 to 430 and y 60 to 130; the Renderings
  // test looks for blue along its left edge.
  drag(host.canvas(), {{250, 60}, {330, 100}, {430, 130}});
  host.editor->onAddTextButton();
  host.editor->onColorButton(host.editor->colorButtonForTesting(4));
  // A single point is a click, which opens a text box there for the next line to fill.
  drag(host.canvas(), {{260, 200}});
  host.canvas()->textView()->insertPlainText(QStringLiteral("Check this"));
  host.editor->onAddLineButton();  // leaves the box: it becomes a text item
  host.editor->onClearMaskView();
}

TEST(ScreenCaptureEditViewTest, ToolbarButtonsShowTheirImagesAndUndoRedoTheirDisabledLook) {
  Host host;
  ScreenCaptureEditViewController* editor = host.editor;
  // The tint that marks undo and redo as disabled; the enabled image further down is loaded
  // without it.
  const QColor mask = StyleUtil::colorWithHex(QStringLiteral("8D92A6"));
  BoardCursorButton* undo = editor->undoButtonForTesting();
  EXPECT_EQ(undo->image(), StyleUtil::getImageByName(QStringLiteral("icon_screenshot_back"), mask));
  EXPECT_EQ(editor->redoButtonForTesting()->image(),
            StyleUtil::getImageByName(QStringLiteral("icon_screenshot_next"), mask));
  EXPECT_EQ(undo->hoverImage(), StyleUtil::getImageByName(QStringLiteral("icon_screenshot_back_on")));
  // The line tool is chosen: its button shows its second image.
  EXPECT_EQ(editor->addLineButtonForTesting()->image(),
            StyleUtil::getImageByName(QStringLiteral("icon_screenshot_pencil_on")));
  EXPECT_EQ(editor->eraceButtonForTesting()->image(),
            StyleUtil::getImageByName(QStringLiteral("icon_screenshot_eraser")));
  EXPECT_FALSE(editor->eraceButtonForTesting()->image().isNull());

  // One stroke gives undo something to take back, while redo stays disabled because nothing has
  // been undone yet.
  drag(host.canvas(), {{10, 10}, {50, 50}});
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(undo->image(), StyleUtil::getImageByName(QStringLiteral("icon_screenshot_back")));
  EXPECT_FALSE(editor->redoButtonForTesting()->isEnabled());
}

TEST(ScreenCaptureEditViewTest, DrawingToolsOpenThePanelAtTheirButtonTheEraserDoesNot) {
  Host host;
  ScreenCaptureEditViewController* editor = host.editor;
  QWidget* panel = editor->colorAndWidthSelectViewForTesting();
  EXPECT_FALSE(panel->isVisible());

  // The eraser goes first, while the panel is still closed, so a panel opened by mistake would
  // show.
  editor->onEraceButton();
  EXPECT_FALSE(panel->isVisible());

  editor->onRectangleButton();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(editor->clearMaskViewForTesting()->isVisible());
  EXPECT_FALSE(editor->colorSelectViewForTesting()->isVisible());
  QWidget* button = editor->addRectangleButtonForTesting();
  // The button's own position is relative to its parent, so it is mapped into the editor before
  // being compared with the panel.
  const QPoint buttonInEditor = button->mapTo(editor, QPoint(0, 0));
  EXPECT_EQ(editor->colorAndWidthLeadingForTesting(), buttonInEditor.x());
  EXPECT_EQ(panel->x(), buttonInEditor.x());
  EXPECT_LT(panel->geometry().bottom(), buttonInEditor.y());  // above the bottom toolbar
  EXPECT_EQ(editor->clearMaskViewForTesting()->geometry(), editor->rect());

  // The panel must stay above the toolbar with the colour grid open too, so its bottom edge is
  // checked again.
  editor->onColorSelectButton();
  EXPECT_TRUE(editor->colorSelectViewForTesting()->isVisible());
  EXPECT_LT(panel->geometry().bottom(), buttonInEditor.y());
  // Choices leave the panel open.
  editor->onColorButton(editor->colorButtonForTesting(2));
  editor->onWidthButton(editor->widthButtonForTesting(0));
  EXPECT_TRUE(panel->isVisible());
  editor->onColorSelectButton();
  EXPECT_FALSE(editor->colorSelectViewForTesting()->isVisible());

  // A click outside the panel lands on the mask and closes it.
  capturetest::send(editor->clearMaskViewForTesting(), QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(editor->clearMaskViewForTesting()->isVisible());

  // Opening again always starts with the grid hidden.
  editor->onColorSelectButton();
  // The grid was toggled just before, with the panel closed, so opening the panel has to reset the
  // grid. The panel also has to move from the rectangle button to the text button.
  editor->onAddTextButton();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(editor->colorSelectViewForTesting()->isVisible());
  EXPECT_EQ(panel->x(), editor->addTextButtonForTesting()->mapTo(editor, QPoint(0, 0)).x());
}

TEST(ScreenCaptureEditViewTest, SwatchAndWidthMarks) {
  Host host;
  ScreenCaptureEditViewController* editor = host.editor;
  auto border = [&](int i) { return editor->colorButtonForTesting(i)->layer().borderWidth; };
  // No choice yet: the first swatch and the small width are marked.
  EXPECT_EQ(border(0), 2);
  EXPECT_EQ(border(1), 0);
  // The white swatch has a border even when it is not chosen, so for this one the border's colour,
  // not its width, tells whether it is selected.
  EXPECT_EQ(border(7), 2);
  EXPECT_EQ(editor->colorButtonForTesting(7)->layer().borderColor, kWhiteBoard);
  EXPECT_TRUE(editor->widthButtonForTesting(0)->selected());

  editor->onColorButton(editor->colorButtonForTesting(7));
  EXPECT_EQ(border(0), 0);
  EXPECT_EQ(editor->colorButtonForTesting(7)->layer().borderColor, kSelectedBoard);
  // The current colour preview follows the same rule: a border of 2 for white, none for the yellow
  // chosen below.
  EXPECT_EQ(editor->currentColorViewForTesting()->layer().borderWidth, 2);
  EXPECT_EQ(editor->currentColorViewForTesting()->layer().backgroundColor, QColor(Qt::white));

  editor->onColorButton(editor->colorButtonForTesting(3));
  EXPECT_EQ(border(3), 2);
  EXPECT_EQ(editor->colorButtonForTesting(3)->layer().borderColor, kSelectedBoard);
  EXPECT_EQ(editor->colorButtonForTesting(7)->layer().borderColor, kWhiteBoard);
  EXPECT_EQ(editor->currentColorViewForTesting()->layer().borderWidth, 0);
  EXPECT_EQ(editor->currentColorViewForTesting()->layer().backgroundColor, QColor(0xfc, 0xc0, 0x49));

  for (int i = 0; i < 3; ++i) {
    editor->onWidthButton(editor->widthButtonForTesting(i));
    for (int j = 0; j < 3; ++j) EXPECT_EQ(editor->widthButtonForTesting(j)->selected(), i == j);
    // Widths go up in steps of 4: indexes 0, 1 and 2 give 4, 8 and 12.
    EXPECT_EQ(host.canvas()->lineWidth(), (i + 1) * 4.0);
  }
}

TEST(ScreenCaptureEditViewTest, StrokesAndClicksGoThroughTheZoomingViewToThePicture) {
  Host host;
  MagnifyingScrollView* scroll = host.editor->scrollView();
  scroll->setMagnification(2, QPointF(0, 0));
  // Turns a point of the picture into the viewport position where it appears at the current zoom,
  // so strokes can be written in picture coordinates.
  auto at = [&](QPointF picturePoint) { return QPointF(scroll->mapFromScene(picturePoint)); };
  capturetest::drag(scroll->viewport(), {at({20, 20}), at({40, 30}), at({60, 50})});
  ASSERT_EQ(host.editor->undoActions().size(), 1);
  // The stroke covers x 20 to 60 and y 20 to 50. Half of the default width of 4 is added on each
  // side, giving 18 to 62 and 18 to 52, hence a size of 44 by 34. At zoom 2, viewport coordinates
  // would have given a much larger box.
  QWidget* item = host.editor->undoActions().last()->view;
  // Picture coordinates, whatever the magnification.
  EXPECT_EQ(item->geometry(), QRect(18, 18, 44, 34));

  host.editor->onEraceButton();
  // (40, 30) is the middle point of the stroke, so one click there hits it.
  capturetest::drag(scroll->viewport(), {at({40, 30})});
  // Lets pending events run before the result is read. The erased item is hidden rather than
  // destroyed, and the erasure is itself the last undo action.
  testsupport::spinFor(0);
  EXPECT_TRUE(item->isHidden());
  EXPECT_TRUE(host.editor->undoActions().last()->isDelete);

  // A text box opened through the view takes the keys typed there.
  host.window->activateWindow();
  // Keyboard focus needs an active window, and the wait for focus below depends on it.
  QApplication::setActiveWindow(host.window.get());
  host.editor->onAddTextButton();
  host.editor->onClearMaskView();
  capturetest::drag(scroll->viewport(), {at({100, 100})});
  ASSERT_TRUE(testsupport::spinUntil([&] { return host.canvas()->textView()->hasFocus(); }));
  // The keys go to the viewport, not to the text box, so this also checks that the view passes
  // them on.
  QTest::keyClicks(scroll->viewport(), QStringLiteral("Hi"));
  EXPECT_EQ(host.canvas()->textView()->toPlainText(), QStringLiteral("Hi"));
}

TEST(ScreenCaptureEditViewTest, TheEditorAsksForThePictureAndToolbarWithinTheScreen) {
  Host small(capturetest::picture(300, 200));
  const QSize hint = small.editor->sizeHint();
  EXPECT_GE(hint.width(), 300);
  // The extra 40 is the least height the toolbar must get below or above the picture.
  EXPECT_GE(hint.height(), 200 + 40);
  // Larger than the available screen area is expected to be, so the hint has to be capped.
  Host huge(capturetest::picture(6000, 5000));
  const QSize room = huge.editor->screen()->availableGeometry().size();
  EXPECT_LE(huge.editor->sizeHint().width(), room.width());
  EXPECT_LE(huge.editor->sizeHint().height(), room.height());
  // Whatever the window, the picture keeps its own size inside the zooming view.
  EXPECT_EQ(huge.editor->imageView()->size(), QSize(6000, 5000));
  EXPECT_TRUE(huge.editor->scrollView()->allowsMagnification());
  EXPECT_EQ(huge.editor->scrollView()->minMagnification(), 1);
  EXPECT_EQ(huge.editor->scrollView()->maxMagnification(), 5);
}

TEST(ScreenCaptureEditViewTest, Renderings) {
  Host host;
  annotate(host);
  // One action each for the line, the rectangle and the text; choosing tools, colours and widths
  // adds none.
  ASSERT_EQ(host.editor->undoActions().size(), 3);
  testsupport::saveSnapshot(host.window.get(), QStringLiteral("capture_editor_annotated"));

  host.editor->onRectangleButton();
  testsupport::saveSnapshot(host.window.get(), QStringLiteral("capture_editor_panel"));
  host.editor->onColorSelectButton();
  testsupport::saveSnapshot(host.window.get(), QStringLiteral("capture_editor_colour_grid"));
  host.editor->onClearMaskView();

  const QImage result = host.editor->renderImage();
  ASSERT_FALSE(result.isNull());
  // The strip covers x 248 to 253 and y 58 to 131, around the rectangle's left edge at x 250.
  EXPECT_TRUE(capturetest::hasColorNear(result, QRect(248, 58, 6, 74), QColor(0x3a, 0x86, 0xff), 30));
  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(result));
  shown.resize(result.size());
  testsupport::saveSnapshot(&shown, QStringLiteral("capture_editor_result"));

  // A box being typed in, with its red outline.
  host.editor->onAddTextButton();
  host.editor->onClearMaskView();
  drag(host.canvas(), {{60, 60}});
  // No tool is chosen afterwards, so the box stays open for the snapshot, unlike the one in
  // annotate.
  host.canvas()->textView()->insertPlainText(QStringLiteral("Typing a note\nover two lines"));
  testsupport::saveSnapshot(host.window.get(), QStringLiteral("capture_editor_text_box"));
}

}  // namespace
