#pragma once
// How the post records read server JSON: a value counts when its key is present and not null.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace posts::json {

// A number, or a text that spells a whole number (ids sometimes travel as texts).
std::optional<qint64> integer(const QJsonObject& object, const QString& key);
// A text, or a number written as a text.
QString text(const QJsonObject& object, const QString& key);
std::optional<bool> boolean(const QJsonObject& object, const QString& key);
// The integers of a list; entries that are not numbers are skipped.
QList<qint64> integers(const QJsonObject& object, const QString& key);

}  // namespace posts::json
