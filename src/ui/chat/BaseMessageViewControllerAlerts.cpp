// The chat view base's confirms beyond the alert base's, and the modal windows the chat views
// open and close (scheduled-message list, date pickers, history export).
#include <QFontMetrics>
#include <QPointer>
#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

void BaseMessageViewController::showConfirm(const QString& message, ConfirmCallback callback) {
  showConfirm(message, false, std::move(callback));
}

void BaseMessageViewController::confirmQuickUnsend(std::function<void()> unsend) {
  QPointer<BaseMessageViewController> weakSelf(this);
  showConfirm(foundation::localized(QStringLiteral("quick_unsend_confirm")), true,
              [weakSelf, unsend](PopupAlertViewController*, qint32 index) {
                if (weakSelf && index == 0 && unsend) unsend();
              });
}

void BaseMessageViewController::showConfirmUseAttributedString(const RichText& message, ConfirmCallback callback) {
  showRichTextConfirm(attributedMessageHtml(message), std::move(callback));
}

QString ChatViewStatics::attributedMessageHtml(const RichText& message) {
  QString html;
  for (const RichTextRun& run : message.runs) {
    if (!run.isAttachment() && !run.text.isEmpty()) {
      // Names of other accounts travel in these texts: escaped, they stay text.
      QString piece = run.text.toHtmlEscaped();
      piece.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
      const bool bold = run.bold || (run.font && run.font->bold());
      const bool italic = run.italic || (run.font && run.font->italic());
      const bool underline = run.underline || (run.font && run.font->underline());
      const bool strikeOut = run.strikeOut || (run.font && run.font->strikeOut());
      if (bold) piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
      if (italic) piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
      if (underline) piece = QStringLiteral("<u>") + piece + QStringLiteral("</u>");
      if (strikeOut) piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
      QStringList style;
      if (run.color && run.color->isValid()) {
        const QColor& c = *run.color;
        // Translucent colours keep their alpha: headings and their greyed explanations differ by it.
        style << (c.alpha() == 255 ? QStringLiteral("color:%1").arg(c.name())
                                   : QStringLiteral("color:rgba(%1,%2,%3,%4)")
                                         .arg(c.red())
                                         .arg(c.green())
                                         .arg(c.blue())
                                         .arg(c.alphaF(), 0, 'f', 3));
      }
      if (run.font && run.font->pixelSize() > 0) style << QStringLiteral("font-size:%1px").arg(run.font->pixelSize());
      if (!style.isEmpty())
        piece =
            QStringLiteral("<span style=\"%1\">").arg(style.join(QLatin1Char(';'))) + piece + QStringLiteral("</span>");
      html += piece;
    }
    if (run.paragraphBreak) html += QStringLiteral("<br>");
  }
  return html;
}

void BaseMessageViewController::runModalForWindow(CustomTittleWindowController* windowController,
                                                  QWidget* viewController, bool hidden) {
  windowpresent::runModal(windowController, viewController, hidden, window());
}

void BaseMessageViewController::showToast(const QString& text, const QString& iconType) {
  constexpr int kToastWidth = 205;
  constexpr int kToastHeight = 48;
  // One toast at a time: a new one replaces the one still showing.
  for (ToastTipView* old : findChildren<ToastTipView*>(Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->deleteLater();
  }
  auto* toast = new ToastTipView(QRect(0, 0, kToastWidth, kToastHeight), this);
  toast->setupUI(text, iconType);
  // Wide enough for the text on one line where the view allows it; longer texts wrap.
  const int textWidth = QFontMetrics(toast->notifyLabel()->font()).horizontalAdvance(text);
  const int wanted = toast->labelLeading() + textWidth + 2 * ToastTipView::labelLeadingNoIcon() + 8;
  toast->resize(std::clamp(wanted, kToastWidth, std::max(kToastWidth, width() - 40)), kToastHeight);
  toast->move((width() - toast->width()) / 2, (height() - toast->height()) / 2);
  toast->show();
  toast->raise();
}
