#pragma once
// One membership of a contact tag, table "TagContact": the tag, the member's id and kind
// (1 a contact, 0 a bot account, 2 a group) and the member's account name. Writes go only through
// the forms on an open handle, inside the account's write queue.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"
#include "core/rooms/Tag.h"

class TagContact;
using TagContactPtr = std::shared_ptr<TagContact>;

class TagContact : public records::HandleOnlyRecord {
 public:
  static constexpr char kTableName[] = "TagContact";
  static constexpr char kInsertSQL[] =
      "INSERT INTO TagContact (tag_id, user_name, user_id, contact_type, status )VALUES(?, ?, ?, ?, ?)";
  static constexpr char kUpdateSQL[] =
      "UPDATE TagContact SET user_name = ?, status = ? WHERE tag_id = ? AND user_id = ? AND contact_type = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM TagContact WHERE tag_id = ? AND user_id = ? AND contact_type = ?";
  static constexpr char kDeleteByTagIdSQL[] = "DELETE FROM TagContact WHERE tag_id = ?";
  static constexpr char kDeleteAllSQL[] = "DELETE FROM TagContact ";
  static constexpr char kSetAllUnsyncSQL[] = "UPDATE TagContact SET status = ? ";
  static constexpr char kDeleteUnsyncSQL[] = "DELETE FROM TagContact WHERE status = ?";
  static constexpr char kLoadSQL[] = "SELECT * FROM TagContact WHERE tag_id = ? AND user_id = ? AND contact_type = ?";
  static constexpr char kLoadByTagIdSQL[] = "SELECT * FROM TagContact WHERE tag_id = ? ORDER BY tag_id ASC";
  static constexpr char kLoadTagsOfMemberSQL[] =
      "SELECT * FROM TagContact LEFT JOIN Tag ON Tag.tag_id = TagContact.tag_id WHERE TagContact.user_id = ? AND "
      "TagContact.contact_type = ? ";

  // Member kinds.
  static constexpr int kTypeBot = 0;
  static constexpr int kTypeContact = 1;
  static constexpr int kTypeGroup = 2;

  static constexpr char kSetAllUnsyncSubject[] = "TagContact set all unsync";
  static constexpr char kDeleteUnsyncSubject[] = "TagContact delete unsync";

  TagContact() = default;
  TagContact(const TagContact&) = default;
  TagContact& operator=(const TagContact&) = default;

  // std::nullopt / a null QString = nil.
  std::optional<int> tag_id;
  QString user_name;           // the member's account name as written when the membership was created
  std::optional<int> user_id;  // for a group member, the group id
  std::optional<int> contact_type;
  std::optional<int> status;  // 1 kept, 0 marked for removal

  TagContactPtr copy() const { return std::make_shared<TagContact>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);

  // No dictionary form.
  bool initWithDictionary(const QVariantMap&) override { return false; }
  QVariantMap toDictionaryWithTemplate(const QVariantMap&) const override { return {}; }
  // Same object, or a TagContact whose tag_id, user_id and contact_type are each set and equal.
  bool isEqual(const DNMRModelProtocol& other) const override;

  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  // Writes user_name and status of the membership's row.
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;

  // No forms without a handle (records::HandleOnlyRecord).

  static bool deleteWithTagID(int tagID, database::Connection& db);
  static bool deleteWithTagID(int tagID, int userID, int contactType, database::Connection& db);
  static void deleteAllWithDB(database::Connection& db);
  static bool setAllUnsyncWithDB(database::Connection& db);
  static bool deleteUnsyncWithDB(database::Connection& db);

  // That membership, or nullptr.
  static TagContactPtr loadWithTagID(int tagID, int userID, int contactType, database::Connection& db);
  // Every membership of the tag, in the database's order.
  static QList<TagContactPtr> loadContactsWithTagID(int tagID, database::Connection& db);
  // Names of the member's tags; a membership without a tag row gives no name.
  static QStringList loadTagNamesWithUserID(int userID, int contactType, database::Connection& db);
  // One Tag per membership of the member, from the joined Tag row (id 0 and no name without one).
  static QList<TagPtr> loadTagsWithUserID(int userID, int contactType, database::Connection& db);
};
