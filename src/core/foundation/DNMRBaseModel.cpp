/*
 * Turns error objects into user-visible text and hands loading states and messages to the view's
 * callbacks. A QVariant is first tested for a platform::Error and otherwise reduced to a
 * StatusNumber, which keeps the value to compare apart from the value to print. The notify and
 * show methods queue a lambda on the main queue, and that lambda looks up the callback only when
 * it runs. One mutex guards both callbacks; the getters return copies, so no lock is held while a
 * callback runs and it may itself replace a callback.
 */
#include "core/foundation/DNMRBaseModel.h"

#include <QJsonValue>
#include <QPointer>
#include <cmath>
#include <limits>
#include <optional>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace {

constexpr qint32 kLimitExceededStatus = 803;

// A server status number: its 32-bit value (none for a real number outside that range) and
// the argument that prints it.
struct StatusNumber {
  std::optional<qint32> value32;
  platform::FormatArg text;
};

// Keeps the low 32 bits, as a 32-bit read of a wider number does.
qint32 low32(quint64 bits) {
  // Example: 4294968099 (2^32 + 803) becomes 803 and so compares equal to the limit status.
  return static_cast<qint32>(static_cast<quint32>(bits));
}

StatusNumber fromReal(double value) {
  std::optional<qint32> value32;
  // The bounds are exclusive and lie one past the qint32 range because the cast truncates towards
  // zero: -2147483648.5 still becomes -2147483648. Casting a value outside them would be undefined
  // behaviour, so it gets no 32-bit value. A fraction is dropped for the comparison only: 803.9
  // compares as 803 but prints as a real number.
  if (std::isfinite(value) && value > -2147483649.0 && value < 2147483648.0) {
    value32 = static_cast<qint32>(value);
  }
  // A whole number reads as one ("2", not "2.0"), as integer statuses do.
  constexpr double kExactInteger = 9007199254740992.0;  // 2^53
  // Up to 2^53 a double holds every integer exactly, and the cast to qint64 cannot overflow.
  // Larger values are printed as doubles.
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kExactInteger) {
    return {value32, platform::FormatArg(static_cast<qint64>(value))};
  }
  return {value32, platform::FormatArg(value)};
}

std::optional<StatusNumber> statusNumber(const QVariant& object) {
  switch (object.metaType().id()) {
    case QMetaType::Bool: {
      const bool value = object.toBool();
      return StatusNumber{value ? 1 : 0, platform::FormatArg(value)};
    }
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar: {
      const qint64 value = object.toLongLong();
      return StatusNumber{low32(static_cast<quint64>(value)), platform::FormatArg(value)};
    }
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar: {
      const quint64 value = object.toULongLong();
      return StatusNumber{low32(value), platform::FormatArg(value)};
    }
    case QMetaType::Float:
    case QMetaType::Double:
      return fromReal(object.toDouble());
    default:
      break;
  }
  if (object.metaType() == QMetaType::fromType<QJsonValue>()) {
    const QJsonValue json = object.value<QJsonValue>();
    // toVariant() yields a plain bool, integer or double, which the switch above handles, so the
    // recursion ends after one step.
    if (json.isBool() || json.isDouble()) return statusNumber(json.toVariant());
  }
  return std::nullopt;
}

}  // namespace

DNMRBaseModel::DNMRBaseModel(QObject* parent) : QObject(parent) {}

void DNMRBaseModel::setDataLoading(DataLoadingBlock block) {
  std::lock_guard<std::mutex> guard(callbackMutex_);
  dataLoading_ = std::move(block);
}

DNMRBaseModel::DataLoadingBlock DNMRBaseModel::dataLoading() const {
  std::lock_guard<std::mutex> guard(callbackMutex_);
  return dataLoading_;
}

void DNMRBaseModel::setErrorAlert(ErrorAlertBlock block) {
  std::lock_guard<std::mutex> guard(callbackMutex_);
  errorAlert_ = std::move(block);
}

DNMRBaseModel::ErrorAlertBlock DNMRBaseModel::errorAlert() const {
  std::lock_guard<std::mutex> guard(callbackMutex_);
  return errorAlert_;
}

void DNMRBaseModel::notifyDataLoading(bool loading) {
  platform::DispatchQueue::main()->async([model = QPointer<DNMRBaseModel>(this), loading] {
    // The pointer reads null once the model is deleted, which drops a call that was still queued.
    if (!model) return;
    // The callback as set now, not when the call was scheduled.
    const DataLoadingBlock block = model->dataLoading();
    if (block) block(loading);
  });
}

void DNMRBaseModel::showError(const QString& text) {
  platform::DispatchQueue::main()->async([model = QPointer<DNMRBaseModel>(this), text] {
    if (!model) return;
    const ErrorAlertBlock block = model->errorAlert();
    if (block) block(text);
  });
}

void DNMRBaseModel::showErrorWithErrorObject(const QVariant& object) {
  const QString text = getErrorMsgWithObj(object);
  // Tests for null, not empty: null is the mark for an object without a message, such as a string
  // or a list.
  if (!text.isNull()) showError(text);
}

void DNMRBaseModel::showErrorWithErrorObject(const platform::Error& error) {
  showError(getErrorMsgWithObj(error));
}

QString DNMRBaseModel::getErrorMsgWithObj(const platform::Error& error) {
  // Tested before the switch, so a code that counts as unreachable gets this text even if a case
  // below also lists it.
  if (platform::urlerror::isServiceUnreachable(error.code))
    return BundleEx::localizedStringForKey(foundation::textkey::kServerUnavailable);
  switch (error.code) {
    case platform::urlerror::kNotConnectedToInternet:
      return BundleEx::localizedStringForKey(foundation::textkey::kNoNetwork);
    case -599:
    case platform::urlerror::kTimedOut:
    case platform::urlerror::kNetworkConnectionLost:
      return BundleEx::localizedStringForKey(foundation::textkey::kTimeout);
    default:
      return platform::stringWithFormat("%@ (%ld)", BundleEx::localizedStringForKey(foundation::textkey::kUnknownError),
                                        error.code);
  }
}

QString DNMRBaseModel::getErrorMsgWithObj(const QVariant& object) {
  if (object.metaType() == QMetaType::fromType<platform::Error>()) {
    return getErrorMsgWithObj(object.value<platform::Error>());
  }
  const std::optional<StatusNumber> number = statusNumber(object);
  if (!number) return QString();
  // An empty value32 equals no number, so an out-of-range real falls through to the general text.
  if (number->value32 == kLimitExceededStatus) {
    return BundleEx::localizedStringForKey(foundation::textkey::kLimitExceeded);
  }
  // Prints the full value, not its low 32 bits: 4294967298 appears whole, not as 2.
  return platform::formatList(
      QStringLiteral("%@ (%@)"),
      {platform::FormatArg(BundleEx::localizedStringForKey(foundation::textkey::kUnknownError)), number->text});
}
