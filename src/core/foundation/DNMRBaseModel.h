#pragma once
// Base of the view models: work runs on background queues and reports to the owning view
// through two callbacks, always on the main queue and only while the model is alive.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <mutex>

#include "platform/Error.h"

class DNMRBaseModel : public QObject {
  Q_OBJECT

 public:
  using DataLoadingBlock = std::function<void(bool)>;           // true when loading starts
  using ErrorAlertBlock = std::function<void(const QString&)>;  // the message to show

  explicit DNMRBaseModel(QObject* parent = nullptr);

  // The callbacks; either may be empty. Set by the view, read when a scheduled call runs.
  void setDataLoading(DataLoadingBlock block);
  DataLoadingBlock dataLoading() const;
  void setErrorAlert(ErrorAlertBlock block);
  ErrorAlertBlock errorAlert() const;

  // Each schedules a call on the main queue and returns at once; callable from any thread
  // while the model exists. A call still queued when the model is deleted is dropped.
  void notifyDataLoading(bool loading);
  void showError(const QString& text);
  // Shows the text of getErrorMsgWithObj(), when there is one.
  void showErrorWithErrorObject(const QVariant& object);
  void showErrorWithErrorObject(const platform::Error& error);

  // The user-visible text of an error object, or a null QString when it has none (nil, texts,
  // lists and other objects). Handled objects:
  //  - a platform::Error: by its code (compared as 64 bits);
  //  - a number, as a server "status" arrives: any integer or floating-point QVariant, a bool
  //    (shown as 1 or 0), or a QVariant holding a numeric QJsonValue; compared as 32 bits.
  static QString getErrorMsgWithObj(const QVariant& object);
  static QString getErrorMsgWithObj(const platform::Error& error);

 private:
  mutable std::mutex callbackMutex_;
  DataLoadingBlock dataLoading_;
  ErrorAlertBlock errorAlert_;
};
