// What a one-to-one chat decides about the view's frame over its life: its own views, the
// table's look, its layout, and what its window's resizes, activation and the hiding do.
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/IMTableView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/Palette.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewFiles.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/im/OneToOneSource.h"

void OneToOneSource::buildViewsOverTable() {
  view_.buildInputViews();
  view_.buildLayoutViews();
  view_.files_ = std::make_unique<IMViewFiles>(view_);
}

void OneToOneSource::tableConfigured() {
  IMTableView* table = view_.tableView_;
  QPalette colors = table->palette();
  colors.setColor(QPalette::Base, palette::windowBackground());
  colors.setColor(QPalette::Window, palette::windowBackground());
  table->setPalette(colors);
  table->setBackgroundColor(palette::windowBackground());
  if (!view_.textView) return;
  chatframe::styleInputText(view_.textView, 15);
  view_.textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void OneToOneSource::layoutFrame() {
  view_.layoutChatViews();
  view_.quoteEdit().updateSelectMessageViewPosistion();
  if (const auto& layoutLater = IMViewController::later().layoutLaterViews) layoutLater(view_);
}

void OneToOneSource::ownWindowResized() {
  view_.onWindowResize();
}

void OneToOneSource::windowActivated() {
  view_.becomeMainWindow(view_.window());
}
