/*
 * Turns a payload into an array indexed by field: one walk over the payload's keys, each looked up
 * in a shared table, after which reads are plain array accesses. Keys outside the table are
 * dropped, and absent fields keep the Undefined the constructor gave them.
 */
#include "core/engine/EnvelopeFields.h"

#include <QHash>
#include <QString>

namespace engine {

namespace {

const QHash<QString, EnvelopeFields::Field>& fieldsByKey() {
  using F = EnvelopeFields;
  // Built once, on the first call; the language makes concurrent first callers wait. A field added
  // to the enum needs an entry here, or it reads as absent in every record.
  static const QHash<QString, EnvelopeFields::Field> fields{
      {QStringLiteral("type"), F::Type},
      {QStringLiteral("user_id"), F::UserId},
      {QStringLiteral("group_id"), F::GroupId},
      {QStringLiteral("display_name"), F::DisplayName},
      {QStringLiteral("display_name_b64"), F::DisplayNameB64},
      {QStringLiteral("time"), F::Time},
      {QStringLiteral("id"), F::Id},
      {QStringLiteral("from"), F::From},
      {QStringLiteral("uuid"), F::Uuid},
      {QStringLiteral("duplicate_check_mode"), F::DuplicateCheckMode},
      {QStringLiteral("default_key_create_date"), F::DefaultKeyCreateDate},
      {QStringLiteral("receiver"), F::Receiver},
      {QStringLiteral("read_to_delete_millisecond"), F::ReadToDeleteMs},
      {QStringLiteral("send_time"), F::SendTime},
      {QStringLiteral("hash_content"), F::HashContent},
      {QStringLiteral("hash_content_key"), F::HashContentKey},
      {QStringLiteral("hash_type"), F::HashType},
      {QStringLiteral("hash_id"), F::HashId},
      {QStringLiteral("fileKey1"), F::FileKey1},
      {QStringLiteral("fileKey2"), F::FileKey2},
      {QStringLiteral("fileKey3"), F::FileKey3},
      {QStringLiteral("duedate"), F::DueDate},
  };
  return fields;
}

}  // namespace

EnvelopeFields::EnvelopeFields() {
  // A default QJsonValue is null, so without this fill an absent key would pass contains.
  values_.fill(QJsonValue(QJsonValue::Undefined));
}

EnvelopeFields EnvelopeFields::read(const QJsonObject& payload) {
  const QHash<QString, Field>& byKey = fieldsByKey();
  EnvelopeFields fields;
  for (auto it = payload.constBegin(); it != payload.constEnd(); ++it) {
    const auto field = byKey.constFind(it.key());
    if (field != byKey.constEnd()) fields.values_[field.value()] = it.value();
  }
  return fields;
}

}  // namespace engine
