#pragma once
// The human checks the service may ask for before it takes a search or an add: its own captcha
// image (status 21) and the hCaptcha challenge (status 16), shared by every flow that adds
// contacts; and the network texts of failed requests.
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <utility>

class DNMRBaseModel;

namespace contacthcaptcha {

using Solved = std::function<void(const QString& token)>;
using Runner = std::function<void(Solved solved)>;

// Registered once by the captcha windows (an empty runner unregisters).
void setRunner(Runner runner);
// Opens the challenge; `solved` gets the token once the user solved it. False (logged) when no
// runner is registered: the flow ends without a retry.
bool run(Solved solved);

}  // namespace contacthcaptcha

namespace contactchecks {

// The captcha's id and picture, at the reply's top level or inside its "data"; a picture may come
// as a data address ("data:image/png;base64,...").
std::pair<QString, QImage> captchaOf(const QJsonObject& reply);
// The text of a failed request's code: no network (-1009), a time-out (-599, -1001, -1005), else
// a null text.
QString networkText(qint64 code);
// Fetches a captcha for a model: loading on and off, a failure told through the model's error
// alert (with the reply's status when it has one), and on success `show` with the picture and
// its id on a later main-queue turn, while the model exists.
void fetchCaptcha(DNMRBaseModel& model, std::function<void(const QImage& image, const QString& captchaId)> show);

}  // namespace contactchecks
