// Construction of the group chat view, the rows' heights and release.
#include "ui/group/GroupIMViewController.h"

#include "core/foundation/Log.h"
#include "core/rooms/AlbumMedia.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"

namespace {

// Extra height for a row whose record has reactions; added on top of the height its content needs.
constexpr double kReactionBarHeight = 30;
constexpr double kEditedMarkHeight = 30;

}  // namespace

GroupIMViewController::GroupIMViewController(QWidget* parent)
    : BaseMessageViewController(parent), rowBuilder_(*this), speakLimits_(std::make_unique<GroupSpeakLimits>(*this)) {
  buildViews();
}

GroupIMViewController::~GroupIMViewController() {
  DLogDebug("group name: %@ imviewcontroller dealloc", roomInfo_ ? roomInfo_->groupName : QString());
  removeStickerObserver();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Observers go first, so no notification can reach a view whose rows and group are already
  // released.
  for (const Token token : loadTokens_ + appearTokens_) center.removeObserver(token);
  // Zero means no token. Each one is zeroed as it is removed, so it cannot be removed twice.
  for (Token* token : {&noteCompleteToken_, &deleteTimeToken_, &shortcutToken_, &imMessageUpdateNotificationObject,
                       &imMessageMutiUpdateNotificationObject, &imMessageIncomingNotificationObject})
    if (*token) center.removeObserver(std::exchange(*token, 0));
  loadTokens_.clear();
  appearTokens_.clear();
  // The table is detached before the rows are cleared, so it cannot ask this view for a row that
  // no longer exists.
  if (tableView_) tableView_->setDataSource(nullptr);
  rows.clear();
  if (textView) textView->document()->clearUndoRedoStacks();
  roomInfo_.reset();
}

bool GroupIMViewController::showBubbleColor() const {
  // Without a group the colours stay on; only an anonymous group turns them off.
  return !roomInfo_ || groupfeatures::switchesFor(*roomInfo_).showBubbleColor;
}

bool GroupIMViewController::isAdmin() const {
  return roomInfo_ && roomInfo_->isAdmin(senderId());
}

// ---- The message table ----

double GroupIMViewController::tableViewHeightOfRow(IMTableView* tableView, int row) {
  // Also guards the index below; another table or a row out of range gets height 0.
  if (tableView != tableView_ || row < 0 || row >= rows.size()) return 0;
  const IMMessageUIModel& model = *rows[row];
  double height = getIMCellViewNeedHeight(model, row);
  // Null when the row's tag is absent or not a group message; such rows get neither extra.
  const auto* record = dynamic_cast<const GroupChat*>(model.tag.get());
  if (record && record->feedbackHaveValue()) height += kReactionBarHeight;
  // The extras add up: an edited text of height 40 with reactions takes 40 + 30 + 30 = 100. Edited
  // messages of other types get no mark height.
  if (record && model.msgType == MessageProtocol::kTypeText && record->edited.value_or(0) != 0)
    height += kEditedMarkHeight;
  return height;
}

void GroupIMViewController::onWindowResize() {
  if (!inputText().isEmpty()) measureInput();
  resizeMessage();
}
