// Tool tips of names people chose: what the tip shows is the text as written.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "ui/foundation/PlainToolTip.h"

namespace {

// What a tool tip shows of its text: a text that looks like markup is read as rich text.
QString shownByTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

TEST(PlainToolTipTest, TheTipShowsTheTextAsWritten) {
  const QStringList texts{
      QStringLiteral("<b>x</b>"),
      QStringLiteral("<img src=x.png>"),
      QStringLiteral("&lt;not an entity"),  // read as markup when left to guess
      QStringLiteral("<i>two</i>  spaces\nand a second line"),
      QStringLiteral("Tom & Jerry"),
      QStringLiteral("Ann Lee"),
  };
  for (const QString& text : texts) EXPECT_EQ(shownByTip(foundation::plainToolTip(text)), text) << text.toStdString();
  EXPECT_EQ(foundation::plainToolTip(QStringLiteral("Ann Lee")), QStringLiteral("Ann Lee")) << "plain stays as it is";
  EXPECT_TRUE(foundation::plainToolTip(QString()).isEmpty()) << "no text, no tip";
}

}  // namespace
