// The single post window's comment input: its look, height, length limit, keys, reply mode and
// sending.
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/Format.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/ToastTipView.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/posts/BVSinglePostTexts.h"
#include "ui/posts/BVSinglePostViewController.h"

namespace t = singlepost::texts;

namespace {

QColor hex(const char* value, double alpha = 1.0) {
  return StyleUtil::colorWithHex(QLatin1String(value), alpha);
}

constexpr int kFontSize = 14;

void setShadow(QWidget* view, bool shown) {
  // The effect is created on the first call and found again on later ones. Hiding the shadow only
  // makes its colour transparent, so the effect stays in place. The offset of -4 casts it upwards,
  // over what lies above the input.
  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(view->graphicsEffect());
  if (!shadow) {
    shadow = new QGraphicsDropShadowEffect(view);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, -4);
    view->setGraphicsEffect(shadow);
  }
  shadow->setColor(shown ? hex(DNMR_HEX_PANEL_SHADOW, 0.25) : QColor(Qt::transparent));
}

}  // namespace

void BVSinglePostViewController::setupInput() {
  // Expects textContentView_ to exist already, and creates the parts that checkComment and
  // updateTextContentViewLayout use without a null check. Those calls therefore stand at the end.
  widgetcolors::fillWindow(textContentView_, hex(DNMR_HEX_WINDOW_BACKGROUND));
  setShadow(textContentView_, true);

  auto* row = new QHBoxLayout(textContentView_);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  avatarImageView_ = new QLabel(textContentView_);
  avatarImageView_->setFixedSize(kAvatarSide, kAvatarSide);
  row->addWidget(avatarImageView_, 0, Qt::AlignBottom);

  inputTextBGView_ = new QWidget(textContentView_);
  // The style rules in checkComment select this name, which keeps the border and background from
  // spreading to the text view inside.
  inputTextBGView_->setObjectName(QStringLiteral("inputTextBGView"));
  auto* frame = new QHBoxLayout(inputTextBGView_);
  frame->setContentsMargins(8, 4, 8, 4);
  inputTextView_ = new IMTextView(inputTextBGView_);
  inputTextView_->setFrameShape(QFrame::NoFrame);
  inputTextView_->setEditDelegate(this);
  QFont font;
  font.setPixelSize(kFontSize);
  inputTextView_->setFont(font);
  inputTextView_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: transparent; color: #" DNMR_HEX_MAIN_TEXT "; }"));
  inputTextView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Zero width keeps the bar out of sight, while text taller than the input area can still be
  // scrolled.
  inputTextView_->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar { width: 0px; }"));
  inputTextView_->updatePlaceHolderString(foundation::localized(QString::fromUtf8(t::kWriteCommentKey)));
  frame->addWidget(inputTextView_);
  row->addWidget(inputTextBGView_, 1);

  sendButton_ = new QPushButton(textContentView_);
  sendButton_->setFlat(true);
  sendButton_->setFixedSize(kAvatarSide, kAvatarSide);
  sendButton_->setIconSize(QSize(kAvatarSide, kAvatarSide));
  sendButton_->setCursor(Qt::PointingHandCursor);
  sendButton_->setIcon(QIcon(StyleUtil::getPixmapByName(QLatin1String(t::kSendImage), kAvatarSide)));
  row->addWidget(sendButton_, 0, Qt::AlignBottom);
  connect(sendButton_, &QPushButton::clicked, this, [this] { onSendButton(); });
  connect(sendButton_, &QPushButton::pressed, this, [this] {
    sendButton_->setIcon(QIcon(StyleUtil::getPixmapByName(QLatin1String(t::kSendImageAlternate), kAvatarSide)));
  });
  connect(sendButton_, &QPushButton::released, this, [this] {
    // Qt emits released before clicked, so the normal picture is back before onSendButton runs. A
    // disabled button keeps the grey picture that checkComment gave it.
    if (sendButton_->isEnabled())
      sendButton_->setIcon(QIcon(StyleUtil::getPixmapByName(QLatin1String(t::kSendImage), kAvatarSide)));
  });
  connect(inputTextView_, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
  connect(inputTextView_, &QPlainTextEdit::cursorPositionChanged, this, [this] { textViewDidChangeSelection(); });

  // Sets the starting state: the height for empty text, then the rights as the model knows them
  // now. The updateReplyUI call returns early here, because the reply bar gets its label only
  // later, in setupReplyView.
  updateTextContentViewLayout(0);
  checkComment();
  updateReplyUI();
}

void BVSinglePostViewController::updateTextContentViewLayout(int textHeight) {
  // Text height plus padding is at least 33, then the margin is added and the sum is capped at
  // 178. Empty text gives 33 + 24 = 57, a text 100 high gives 116 + 24 = 140, and one 200 high
  // would give 240 and is held at 178. Beyond a text height of 138 the area stops growing.
  textContentViewHeight_ =
      std::min(std::max(kMinInputHeight, textHeight + kInputPadding) + kInputMargin, kMaxInputAreaHeight);
  textContentView_->setFixedHeight(textContentViewHeight_);
}

int BVSinglePostViewController::measuredInputHeight(const QString& text) const {
  if (text.isEmpty()) return 0;
  // Measured in a separate rich-text document, because the layout behind QPlainTextEdit reports
  // its height in lines, not pixels.
  QTextDocument document;
  document.setDocumentMargin(0);
  document.setDefaultFont(inputTextView_->font());
  document.setPlainText(text);
  // Before the first layout the viewport can be narrower than 8. A negative width would switch
  // wrapping off, so at least 1 is used.
  document.setTextWidth(std::max(1, inputTextView_->viewport()->width() - 8));
  return static_cast<int>(std::ceil(document.size().height()));
}

void BVSinglePostViewController::checkComment() {
  // Without a model, commenting counts as not allowed. This runs again whenever the model reports
  // changed rights, so each branch must set everything the other one changes: frame, placeholder,
  // read-only state, picture and button.
  const bool allowed = model_ && model_->canComment();
  if (!allowed) {
    inputTextBGView_->setStyleSheet(
        QStringLiteral("#inputTextBGView { background: #" DNMR_HEX_SOFT_FILL "; border: 0px; border-radius: 16px; }"));
    inputTextView_->updatePlaceHolderString(foundation::localized(QLatin1String(t::kNoPermissionKey)));
    // Text already typed stays in the input; it just can't be edited.
    inputTextView_->setReadOnly(true);
    sendButton_->setIcon(
        QIcon(StyleUtil::getPixmapByName(QLatin1String(t::kSendImage), kAvatarSide, hex(DNMR_HEX_BUTTON_BORDER))));
    sendButton_->setEnabled(false);
    return;
  }
  // Commenting became allowed (the first answer of the model): the input is enabled again.
  inputTextBGView_->setStyleSheet(
      QStringLiteral("#inputTextBGView { background: transparent; border: 1px solid #" DNMR_HEX_BUTTON_BORDER
                     "; border-radius: 16px; }"));
  inputTextView_->updatePlaceHolderString(foundation::localized(QString::fromUtf8(t::kWriteCommentKey)));
  inputTextView_->setReadOnly(false);
  sendButton_->setIcon(QIcon(StyleUtil::getPixmapByName(QLatin1String(t::kSendImage), kAvatarSide)));
  sendButton_->setEnabled(true);
  textContentView_->show();
}

QString BVSinglePostViewController::placeholderText() const {
  return inputTextView_->placeHolderString().toPlainText();
}

void BVSinglePostViewController::showReachLimitToast() {
  // Centred, 16 above the lower edge: in a window of 600 by 720 the toast starts at x 142 and y
  // 656.
  const QRect frame((width() - 316) / 2, height() - 16 - 48, 316, 48);
  auto* toast = new ToastTipView(frame, this);
  toast->setupUI(foundation::localized(QLatin1String(t::kWordLimitKey)), ToastTipView::iconTypeInfo());
  toast->show();
  toast->raise();
  ++toastsShown_;
}

bool BVSinglePostViewController::textViewShouldChangeText(IMTextView* textView, int, int, const QString& replacement) {
  // An empty replacement is a deletion and passes, so a full text can still be shortened.
  if (textView != inputTextView_ || replacement.isEmpty()) return true;
  // Looks only at the length before the change. At 4998 units a paste of 10 gets through, and
  // textDidChange then cuts the result to 5000.
  if (inputTextView_->toPlainText().size() >= kMaxLength) {
    showReachLimitToast();
    return false;
  }
  return true;
}

void BVSinglePostViewController::textDidChange() {
  // Setting the shortened text emits textChanged again from inside this method; the flag makes
  // that nested call return, so the height is set and the toast shown once.
  if (cutting_) return;
  const QString text = inputTextView_->toPlainText();
  if (text.size() > kMaxLength) {
    cutting_ = true;
    inputTextView_->setPlainText(text.left(kMaxLength));
    // setPlainText puts the cursor at the start, so it is moved back to the end for further
    // typing.
    QTextCursor end = inputTextView_->textCursor();
    end.movePosition(QTextCursor::End);
    inputTextView_->setTextCursor(end);
    cutting_ = false;
    showReachLimitToast();
  }
  updateTextContentViewLayout(measuredInputHeight(inputTextView_->toPlainText()));
}

bool BVSinglePostViewController::textViewDoCommand(IMTextView* textView, Command command, const QKeyEvent& event) {
  if (textView != inputTextView_) return false;
  const bool enterToSend = InAppSettingManager::getEnterToSend();
  // Plain Enter sends or breaks the line, depending on the setting. With Shift it is not handled
  // here, whatever the setting.
  if (command == Command::InsertNewline && !(event.modifiers() & Qt::ShiftModifier)) {
    if (enterToSend) {
      onSendButton();
    } else {
      inputTextView_->insertPlainText(QStringLiteral("\n"));
    }
    return true;
  }
  const bool isReturn = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
  // With Enter set to break lines, Ctrl with Return or the keypad's Enter sends, if the key was
  // not already taken as a newline above.
  if (!enterToSend && (event.modifiers() & Qt::ControlModifier) && isReturn) {
    onSendButton();
    return true;
  }
  return false;
}

// ---- Reply mode ----

void BVSinglePostViewController::setReferReply(const posts::PostReplyPtr& reply) {
  // Null leaves reply mode. The value is stored first because updateReplyUI below reads it for the
  // bar and passes it to the table object.
  referReply_ = reply;
  // Choosing a comment to answer, or closing the bar, discards what was typed.
  inputTextView_->clear();
  // These contacts belong to the discarded text, so they go with it.
  tempContactArray_.clear();
  const QString me = LoginManager::instance().loginAccountName();
  // Answering one's own comment starts with an empty input and no mention.
  if (reply && reply->creatorName != me) {
    auto contact = std::make_shared<Contact>();
    contact->userId = reply->creatorID;
    contact->accountName = reply->creatorName;
    contact->displayName = reply->displayName;
    contact->photoKey = reply->photoKey;
    // Has the form that onSendButton looks for, trailing space included: for the display name Ann
    // the input starts with "@Ann ".
    inputTextView_->setPlainText(platform::stringWithFormat("@%@ ", reply->displayName));
    QTextCursor end = inputTextView_->textCursor();
    end.movePosition(QTextCursor::End);
    inputTextView_->setTextCursor(end);
    tempContactArray_.append(contact);
  }
  // Comes before reloadData, so that the rows are refilled with the new referingReply.
  updateReplyUI();
  tableViewObject_->reloadData();
  if (reply && model_->canComment()) inputTextView_->setFocus();
}

void BVSinglePostViewController::updateReplyUI() {
  if (!replyContentView_ || !replyLabel_) return;
  if (referReply_) {
    const bool mine = referReply_->creatorName == LoginManager::instance().loginAccountName();
    replyLabel_->setText(mine ? foundation::localized(QLatin1String(t::kReplyingToMyselfKey))
                              : platform::stringWithFormat(foundation::localized(QLatin1String(t::kReplyingToKey)),
                                                           referReply_->displayName));
    replyContentView_->show();
    // The bar now lies directly above the input, where the upward shadow would fall on it.
    setShadow(textContentView_, false);
  } else {
    replyContentView_->hide();
    setShadow(textContentView_, true);
  }
  if (tableViewObject_) tableViewObject_->referingReply = referReply_;
}

// ---- Sending ----

void BVSinglePostViewController::onSendButton() {
  // The keyboard reaches this method without the button, so the button's disabled state alone
  // would not stop a send.
  if (!model_->canComment()) return;
  const QString text = inputTextView_->toPlainText();
  // Trimming serves this test only; the text is sent as typed.
  if (text.trimmed().isEmpty()) return;
  QList<qint64> mentionIds;
  for (const ContactPtr& contact : std::as_const(tempContactArray_)) {
    if (!contact || !contact->userId) continue;
    // A chosen contact counts only while its "@name " is still in the text. "@Ann hello" yields
    // Ann's id; once the name is deleted, the id is left out although the contact is still in the
    // array.
    if (text.contains(platform::stringWithFormat("@%@ ", contact->displayName))) mentionIds.append(*contact->userId);
  }
  std::optional<qint64> referId;
  // An answer to a sub-reply is filed under the comment that sub-reply refers to. Answering
  // comment 10 sends 10, and answering sub-reply 12 whose referReplyId is 10 also sends 10.
  // Outside reply mode no id is sent.
  if (referReply_) referId = referReply_->isSubReply ? referReply_->referReplyId : referReply_->replyID;
  QPointer<BVSinglePostViewController> weak(this);
  // The input is emptied only from this callback, so the typed text and the reply mode remain
  // until the model calls it.
  model_->doSendReply(text, referId, mentionIds, [weak] {
    if (!weak) return;
    weak->inputTextView_->clear();
    weak->updateTextContentViewLayout(0);
    weak->setReferReply(nullptr);
    weak->tempContactArray_.clear();
  });
}
