// Text measurement for text fields and text views of other screens (input boxes, reply bubbles).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "TestSupport.h"
#include "ui/cells/IMMessageTextItem.h"

namespace {

// Compares IMMessageTextItem's measurements with what real Qt widgets report, since their margins,
// frames and document padding go into the result. The cases go from one-line fields, through
// containers that measure as zero, to wrapping text views and a document that is already laid out.
// px sets pixels rather than points, so the font sizes don't depend on the screen's resolution.
QFont px(int size) {
  QFont f;
  f.setPixelSize(size);
  return f;
}

TEST(TextMeasureTest, TextFieldsAreAtLeastSeventeenHighAndAsWideAsTheirInsets) {
  QLineEdit field;
  field.setTextMargins(3, 0, 4, 0);
  // The 7 is the field's own text margins, 3 + 4, which contentsMargins() does not include.
  const double insets = field.contentsMargins().left() + field.contentsMargins().right() + 7;
  for (const int size : {10, 30}) {
    EXPECT_EQ(IMMessageTextItem::sizeOfString(QString(), px(size), 200, &field), QSizeF(insets, 17)) << size;
    EXPECT_EQ(IMMessageTextItem::sizeOfString(QString(""), px(size), 200, static_cast<QWidget*>(&field)),
              QSizeF(insets, 17));
  }
  const QSizeF small = IMMessageTextItem::sizeOfString("tiny", px(9), 200, &field);
  EXPECT_EQ(small.height(), 17);
  EXPECT_GT(small.width(), insets);
  const QSizeF big = IMMessageTextItem::sizeOfString("tall", px(30), 200, &field);
  EXPECT_GT(big.height(), 17);
  QLabel label;
  label.setMargin(2);
  EXPECT_EQ(IMMessageTextItem::sizeOfString(QString(), px(12), 200, &label).width(), 4);
}

TEST(TextMeasureTest, OtherContainersMeasureNothing) {
  QPushButton button;
  QLineEdit field;
  RichText styled;
  RichTextRun run;
  run.text = "styled";
  styled.runs.append(run);
  EXPECT_EQ(IMMessageTextItem::sizeOfString("text", px(14), 200, &button), QSizeF(0, 0));
  EXPECT_EQ(IMMessageTextItem::sizeOfString("text", px(14), 200, static_cast<QWidget*>(nullptr)), QSizeF(0, 0));
  // A line edit takes plain text only: styled text measures as zero in it, while the text view
  // below accepts the same runs.
  EXPECT_EQ(IMMessageTextItem::sizeOfAttrString(styled, px(14), 200, &field), QSizeF(0, 0));
  QTextEdit view;
  EXPECT_GT(IMMessageTextItem::sizeOfAttrString(styled, px(14), 200, static_cast<QWidget*>(&view)).width(), 0);
}

TEST(TextMeasureTest, TextViewsAddTheirPaddingOnBothSidesAndWrapAtTheWidth) {
  QTextEdit padded;
  padded.document()->setDocumentMargin(5);
  QTextEdit bare;
  bare.document()->setDocumentMargin(0);
  const QString text = "The same words in both views";
  const QSizeF a = IMMessageTextItem::sizeOfString(text, px(14), 300, &padded);
  const QSizeF b = IMMessageTextItem::sizeOfString(text, px(14), 300, &bare);
  // Font, frame and text are equal, so they cancel out and leave the document margin: 5 on each
  // side against 0.
  EXPECT_EQ(a.width() - b.width(), 10);
  EXPECT_EQ(a.height(), b.height());

  QPlainTextEdit plain;
  plain.document()->setDocumentMargin(5);
  plain.setFrameStyle(QFrame::NoFrame);
  padded.setFrameStyle(QFrame::NoFrame);
  EXPECT_EQ(IMMessageTextItem::sizeOfString(text, px(14), 300, &plain),
            IMMessageTextItem::sizeOfString(text, px(14), 300, &padded));

  // A long text wraps within the width (the padding comes on top) and grows in lines.
  const QString longText = QString("wrap me ").repeated(30);
  const QSizeF wrapped = IMMessageTextItem::sizeOfString(longText, px(14), 120, &bare);
  // The document margin is 0 here, so only the frame may come on top of the 120.
  EXPECT_LE(wrapped.width(), 120 + 2 * bare.frameWidth());
  EXPECT_GT(wrapped.height(), 4 * 17);
  EXPECT_EQ(IMMessageTextItem::sizeOfString(QString(), px(14), 120, &bare).height(), 17);
}

TEST(TextMeasureTest, HeightForTextViewIsTheLaidOutDocument) {
  QTextEdit view;
  view.document()->setDocumentMargin(4);
  view.setFont(px(14));
  view.resize(300, 200);
  view.show();
  view.setPlainText("one");
  const double one = IMMessageTextItem::heightForTextView(&view);
  view.setPlainText("one\ntwo\nthree");
  const double three = IMMessageTextItem::heightForTextView(&view);
  EXPECT_GT(one, 0);
  // The padding must stay out of the height. With line height L and a margin of 4, counting it
  // would give 3L + 8 against 3(L + 8), a gap of 16 that the tolerance of 2 rejects.
  EXPECT_NEAR(three, 3 * one, 2);
  EXPECT_EQ(IMMessageTextItem::heightForTextView(static_cast<QTextEdit*>(nullptr)), 0);
}

}  // namespace
