// The input text view: its placeholder (where, when, in which style), the delegate's focus and
// paste hooks, plain-text paste and drops, and its own context menu; renderings of the view.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "IMTextViewTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/DefaultStyle.h"

using namespace imtextviewtest;

namespace {

// Long enough to leave ink to the right of x = 40, where placeHolderShown looks for it.
const QString kPlaceHolder = QStringLiteral("Write a message to everyone here");

// A view of the chat input's size with a fixed font, so that renderings compare.
struct View {
  IMTextView view;
  View() {
    view.resize(360, 80);
    view.setFont(DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(15)));
  }
  // Grabs the viewport, so coordinates in the image start inside the view's frame, and this works
  // without showing the view. RGB32 has no transparency, so a pixel without ink compares equal to
  // the base colour.
  QImage render() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  QColor base() const { return view.palette().color(QPalette::Base); }
  // Ink of the placeholder away from where the first typed character and the caret stand.
  bool placeHolderShown() { return !inkBounds(render(), base(), QRect(40, 0, 300, 24)).isEmpty(); }
  // Moves the caret to `position`, selecting from `anchor` unless it is -1, in which case both
  // ends meet and nothing is selected.
  void place(int position, int anchor = -1) {
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
  }
};

// Counts the paints of a widget.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False lets the event go on to the widget, so counting does not suppress the painting.
    return false;
  }
};

// Reads the format of the character before `position`, as QTextCursor::charFormat does: position 3
// in "aBoldb" means the "o". QTextCursor takes a non-const document, hence the cast; nothing is
// written here.
QTextCharFormat formatAt(const QTextDocument& document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(position);
  return cursor.charFormat();
}

QMenu* openMenu(IMTextView& view) {
  QMenu* menu = view.showMenu();
  // An EXPECT, since the ASSERT macros work only in functions returning void. The null is passed
  // on to the caller, and closeMenu accepts it.
  EXPECT_NE(menu, nullptr);
  return menu;
}

void closeMenu(QMenu* menu) {
  if (menu) menu->close();
}

}  // namespace

// ---- Placeholder --------------------------------------------------------------------------

TEST(IMTextViewPlaceHolderTest, DrawnAtTheStandardPlaceOrExactlyAtTheCustomPoint) {
  // Glyphs do not start exactly at the point they are drawn from, so the expected ink cannot be
  // given directly. One drawing at a known point is measured first, and each case must be the same
  // ink moved by the difference of the two points.
  const QPointF referencePoint(40, 30);
  View reference;
  reference.view.updatePlaceHolderString(kPlaceHolder);
  reference.view.setCustomPlaceHolderPoint(referencePoint);
  const QRect referenceInk = inkBounds(reference.render(), reference.base());
  ASSERT_FALSE(referenceInk.isEmpty());

  struct Case {
    const char* name;
    QPointF custom;
    QPointF drawnAt;
  };
  const std::vector<Case> cases = {
      {"(0, 0) stands for the standard place", {0, 0}, {8, 0}},
      {"both coordinates set", {30, 20}, {30, 20}},
      {"only y set: x stays 0", {0, 12}, {0, 12}},
      {"only x set: y stays 0", {25, 0}, {25, 0}},
  };
  for (const Case& c : cases) {
    View v;
    v.view.updatePlaceHolderString(kPlaceHolder);
    v.view.setCustomPlaceHolderPoint(c.custom);
    EXPECT_EQ(v.view.customPlaceHolderPoint(), c.custom) << c.name;
    const QRect ink = inkBounds(v.render(), v.base());
    // For the custom point (30, 20) the ink has to move by (-10, -10). For (0, 0), drawn at (8,
    // 0), it has to move by (-32, -30).
    const QPointF shift = c.drawnAt - referencePoint;
    EXPECT_EQ(ink.topLeft(), referenceInk.topLeft() + shift.toPoint()) << c.name;
    // An equal size shows that the text was drawn whole and in the same style, neither cut off nor
    // wrapped at the new place.
    EXPECT_EQ(ink.size(), referenceInk.size()) << c.name;
  }
}

TEST(IMTextViewPlaceHolderTest, PlainTextIsGreyAt14AttributedTextIsKeptOtherValuesChangeNothing) {
  View v;
  EXPECT_TRUE(v.view.placeHolderString().isEmpty());
  EXPECT_TRUE(inkBounds(v.render(), v.base()).isEmpty()) << "no placeholder by default";

  v.view.updatePlaceHolderString(kPlaceHolder);
  QTextDocument plain;
  // A fragment gives no access to its formats, so it is put into a scratch document where formatAt
  // can read them.
  QTextCursor(&plain).insertFragment(v.view.placeHolderString());
  EXPECT_EQ(plain.toPlainText(), kPlaceHolder);
  const QTextCharFormat grey = formatAt(plain, 3);
  EXPECT_EQ(grey.foreground().color(), QColor(128, 128, 128));
  EXPECT_EQ(grey.font().pixelSize(), 14);

  // A number and an empty value leave the placeholder as it was.
  for (const QVariant& other : {QVariant(42), QVariant(), QVariant(QByteArray("bytes"))}) {
    // The byte array could be converted to a string, but is ignored all the same: only real text
    // and attributed text replace the placeholder.
    v.view.updatePlaceHolderString(other);
    EXPECT_EQ(v.view.placeHolderString().toPlainText(), kPlaceHolder) << other.typeName();
  }

  // Attributed text is drawn in its own colours.
  QTextDocument styled;
  QTextCharFormat red;
  red.setForeground(QColor(220, 0, 0));
  red.setFontWeight(QFont::Bold);
  QTextCursor(&styled).insertText(QStringLiteral("Red hint"), red);
  v.view.updatePlaceHolderString(QVariant::fromValue(QTextDocumentFragment(&styled)));
  EXPECT_EQ(v.view.placeHolderString().toPlainText(), QStringLiteral("Red hint"));
  const QImage image = v.render();
  bool sawRed = false;
  for (int y = 0; y < image.height() && !sawRed; ++y) {
    for (int x = 0; x < image.width() && !sawRed; ++x) {
      const QColor c = image.pixelColor(x, y);
      // Edge pixels are blended with the background, so the limits leave room around (220, 0, 0).
      // The plain placeholder's grey, 128 in each channel, cannot pass them.
      sawRed = c.red() > 180 && c.green() < 60 && c.blue() < 60;
    }
  }
  EXPECT_TRUE(sawRed);
}

TEST(IMTextViewPlaceHolderTest, EveryUpdateRedrawsEvenWhenTheValueIsIgnored) {
  View v;
  v.view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
  PaintCounter counter;
  v.view.viewport()->installEventFilter(&counter);
  // Lets paints already pending from the showing happen now, so that they are not taken for the
  // first update's repaint.
  testsupport::spinFor(0);

  // The 7 is a value the view ignores, yet the repaint is still expected.
  for (const QVariant& value : {QVariant(kPlaceHolder), QVariant(7)}) {
    // Read anew for each value, so that the second update has to cause a paint of its own.
    const int before = counter.paints;
    v.view.updatePlaceHolderString(value);
    EXPECT_TRUE(testsupport::spinUntil([&] { return counter.paints > before; }, 2000)) << value.typeName();
  }
}

TEST(IMTextViewPlaceHolderTest, HiddenWhileThereIsTextOrCompositionShownAgainWhenEmptyWithOrWithoutFocus) {
  View v;
  v.view.updatePlaceHolderString(kPlaceHolder);
  v.view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));

  EXPECT_TRUE(v.placeHolderShown()) << "without focus";
  // The key event is sent to the view directly, so it types without the view having focus, as this
  // part requires.
  QTest::keyClick(&v.view, Qt::Key_X);
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("x"));
  EXPECT_FALSE(v.placeHolderShown());
  QTest::keyClick(&v.view, Qt::Key_Backspace);
  EXPECT_TRUE(v.view.toPlainText().isEmpty());
  EXPECT_TRUE(v.placeHolderShown());

  v.view.activateWindow();
  v.view.setFocus();
  // Activating a window is asynchronous, so the focus has to be waited for before the placeholder
  // is checked with it.
  ASSERT_TRUE(testsupport::spinUntil([&] { return v.view.hasFocus(); }));
  EXPECT_TRUE(v.placeHolderShown()) << "with focus";
  QTest::keyClick(&v.view, Qt::Key_Y);
  EXPECT_FALSE(v.placeHolderShown());
  QTest::keyClick(&v.view, Qt::Key_Backspace);
  EXPECT_TRUE(v.placeHolderShown());

  // Text being composed stands on screen before it is in the document.
  QInputMethodEvent composing(QStringLiteral("n"), {});
  QCoreApplication::sendEvent(&v.view, &composing);
  EXPECT_TRUE(v.view.toPlainText().isEmpty());
  EXPECT_FALSE(v.placeHolderShown());
  // An empty preedit without a commit ends the composition and leaves no text behind, so the
  // placeholder must come back although the document never changed.
  QInputMethodEvent cancelled(QString(), {});
  QCoreApplication::sendEvent(&v.view, &cancelled);
  EXPECT_TRUE(v.placeHolderShown());
}

// ---- Focus --------------------------------------------------------------------------------

TEST(IMTextViewFocusTest, TheDelegateHearsOfEachFocusTakenNotOfFocusComingBackFromAWindowOrMenu) {
  QWidget window;
  auto* view = new IMTextView(&window);
  // A second widget that takes focus, moved down to y = 100 so that the clicks below hit one or
  // the other.
  auto* other = new QLineEdit(&window);
  other->move(0, 100);
  RecordingDelegate delegate;
  view->setImTextViewDelegate(&delegate);
  // Asked for before the window is shown, so the view gets its focus only when the window becomes
  // active. That first arrival counts, although it comes with the window.
  view->setFocus();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->hasFocus(); }));
  EXPECT_EQ(delegate.focusCalls, 1) << "the window's first focus lands in the view";

  // Sends made-up focus events without moving the real focus, which lets the test pick any reason,
  // including ones that depend on the window system.
  const auto focus = [&](QEvent::Type type, Qt::FocusReason reason) {
    QFocusEvent event(type, reason);
    QCoreApplication::sendEvent(view, &event);
  };
  // Another window, then a menu, took the focus for a while and gave it back.
  for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
    // Losing focus for one of these reasons means that the view keeps its claim to it, so the
    // matching return is not reported as new.
    focus(QEvent::FocusOut, reason);
    focus(QEvent::FocusIn, reason);
  }
  EXPECT_EQ(delegate.focusCalls, 1);

  // Clicked away and back.
  QTest::mouseClick(other, Qt::LeftButton);
  ASSERT_TRUE(other->hasFocus());
  QTest::mouseClick(view->viewport(), Qt::LeftButton);
  ASSERT_TRUE(view->hasFocus());
  EXPECT_EQ(delegate.focusCalls, 2);
  // What counts is why the focus was lost, not why it came back: after leaving by Tab, even a
  // return given as a window activation is a new taking and raises the count to 3.
  focus(QEvent::FocusOut, Qt::TabFocusReason);
  focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  EXPECT_EQ(delegate.focusCalls, 3) << "focus not kept before: taken";
}

TEST(IMTextViewFocusTest, ADelegateWhoseObjectIsGoneIsNotAsked) {
  struct Bounded : IMTextViewDelegate {
    // A plain pointer keeps its value after the delete, so asking the delegate again would not
    // reveal that the object is gone. The view has to know of the deletion by itself.
    QObject* owner = nullptr;
    int calls = 0;
    bool imTextViewCanPaste(IMTextView* /*textView*/) override {
      ++calls;
      return false;
    }
    void checkFocusTextViewStartBecome(IMTextView* /*textView*/) override { ++calls; }
    QObject* imTextViewDelegateObject() override { return owner; }
  };
  View v;
  Bounded delegate;
  auto* owner = new QObject;
  delegate.owner = owner;
  v.view.setImTextViewDelegate(&delegate);
  delete owner;

  // Mouse focus is a reason that would be reported to a living delegate, so a count of 0 means the
  // view no longer calls it.
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(&v.view, &focus);
  putTextOnClipboard(QStringLiteral("pasted"));
  v.view.onPasteItem();
  // Covers both hooks at once: neither the focus notice nor the paste question has reached the
  // delegate.
  EXPECT_EQ(delegate.calls, 0);
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("pasted")) << "a missing delegate allows the paste";
}

// ---- Paste --------------------------------------------------------------------------------

TEST(IMTextViewPasteTest, RichTextPastesOnlyItsCharactersInTheViewsOwnFormat) {
  // The clipboard holds both an HTML and a plain version of the word, and the caret stands between
  // "a" and "b" so that the paste lands inside typed text.
  View v;
  v.view.setPlainText(QStringLiteral("ab"));
  v.place(1);
  auto* rich = new QMimeData;
  rich->setHtml(QStringLiteral("<span style=\"font-weight:700; color:#ff0000; font-size:30px\">Bold</span>"));
  rich->setText(QStringLiteral("Bold"));
  putOnClipboard(rich);

  QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("aBoldb"));
  const QTextCharFormat pasted = formatAt(*v.view.document(), 3);
  // These check that the properties are absent, not that they have default values. A pasted
  // character with its own colour or size would stop following the view's font and palette.
  EXPECT_FALSE(pasted.hasProperty(QTextFormat::ForegroundBrush));
  EXPECT_FALSE(pasted.hasProperty(QTextFormat::FontWeight));
  EXPECT_FALSE(pasted.hasProperty(QTextFormat::FontPixelSize));
  EXPECT_EQ(pasted, formatAt(*v.view.document(), 1)) << "the same format as the typed text";
  EXPECT_EQ(v.view.textCursor().position(), 5) << "the caret after the pasted text";

  // Line ends of other systems become the view's own.
  putTextOnClipboard(QStringLiteral("1\r\n2\r3"));
  v.view.onPasteItem();
  // The caret was after "Bold", so the new text lands in front of "b". "\r\n" counts as one line
  // end and a lone "\r" as one too, which makes three blocks.
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("aBold1\n2\n3b"));
  EXPECT_EQ(v.view.document()->blockCount(), 3);
}

TEST(IMTextViewPasteTest, ADelegateAnsweringNoStopsEveryPaste) {
  View v;
  RecordingDelegate delegate;
  delegate.canPaste = false;
  v.view.setImTextViewDelegate(&delegate);
  v.view.setPlainText(QStringLiteral("keep"));
  // Puts the caret at the end, so that the paste allowed later gives "keeppasted".
  v.view.moveCursor(QTextCursor::End);
  putTextOnClipboard(QStringLiteral("pasted"));

  QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&v.view, Qt::Key_Insert, Qt::ShiftModifier);
  v.view.onPasteItem();
  v.view.paste();
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("keep"));
  // Four ways to paste, two shortcuts and two calls, and each asks exactly once. A way that called
  // another and asked in both would raise the count.
  EXPECT_EQ(delegate.pasteAsks, 4);

  delegate.canPaste = true;
  QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("keeppasted"));
  EXPECT_EQ(delegate.pasteAsks, 5);
}

TEST(IMTextViewPasteTest, WhatThePasteEntryOffersAndWhatPastingAFileDoes) {
  View v;
  RecordingDelegate delegate;
  v.view.setImTextViewDelegate(&delegate);
  v.view.setPlainText(QStringLiteral("text"));

  struct Case {
    const char* name;
    // A function instead of a finished object: each case hands a new QMimeData to the clipboard.
    std::function<QMimeData*()> make;
    bool enabled;
  };
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const std::vector<Case> cases = {
      {"text",
       [] {
         auto* d = new QMimeData;
         d->setText(QStringLiteral("t"));
         return d;
       },
       true},
      {"a copied file",
       [] {
         auto* d = new QMimeData;
         d->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
         return d;
       },
       true},
      {"a copied picture",
       [&] {
         auto* d = new QMimeData;
         d->setImageData(picture);
         return d;
       },
       true},
      {"empty text",
       [] {
         auto* d = new QMimeData;
         d->setText(QString());
         return d;
       },
       false},
      {"a web link only",
       [] {
         auto* d = new QMimeData;
         d->setUrls({QUrl(QStringLiteral("https://example.com/page"))});
         return d;
       },
       false},
      {"nothing", [] { return new QMimeData; }, false},
  };
  for (const Case& c : cases) {
    putOnClipboard(c.make());
    EXPECT_EQ(v.view.checkCanPasted(), c.enabled) << c.name;
    QMenu* menu = openMenu(v.view);
    // Entry 2 is Paste. It has to agree with checkCanPasted for every kind of content; files and
    // pictures count although the view itself inserts neither, while a web address without text
    // does not.
    EXPECT_EQ(menu->actions().at(2)->isEnabled(), c.enabled) << c.name;
    closeMenu(menu);
  }

  // With only a file, a delegate answering YES gets asked and nothing is inserted by either path.
  auto* file = new QMimeData;
  file->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
  putOnClipboard(file);
  v.view.onPasteItem();
  QTest::keyClick(&v.view, Qt::Key_V, Qt::ControlModifier);
  // The count starts from 0 for the whole test, so it also shows that checking for pasteable
  // content and opening the menu six times never asked the delegate.
  EXPECT_EQ(delegate.pasteAsks, 2);
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("text"));
}

TEST(IMTextViewPasteTest, TheMiddleButtonPastesTheSelectionWithoutAskingTheDelegate) {
  QClipboard* clipboard = QApplication::clipboard();
  // The selection clipboard exists only on some window systems, X11 among them; elsewhere there is
  // nothing to test.
  if (!clipboard->supportsSelection()) GTEST_SKIP() << "the platform has no selection clipboard";
  View v;
  RecordingDelegate delegate;
  delegate.canPaste = false;  // about the clipboard, which a middle click does not paste
  RecordingEditDelegate edits;
  v.view.setImTextViewDelegate(&delegate);
  v.view.setEditDelegate(&edits);
  v.view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
  clipboard->setText(QStringLiteral("selected"), QClipboard::Selection);
  ASSERT_TRUE(testsupport::spinUntil([&] { return clipboard->text(QClipboard::Selection) == "selected"; }));

  QTest::mouseClick(v.view.viewport(), Qt::MiddleButton, {}, QPoint(20, 10));
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("selected"));
  // The paste question is about the ordinary clipboard, so a no there does not stop this. The edit
  // delegate is still asked, because the text changes.
  EXPECT_EQ(delegate.pasteAsks, 0);
  ASSERT_EQ(edits.asks.size(), 1u);
  EXPECT_EQ(edits.asks[0].replacement, QStringLiteral("selected"));
}

// ---- Drops --------------------------------------------------------------------------------

namespace {

struct DropResult {
  bool entered = false;
  bool dropped = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

// Plays the two events that a drag sends to the viewport. All three actions are offered, so the
// action in the result is the view's own choice.
DropResult dragAndDrop(IMTextView& view, QMimeData& data, QPoint at) {
  const Qt::DropActions every = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  DropResult result;
  QDragEnterEvent enter(at, every, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.viewport(), &enter);
  result.entered = enter.isAccepted();
  // Qt delivers a drop only to a widget that accepted the drag, so after a refused enter no drop
  // is sent and the result keeps its defaults.
  if (!result.entered) return result;
  QDropEvent drop(at, every, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view.viewport(), &drop);
  result.dropped = drop.isAccepted();
  result.action = drop.dropAction();
  return result;
}

}  // namespace

TEST(IMTextViewDropTest, DroppedTextGoesToTheEndAsTheWholeText) {
  View v;
  RecordingEditDelegate edits;
  v.view.setEditDelegate(&edits);
  v.view.setPlainText(QStringLiteral("hello world"));
  // The caret at 2 only supplies a point in the middle of the text to drop on.
  v.place(2);
  QMimeData dragged;
  dragged.setText(QStringLiteral(" again"));

  // Dropped onto the middle of "hello world".
  const QPoint middle = v.view.cursorRect(v.view.textCursor()).center();
  const DropResult r = dragAndDrop(v.view, dragged, middle);
  EXPECT_TRUE(r.entered);
  EXPECT_TRUE(r.dropped);
  EXPECT_EQ(r.action, Qt::CopyAction) << "a drag out of the view never moves its text";
  // Neither the drop point nor the caret decides where the text goes: it is asked for at position
  // 11, the end of "hello world", and the caret then stands at 11 + 6 = 17.
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("hello world again"));
  EXPECT_EQ(v.view.textCursor().position(), 17);
  ASSERT_EQ(edits.asks.size(), 1u);
  EXPECT_EQ(edits.asks[0].position, 11);
  EXPECT_EQ(edits.asks[0].length, 0);
  EXPECT_EQ(edits.asks[0].replacement, QStringLiteral(" again"));

  edits.allow = false;
  dragAndDrop(v.view, dragged, middle);
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("hello world again")) << "a refused drop";
}

TEST(IMTextViewDropTest, LinksAndFilesInsertNothingAndOnlyTextDragsEnter) {
  View v;
  v.view.setPlainText(QStringLiteral("keep"));

  QMimeData link;  // a link dragged from a browser: URL and text
  link.setUrls({QUrl(QStringLiteral("https://example.com/a"))});
  link.setText(QStringLiteral("https://example.com/a"));
  const DropResult linkDrop = dragAndDrop(v.view, link, QPoint(10, 10));
  // The link is let in because it carries text. It is then accepted without inserting anything,
  // unlike the file and the picture below, which are refused at the enter step.
  EXPECT_TRUE(linkDrop.entered);
  EXPECT_TRUE(linkDrop.dropped) << "the drop counts as accepted";
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("keep"));

  QMimeData file;  // a file without text is left to the views behind
  file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
  EXPECT_FALSE(dragAndDrop(v.view, file, QPoint(10, 10)).entered);

  QMimeData picture;
  picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
  EXPECT_FALSE(dragAndDrop(v.view, picture, QPoint(10, 10)).entered);
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("keep"));

  // A view that cannot be edited takes no text either.
  QMimeData text;
  text.setText(QStringLiteral(" more"));
  // Checked at the enter step, before any drop. Switching back must restore dropping, which the
  // last drop shows by appending " more".
  v.view.setReadOnly(true);
  EXPECT_FALSE(dragAndDrop(v.view, text, QPoint(10, 10)).entered);
  v.view.setReadOnly(false);
  EXPECT_TRUE(dragAndDrop(v.view, text, QPoint(10, 10)).dropped);
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("keep more"));
}

// ---- Context menu -------------------------------------------------------------------------

TEST(IMTextViewMenuTest, TheRightButtonOpensTheThreeEntriesWithoutTouchingTheSelection) {
  View v;
  v.view.setPlainText(QStringLiteral("first line\nsecond"));
  v.place(16, 6);  // "line\nsecon"
  v.view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
  putTextOnClipboard(QStringLiteral("clip"));

  const QPoint at(30, 10);
  // Clicks the native window instead of the widget, because Qt makes the context menu event from a
  // window's mouse press. The point is therefore mapped from the viewport to the view, whose
  // coordinates the window uses.
  QTest::mouseClick(v.view.windowHandle(), Qt::RightButton, {}, v.view.viewport()->mapTo(&v.view, at));
  // The click has returned while the menu is still open, so the menu does not block in an event
  // loop of its own, and the test can go on to inspect it.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> entries = menu->actions();
  ASSERT_EQ(entries.size(), 3);
  EXPECT_EQ(entries[0]->text(), QStringLiteral("Select All"));
  EXPECT_EQ(entries[1]->text(), QStringLiteral("Copy"));
  EXPECT_EQ(entries[2]->text(), QStringLiteral("Paste"));
  for (QAction* entry : entries) EXPECT_TRUE(entry->shortcut().isEmpty()) << entry->text().toStdString();
  EXPECT_TRUE(entries[1]->isEnabled());
  // The entry carries the text to copy. QTextCursor::selectedText separates paragraphs with
  // U+2029, so the "\n" here shows that it has been converted.
  EXPECT_EQ(entries[1]->data().toString(), QStringLiteral("line\nsecon"));
  EXPECT_TRUE(entries[2]->isEnabled());
  // The click at (30, 10) falls on the first line; a right click that moved the caret would have
  // changed the selection of 6 to 16.
  EXPECT_EQ(v.view.textCursor().selectionStart(), 6);
  EXPECT_EQ(v.view.textCursor().selectionEnd(), 16);
  testsupport::saveSnapshot(menu, QStringLiteral("IMTextView-menu"));

  // Choosing Copy puts exactly the selected characters, as plain text only, on the clipboard.
  entries[1]->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line\nsecon"));
  // Plain text is the only format offered, so nothing that receives the copy can pick up the
  // view's fonts or colours.
  EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
  closeMenu(menu);

  // A keyboard menu key gets the same menu.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), v.view.mapToGlobal(QPoint(5, 5)));
  // A keyboard request arrives as a context menu event without any mouse button, so it is sent to
  // the viewport as such.
  QCoreApplication::sendEvent(v.view.viewport(), &key);
  auto* keyMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(keyMenu, nullptr);
  EXPECT_EQ(keyMenu->actions().size(), 3);
  closeMenu(keyMenu);
}

TEST(IMTextViewMenuTest, CopyIsOffOnAnEmptySelectionSelectAllAndPasteDoTheirWork) {
  View v;
  RecordingDelegate delegate;
  v.view.setImTextViewDelegate(&delegate);
  v.view.setPlainText(QStringLiteral("one two"));
  v.place(3);

  QMenu* menu = openMenu(v.view);
  QAction* copy = menu->actions().at(1);
  EXPECT_FALSE(copy->isEnabled());
  EXPECT_FALSE(copy->data().isValid()) << "nothing attached";
  menu->actions().at(0)->trigger();
  EXPECT_EQ(v.view.textCursor().selectedText(), QStringLiteral("one two"));
  closeMenu(menu);

  // Opened again because Select All has only now made a selection; the Copy entry must be enabled
  // and carry that text.
  menu = openMenu(v.view);
  EXPECT_TRUE(menu->actions().at(1)->isEnabled());
  EXPECT_EQ(menu->actions().at(1)->data().toString(), QStringLiteral("one two"));
  closeMenu(menu);

  // Paste replaces the selection with the clipboard's text, once the delegate allowed it.
  putTextOnClipboard(QStringLiteral("three"));
  menu = openMenu(v.view);
  menu->actions().at(2)->trigger();
  EXPECT_EQ(v.view.toPlainText(), QStringLiteral("three"));
  // The menu was opened three times but the delegate was asked once, so the question belongs to
  // choosing Paste and not to showing it.
  EXPECT_EQ(delegate.pasteAsks, 1);
  closeMenu(menu);
}

// ---- Renderings ---------------------------------------------------------------------------

TEST(IMTextViewRenderTest, PlaceHolderLongEmojiRightToLeftAndMixedTexts) {
  struct Case {
    const char* name;
    QString text;
  };
  // The empty text leaves the placeholder visible. The emoji row has characters made of several
  // code points: a skin tone, a flag pair and a family held together by zero-width joiners, which
  // fall apart if the text is drawn code point by code point.
  const std::vector<Case> cases = {
      {"placeholder", QString()},
      {"short", QStringLiteral("Hi!")},
      {"long", QStringLiteral("This is a long message that wraps over several lines of the input, so that the "
                              "scroll bar and the wrapping at word boundaries can be seen in the rendering. ")
                   .repeated(3)},
      {"emoji", QString::fromUtf8("\U0001F600\U0001F44D\U0001F3FD\U0001F1EF\U0001F1F5"
                                  "\U0001F468\u200D\U0001F469\u200D\U0001F467")},
      {"rtl", QString::fromUtf8("مرحبا بالعالم، كيف حالك اليوم؟ שלום עולם")},
      {"mixed", QString::fromUtf8("Meeting at 10:00 — 会議 · การประชุม · مرحبا 👋 Tiếng Việt မင်္ဂလာပါ")},
  };
  for (const Case& c : cases) {
    View v;
    v.view.updatePlaceHolderString(kPlaceHolder);
    v.view.setPlainText(c.text);
    v.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
    // The pictures are for looking at: the test checks that one was made, not what it shows.
    EXPECT_FALSE(testsupport::saveSnapshot(&v.view, QStringLiteral("IMTextView-%1").arg(c.name)).isNull()) << c.name;
  }
}

namespace {

// The share of the ink that is coloured (a colour emoji), not grey (a text font's glyph).
double colouredInkShare(const QImage& image, const QColor& background) {
  int ink = 0;
  int coloured = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == background) continue;
      ++ink;
      // Grey has a saturation of 0 whatever its brightness. The limit on the value leaves out
      // near-black pixels, whose saturation can be high although they look black.
      if (c.hsvSaturation() > 80 && c.value() > 60) ++coloured;
    }
  }
  // Without any ink the share is 0 instead of a division by zero, so a glyph that is not drawn at
  // all fails the caller's limit too.
  return ink ? double(coloured) / ink : 0;
}

}  // namespace

// Symbols with an emoji form (the smiling face U+263A, the heart U+2764) show in colour beside the
// colour emoji, as typed, without a variation selector; English and Thai around them.
TEST(IMTextViewRenderTest, EmojiSymbolsShowInColour) {
  // The first two rows carry no variation selector, so the colour has to come from the view's
  // choice of font; the third asks for the emoji form itself.
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"smile", "\u263A"},
      {"heart", "\u2764"},
      {"heart-selector", "\u2764\uFE0F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    View v;
    v.view.setPlainText(QString::fromUtf8(c.text));
    v.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
    // Only the top left corner, which holds the single symbol.
    const QImage image = v.render().copy(0, 0, 60, 40);
    // A symbol from a text font is drawn in one dark colour and stays near 0. The limit of 0.3
    // leaves room for the pale or dark parts of a colour emoji.
    EXPECT_GT(colouredInkShare(image, v.base()), 0.3);
  }
  View v;
  // Symbols stand beside a colour emoji, and a pair of them follows Thai letters, so the picture
  // shows whether the font changes correctly within one line.
  v.view.setPlainText(
      QString::fromUtf8("Thanks \u263A \u2764 \U0001F600 \u0E02\u0E2D\u0E1A\u0E04\u0E38\u0E13 \u263A\u2764"));
  v.view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
  EXPECT_FALSE(testsupport::saveSnapshot(&v.view, QStringLiteral("IMTextView-emoji-symbols")).isNull());
}
