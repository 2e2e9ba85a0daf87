#include "ui/groupsettings/chatroom/ChatroomSettingRowCells.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/groupsettings/GroupSettingsNames.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace {

QLabel* textLabel(QWidget* parent, int size, const char* hex) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPixelSize(size);
  label->setFont(font);
  label->setWordWrap(true);
  widgetcolors::setTextColor(label, StyleUtil::colorWithHex(QLatin1String(hex)));
  return label;
}

}  // namespace

ChatRoomExportChatHistoryCellView::ChatRoomExportChatHistoryCellView(QWidget* parent) : DefaultTableCellView(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(24, 8, 24, 8);
  titleLabel = textLabel(this, 14, DNMR_HEX_MAIN_TEXT);
  titleLabel->setText(foundation::localized(QStringLiteral("Export chat history")));
  layout->addWidget(titleLabel, 1);
  exportBtn = new CursorButton(this);
  exportBtn->setText(foundation::localized(QStringLiteral("btn_export_chat_history")));
  exportBtn->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #" DNMR_HEX_BUTTON_BORDER
                                          "; border-radius: 8px; padding: 6px 10px;"
                                          " color: #" DNMR_HEX_MAIN_TEXT "; background: transparent; }"));
  layout->addWidget(exportBtn, 0, Qt::AlignVCenter);
  connect(exportBtn, &QPushButton::clicked, this, [this] {
    if (room_)
      platform::NotificationCenter::defaultCenter().post(groupsettings::kShowExportChatHistoryNotification,
                                                         room_.toVariant());
  });
}

void ChatRoomExportChatHistoryCellView::setRoom(const ChatroomSettingRoom& room) {
  room_ = room;
}
