#pragma once
// A job of the message engine that must still reach the server and survive a restart, table
// UnFinishedControl: a control type and its parameters as compact JSON text. Only the handle
// forms exist; the engine runs them inside the account's write queue.
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"
#include "core/foundation/MessageKinds.h"

class UnFinishedControl;
using UnFinishedControlPtr = std::shared_ptr<UnFinishedControl>;

class UnFinishedControl : public records::HandleOnlyListRecord<UnFinishedControl, QVariantList> {
 public:
  static constexpr char kClassName[] = "UnFinishedControl";
  // Control types (envelope types) of the stored jobs, and of the key request that is never stored.
  static constexpr int kDeleteForEveryone = foundation::kWireDelete;  // payload "sendDict", "topic"
  static constexpr int kDeleteForMe = foundation::kWireDeleteForMe;   // payload "chatroomName", "globalId"
  static constexpr int kDeleteRooms = foundation::kWireDeleteRooms;   // payload "chatroomNames", "clientTimeMs"
  static constexpr int kDraftSync =
      foundation::kWireDraftSync;  // payload "topic", "payload", "isGroup", "roomId", "oriText"
  static constexpr int kAskKey = foundation::kWireKeyAsked;  // payload "dbChatSender", "dbChatHashID", "owner"

  static constexpr char kInsertSQL[] = "INSERT INTO UnFinishedControl (control_type, payload)VALUES(?, ?)";
  static constexpr char kUpdateSQL[] = "UPDATE UnFinishedControl SET control_type = ?, payload = ? WHERE id = ?";
  static constexpr char kDeleteSQL[] = "DELETE FROM UnFinishedControl WHERE id = ?";
  static constexpr char kDeleteAllSQL[] = "DELETE FROM UnFinishedControl ";
  static constexpr char kListByTypeSQL[] =
      "SELECT * FROM UnFinishedControl WHERE control_type = ? ORDER BY control_type ASC";

  UnFinishedControl() = default;
  UnFinishedControl(const UnFinishedControl&) = default;
  UnFinishedControl& operator=(const UnFinishedControl&) = default;

  std::optional<qint64> identifier;  // column id, set by the insert; nullopt = nil
  std::optional<int> control_type;   // nullopt = nil
  QString payload;                   // compact JSON text; null = nil

  UnFinishedControlPtr copy() const { return std::make_shared<UnFinishedControl>(*this); }
  void setDataWithDBResult(const database::ResultSet& rs);

  // Jobs have no dictionary form: no record is made from one, and none is given.
  bool initWithDictionary(const QVariantMap&) override { return false; }
  QVariantMap toDictionaryWithTemplate(const QVariantMap&) const override { return {}; }
  // Same class (or a subclass) with an equal identifier set.
  bool isEqual(const DNMRModelProtocol& other) const override;

  // On success the identifier becomes the new row's id; a failed insert leaves it as it was.
  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;

  // No forms without a handle (records::HandleOnlyListRecord); the dictionary lists are empty.

  static void deleteAllWithDB(database::Connection& db);
  // Every job of the control type; empty when there is none.
  static QList<UnFinishedControlPtr> listWithControlType(int controlType, database::Connection& db);
};
