/*
 * Builds a confirmation's rich text from two styled runs, a heading and, after a blank line, its
 * explanation.
 */
#include "ui/chat/ChatConfirmText.h"

#include <QFont>

#include "platform/Format.h"
#include "ui/foundation/StyleUtil.h"

namespace chatconfirm {

namespace {

RichTextRun confirmRun(const QString& text, const QString& color, int pixelSize) {
  RichTextRun run;
  run.text = text;
  run.color = StyleUtil::colorWithHex(color);
  QFont font;
  font.setPixelSize(pixelSize);
  run.font = font;
  return run;
}

}  // namespace

RichText twoLineConfirm(const QString& heading, const QString& explanation) {
  RichText text;
  text.runs.append(confirmRun(heading, kTitleColor, kTitleFontSize));
  text.runs.append(confirmRun(platform::stringWithFormat("\n\n%@", explanation), kInfoColor, kInfoFontSize));
  return text;
}

}  // namespace chatconfirm

namespace chatconfirm {

// A lower priority number is constructed earlier, so both colours exist before static objects of
// default priority, in other source files too, whose constructors may build a text.
[[gnu::init_priority(101)]] const QString kTitleColor = QStringLiteral(DNMR_HEX_INK_STRONG);
[[gnu::init_priority(101)]] const QString kInfoColor = QStringLiteral(DNMR_HEX_INK_MEDIUM);

}  // namespace chatconfirm
