// The comment input: who may comment, its height and length limit, Return, sending and the
// outcome.
#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/kanban/BoardCardView.h"
#include "ui/kanban/BoardCardViewTexts.h"

namespace {
constexpr int kToastWidth = 316;
constexpr int kToastHeight = 48;
constexpr int kToastBottom = 16;
constexpr int kPlaceholderSize = 15;
const QString kCommentDraft = QStringLiteral("comment");

QTextDocumentFragment placeholder(const QString& key) {
  QTextDocument doc;
  QTextCursor cursor(&doc);
  QTextCharFormat format;
  format.setFont(DefaultStyle::systemFont(kPlaceholderSize));
  format.setForeground(StyleUtil::colorWithHex(kanbancardview::kPlaceholderColor));
  cursor.insertText(foundation::localized(key), format);
  return QTextDocumentFragment(&doc);
}

// A text of only white space (or nothing) is no comment.
bool isBlank(const QString& text) {
  return text.trimmed().isEmpty();
}
}  // namespace

bool BoardCardView::commentAllowed(const KanbanData& kanban) {
  if (kanban.isGroup) {
    bool ok = false;
    const qint64 groupId = kanban.roomId.toLongLong(&ok);
    if (!ok) return false;
    const GroupInfoPtr group = GroupInfo::readByGroupID(groupId);
    return group && group->ban_expired_time.value_or(0) == 0;
  }
  const qint64 self = LoginManager::instance().user_id();
  for (const QString& part : kanban.roomId.split(QLatin1Char('-'))) {
    bool ok = false;
    if (part.toLongLong(&ok) == self && ok) return true;
  }
  return false;
}

void BoardCardView::applyCommentPermission(bool allowed) {
  commentAllowed_ = allowed;
  commentTextView->setPlaceHolderString(
      placeholder(allowed ? kanbancardview::kWriteComment : kanbancardview::kNoPermission));
  commentTextView->setReadOnly(!allowed);
}

void BoardCardView::checkComment() {
  if (!kanban_) return applyCommentPermission(false);
  if (!kanban_->isGroup) return applyCommentPermission(commentAllowed(*kanban_));
  // The group record is read from the database: off the GUI thread, read-only until it answers.
  applyCommentPermission(false);
  const KanbanData kanban = *kanban_;
  const quint64 generation = ++permissionGeneration_;
  std::weak_ptr<int> alive = alive_;
  foundation::runOffGuiThread([kanban] { return commentAllowed(kanban); },
                              [this, alive, generation](bool allowed) {
                                if (alive.lock() && generation == permissionGeneration_)
                                  applyCommentPermission(allowed);
                              });
}

bool BoardCardView::textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) {
  if (textView != commentTextView) return false;
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  const bool enterToSend = InAppSettingManager::getEnterToSend();
  if (command == Command::InsertNewline && !shift) {
    if (enterToSend) {
      onSendButton();
    } else {
      commentTextView->insertPlainText(QStringLiteral("\n"));
    }
    return true;
  }
  const bool isReturn = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  if (!enterToSend && isReturn && (event.modifiers() & Qt::ControlModifier) && !shift) {
    onSendButton();
    return true;
  }
  return false;
}

bool BoardCardView::textViewShouldChangeText(IMTextView* textView, int /*position*/, int /*length*/,
                                             const QString& replacement) {
  if (textView != commentTextView) return true;
  if (!replacement.isEmpty() && commentTextView->toPlainText().size() >= kCommentLimit) {
    showReachLimitToast();
    return false;
  }
  return true;
}

void BoardCardView::commentTextChanged() {
  // The text wrapped at the box's width, with the document's margins.
  const qreal margin = commentTextView->document()->documentMargin();
  const qreal width = std::max<qreal>(1, commentTextView->viewport()->width() - 2 * margin);
  QString text = commentTextView->toPlainText();
  if (text.isEmpty() || text.endsWith(QLatin1Char('\n'))) text += QLatin1Char(' ');
  const qreal height = StyleUtil::heightForStringDrawing(text, commentTextView->font(), width);
  updateCommentTextContentViewH(int(std::ceil(height + 2 * margin)));
  const QString typed = commentTextView->toPlainText();
  if (typed.size() > kCommentLimit) {
    commentTextView->setPlainText(typed.left(kCommentLimit));
    commentTextView->moveCursor(QTextCursor::End);
    showReachLimitToast();
  }
}

void BoardCardView::updateCommentTextContentViewH(int height) {
  textViewH_ = std::clamp(height, kCommentMinHeight, kCommentMaxHeight);
  commentTextView->setFixedHeight(textViewH_);
}

void BoardCardView::onSendButton() {
  // Only a user who may comment sends (the input may hold a restored draft while read-only).
  if (replyProcessing_ || !commentAllowed_) return;
  const QString text = commentTextView->toPlainText();
  // A blank comment is not sent; the input stays as it is.
  if (isBlank(text)) return;
  replyProcessing_ = true;
  commentTextView->setReadOnly(true);
  saveDraftByType(kCommentDraft, QString(), QStringLiteral(""));
  sendEvent(BoardCardUIEventReply, text);
}

void BoardCardView::doReplySuccess(bool success) {
  replyProcessing_ = false;
  if (success) {
    commentTextView->clear();
    if (QWidget* focus = window()->focusWidget()) focus->clearFocus();
  }
  // Either way the input takes input again as the permission allows: a failed comment keeps its
  // text, to be sent again.
  commentTextView->setReadOnly(!commentAllowed_);
}

void BoardCardView::showReachLimitToast() {
  auto* toast = new ToastTipView(QRect(0, 0, kToastWidth, kToastHeight), this);
  toast->setupUI(foundation::localized(kanbancardview::kWordLimit), ToastTipView::iconTypeInfo());
  toast->move((width() - kToastWidth) / 2, height() - kToastBottom - kToastHeight);
  toast->show();
  toast->raise();
}
