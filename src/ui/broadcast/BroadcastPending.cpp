// TEMPORARY: stand-ins so the view links while its parts are written. Deleted before landing.
#include "ui/broadcast/BroadcastActions.h"
#include "ui/broadcast/BroadcastListMenu.h"

// ---- BroadcastActions (helper B) ----
BroadcastActions::BroadcastActions(BroadcastIMViewController& view) : view_(view) {}
BroadcastActions::~BroadcastActions() = default;
void BroadcastActions::tableViewDidClickCustomViewByCell(IMTableCellView*) {}
void BroadcastActions::tableViewDidClickImageByCell(IMTableCellView*) {}
void BroadcastActions::showMenuForCell(IMTableCellView*, const QString&) {}
void BroadcastActions::tableViewDidClickBottomLabelByCell(IMTableCellView*, qint64) {}
void BroadcastActions::messageTextItemRightClicked(IMMessageTextItem*, const QString&) {}
void BroadcastActions::messageTextItemDidClickURLPreviewInfo(IMMessageTextItem*, const QUrl&) {}
void BroadcastActions::messageTextItemDidClickURL(IMMessageTextItem*, const QString&) {}
void BroadcastActions::refreshTimer() {}

// ---- BroadcastListMenu (helper B) ----
BroadcastListMenu::BroadcastListMenu(BroadcastIMViewController& view) : view_(view) {}
BroadcastListMenu::~BroadcastListMenu() = default;
void BroadcastListMenu::onHeadViewSettingButton() {}
void BroadcastListMenu::showEditTagWindow() {}
void BroadcastListMenu::closeEditTagWindow() {}
