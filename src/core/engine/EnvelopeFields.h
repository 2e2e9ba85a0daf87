#pragma once
// The envelope fields the receive units read, taken out of a record's payload in one pass when
// the record is read, so a unit of work on the write queue looks none of them up by key.
#include <QJsonObject>
#include <QJsonValue>
#include <array>

namespace engine {

class EnvelopeFields {
 public:
  enum Field : int {
    Type,                  // "type"
    UserId,                // "user_id"
    GroupId,               // "group_id"
    DisplayName,           // "display_name"
    DisplayNameB64,        // "display_name_b64"
    Time,                  // "time"
    Id,                    // "id"
    From,                  // "from"
    Uuid,                  // "uuid"
    DuplicateCheckMode,    // "duplicate_check_mode"
    DefaultKeyCreateDate,  // "default_key_create_date"
    Receiver,              // "receiver"
    ReadToDeleteMs,        // "read_to_delete_millisecond"
    SendTime,              // "send_time"
    HashContent,           // "hash_content"
    HashContentKey,        // "hash_content_key"
    HashType,              // "hash_type"
    HashId,                // "hash_id"
    FileKey1,              // "fileKey1"
    FileKey2,              // "fileKey2"
    FileKey3,              // "fileKey3"
    DueDate,               // "duedate"
    Count
  };

  EnvelopeFields();
  static EnvelopeFields read(const QJsonObject& payload);

  // The payload's value under the field's key, null kept; QJsonValue::Undefined when absent.
  const QJsonValue& operator[](Field field) const { return values_[field]; }
  // Whether the key is in the payload, as QJsonObject::contains.
  bool contains(Field field) const { return !values_[field].isUndefined(); }

 private:
  std::array<QJsonValue, Count> values_;
};

}  // namespace engine
