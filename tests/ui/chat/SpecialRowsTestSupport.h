#pragma once
// What the special-row tests share: payload text, interface words and an item standing in for
// the bubble items later work builds.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSizeF>
#include <QString>

#include "core/foundation/BundleEx.h"
#include "ui/cells/IMMessageItem.h"

namespace specialrowstest {

inline QString json(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString word(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

class StandInItem : public IMMessageItem {
 public:
  MessageItemView* mediaView() override { return nullptr; }
  QSizeF mediaViewDisplaySize() override { return {10, 10}; }
};

}  // namespace specialrowstest
