/*
 * Draws, types, erases, undoes and redoes in the capture editor through simulated mouse events and
 * button handlers, then checks its lists, widgets and tool state. A gesture on the canvas becomes
 * an item widget on the image view together with an entry in undoActions; undo and redo move
 * entries between the two lists and show or hide the item. Erasing adds an entry of its own,
 * marked isDelete. Stacking order matters throughout, because whichever of canvas and item is on
 * top gets the next click.
 */
#include <gtest/gtest.h>

#include <QTextEdit>

#include "CaptureTestSupport.h"
#include "ui/capture/BorderedTextView.h"
#include "ui/capture/ScreenCaptorImageView.h"
#include "ui/foundation/BoardCursorButton.h"

using capturetest::clickItem;
using capturetest::drag;
using capturetest::Host;

namespace {

TEST(ScreenCaptureEditModelTest, ANewPictureStartsWithTheLineToolAFreshCanvasAndNoHistory) {
  Host host;
  ScreenCaptureEditViewController* editor = host.editor;
  EXPECT_EQ(editor->editMode(), ScreenCaptureEditMode::Line);
  ASSERT_NE(host.canvas(), nullptr);
  EXPECT_EQ(host.canvas()->mode(), PaintableViewMode::Line);
  // The canvas covers the picture exactly, so canvas and picture coordinates are the same in these
  // tests.
  EXPECT_EQ(host.canvas()->geometry(), QRect(0, 0, 480, 320));
  EXPECT_EQ(host.canvas()->lineWidth(), 4);
  EXPECT_EQ(host.canvas()->lineColor(), QColor(0xd6, 0x28, 0x28));
  EXPECT_TRUE(editor->addLineButtonForTesting()->selected());
  EXPECT_FALSE(editor->undoButtonForTesting()->isEnabled());
  EXPECT_FALSE(editor->redoButtonForTesting()->isEnabled());
  EXPECT_EQ(editor->imageView()->size(), QSize(480, 320));
}

TEST(ScreenCaptureEditModelTest, ALineStrokeBecomesAnItemFramedAroundItsPointsAndRenewsTheCanvas) {
  Host host;
  PaintableView* first = host.canvas();
  drag(first, {{100, 50}, {150, 80}, {200, 60}});
  ASSERT_EQ(host.editor->undoActions().size(), 1);
  auto* item = qobject_cast<PaintableView*>(host.editor->undoActions().first()->view.data());
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(host.editor->undoActions().first()->isDelete);
  // Bounds (100,50)-(200,80), widened by half the 4-point width on every side.
  EXPECT_EQ(item->geometry(), QRect(98, 48, 104, 34));
  // Path points count from the item's own corner: (100, 50) less (98, 48) is (2, 2).
  EXPECT_EQ(item->path().elementAt(0), QPointF(2, 2));
  // One element for the press and one for each of the two moves. The release repeats the last
  // point and adds none.
  EXPECT_EQ(item->path().elementCount(), 3);
  EXPECT_EQ(item->lineWidth(), 4);
  EXPECT_NE(host.canvas(), first);
  EXPECT_TRUE(host.canvas()->points().isEmpty());
  // Renewed on top: the next stroke goes to the canvas, not to the item.
  EXPECT_EQ(host.editor->imageView()->childAt(150, 65), host.canvas());
  EXPECT_TRUE(host.editor->undoButtonForTesting()->isEnabled());
}

TEST(ScreenCaptureEditModelTest, ClicksWithoutADrag) {
  // Line: a one-point item with its own undo entry. Rectangle: no end point, so no item.
  Host host;
  drag(host.canvas(), {{40, 40}});
  ASSERT_EQ(host.editor->undoActions().size(), 1);
  auto* dot = qobject_cast<PaintableView*>(host.editor->undoActions().first()->view.data());
  // A single point has empty bounds, so only the widening is left: 2 on each side of (40, 40)
  // gives a 4 by 4 frame at (38, 38).
  EXPECT_EQ(dot->geometry(), QRect(38, 38, 4, 4));
  EXPECT_EQ(dot->path().elementCount(), 1);

  host.editor->onRectangleButton();
  PaintableView* canvas = host.canvas();
  drag(canvas, {{60, 60}});
  EXPECT_EQ(host.editor->undoActions().size(), 1);
  // The canvas is renewed even though the click produced no item.
  EXPECT_NE(host.canvas(), canvas);
}

TEST(ScreenCaptureEditModelTest, ARectangleItemRunsAlongItsEdgesWhicheverWayItWasDragged) {
  Host host;
  host.editor->onRectangleButton();
  ASSERT_EQ(host.canvas()->mode(), PaintableViewMode::RectAngle);
  // Dragged from bottom right to top left. Only the first and last points count, and they are put
  // in order: x runs from 200 to 300 and y from 120 to 200. Widened by 2 on each side, that gives
  // the frame (198, 118, 104, 84) expected below.
  drag(host.canvas(), {{300, 200}, {250, 150}, {200, 120}});
  ASSERT_EQ(host.editor->undoActions().size(), 1);
  auto* item = qobject_cast<PaintableView*>(host.editor->undoActions().first()->view.data());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->geometry(), QRect(198, 118, 104, 84));
  const QPainterPath& path = item->path();
  // Four corners plus a return to the first. Unlike a line's points, they lie on the frame's edges
  // and not 2 inside them, so element 2 is the far corner (104, 84).
  ASSERT_EQ(path.elementCount(), 5);
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(0, 0));
  EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(104, 84));
  EXPECT_EQ(QPointF(path.elementAt(4)), QPointF(0, 0));
}

TEST(ScreenCaptureEditModelTest, UndoRedoAndANewItemEmptyingTheRedoList) {
  Host host;
  drag(host.canvas(), {{10, 10}, {60, 60}});
  QWidget* first = host.editor->undoActions().last()->view;
  host.editor->onUndoButton();
  EXPECT_TRUE(first->isHidden());
  // An undone item is hidden and taken off the image view but not destroyed, which is why redo can
  // bring back the very same widget.
  EXPECT_NE(first->parentWidget(), host.editor->imageView());
  EXPECT_TRUE(host.editor->redoButtonForTesting()->isEnabled());
  EXPECT_FALSE(host.editor->undoButtonForTesting()->isEnabled());

  host.editor->onRedoButton();
  EXPECT_EQ(first->parentWidget(), host.editor->imageView());
  EXPECT_FALSE(first->isHidden());
  EXPECT_EQ(host.editor->undoActions().size(), 1);
  EXPECT_TRUE(host.editor->redoActions().isEmpty());

  host.editor->onUndoButton();
  // A new stroke empties the redo list, so the line undone just before can't be brought back any
  // more.
  drag(host.canvas(), {{100, 100}, {120, 140}});
  EXPECT_TRUE(host.editor->redoActions().isEmpty());
  EXPECT_FALSE(host.editor->redoButtonForTesting()->isEnabled());
  EXPECT_EQ(host.editor->undoActions().size(), 1);

  // Nothing to undo or redo: only the buttons are brought up to date.
  host.editor->onRedoButton();
  host.editor->onUndoButton();
  // The undo before this one moved the only entry to the redo list. This one finds nothing, so the
  // redo list stays at one.
  host.editor->onUndoButton();
  EXPECT_TRUE(host.editor->undoActions().isEmpty());
  EXPECT_EQ(host.editor->redoActions().size(), 1);
}

TEST(ScreenCaptureEditModelTest, ErasingUndoingAndRedoingAnErase) {
  Host host;
  drag(host.canvas(), {{10, 10}, {60, 60}});
  drag(host.canvas(), {{200, 10}, {260, 60}});
  QWidget* second = host.editor->undoActions().last()->view;
  host.editor->onUndoButton();  // the second line waits in the redo list
  QWidget* first = host.editor->undoActions().last()->view;

  host.editor->onEraceButton();
  EXPECT_TRUE(host.canvas()->isHidden());
  // Under the eraser there is no canvas: the click reaches the item.
  EXPECT_EQ(host.editor->imageView()->childAt(35, 35), first);
  // The point is in the item's own coordinates. The line's frame starts at (8, 8), so (25, 25) is
  // (33, 33) in the picture, right on the stroke.
  clickItem(first, {25, 25});
  EXPECT_TRUE(first->isHidden());
  // The line's addition and its erasure are separate entries, so it takes two undos to get back to
  // before it was drawn.
  ASSERT_EQ(host.editor->undoActions().size(), 2);
  EXPECT_TRUE(host.editor->undoActions().last()->isDelete);
  EXPECT_EQ(host.editor->redoActions().size(), 1);  // erasing keeps the redo list

  host.editor->onUndoButton();  // the erased line is back, on top of everything
  EXPECT_FALSE(first->isHidden());
  // Qt keeps child widgets in stacking order, so the last child is the topmost one.
  EXPECT_EQ(host.editor->imageView()->children().last(), first);
  host.editor->onRedoButton();  // and erased again
  EXPECT_TRUE(first->isHidden());
  host.editor->onUndoButton();
  host.editor->onUndoButton();  // the first line's addition undone: redo list holds three
  // The lists work as stacks. From the bottom, redo now holds the second line's addition, the
  // first line's erasure and the first line's addition. The three redos take them from the top:
  // the first line appears, is erased again, and then the second line returns.
  EXPECT_EQ(host.editor->redoActions().size(), 3);
  host.editor->onRedoButton();
  host.editor->onRedoButton();
  host.editor->onRedoButton();  // the undone second line comes back last
  EXPECT_FALSE(second->isHidden());
  EXPECT_EQ(second->parentWidget(), host.editor->imageView());
}

// Each row pairs a tool's handler with the state it must leave behind. The line tool comes last
// although a new editor starts with it, so its handler is tested as a real change from the eraser.
TEST(ScreenCaptureEditModelTest, ToolsSetTheCanvasModeAndTheModeOfEveryLineAndRectangleItem) {
  struct Case {
    void (ScreenCaptureEditViewController::*choose)();
    ScreenCaptureEditMode tool;
    PaintableViewMode itemMode;
    bool canSpace;
  };
  const Case cases[] = {
      {&ScreenCaptureEditViewController::onRectangleButton, ScreenCaptureEditMode::RectAngle,
       PaintableViewMode::RectAngle, true},
      {&ScreenCaptureEditViewController::onAddTextButton, ScreenCaptureEditMode::Text, PaintableViewMode::Text, false},
      {&ScreenCaptureEditViewController::onEraceButton, ScreenCaptureEditMode::Erace, PaintableViewMode::Erase, true},
      {&ScreenCaptureEditViewController::onAddLineButton, ScreenCaptureEditMode::Line, PaintableViewMode::Line, true},
  };
  Host host;
  drag(host.canvas(), {{10, 10}, {60, 60}});
  auto* item = qobject_cast<PaintableView*>(host.editor->undoActions().last()->view.data());
  for (const Case& c : cases) {
    (host.editor->*c.choose)();
    EXPECT_EQ(host.editor->editMode(), c.tool);
    // The drawn item takes on the tool's mode as well, even Text or RectAngle for a line, so an
    // item's mode doesn't tell what kind of shape it holds.
    EXPECT_EQ(item->mode(), c.itemMode);
    EXPECT_EQ(host.editor->canSpace(), c.canSpace);
    // The canvas is hidden under the eraser, so its mode is checked only for the other tools.
    if (c.tool != ScreenCaptureEditMode::Erace) {
      EXPECT_EQ(host.canvas()->mode(), c.itemMode);
    }
    EXPECT_EQ(host.editor->eraceButtonForTesting()->selected(), c.tool == ScreenCaptureEditMode::Erace);
    EXPECT_EQ(host.editor->addTextButtonForTesting()->selected(), c.tool == ScreenCaptureEditMode::Text);
    // The item keeps drawing whatever the tool.
    EXPECT_FALSE(item->isHidden());
  }
  // Before any picture is set there is no canvas, so paintableView() is null and callers have to
  // allow for that.
  ScreenCaptureEditViewController fresh;
  EXPECT_TRUE(fresh.canSpace());
  EXPECT_EQ(fresh.paintableView(), nullptr);
}

TEST(ScreenCaptureEditModelTest, TextBoxesBecomeItemsWhenLeftWithText) {
  Host host;
  host.editor->onAddTextButton();
  PaintableView* canvas = host.canvas();
  // Unlike a stroke, a click with the text tool doesn't renew the canvas, so this pointer stays
  // good for the clicks that follow.
  drag(canvas, {{50, 60}});
  BorderedTextView* box = canvas->textView();
  EXPECT_FALSE(box->isHidden());
  EXPECT_EQ(box->pos(), QPoint(50, 60));
  EXPECT_EQ(box->boarderColor(), QColor(Qt::red));
  EXPECT_EQ(box->font().pixelSize(), 20);
  // An empty box left for another: no item, a new box at the new point.
  drag(canvas, {{120, 150}});
  EXPECT_TRUE(host.editor->undoActions().isEmpty());
  box = canvas->textView();
  EXPECT_EQ(box->pos(), QPoint(120, 150));
  box->insertPlainText(QStringLiteral("Look here"));
  EXPECT_GT(box->width(), 25);

  // Clicking elsewhere first turns the filled box into an item at its old place and then opens an
  // empty box at the new point.
  drag(canvas, {{300, 200}});
  ASSERT_EQ(host.editor->undoActions().size(), 1);
  auto* item = qobject_cast<BorderedTextView*>(host.editor->undoActions().last()->view.data());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->toPlainText(), QStringLiteral("Look here"));
  EXPECT_EQ(item->pos(), QPoint(120, 150));
  // The outline is hidden by making its colour fully transparent, so a committed text shows no
  // frame.
  EXPECT_EQ(item->boarderColor().alpha(), 0);
  EXPECT_TRUE(item->isReadOnly());
  EXPECT_EQ(item->textInteractionFlags(), Qt::NoTextInteraction);
  // A Qt widget without a cursor of its own shows its parent's, so the one set on the image view
  // comes through here.
  EXPECT_FALSE(item->viewport()->testAttribute(Qt::WA_SetCursor));  // the eraser's pointer shows over it
  EXPECT_EQ(canvas->textView()->pos(), QPoint(300, 200));

  // Choosing the text tool again commits the open box that holds text.
  canvas->textView()->insertPlainText(QStringLiteral("Second"));
  host.editor->onAddTextButton();
  ASSERT_EQ(host.editor->undoActions().size(), 2);
  EXPECT_EQ(qobject_cast<BorderedTextView*>(host.editor->undoActions().last()->view.data())->toPlainText(),
            QStringLiteral("Second"));
  EXPECT_TRUE(host.editor->colorAndWidthSelectViewForTesting()->isVisible());
}

TEST(ScreenCaptureEditModelTest, ABoxTypedBeforeTheEraserBecomesAnItemAtTheNextToolChange) {
  Host host;
  host.editor->onAddTextButton();
  drag(host.canvas(), {{50, 60}});
  host.canvas()->textView()->insertPlainText(QStringLiteral("kept"));
  host.editor->onEraceButton();
  // Picking the eraser hides the canvas but doesn't commit its box. The text waits there, with no
  // undo entry, until another tool is picked.
  EXPECT_TRUE(host.editor->undoActions().isEmpty());
  host.editor->onAddLineButton();
  ASSERT_EQ(host.editor->undoActions().size(), 1);
  EXPECT_EQ(qobject_cast<BorderedTextView*>(host.editor->undoActions().last()->view.data())->toPlainText(),
            QStringLiteral("kept"));
}

TEST(ScreenCaptureEditModelTest, ColourAndWidthApplyToTheCanvasAtOnceButNotToAnOpenTextBox) {
  Host host;
  host.editor->onAddTextButton();
  drag(host.canvas(), {{40, 40}});
  host.canvas()->textView()->insertPlainText(QStringLiteral("old"));
  // Swatch 5 is the blue and width button 2 is the 12 checked below. The handlers find the choice
  // from the button they are given, not from an index.
  host.editor->onColorButton(host.editor->colorButtonForTesting(5));
  host.editor->onWidthButton(host.editor->widthButtonForTesting(2));
  EXPECT_EQ(host.canvas()->lineColor(), QColor(0x3a, 0x86, 0xff));
  EXPECT_EQ(host.canvas()->lineWidth(), 12);
  // Commits the open box and opens another. The first keeps the red it was typed in, and only the
  // new one starts with the blue.
  drag(host.canvas(), {{200, 200}});
  auto* item = qobject_cast<BorderedTextView*>(host.editor->undoActions().last()->view.data());
  EXPECT_EQ(item->textColor(), QColor(0xd6, 0x28, 0x28));
  EXPECT_EQ(host.canvas()->textView()->textColor(), QColor(0x3a, 0x86, 0xff));

  // Senders that are not one of the swatches or width buttons change nothing.
  host.editor->onColorButton(host.editor->undoButtonForTesting());
  host.editor->onColorButton(nullptr);
  // A colour button is a real button of the editor but not one of the width buttons, so the width
  // handler has to ignore it.
  host.editor->onWidthButton(host.editor->colorButtonForTesting(0));
  EXPECT_EQ(host.editor->drawColorIndex(), 5);
  EXPECT_EQ(host.editor->drawWidth(), 12);

  // Colour and width carry over to the next picture, with everything else fresh.
  host.editor->setupImageWithImage(capturetest::picture(200, 100));
  EXPECT_TRUE(host.editor->undoActions().isEmpty());
  // The earlier text item has left the image view too; clearing the lists alone would leave it
  // showing on the new picture.
  EXPECT_TRUE(host.items().isEmpty());
  EXPECT_EQ(host.canvas()->lineWidth(), 12);
  EXPECT_EQ(host.canvas()->lineColor(), QColor(0x3a, 0x86, 0xff));
  EXPECT_EQ(host.canvas()->size(), QSize(200, 100));
  EXPECT_TRUE(host.canvas()->textView()->isHidden());
  EXPECT_EQ(host.editor->editMode(), ScreenCaptureEditMode::Line);
}

TEST(ScreenCaptureEditModelTest, ItemsAboveTheCanvasAreErasedByAClickUnderAnyTool) {
  Host host;
  drag(host.canvas(), {{10, 10}, {60, 60}});
  QWidget* line = host.editor->undoActions().last()->view;
  // A fresh stroke lies below the renewed canvas, where clicks can't reach it. Undo followed by
  // redo puts it back above the canvas, so it gets clicks even with the line tool chosen.
  host.editor->onUndoButton();
  host.editor->onRedoButton();  // put back on top, above the canvas
  EXPECT_EQ(host.editor->imageView()->childAt(35, 35), line);
  clickItem(line, {25, 25});
  EXPECT_TRUE(line->isHidden());
  EXPECT_TRUE(host.editor->undoActions().last()->isDelete);
  // A stroke drawn on the line item is not added to it.
  EXPECT_EQ(qobject_cast<PaintableView*>(line)->path().elementCount(), 2);
}

TEST(ScreenCaptureEditModelTest, TheEraserShowsThePointingHandOverItemsEdgesIncluded) {
  Host host;
  drag(host.canvas(), {{100, 100}, {140, 130}});
  QWidget* item = host.editor->undoActions().last()->view;
  // The line from (100, 100) to (140, 130) gives the frame (98, 98, 44, 34), so its right edge is
  // at x 142.
  const QRect frame = item->geometry();
  host.editor->onMouseMoved(QPointF(frame.x() + frame.width(), frame.y() + frame.height()));
  EXPECT_NE(host.editor->imageView()->cursor().shape(), Qt::PointingHandCursor);  // not under the eraser

  host.editor->onEraceButton();
  struct Case {
    QPointF point;
    Qt::CursorShape shape;
  };
  // The far edges count as part of the item: x 142 still shows the hand and 143 doesn't.
  // QRect::contains would already leave out 142, because a QRect's last column is x plus width
  // minus 1.
  const Case cases[] = {
      {QPointF(frame.x() + frame.width(), frame.y()), Qt::PointingHandCursor},
      {QPointF(frame.x(), frame.y() + frame.height()), Qt::PointingHandCursor},
      {QPointF(frame.x() + frame.width() + 1, frame.y()), Qt::ArrowCursor},
      {QPointF(frame.center()), Qt::PointingHandCursor},
      {QPointF(5, 5), Qt::ArrowCursor},
  };
  for (const Case& c : cases) {
    host.editor->onMouseMoved(c.point);
    EXPECT_EQ(host.editor->imageView()->cursor().shape(), c.shape) << c.point.x() << "," << c.point.y();
  }
  // Reached from real pointer moves over the picture.
  capturetest::send(host.editor->imageView(), QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton);
  // The item reports (3, 3) in its own coordinates, which is (101, 101) in the picture. Without
  // that conversion the point would fall outside the frame and the arrow would stay.
  capturetest::send(item, QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(host.editor->imageView()->cursor().shape(), Qt::PointingHandCursor);
}

}  // namespace
