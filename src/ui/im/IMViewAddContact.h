#pragma once
// The one-to-one chat view's add-contact bar: adding the peer who is not a contact yet (an
// invitation naming the chat as where they were found, or a bot added at once), the image captcha
// and hCaptcha the service may ask for first, and what is stored once the peer was added; the
// bar's block button blocks the peer. GUI thread only; replies are handled on the main queue
// while the view exists, the contact row is written off the GUI thread.
#include <QString>

class IMViewController;

namespace imaddcontact {

// The bar's add button: nothing for a peer who is a friend already.
void onAddContactAddButton(IMViewController& view);
void onAddContactBlockButton(IMViewController& view);
// The add request with the answers of a captcha (each empty unless the service asked for it).
void onAddContactCaptchaId(IMViewController& view, const QString& captchaId, const QString& captchaCode,
                           const QString& hCaptchaToken);

}  // namespace imaddcontact
