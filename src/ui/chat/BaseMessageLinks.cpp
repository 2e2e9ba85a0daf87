/*
 * Passes link clicks of a chat view on to a QRCodeLinks object and decides which picture messages
 * may be copied. The view makes its BaseMessageLinks on first use and keeps it; a contact found by
 * the link path comes back through the callback given in the constructor, which hands it to the
 * registered showContactInfo. That registration is one process-wide store behind a mutex, while
 * the copy rules keep no state and read just the row or photo given.
 */
#include "ui/chat/BaseMessageLinks.h"

#include <mutex>

#include "core/foundation/Log.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

std::mutex servicesMutex;

chatlinks::Services& servicesStore() {
  static chatlinks::Services s;
  return s;
}

}  // namespace

BaseMessageLinks::BaseMessageLinks(BaseMessageViewController& vc)
    : vc_(vc),
      links_(QRCodeLinks::create({[this](const ContactPtr& contact) {
                                    // Looked up when a contact arrives, not at construction, so a
                                    // view made before setServices ran still gets the card.
                                    const auto show = services().showContactInfo;
                                    if (!show) {
                                      DLogInfo("no contact card is available yet");
                                      return;
                                    }
                                    show(vc_, contact, chatlinks::kContactInfoReasonQRCode);
                                  },
                                  {}})) {}

void BaseMessageLinks::openURLAndCheckBrisvaneDetect(const QUrl& url) {
  links_->openURLAndCheckBrisvaneDetect(url);
}

void BaseMessageLinks::generateValiedURL(const QUrl& url) {
  links_->generateValiedURL(url);
}

void BaseMessageLinks::checkQRCodeToken(const QString& token, const QUrl& oriURL) {
  links_->checkQRCodeToken(token, oriURL);
}

void BaseMessageLinks::handleBotQRCode(const QJsonObject& data) {
  links_->handleBotQRCode(data);
}

BaseMessageLinks& BaseMessageViewController::messageLinks() {
  if (!messageLinks_) messageLinks_ = std::make_shared<BaseMessageLinks>(*this);
  return *messageLinks_;
}

void BaseMessageViewController::openURLAndCheckBrisvaneDetect(const QUrl& url) {
  messageLinks().openURLAndCheckBrisvaneDetect(url);
}

void BaseMessageLinks::setServices(chatlinks::Services services) {
  std::lock_guard<std::mutex> lock(servicesMutex);
  servicesStore() = std::move(services);
}

const chatlinks::Services& BaseMessageLinks::services() {
  std::lock_guard<std::mutex> lock(servicesMutex);
  return servicesStore();
}

// --- Copy rules ---

namespace {

// A row's image record that may be copied from: not read-to-delete (album photos never are).
bool copyableImageRow(const IMMessageUIModel* row) {
  if (!row || !row->tag || row->msgType != MessageProtocol::kTypeImage) return false;
  return dynamic_cast<const AlbumMedia*>(row->tag.get()) != nullptr || !row->tag->isReadToDeleteMsg();
}

}  // namespace

bool BaseMessageLinks::checkModelCanCopyPhoto(const IMMessageUIModel* row, const AlbumMedia* photo) {
  // A given photo decides alone and the row is ignored; a photo without a type reads as -1, which
  // is not the image kind, so it is refused.
  if (photo) return photo->messageType.value_or(-1) == MessageProtocol::kTypeImage;
  return copyableImageRow(row);
}

bool BaseMessageLinks::checkModelCanCopyPhotoCaption(const IMMessageUIModel* row) {
  // This test also proves that row and tag are set before the next line reads them.
  if (!copyableImageRow(row)) return false;
  const std::optional<QJsonObject> payload = row->tag->txtDict();
  return payload && payload->contains(QStringLiteral("msg"));
}
