/*
 * Keeps the flat picker list and the chosen members as two independent collections. build fills
 * the list from the database, toggleSection moves entries between it and the section records, and
 * search copies matches into a separate result list. Choosing works on member identity through
 * containsMember and sameMember, so a choice survives collapsing, searching and rebuilding.
 */
#include "core/tags/CreateTagPicker.h"

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"

namespace tags {
namespace {

using SectionEntry = std::variant<TagPtr, ContactRef, GroupRef>;

PickerEntry toEntry(const SectionEntry& e) {
  return std::visit([](const auto& v) { return PickerEntry(v); }, e);
}

// Gives no value for a section record, the one alternative a section cannot store.
std::optional<SectionEntry> toSectionEntry(const PickerEntry& e) {
  if (const auto* t = std::get_if<TagPtr>(&e)) return SectionEntry(*t);
  if (const auto* c = std::get_if<ContactRef>(&e)) return SectionEntry(*c);
  if (const auto* g = std::get_if<GroupRef>(&e)) return SectionEntry(*g);
  return std::nullopt;
}

}  // namespace

std::optional<Member> CreateTagPicker::entryMember(const PickerEntry& entry) {
  if (const auto* c = std::get_if<ContactRef>(&entry)) return Member(*c);
  if (const auto* g = std::get_if<GroupRef>(&entry)) return Member(*g);
  return std::nullopt;
}

QString CreateTagPicker::entryTitle(const PickerEntry& entry) {
  if (const auto* t = std::get_if<TagPtr>(&entry)) return (*t)->tag_name;
  if (const auto member = entryMember(entry)) return memberSearchKey(*member);
  return {};
}

void CreateTagPicker::build(database::Connection& db, const TagPtr& editedTag, const QList<Member>& presentMembers) {
  QList<PickerEntry> list;
  // The record is shared, so the count raised below is also seen through the pointer already in
  // the list.
  auto tagsSection = std::make_shared<PickerSection>();
  tagsSection->kind = PickerSection::kTags;
  list << tagsSection;
  for (const TagPtr& tag : Tag::listAllWithDB(db)) {
    // The edited tag is skipped so that it cannot be offered as a source of its own members.
    if (editedTag && tag->tag_id == editedTag->tag_id) continue;
    list << tag;
    ++tagsSection->count;
  }
  auto groups = std::make_shared<PickerSection>();
  groups->kind = PickerSection::kGroups;
  list << groups;
  for (const GroupRef& group : GroupInfo::listGroupsWithDB(db)) {
    // A group without a type counts as type 0 and is kept.
    if (group->type.value_or(0) != 0 || containsMember(presentMembers, Member(group))) continue;
    list << group;
    ++groups->count;
  }
  auto people = std::make_shared<PickerSection>();
  people->kind = PickerSection::kContacts;
  list << people;
  for (const ContactRef& contact : Contact::listContactsEvenNewContactsWithDB(db)) {
    if (contact->isBotAccount() || contact->isDelete || containsMember(presentMembers, Member(contact))) continue;
    list << contact;
    ++people->count;
  }
  contacts_ = list;
}

// The index refers to contacts_, not to shown(), whose positions differ during a search.
void CreateTagPicker::toggleSection(int index) {
  if (index < 0 || index >= contacts_.size()) return;
  const auto* sectionPtr = std::get_if<PickerSectionPtr>(&contacts_.at(index));
  if (!sectionPtr) return;
  const PickerSectionPtr section = *sectionPtr;
  if (section->collapsed) {
    // Each entry goes one place further to keep the order: with the header at 4 and three stored
    // entries, they land at 5, 6 and 7.
    for (int i = 0; i < section->cacehData.size(); ++i)
      contacts_.insert(index + 1 + i, toEntry(section->cacehData.at(i)));
    section->cacehData.clear();
  } else {
    // Finds the next header or the end of the list. With headers at 0 and 4, collapsing 0 stops at
    // 4 and takes entries 1 to 3.
    int end = index + 1;
    while (end < contacts_.size() && !std::holds_alternative<PickerSectionPtr>(contacts_.at(end))) ++end;
    section->cacehData.clear();
    // The dereference relies on the range holding no section record. Entries must be stored before
    // the erase below removes them.
    for (int i = index + 1; i < end; ++i) section->cacehData << *toSectionEntry(contacts_.at(i));
    contacts_.erase(contacts_.begin() + index + 1, contacts_.begin() + end);
  }
  section->collapsed = !section->collapsed;
}

bool CreateTagPicker::isChosen(const PickerEntry& entry) const {
  const auto member = entryMember(entry);
  return member && containsMember(selectContacts_, *member);
}

bool CreateTagPicker::toggleMember(const PickerEntry& entry) {
  // Tags and section records have no member, so they are refused and the selection stays
  // unchanged.
  const auto member = entryMember(entry);
  if (!member) return false;
  if (containsMember(selectContacts_, *member)) {
    remove(*member);
  } else {
    selectContacts_ << *member;
  }
  return true;
}

void CreateTagPicker::addMembers(const QList<Member>& members) {
  for (const Member& member : members) {
    // Checks the growing list, so a member given twice in one call is also added once.
    if (!containsMember(selectContacts_, member)) selectContacts_ << member;
  }
}

void CreateTagPicker::remove(const Member& member) {
  // Removes every equal entry, including duplicates that appendWithoutCheck may have added.
  selectContacts_.erase(std::remove_if(selectContacts_.begin(), selectContacts_.end(),
                                       [&](const Member& m) { return sameMember(m, member); }),
                        selectContacts_.end());
}

void CreateTagPicker::search(const QString& text) {
  if (text.isEmpty()) {
    searchResult_.clear();
    searching_ = false;
    return;
  }
  QList<PickerEntry> found;
  // Walks the list as it stands now. The results are copies, so a later toggleSection shows in
  // them only after another search.
  for (const PickerEntry& entry : contacts_) {
    if (std::holds_alternative<PickerSectionPtr>(entry)) continue;
    bool match = entryTitle(entry).contains(text, Qt::CaseInsensitive);
    if (const auto* contact = std::get_if<ContactRef>(&entry)) {
      match = match || (*contact)->accountName.contains(text, Qt::CaseInsensitive) ||
              (*contact)->customID.contains(text, Qt::CaseInsensitive);
    }
    if (match) found << entry;
  }
  searchResult_ = found;
  // Set even when nothing matched, so shown() then gives an empty list instead of the full one.
  searching_ = true;
}

}  // namespace tags
