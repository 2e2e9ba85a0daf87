#pragma once
// The member picker of the tag creation window: one flat list of three sections (the account's
// tags, its groups, its contacts), each headed by its section record; the chosen members in the
// order chosen; a search over the list. A tag is never chosen itself: choosing it adds its members.
// Collapsed sections keep their entries out of the list, and so out of the search.
#include <QList>
#include <QString>
#include <variant>

#include "core/rooms/Tag.h"
#include "core/tags/TagMembers.h"

namespace database {
class Connection;
}

namespace tags {

struct PickerSection {
  enum Kind { kTags = 0, kGroups = 1, kContacts = 2 };
  Kind kind = kTags;
  int count = 0;  // entries when the list was built
  bool collapsed = false;
  QList<std::variant<TagPtr, ContactRef, GroupRef>> cacehData;  // entries taken out while collapsed
};
using PickerSectionPtr = std::shared_ptr<PickerSection>;
using PickerEntry = std::variant<PickerSectionPtr, TagPtr, ContactRef, GroupRef>;

class CreateTagPicker {
 public:
  static constexpr int kNameLimit = 30;

  // Reads the list: tags other than `editedTag`, joined ordinary groups and friends that are no
  // bots and not deleted, both without `presentMembers`. Every section starts expanded.
  void build(database::Connection& db, const TagPtr& editedTag, const QList<Member>& presentMembers);
  const QList<PickerEntry>& contacts() const { return contacts_; }
  // The shown entries: the search results while searching, else the list.
  const QList<PickerEntry>& shown() const { return searching_ ? searchResult_ : contacts_; }
  bool searching() const { return searching_; }
  const QList<Member>& selectContacts() const { return selectContacts_; }

  // Flips the section at the list index (entries move into or out of the list after it).
  void toggleSection(int index);
  // A contact or group is removed when chosen, appended otherwise; false for other entries.
  bool toggleMember(const PickerEntry& entry);
  // Appends each member not chosen yet, in order.
  void addMembers(const QList<Member>& members);
  void appendWithoutCheck(const Member& member) { selectContacts_ << member; }
  void remove(const Member& member);
  bool isChosen(const PickerEntry& entry) const;
  // Case-insensitive on the entry's search key, and for contacts also the account name and the
  // custom ID; section records never match. Empty text ends the search.
  void search(const QString& text);

  static std::optional<Member> entryMember(const PickerEntry& entry);
  static QString entryTitle(const PickerEntry& entry);

 private:
  QList<PickerEntry> contacts_;
  QList<PickerEntry> searchResult_;
  bool searching_ = false;
  QList<Member> selectContacts_;
};

}  // namespace tags
