// What a group (ordinary or anonymous) decides for the shared message table: its group, its
// members' names on their rows, the row that flashes after a jump, quick unsend and ticking by
// its menu's rules, its menu, quotes, reactions and the links under a file row.
#include <QCursor>

#include "ui/group/GroupCellEvents.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMessageMenu.h"
#include "ui/group/GroupMessageOps.h"
#include "ui/group/GroupReactions.h"
#include "ui/group/GroupSource.h"

// The traits by which the shared table treats this chat as a group. room.group is the address of
// the view's own pointer, not a copy of it, so a group replaced later is seen through the same
// plan; the plan must not be used after the view is gone.
chattable::Plan GroupSource::tablePlan() const {
  chattable::Plan plan;
  plan.room.group = &view_.roomInfo_;
  plan.cells = cells::ChatViewKind::Group;
  plan.estimatesTextHeights = true;
  plan.ticksRows = true;
  plan.colorsRowItems = true;
  plan.reactions = true;
  plan.looksUpQuotes = true;
  plan.namesMembers = true;
  plan.flashes = true;
  return plan;
}

// Gives nullopt when no row is waiting to flash and also when the waiting record has no global id.
std::optional<qint64> GroupSource::flashedGlobalId() {
  return view_.yellowBGChat ? view_.yellowBGChat->global_id : std::nullopt;
}

void GroupSource::flashPlayed(qint64 globalId) {
  // Cleared only if the id still matches: when a second jump has set row 12 while row 10 was
  // flashing, the end of 10 leaves 12 waiting.
  if (view_.yellowBGChat && view_.yellowBGChat->global_id == globalId) view_.yellowBGChat.reset();
}

bool GroupSource::lowestQuickUnsend(const QList<IMMessageUIModelPtr>& rows, int index) {
  GroupMessageMenu& menu = view_.messageMenu();
  // The shared search gets the group menu's own rule, so the row it picks and the menu agree on
  // what can be unsent.
  return chattable::lowestAllowed(rows, index,
                                  [&menu](const IMMessageUIModel& row) { return menu.canQuickUnsend(row); });
}

// Each select mode has its own menu rule, and a mode not listed here lets no row be ticked.
bool GroupSource::rowTickable(qint64 selectMode, const IMMessageUIModelPtr& row) {
  switch (selectMode) {
    case BaseMessageViewController::kSelectForward:
      return view_.messageMenu().checkModelCanForward({row, nullptr});
    case BaseMessageViewController::kSelectKanban:
      return view_.messageMenu().canAddToKanban({row, nullptr});
    case BaseMessageViewController::kSelectPost:
      return view_.messageMenu().canPostMessage({row, nullptr});
    default:
      return false;
  }
}

bool GroupSource::albumFullyTicked(const IMMessageUIModel& row, const QList<std::shared_ptr<MessageProtocol>>& ticked) {
  // Photos are matched by pointer, so another copy of the same photo does not count as ticked.
  // With three photos and two ticked the answer is false, as it is for a null entry; a row that is
  // no group record, or has no photos, falls through to true.
  if (const auto* record = dynamic_cast<const GroupChat*>(row.tag.get()))
    for (const AlbumMediaPtr& photo : record->medias)
      if (!photo || !ticked.contains(photo)) return false;
  return true;
}

std::optional<qint64> GroupSource::quoteRoomId() {
  return view_.roomInfo_ ? view_.roomInfo_->groupId : std::nullopt;
}

void GroupSource::openRowMenu(const IMMessageUIModelPtr& row, IMTableCellView* /*cell*/, const QString& selected,
                              bool /*bubble*/) {
  view_.messageMenu().createMenuAndShowByUImodel(ChatMessageSubject{row, nullptr}, selected);
}

void GroupSource::clickQuoteRow(const IMMessageUIModelPtr& row) {
  // The quote rule is asked at the click itself, and a refused row is ignored silently.
  if (view_.messageMenu().checkModelCanQuote({row, nullptr})) view_.messageOps().quoteMessageByObject({row, nullptr});
}

void GroupSource::clickReactionButton(const IMMessageUIModelPtr& row) {
  // The cursor position is in screen coordinates, so it is mapped into the view's before the
  // picker is placed.
  view_.reactions().openFeedbackSelectViewForMessage(row->tag, view_.mapFromGlobal(QCursor::pos()));
}

void GroupSource::clickQuickUnsend(const IMMessageUIModelPtr& row) {
  view_.cellEvents().askQuickUnsend(row);
}

void GroupSource::clickFileLabel(conversation::FileLabelStep step, const IMMessageUIModelPtr& row, int index) {
  view_.cellEvents().clickFileLabel(step, row, index);
}
