#include "ui/cells/BubbleColors.h"

#include <QStringList>
#include <QVariantMap>

#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/foundation/StyleUtil.h"

namespace cells {
namespace {

QVariantMap styleInfo() {
  return AccountPreferenceManager::instance().getOutgoingMessageBubbleColorInfoBtAccountName(
      LoginManager::instance().loginAccountName());
}

}  // namespace

QList<QColor> outgoingBubbleColors() {
  QList<QColor> colors;
  for (const auto& hex : styleInfo().value(QStringLiteral("LabelColor")).toStringList())
    colors.append(StyleUtil::colorWithHex(hex));
  return colors;
}

QColor outgoingReadColor() {
  return StyleUtil::colorWithHex(styleInfo().value(QStringLiteral("ReadColor")).toString());
}

QColor outgoingTextColor() {
  return StyleUtil::colorWithHex(styleInfo().value(QStringLiteral("TextColor")).toString());
}

}  // namespace cells
