#pragma once
// Filling parameter maps by the call tables' "if given" rule: an absent value (a null text, an
// empty optional) is left out; an empty text is sent.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace api::params {

inline void putIfGiven(QVariantMap& params, const QString& key, const QString& value) {
  if (!value.isNull()) params.insert(key, value);
}

template <typename T>
void putIfGiven(QVariantMap& params, const QString& key, const std::optional<T>& value) {
  if (value) params.insert(key, QVariant::fromValue(*value));
}

}  // namespace api::params
