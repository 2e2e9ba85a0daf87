#include "core/receiving/ReceiveKindRules.h"

#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"

namespace receiving {
namespace {

// The table names kinds once for both row classes.
static_assert(Chat::kTypeText == GroupChat::kTypeText && Chat::kTypeImage == GroupChat::kTypeImage &&
              Chat::kTypeVoice == GroupChat::kTypeVoice && Chat::kTypeVideo == GroupChat::kTypeVideo &&
              Chat::kTypeGif == GroupChat::kTypeGif && Chat::kTypeFile == GroupChat::kTypeFile &&
              Chat::kTypePin == GroupChat::kTypePin && Chat::kTypeSticker == GroupChat::kTypeSticker &&
              Chat::kTypeContactCard == GroupChat::kTypeContactCard);

enum Forms { kOneToOne = 1, kGroup = 2, kBoth = kOneToOne | kGroup };

// One kind's rule, written as the row's kind and what differs from the envelope's defaults.
struct Rule {
  KindRule rule;
  constexpr explicit Rule(int messageType) { rule.messageType = messageType; }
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
  return {kind, forms, Rule(kind).noReadToDelete()};
}

constexpr Entry kRules[] = {
    {4, kBoth, Rule(Chat::kTypeImage)},
    {604, kBoth, Rule(Chat::kTypeImage)},
    {5, kBoth, Rule(Chat::kTypeVoice).ownPlayed()},
    {605, kBoth, Rule(Chat::kTypeVoice).ownPlayed()},
    {6, kBoth, Rule(Chat::kTypeVideo)},
    {606, kBoth, Rule(Chat::kTypeVideo)},
    {7, kBoth, Rule(Chat::kTypeGif)},
    {8, kBoth, Rule(Chat::kTypeFile)},
    {608, kBoth, Rule(Chat::kTypeFile)},
    {30, kBoth, Rule(Chat::kTypePin).readCount(1).noReadToDelete()},
    {33, kBoth, Rule(Chat::kTypeSticker)},
    {34, kBoth, Rule(Chat::kTypeContactCard)},
    {35, kOneToOne, Rule(35).noReadToDelete().checkMode(1)},
    {60, kOneToOne, Rule(Chat::kTypeText).checkMode(1)},
    {600, kBoth, Rule(Chat::kTypeText).checkMode(1)},
    {61, kOneToOne, Rule(Chat::kTypeImage).checkMode(1)},
    {130, kGroup, Rule(GroupChat::kTypeConference).noReadToDelete()},
    {200, kBoth, Rule(200).readCount(1).noReadToDelete().checkMode(0)},
    notice(700),
    {701, kBoth, Rule(701)},
    {702, kBoth, Rule(702)},
    notice(710),
    notice(711),
    notice(712),
    notice(713),
    notice(714),
    notice(715),
    notice(800, kOneToOne),
    notice(900),
    notice(901),
    notice(902),
    {903, kBoth, Rule(903).readCount(0).noReadToDelete()},
    {904, kBoth, Rule(904).readCount(0).noReadToDelete()},
    {905, kBoth, Rule(905).readCount(1).noReadToDelete()},
    notice(906),
    notice(907),
    {908, kOneToOne, Rule(908).readCount(1).noReadToDelete()},
    {909, kOneToOne, Rule(909).readCount(1).noReadToDelete()},
    notice(909, kGroup),
};

}  // namespace

KindRule ruleForControlType(int controlType, PageForm form) {
  const int wanted = form == PageForm::OneToOne ? kOneToOne : kGroup;
  for (const Entry& entry : kRules) {
    if (entry.kind == controlType && (entry.forms & wanted) != 0) return entry.rule.rule;
  }
  return KindRule{};
}

}  // namespace receiving
