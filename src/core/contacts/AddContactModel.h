#pragma once
// The view model behind the add-contact window: finds an account by ID or e-mail, by phone number
// or by business-account name, sends the add request with the reason for adding, and drives the
// service's human checks (a captcha image, status 21; an hCaptcha page, status 16) and its search
// rate limit (411, 406). Also the recommended business accounts and official groups.
//
// Called on the GUI thread. Service replies are handled on the main queue while the model exists
// (they hold it weakly); loading and error notices reach the window through the base model.
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "core/foundation/DNMRBaseModel.h"

class Contact;
class GroupInfo;

class AddContactModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  // Keys of a search result record.
  static inline const QString kAccountName = QStringLiteral("D_RESULT_INFO_ACCOUNT_NAME");
  static inline const QString kDisplayName = QStringLiteral("D_RESULT_INFO_DISPLAY_NAME");
  static inline const QString kPhoto = QStringLiteral("D_RESULT_INFO_PHOTO");
  static inline const QString kStatus = QStringLiteral("D_RESULT_INFO_STATUS");
  static inline const QString kUserId = QStringLiteral("D_RESULT_INFO_USER_ID");
  static inline const QString kCustomId = QStringLiteral("D_RESULT_INFO_CUSTOMID");
  static inline const QString kReason = QStringLiteral("D_RESULT_INFO_REASON");

  // The search kind a phone number is searched with; any other kind is an ID or e-mail.
  static constexpr unsigned kKindPhone = 2;
  // The request's own type: 1 phone number, 2 ID.
  static constexpr int kRequestPhone = 1;
  static constexpr int kRequestId = 2;

  using SearchCompletion = std::function<void(bool found, const QVariantMap& record, const QString& errorText)>;
  using AddCompletion = std::function<void(bool success, const QString& errorText)>;

  explicit AddContactModel(QObject* parent = nullptr);
  ~AddContactModel() override;

  // Set once by the window: a search or an add needs the answer to a captcha image.
  std::function<void(const QImage& image, const QString& key, int searchType, const QString& captchaId)>
      showSearchVerifyCaptch;
  std::function<void(const QImage& image, const QVariantMap& record, qint64 reason, const QString& captchaId)>
      showAddContactVerifyCaptch;

  // A status 16 runs the hCaptcha challenge (core/contacts/ContactChecks.h) and retries with its token.

  // A business account by its name ("@" first).
  void searchBusinessAccount(const QString& name, SearchCompletion completion);
  // The typed text by kind; a phone number is checked first with the country's dial code
  // (`phoneExtension`, digits without "+") directly before it.
  void searchNormalAccount(const QString& text, unsigned kind, const QString& phoneExtension,
                           SearchCompletion completion);
  void doSearch(const QString& key, unsigned kind, SearchCompletion completion);
  void searchNormalUser(const QString& key, int searchType, const QString& captchaId, const QString& captchaCode,
                        SearchCompletion completion);
  // The captcha sheet's answer: the search again with the kept completion (nothing without one).
  void reCaptchDoneSearch(const QString& key, int searchType, const QString& captchaId, const QString& checkText);

  // Adds the account of a result record; target type 0 (a bot, "@" first) adds it as a friend at
  // once, any other sends an invitation. The contact row is written only once the add succeeded
  // (a new account gets a stranger row before); an existing row's favourite mark is never touched.
  void addContactWithResultInfo(const QVariantMap& record, qint64 reason, const QString& captchaId,
                                const QString& captchaCode, const QString& hCaptchaToken, AddCompletion completion);
  void reAddContactWithResultInfo(const QVariantMap& record, qint64 reason, const QString& captchaId,
                                  const QString& captchaCode, const QString& hCaptchaToken);

  // Recommendations; the completion runs on the queue the reply arrived on, with an empty list on
  // any failure. Nothing is written to the database.
  void getRecommendAccount(std::function<void(const QList<std::shared_ptr<Contact>>&)> completion);
  void getRecommendGroup(std::function<void(const QList<std::shared_ptr<GroupInfo>>&)> completion);

  // The waiting-time text of a number of seconds (the largest unit only).
  static QString convertTimerStringByTimeInterval(double seconds);
  // The network text of an error code: no network, a time-out, else none.
  static QString networkText(qint64 code);

  bool waitingForSearchCaptcha() const { return static_cast<bool>(searchCallBack_); }
  bool waitingForAddCaptcha() const { return static_cast<bool>(addContactCallBack_); }

 private:
  void doSearchCaptchaCheck(const QString& key, int searchType);
  void doAddContatCaptchaCheckWithResultInfo(const QVariantMap& record, qint64 reason);
  void addSucceeded(const QString& accountName);

  SearchCompletion searchCallBack_;
  AddCompletion addContactCallBack_;
};
