/*
 * Builds the caller name for a system call display: the account name, replaced by the contact's
 * searchKey() when a contact is found, then extended with the answering account when an incoming
 * call could be meant for several.
 */
#include "core/calls/CallKitManager.h"

#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace calls {

CallKitManager& CallKitManager::instance() {
  static CallKitManager manager;
  return manager;
}

QString CallKitManager::getLocalizerdCallerName(const QString& accountName, bool isReportIncoming) const {
  QString name = accountName;
  if (const ContactPtr contact = Contact::readByAccountName(accountName)) name = contact->searchKey();
  // The account list can be absent as well as short; in both cases the plain name is returned.
  const std::optional<QStringList> accounts = LoginManager::instance().inAppAccounts();
  if (isReportIncoming && accounts && accounts->size() > 1) {
    const QString answerAs = platform::stringWithFormat(foundation::localized(QString::fromLatin1(kAnswerCallAsKey)),
                                                        LoginManager::instance().loginDisplayName());
    name = platform::stringWithFormat("%@ - %@", name, answerAs);
  }
  return name;
}

}  // namespace calls
