/*
 * Lays out the export row and finds the room id its button needs. A group's id is at hand, while a
 * contact's room id arrives later from a database read, so setRoom clears the old id first and the
 * button stays without effect until a new one is set. onExport then posts a notification with the
 * room and its id; the export itself is not done here.
 */
#include "ui/groupsettings/chatroom/ChatroomSettingRowCells.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsettings/GroupSettingsNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/OffGuiThread.h"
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
  // The stretch gives the title the spare width and leaves the button at its own size.
  layout->addWidget(titleLabel, 1);
  exportBtn = new CursorButton(this);
  exportBtn->setText(foundation::localized(QStringLiteral("btn_export_chat_history")));
  exportBtn->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #" DNMR_HEX_BUTTON_BORDER
                                          "; border-radius: 8px; padding: 6px 10px;"
                                          " color: #" DNMR_HEX_MAIN_TEXT "; background: transparent; }"
                                          " QPushButton:hover { background: #" DNMR_HEX_SELECTED_BACKGROUND "; }"));
  layout->addWidget(exportBtn, 0, Qt::AlignVCenter);
  connect(exportBtn, &QPushButton::clicked, this, &ChatRoomExportChatHistoryCellView::onExport);
}

// An empty room is ignored, and the row keeps its earlier room and id. For other rooms the id is
// cleared before the lookup, so a click in between cannot pair the new room with the former one's
// id.
void ChatRoomExportChatHistoryCellView::setRoom(const ChatroomSettingRoom& room) {
  if (room.isNone()) return;
  room_ = room;
  roomID_.reset();
  if (const auto& group = room.group()) {
    roomID_ = group->groupId;
    return;
  }
  // The person room is a database read: off the GUI thread, applied if the room is still this one.
  QPointer<ChatRoomExportChatHistoryCellView> self(this);
  // The first function runs off the GUI thread and so captures just the contact id, no widget. It
  // relies on a room that is neither empty nor a group having a contact. The second applies the
  // result: if room A is replaced by B before A's read ends, A's id is dropped. Without a person
  // room the id stays empty.
  foundation::runOffGuiThread(
      [contactId = room.contact()->contactId()] {
        const ChatRoomPtr personRoom = ChatRoom::readByContactID(contactId, 0);
        return personRoom ? personRoom->chatRoomId() : std::nullopt;
      },
      [self, room](const std::optional<qint64>& id) {
        if (self && self->room_ == room) self->roomID_ = id;
      });
}

void ChatRoomExportChatHistoryCellView::onExport() {
  DLogDebug("Show Option");
  if (!roomID_ || room_.isNone()) return;
  // The Group entry is the text "true" or "false", not a bool, so a receiver has to compare
  // strings; RoomID is a number.
  platform::NotificationCenter::defaultCenter().post(
      groupsettings::kShowExportChatHistoryNotification, room_.toVariant(),
      {{QStringLiteral("RoomID"), *roomID_},
       {QStringLiteral("Group"), isGroup() ? QStringLiteral("true") : QStringLiteral("false")}});
}
