// What the input says and whether it shows: the placeholder by the speaking limit (a ban also
// stops the typing), self-destruct mode and the user's name in an anonymous group, and the notice
// of a suspended group in place of the input.
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/foundation/IMTextView.h"
#include "ui/foundation/LayerView.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/group/GroupSuspendTipView.h"

void GroupIMViewController::showToast(const QString& text, const QString& iconType) {
  BaseMessageViewController::showToast(text, iconType);
}

void GroupIMViewController::updateInputPlaceHolder() {
  if (!textView) return;
  textView->setReadOnly(invited_ || speakLimits_->holdsInput());
  QString text;
  if (const std::optional<QString> limited = speakLimits_->placeholderText()) {
    text = *limited;
  } else if (roomInfo_ && roomInfo_->burnMsgSwitch && roomInfo_->readToDeleteTime.value_or(0) != 0) {
    text = foundation::localized(QStringLiteral("msg_type_message"));
  } else if (chatschedule::isOn(*this)) {
    text = foundation::localized(QStringLiteral("set_schedule_message"));
  } else if (roomInfo_ && roomInfo_->type.value_or(0) == 1) {
    // The user's own nickname in the anonymous group; none when the member list lacks it.
    // The member list's name until the member contacts are in (they come off the GUI thread).
    if (const std::optional<QString> interim = memberNames().interimName(roomInfo_, roomInfo_->anonymous_name)) {
      text = *interim;
    } else if (roomInfo_->hasMemberContacts()) {
      const ContactPtr self = roomInfo_->memberContactDict().value(roomInfo_->anonymous_name);
      text = self ? self->searchKey() : QString();
    }
  } else {
    text = foundation::localized(QStringLiteral("msg_type_message"));
  }
  textView->updatePlaceHolderString(text);
}

GroupSuspendTipView* GroupIMViewController::groupSuspendTipView() {
  if (!groupSuspendTipView_) {
    groupSuspendTipView_ = new GroupSuspendTipView(this);
    groupSuspendTipView_->hide();
  }
  return groupSuspendTipView_;
}

void GroupIMViewController::groupSuspendUpdateUI() {
  const bool suspended = roomInfo_ && groupfeatures::switchesFor(*roomInfo_).groupSupsend;
  if (!suspended) {
    if (groupSuspendTipView_) groupSuspendTipView_->hide();
    if (!invited_) showInputToolbar(true);
    layoutViews();
    return;
  }
  showInputToolbar(false);
  GroupSuspendTipView* notice = groupSuspendTipView();
  notice->show();
  notice->raise();
  layoutViews();
}
