// The message menu: building it for one message, popping it up, the right-clicks that open it,
// and the thin actions behind its entries (most hand the message to the work that owns them).
#include "ui/im/IMViewMessageMenu.h"

#include <QAction>
#include <QMenu>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatMessageMenuItems.h"
#include "ui/chat/ChatMessageSave.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/LayerView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewDelete.h"
#include "ui/im/IMViewLater.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

constexpr int kWelcomeTipKind = 302;

immenu::Services& storedServices() {
  static immenu::Services services;
  return services;
}

}  // namespace

IMViewMessageMenu::IMViewMessageMenu(IMViewController& view) : vc_(view) {}

IMViewMessageMenu::~IMViewMessageMenu() = default;

void IMViewMessageMenu::setServices(immenu::Services services) {
  storedServices() = std::move(services);
}

const immenu::Services& IMViewMessageMenu::services() {
  return storedServices();
}

QMenu* IMViewMessageMenu::menuForTesting() const {
  return menu_;
}

// ---- Opening ----

void IMViewMessageMenu::createMenuAndShowByUImodel(const MenuModel& model, const QString& selectText) {
  if (vc_.messageSelecting() || model.isEmpty()) return;
  menu_ = chatmenu::popUpMenu(*vc_.source(), chatmenu::MenuRequest{model, selectText});
}

QList<QAction*> IMViewMessageMenu::createMenuItems(const MenuModel& model, const QString& selectText, QObject* owner) {
  return chatmenu::buildMenuItems(*vc_.source(), chatmenu::MenuRequest{model, selectText}, owner);
}

std::function<void(QAction*)> IMViewMessageMenu::actionFor(chatmenu::Entry entry) {
  return chatmenu::chatAction(*this, entry);
}

void IMViewMessageMenu::openForCell(IMTableCellView* cell, const QString& selectString, bool skipWelcomeTip) {
  const int row = vc_.tableView()->rowForView(cell);
  if (row < 0 || row >= vc_.messages.size()) return;
  const IMMessageUIModelPtr model = vc_.messages[row];
  if (skipWelcomeTip && model->msgType == kWelcomeTipKind) return;
  createMenuAndShowByUImodel(MenuModel{model, nullptr}, selectString);
}

void IMViewMessageMenu::tableViewDidRightClickCustomViewByCell(IMTableCellView* cell) {
  openForCell(cell, QString(), true);
}

void IMViewMessageMenu::tableViewDidRightClickImageByCell(IMTableCellView* cell) {
  openForCell(cell, QString(), false);
}

void IMViewMessageMenu::tableViewDidRightClickTextViewByCell(IMTableCellView* cell, const QString& selectString) {
  openForCell(cell, selectString, false);
}

void IMViewMessageMenu::rightClickTextItem(IMMessageTextItem* item, const QString& selectString) {
  if (!item) return;
  for (const IMMessageUIModelPtr& row : vc_.messages) {
    if (row->item.get() != item) continue;
    createMenuAndShowByUImodel(MenuModel{row, nullptr}, selectString);
    return;
  }
}

IMViewMessageMenu::MenuModel IMViewMessageMenu::modelOf(QAction* item) {
  return chatmenu::subjectOf(item);
}

IMViewMessageMenu::MenuModel IMViewMessageMenu::modelForRecord(const std::shared_ptr<MessageProtocol>& record) {
  if (auto photo = std::dynamic_pointer_cast<AlbumMedia>(record)) return MenuModel{nullptr, photo};
  if (!record) return {};
  for (const IMMessageUIModelPtr& row : vc_.messages)
    if (row->tag && row->tag->chatId() == record->chatId()) return MenuModel{row, nullptr};
  // A record no longer shown is judged by a row made of its own values.
  auto row = std::make_shared<IMMessageUIModel>(record->sender, QString(), record->time);
  row->tag = record;
  row->msgType = record->messageType.value_or(-1);
  return MenuModel{row, nullptr};
}

// ---- Thin actions ----

void IMViewMessageMenu::quoteMessage(QAction* item) {
  const MenuModel model = modelOf(item);
  if (model.row) {
    vc_.quoteEdit().quoteMessageByObject(model.row);
  } else if (model.photo) {
    vc_.quoteEdit().quoteMessageByObject(model.photo);
  }
}

void IMViewMessageMenu::editMessage(QAction* item) {
  const MenuModel model = modelOf(item);
  if (model.row) {
    vc_.quoteEdit().editMessageByObject(model.row);
  } else if (model.photo) {
    vc_.quoteEdit().editMessageByObject(model.photo);
  }
}

void IMViewMessageMenu::forwardMessage(QAction* item) {
  chatmenu::runHook(services().forwardMessage, vc_, modelOf(item), "forwardMessage");
}

void IMViewMessageMenu::copyMessage(QAction* item) {
  chatmenu::copyText(item ? item->data().toString() : QString());
}

void IMViewMessageMenu::copyPictureByChat(QAction* item) {
  const MenuModel model = modelOf(item);
  if (model.row) {
    vc_.save().copyPictureByObject(model.row);
  } else if (model.photo) {
    vc_.save().copyPictureByObject(model.photo);
  }
}

void IMViewMessageMenu::copyCaptionByChat(QAction* item) {
  if (const MenuModel model = modelOf(item); model.row) vc_.save().copyCaptionByObject(model.row);
}

void IMViewMessageMenu::multiCopyMessage(QAction* item) {
  chatmenu::runHook(services().multiCopyMessage, vc_, modelOf(item), "multiCopyMessage");
}

void IMViewMessageMenu::pinMessage(QAction* item) {
  if (const MenuModel model = modelOf(item); model.row) vc_.pins().pinMessageByObject(model.row);
}

void IMViewMessageMenu::remindOthers(QAction* item) {
  chatmenu::runHook(services().remindOthers, vc_, modelOf(item), "remindOthers");
}

void IMViewMessageMenu::remindMe(QAction* item) {
  chatmenu::runHook(services().remindMe, vc_, modelOf(item), "remindMe");
}

void IMViewMessageMenu::addChatToPost(QAction* item) {
  chatmenu::runHook(services().addChatToPost, vc_, modelOf(item), "addChatToPost");
}

void IMViewMessageMenu::addChatToAlbum(QAction* item) {
  chatmenu::runHook(services().addChatToAlbum, vc_, modelOf(item), "addChatToAlbum");
}

void IMViewMessageMenu::keepMessageByChat(QAction* item) {
  chatmenu::runHook(services().keepMessageByChat, vc_, modelOf(item), "keepMessageByChat");
}

void IMViewMessageMenu::onSaveCustomStickerMenu(QAction* item) {
  chatmenu::runHook(services().onSaveCustomStickerMenu, vc_, modelOf(item), "onSaveCustomStickerMenu");
}

void IMViewMessageMenu::downloadMessage(QAction* item) {
  const MenuModel model = modelOf(item);
  if (model.row) {
    vc_.save().saveAsFileByObject(model.row);
  } else if (model.photo) {
    vc_.save().saveAsFileByObject(model.photo);
  }
}

void IMViewMessageMenu::resendMessage(QAction* item) {
  vc_.messageMenu().deleter().resendMessageByObject(modelOf(item));
}

void IMViewMessageMenu::deleteMessage(QAction* item) {
  vc_.messageMenu().deleter().deleteMessage(modelOf(item));
}

void IMViewMessageMenu::openMessageInfo(QAction* item) {
  const MenuModel model = modelOf(item);
  const std::shared_ptr<MessageProtocol> record = model.record();
  if (!record) return;
  if (!services().showMessageInfo) return chatmenu::logUnavailable("showMessageInfo");
  services().showMessageInfo(vc_, record, record->global_id, false, vc_.roomInfo);
}

void IMViewMessageMenu::passMessageToKanban(QAction* item) {
  const MenuModel model = modelOf(item);
  if (model.isEmpty()) return;
  QPointer<IMViewController> weakView(&vc_);
  beginSelectMode(
      BaseMessageViewController::kSelectKanban, model,
      [weakView] {
        if (!weakView) return;
        IMViewController& vc = *weakView;
        const QList<std::shared_ptr<MessageProtocol>> ticked = vc.selectObjects;
        if (services().kanbanCreateCardByChats) {
          services().kanbanCreateCardByChats(vc, ticked);
        } else {
          chatmenu::logUnavailable("kanbanCreateCardByChats");
        }
        vc.hideSelectConfirmView();
        vc.messageMenu().endSelectMode(true);
      },
      [weakView] {
        if (weakView) weakView->messageMenu().endSelectMode(false);
      });
}

// ---- Select mode started from the menu ----

void IMViewMessageMenu::beginSelectMode(qint64 mode, const MenuModel& model, std::function<void()> confirm,
                                        std::function<void()> cancel) {
  vc_.showSelectConfirmView(std::move(confirm), std::move(cancel), mode);
  vc_.quoteEdit().selectMessageViewOnCloseButton();
  showInputArea(false);
  vc_.selectObjects.clear();
  if (const auto record = model.record()) vc_.selectObjects.append(record);
  vc_.reloadMessageTable();
  vc_.updateConfirmTitle();
}

void IMViewMessageMenu::endSelectMode(bool emptySelection) {
  showInputArea(true);
  if (emptySelection) vc_.selectObjects.clear();
  vc_.reloadMessageTable();
}

void IMViewMessageMenu::showInputArea(bool shown) {
  // The unblock button stands in for both while the peer is blocked.
  const bool blocked = vc_.unBlockButton && !vc_.unBlockButton->isHidden();
  if (vc_.textContentView) vc_.textContentView->setVisible(shown && !blocked);
  if (vc_.toolbarContentView) vc_.toolbarContentView->setVisible(shown && !blocked);
}

IMViewDelete& IMViewMessageMenu::deleter() {
  if (!deleter_) deleter_ = std::make_unique<IMViewDelete>(vc_);
  return *deleter_;
}

// ---- The view's side ----

IMViewMessageMenu& IMViewController::messageMenu() {
  if (!messageMenu_) messageMenu_ = std::make_unique<IMViewMessageMenu>(*this);
  return *messageMenu_;
}
