/*
 * Maps the kind number of a received envelope to the rule its row is stored by, using a table
 * built at compile time. Each table entry pairs a kind and the page forms it applies to with a
 * rule, which starts from the defaults and is changed by chained calls. The lookup walks the table
 * in order and returns the first entry that fits both kind and form, or a default rule when none
 * does.
 */
#include "core/receiving/ReceiveKindRules.h"

#include "core/database/records/Chat.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"

namespace receiving {
namespace {

// Bit flags, so that one entry can serve both forms: kBoth is 1 | 2 = 3.
enum Forms { kOneToOne = 1, kGroup = 2, kBoth = kOneToOne | kGroup };

// One kind's rule, written as the row's kind and what differs from the envelope's defaults.
struct Rule {
  KindRule rule;
  constexpr explicit Rule(int messageType) { rule.messageType = messageType; }
  // Like the other modifiers, returns a changed copy and leaves its source as it was, which lets
  // calls be chained in a constant expression.
  constexpr Rule readCount(int count) const {
    Rule next = *this;
    next.rule.readCount = count;
    return next;
  }
  constexpr Rule noReadToDelete() const {
    Rule next = *this;
    next.rule.keepReadToDelete = false;
    return next;
  }
  constexpr Rule ownPlayed() const {
    Rule next = *this;
    next.rule.playStatusOwn = true;
    return next;
  }
  // A mode of 0 is a set value and differs from leaving this out, which keeps the envelope's own
  // mode.
  constexpr Rule checkMode(int mode) const {
    Rule next = *this;
    next.rule.duplicateCheckMode = mode;
    return next;
  }
};

struct Entry {
  int kind;
  int forms;
  Rule rule;
};

// A notice that keeps no read-to-delete time; its row takes the envelope's kind.
constexpr Entry notice(int kind, int forms = kBoth) {
  // The read count stays unset here, so a kind that needs a fixed one is written out in full in
  // the table.
  return {kind, forms, Rule(kind).noReadToDelete()};
}

// Order matters where entries overlap, since the first match wins. Several envelope kinds may
// share a row kind: the scheduled image is stored as Chat::kTypeImage, just as the plain one is. A
// kind listed once per form needs separate form flags, as kTypeKanbanDueDateAdded has: one-to-one
// rows get read count 1, group rows keep the default.
constexpr Entry kRules[] = {
    {foundation::kWireImage, kBoth, Rule(Chat::kTypeImage)},
    {foundation::kWireScheduledImage, kBoth, Rule(Chat::kTypeImage)},
    {foundation::kWireVoice, kBoth, Rule(Chat::kTypeVoice).ownPlayed()},
    {foundation::kWireScheduledVoice, kBoth, Rule(Chat::kTypeVoice).ownPlayed()},
    {foundation::kTypeVideo, kBoth, Rule(Chat::kTypeVideo)},
    {foundation::kWireScheduledVideo, kBoth, Rule(Chat::kTypeVideo)},
    {foundation::kTypeGif, kBoth, Rule(Chat::kTypeGif)},
    {foundation::kTypeFile, kBoth, Rule(Chat::kTypeFile)},
    {foundation::kWireScheduledFile, kBoth, Rule(Chat::kTypeFile)},
    {foundation::kTypePin, kBoth, Rule(Chat::kTypePin).readCount(1).noReadToDelete()},
    {foundation::kTypeSticker, kBoth, Rule(Chat::kTypeSticker)},
    {foundation::kTypeContactCard, kBoth, Rule(Chat::kTypeContactCard)},
    {foundation::kTypeCallHistory, kOneToOne, Rule(foundation::kTypeCallHistory).noReadToDelete().checkMode(1)},
    {foundation::kWireOtherText, kOneToOne, Rule(Chat::kTypeText).checkMode(1)},
    {foundation::kWireScheduledText, kBoth, Rule(Chat::kTypeText).checkMode(1)},
    {foundation::kWireOtherImage, kOneToOne, Rule(Chat::kTypeImage).checkMode(1)},
    {foundation::kTypeConference, kGroup, Rule(GroupChat::kTypeConference).noReadToDelete()},
    {foundation::kTypeReaction, kBoth, Rule(foundation::kTypeReaction).readCount(1).noReadToDelete().checkMode(0)},
    notice(foundation::kTypePostAdded),
    {foundation::kTypePostShared, kBoth, Rule(foundation::kTypePostShared)},
    {foundation::kTypePostCommented, kBoth, Rule(foundation::kTypePostCommented)},
    notice(foundation::kTypeAlbumPosted),
    notice(foundation::kTypeAlbumItemsAdded),
    notice(foundation::kTypeAlbumItemsDeleted),
    notice(foundation::kTypeAlbumDeleted),
    notice(foundation::kTypeAlbumRenamed),
    notice(foundation::kTypeAlbumCoverChanged),
    notice(foundation::kTypeTransferPoint, kOneToOne),
    notice(foundation::kTypeKanbanCardAdded),
    notice(foundation::kTypeKanbanCardMoved),
    notice(foundation::kTypeKanbanCardEvent),
    {foundation::kTypeKanbanDueSoon, kBoth, Rule(foundation::kTypeKanbanDueSoon).readCount(0).noReadToDelete()},
    {foundation::kTypeKanbanOverdue, kBoth, Rule(foundation::kTypeKanbanOverdue).readCount(0).noReadToDelete()},
    {foundation::kTypeKanbanDelegateSet, kBoth, Rule(foundation::kTypeKanbanDelegateSet).readCount(1).noReadToDelete()},
    notice(foundation::kTypeKanbanCardShared),
    notice(foundation::kTypeKanbanAllCardsMoved),
    {foundation::kTypeKanbanShared, kOneToOne, Rule(foundation::kTypeKanbanShared).readCount(1).noReadToDelete()},
    {foundation::kTypeKanbanDueDateAdded, kOneToOne,
     Rule(foundation::kTypeKanbanDueDateAdded).readCount(1).noReadToDelete()},
    notice(foundation::kTypeKanbanDueDateAdded, kGroup),
};

}  // namespace

KindRule ruleForControlType(int controlType, PageForm form) {
  const int wanted = form == PageForm::OneToOne ? kOneToOne : kGroup;
  for (const Entry& entry : kRules) {
    // For a group page wanted is 2: an entry for both forms gives 3 & 2 = 2 and fits, while a
    // one-to-one entry gives 1 & 2 = 0 and is passed over even if its kind matches.
    if (entry.kind == controlType && (entry.forms & wanted) != 0) return entry.rule.rule;
  }
  return KindRule{};
}

}  // namespace receiving
