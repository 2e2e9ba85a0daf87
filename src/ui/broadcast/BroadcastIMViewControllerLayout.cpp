// What the broadcast chat view looks like: the header, the message table over the list's
// wallpaper and the input bar, and where each sits (the suggestion strip follows the toolbar).
#include <QLabel>
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMDragView.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"

// Builds, styles and places the chat view's widgets. buildLayoutViews makes the frame and the
// hidden sticker backdrop; customUI comes after it, since it uses textView and headView without a
// check, and ends by filling the header and placing everything. layoutViews can run again at any
// time, because it works out each position afresh from the current size and the two stored height
// constraints.
void BroadcastIMViewController::buildLayoutViews() {
  chatframe::setFrame(*this, chatframe::buildFrameViews(this));
  stickerBackView = new QWidget(this);
  stickerBackView->hide();
}

void BroadcastIMViewController::customUI() {
  chatframe::paintFrame(this, toolbarContentView, textContentView);
  chatframe::styleInputText(textView, 14);
  textView->setPlaceholderText(foundation::localized(QStringLiteral("msg_type_message")));
  // The input's scroller is an invisible overlay: the text scrolls by wheel and keys only.
  textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A set fileButton marks the toolbar as made, so running customUI again restyles the view
  // without making a second row of buttons.
  if (!fileButton) {
    chatframe::setToolbar(*this,
                          chatframe::makeToolbarButtons(toolbarContentView, captureContentView, source_.framePlan()));
    headView->setDelegate(this);
  }
  updateHeadView();
  layoutViews();
}

void BroadcastIMViewController::updateHeadView() {
  // Without a room the whole update is skipped, including the hiding of the unused header parts
  // below.
  if (!roomInfo_) return;
  // A tag_name of "Team" with 12 members shows as "Team(12)"; an unset member count shows as
  // "Team(0)".
  headView->nameLabel()->setText(
      QStringLiteral("%1(%2)").arg(roomInfo_->tag_name).arg(roomInfo_->member_count.value_or(0)));
  for (QWidget* hidden :
       std::initializer_list<QWidget*>{headView->blockImageview(), headView->officialIconImageView(),
                                       headView->muteImageView(), headView->callButton(), headView->searchButton()})
    hidden->hide();
  headView->settingButton()->show();
  for (QWidget* removed : {headView->postContentView(), headView->kanbanContentView()}) {
    removed->hide();
    headView->removeElement(removed);
  }
  headView->showScheduleListGroupView(false);
  textView->show();
}

void BroadcastIMViewController::layoutViews() {
  // This one check stands for the whole frame: the table, the drag view and the date tip are used
  // below without checks of their own.
  if (!headView) return;
  const int w = width();
  const int h = height();
  const int top = chatframe::layoutHeader(chatframe::frameOf(*this), w);
  const int bottom = chatframe::layoutInputBar(chatframe::frameOf(*this), captureButton, captureMoreButton,
                                               {fileButton, stickerButton, contactInfoButton},
                                               {w, h, static_cast<int>(textContentViewHeightConstraint),
                                                static_cast<int>(dragSendMsgButtonHeightConstraint), kToolbarHeight});
  // The table gets what lies between header and input bar. With top 60 and bottom 500 it is 440
  // high; in a view so short that bottom is 40, the height stops at 0 rather than -20.
  const QRect table(0, top, w, std::max(0, bottom - top));
  tableView_->setGeometry(table);
  // The sticker backdrop and the drag view span the whole view, header and input bar included, not
  // just the table.
  stickerBackView->setGeometry(rect());
  dragView->setGeometry(rect());
  if (dateTipView_->isVisible()) layoutDateTipView();
}
