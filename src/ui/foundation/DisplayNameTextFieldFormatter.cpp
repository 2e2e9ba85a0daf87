#include "ui/foundation/DisplayNameTextFieldFormatter.h"

#include <QLineEdit>
#include <limits>

DisplayNameTextFieldFormatter::DisplayNameTextFieldFormatter(QObject* parent)
    : QValidator(parent), maximumLength_(std::numeric_limits<qint32>::max()) {}

DisplayNameTextFieldFormatter::~DisplayNameTextFieldFormatter() = default;

QString DisplayNameTextFieldFormatter::stringForObjectValue(const QVariant& value) const {
  return value.toString();
}

bool DisplayNameTextFieldFormatter::getObjectValue(QVariant* value, const QString& string,
                                                   QString* /*errorDescription*/) const {
  if (value) *value = string;
  return true;
}

QString DisplayNameTextFieldFormatter::attributedStringForObjectValue(const QVariant& /*value*/,
                                                                      const QVariantMap& /*defaultAttributes*/) const {
  return QString();
}

bool DisplayNameTextFieldFormatter::isPartialStringValid(const QString& partialString) {
  // QString::size() is the UTF-16 length; unsigned so that a negative maximum never limits.
  if (static_cast<quint32>(partialString.size()) <= static_cast<quint32>(maximumLength_)) return true;
  Q_EMIT exceedMaxLimit();
  return false;
}

QValidator::State DisplayNameTextFieldFormatter::validate(QString& input, int& /*pos*/) const {
  // The field validates the texts it is given in code too, and stops refusing edits while its
  // text is invalid; an unedited text is therefore taken as it stands, with no report.
  const auto* field = qobject_cast<const QLineEdit*>(parent());
  if (field && field->validator() == this && !field->isModified() && input == field->text()) return Acceptable;
  // validate() is const by Qt's contract; the refusal still has to be announced.
  return const_cast<DisplayNameTextFieldFormatter*>(this)->isPartialStringValid(input) ? Acceptable : Invalid;
}
