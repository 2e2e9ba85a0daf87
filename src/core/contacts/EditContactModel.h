#pragma once
// The view model of the contact profile and of the anonymous-group profile: carries one contact's
// settings (display name, remark, mute, block, favourite) and the favourite mark of a list of
// targets to the service.
//
// Neither operation writes a local record: the caller's success completion does whatever changes
// locally, and a success is announced with "D_NOTIFICATION_RELOAD_PROFILE". Failures reach the
// view through errorAlert; loading on and off through dataLoading.
//
// Threads: call on the main queue. The login's values are read and the request started on a
// background queue; every report and completion runs on the main queue. A reply that comes after
// the model is gone still calls the success completion and posts the notice; its loading and
// error reports reach nobody.
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/contacts/ContactTarget.h"
#include "core/foundation/DNMRBaseModel.h"

class EditContactModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using SuccessCompletion = std::function<void()>;

  using DNMRBaseModel::DNMRBaseModel;

  // Sends the given settings of the account named `accountName`; a null text or an empty
  // optional is not sent. A missing target name or signed-in account fails at once.
  void editContactPersonSetting(const QString& accountName, const QString& displayName, const QString& remark,
                                std::optional<bool> mute, std::optional<bool> block, std::optional<bool> favorite,
                                SuccessCompletion successCompletion);
  // Marks the targets favourite or not. No targets, no flag or no signed-in account fails at once
  // (the service call would send nothing and never answer).
  void changeFavoriteContacts(const QList<ContactTarget>& targets, std::optional<bool> isFavorite,
                              SuccessCompletion successCompletion);

  // --- Adding from the profile (EditContactModelAdd.cpp) ---
  // Set once by the profile window: the add needs the answer to a captcha image.
  std::function<void(const QImage& image, const QString& targetName, qint64 reason, int targetType,
                     const QString& captchaId)>
      showAddContactVerifyCaptch;
  // Target type 0 adds a bot as a friend at once; any other sends an invitation with the reason
  // and the check values given (each null unless the service asked for it). The success
  // completion runs only on success, then "D_NOTIFICATION_RELOAD_PROFILE" is posted; a status 21
  // keeps it while the captcha is answered, a status 16 retries with the hCaptcha's token. No
  // contact row is written here. The request holds the model until its reply was handled.
  void addContact(const QString& targetName, int targetType, qint64 reason, const QString& captchaId,
                  const QString& captchaCode, const QString& hCaptchaToken, SuccessCompletion successCompletion);
  // The captcha sheet's answer: the add again with the kept completion.
  void reAddContactWithTargetName(const QString& targetName, int targetType, qint64 reason, const QString& captchaId,
                                  const QString& captchaCode, const QString& hCaptchaToken);
  bool waitingForAddCaptcha() const { return static_cast<bool>(addContactCallBack_); }

 private:
  void doAddContatCaptchaCheckWithTargetName(const QString& targetName, int targetType, qint64 reason);
  SuccessCompletion addContactCallBack_;
};
