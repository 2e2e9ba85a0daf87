/*
 * Resolves a shown name for an account and asks the shared loader for the picture in three hops:
 * the signed-in name is taken on the calling thread, the name lookup runs on a global queue, and
 * the loader is called from the main queue.
 */
#include "core/retained/RetainedAvatar.h"

#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"

namespace retained {

void loadUserAvatar(const QString& accountName, const QString& photoKey, const QSize& viewSize,
                    std::function<void(const QImage& image)> completion) {
  // Taken before the hop, so the lookup works with the account signed in at the time of the call.
  const QString login = LoginManager::instance().loginAccountName();
  // The retained-message servicer may read the name from the database: off the GUI thread.
  platform::DispatchQueue::global()->async([login, accountName, photoKey, viewSize, completion] {
    // Stays the account name when there is neither a servicer nor a stored contact.
    QString displayName = accountName;
    if (const auto retained = std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
            DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(login))) {
      displayName = retained->getDisplayNameFromAccountName(accountName);
    } else if (const ContactPtr contact = Contact::readByAccountName(accountName)) {
      displayName = contact->searchKey();
    }
    platform::DispatchQueue::main()->async([accountName, photoKey, viewSize, displayName, completion] {
      filetransfer::AvatarLoader::instance().getUserAvatarImage(accountName, photoKey, viewSize, displayName,
                                                                [completion](const QImage& image) {
                                                                  if (completion) completion(image);
                                                                });
    });
  });
}

}  // namespace retained
