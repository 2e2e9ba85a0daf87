#pragma once
// Property lists in memory as JSON objects, and their files. Files are written through a
// temporary file that replaces the old one only when whole.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace foundation::plist {

enum class Form { Binary, Xml };

// Either form; std::nullopt when the bytes are no property list holding a dictionary.
std::optional<QJsonObject> readPropertyList(const QByteArray& bytes);
// The binary form keeps every text exactly.
std::optional<QByteArray> binaryPropertyList(const QJsonObject& object);
// std::nullopt when a text holds a character XML cannot carry (controls, CR, lone surrogates,
// U+FFFE, U+FFFF) or a number is not finite. Null values are left out.
std::optional<QByteArray> xmlPropertyList(const QJsonObject& object);

// std::nullopt when the file is missing or unreadable.
std::optional<QJsonObject> readPropertyListFile(const QString& path);
// Makes the file's folder when missing.
bool writePropertyListFile(const QString& path, const QJsonObject& object, Form form);

}  // namespace foundation::plist
