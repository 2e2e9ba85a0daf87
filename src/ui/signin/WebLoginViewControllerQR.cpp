// The QR-code half of the login window: the code's column, the ticket it shows, the polling for
// the phone's confirmation and the sign-in that completes it.
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api/calls/AccountCalls.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/signin/PasswordLoginModel.h"
#include "platform/Bundle.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/signin/LoginTextKeys.h"
#include "ui/signin/QRCodeImage.h"
#include "ui/signin/SigninViewSupport.h"
#include "ui/signin/WebLoginViewController.h"

using foundation::localized;

namespace {

constexpr int kQRImageSize = 200;

// Runs `task` on the main queue while `guard` lives.
void onMain(const QPointer<WebLoginViewController>& guard, std::function<void(WebLoginViewController&)> task) {
  platform::DispatchQueue::main()->async([guard, task = std::move(task)] {
    if (guard) task(*guard);
  });
}

// The reply object of a data completion; none when the call failed or sent no object.
std::optional<QJsonObject> replyObject(const api::ReplyData& data) {
  const QJsonValue json = data.json;
  if (!json.isObject()) return std::nullopt;
  return json.toObject();
}

qint64 statusOf(const QJsonObject& reply) {
  return platform::checkedInt64(reply.value(QStringLiteral("status"))).value_or(0);
}

}  // namespace

QWidget* WebLoginViewController::buildQRColumn() {
  auto* column = new QWidget(this);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(40, 24, 0, 24);
  layout->setSpacing(12);

  auto* title = new QLabel(localized(logintext::kLoginByQRCode), column);
  StyleUtil::styleLabel(title, 17, QStringLiteral(DNMR_HEX_MAIN_TEXT), true);
  auto* description =
      new QLabel(platform::stringWithFormat(localized(logintext::kQRCodeDescription), MiscUtil::getAppName()), column);
  description->setWordWrap(true);
  StyleUtil::styleLabel(description, 15, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  layout->addWidget(title);
  layout->addWidget(description);

  // The code inside a "fafafa" box framed by the shared gradient.
  auto* frame = new QWidget(column);
  frame->setFixedSize(kQRImageSize + 24, kQRImageSize + 24);
  const QList<QColor> gradient = StyleUtil::getGradientColorArray();
  frame->setAttribute(Qt::WA_StyledBackground, true);
  frame->setObjectName(QStringLiteral("qrFrame"));
  if (gradient.size() >= 2) {
    frame->setStyleSheet(
        QStringLiteral("QWidget#qrFrame { border-radius: 12px; background: qlineargradient(x1:0, y1:0, "
                       "x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(gradient.first().name(), gradient.last().name()));
  }
  auto* box = new QWidget(frame);
  box->setGeometry(4, 4, kQRImageSize + 16, kQRImageSize + 16);
  signinview::roundedBox(box, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND), 6);
  qrImageView_ = new QLabel(box);
  qrImageView_->setGeometry(8, 8, kQRImageSize, kQRImageSize);
  qrImageView_->setAlignment(Qt::AlignCenter);
  refreshButton_ = new QPushButton(box);
  refreshButton_->setCursor(Qt::PointingHandCursor);
  refreshButton_->setFixedSize(56, 56);
  refreshButton_->move((box->width() - 56) / 2, (box->height() - 56) / 2);
  const QImage refreshImage = signinview::scaledImage("icon_qrcode_refresh", 56);
  if (!refreshImage.isNull()) {
    // The picture is the whole button: no panel around it.
    refreshButton_->setFlat(true);
    refreshButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    refreshButton_->setIcon(QPixmap::fromImage(refreshImage));
    refreshButton_->setIconSize(QSize(56, 56));
  } else {
    refreshButton_->setText(QStringLiteral("\u21BB"));
  }
  layout->addWidget(frame, 0, Qt::AlignHCenter);

  reloadTipLabel_ = new QLabel(localized(logintext::kPressToReload), column);
  reloadTipLabel_->setAlignment(Qt::AlignCenter);
  StyleUtil::styleLabel(reloadTipLabel_, 15, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  layout->addWidget(reloadTipLabel_);
  layout->addStretch(1);

  connect(refreshButton_, &QPushButton::clicked, this, &WebLoginViewController::onQRCodeRefreshButton);
  return column;
}

void WebLoginViewController::getLoginTicket() {
  const QString deviceId = LoginManager::instance().getWebLoginDeviceId();
  if (deviceId.isEmpty()) {
    DLogInfo("TRACE_WEBLOGIN: updateDeviceID");
    updateDeviceId();
    return;
  }
  showQRCodeUI();
  QPointer<WebLoginViewController> guard(this);
  api::AccountCalls::instance().getWebLoginTicket(
      deviceId, [guard, deviceId](const api::ReplyData& data, const api::HttpResponse&,
                                  const std::optional<platform::Error>& error) {
        const std::optional<QJsonObject> reply = replyObject(data);
        onMain(guard, [deviceId, reply, error](WebLoginViewController& self) {
          if (self.finished_) return;
          if (error) {
            self.showRequestAgainUI();
            self.showAlertMessage(errorText(error->code));
            return;
          }
          const qint64 status = reply ? statusOf(*reply) : 0;
          if (status != 1) {
            self.showRequestAgainUI();
            self.showAlertMessage(errorText(status));
            return;
          }
          self.tempUUID_ = deviceId;
          self.tempTicketId_ = reply->value(QStringLiteral("ticketId")).toString();
          self.handleTicketID(self.tempTicketId_, deviceId);
        });
      });
}

void WebLoginViewController::updateDeviceId() {
  QPointer<WebLoginViewController> guard(this);
  api::AccountCalls::instance().getWebLoginDeviceIDWithCompletion([guard](const api::ReplyData& data,
                                                                          const api::HttpResponse&,
                                                                          const std::optional<platform::Error>& error) {
    const std::optional<QJsonObject> reply = replyObject(data);
    onMain(guard, [reply, error](WebLoginViewController& self) {
      if (error) {
        self.showAlertMessage(errorText(error->code));
        return;
      }
      const qint64 status = reply ? statusOf(*reply) : 0;
      if (status != 1) {
        self.showAlertMessage(errorText(status));
        return;
      }
      const QJsonValue id = reply->value(QStringLiteral("deviceId"));
      const QString text = id.isString() ? id.toString() : id.isDouble() ? QString::number(id.toInteger()) : QString();
      if (text.isEmpty()) {
        self.showAlertMessage(errorText(status));
        return;
      }
      LoginManager::instance().setWebLoginDeviceId(text);
      self.getLoginTicket();
    });
  });
}

QString WebLoginViewController::qrAppName() {
  const QString domainSet = platform::Bundle::stringForKey(QStringLiteral("DOMAIN_SET"));
  if (domainSet == QLatin1String("ST")) return QStringLiteral("BrisvaneStaging");
  if (domainSet == QLatin1String("Tessalorne")) return platform::Bundle::displayName();
  return QStringLiteral("Brisvane");
}

QString WebLoginViewController::qrCodeText(const QString& ticketId, const QString& deviceId, const QString& encodeKey) {
  const QJsonObject payload{{QStringLiteral("ticketId"), ticketId},
                            {QStringLiteral("deviceId"), deviceId},
                            {QStringLiteral("encodeKey"), encodeKey},
                            {QStringLiteral("deviceName"), PasswordLoginModel::deviceName()},
                            {QStringLiteral("appName"), qrAppName()}};
  const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);
  return PasswordLoginModel::encodeAuthBase64String(QString::fromLatin1(json.toBase64()));
}

void WebLoginViewController::handleTicketID(const QString& ticketId, const QString& uuid) {
  const quint64 generation = ++ticketGeneration_;
  QPointer<WebLoginViewController> guard(this);
  // The key, the cipher and the image are made off the GUI thread.
  platform::DispatchQueue::global()->async([guard, generation, ticketId, uuid] {
    const QString encodeKey = HashKey::createRandomAESKeyString();
    const QString text = qrCodeText(ticketId, uuid, encodeKey);
    const QImage image = text.isEmpty() ? QImage() : loginqr::createQRCodeImageWithString(text, kQRImageSize);
    onMain(guard, [generation, encodeKey, image](WebLoginViewController& self) {
      if (generation != self.ticketGeneration_ || self.finished_) return;
      if (image.isNull()) {
        DLogError("TRACE_WEBLOGIN: no QR code could be made");
        self.showRequestAgainUI();
        return;
      }
      self.tempEncodeKey_ = encodeKey;
      self.qrImage_ = image;
      self.qrImageView_->setPixmap(QPixmap::fromImage(image));
      self.showQRCodeUI();
      self.startPollingCheck();
    });
  });
}

void WebLoginViewController::startPollingCheck() {
  if (!apiTimer_) {
    apiTimer_ = new QTimer(this);
    apiTimer_->setInterval(kPollIntervalMs);
    connect(apiTimer_, &QTimer::timeout, this, &WebLoginViewController::checkLogin);
    apiTimer_->start();
  }
  showTimeTip();
  checkLogin();
}

void WebLoginViewController::showTimeTip() {
  // A new ticket taken while the countdown runs does not restart it.
  if (verifyTimer_) return;
  verifyTime_ = kVerifySeconds;
  verifyTimer_ = new QTimer(this);
  verifyTimer_->setInterval(1000);
  connect(verifyTimer_, &QTimer::timeout, this, &WebLoginViewController::updateTimerLabel);
  verifyTimer_->start();
}

void WebLoginViewController::updateTimerLabel() {
  --verifyTime_;
  if (verifyTime_ <= 0) {
    stopPollingCheck();
    showRequestAgainUI();
  }
}

void WebLoginViewController::stopPollingCheck() {
  for (QTimer** timer : {&apiTimer_, &verifyTimer_}) {
    if (*timer) {
      (*timer)->stop();
      (*timer)->deleteLater();
      *timer = nullptr;
    }
  }
}

void WebLoginViewController::checkLogin() {
  if (tempTicketId_.isEmpty() || finished_) return;
  QPointer<WebLoginViewController> guard(this);
  const QString ticketId = tempTicketId_;
  api::AccountCalls::instance().webCheckLogin(tempUUID_, ticketId, PasswordLoginModel::deviceName(),
                                              [guard, ticketId](const api::ReplyData& data, const api::HttpResponse&,
                                                                const std::optional<platform::Error>& error) {
                                                const std::optional<QJsonObject> reply = replyObject(data);
                                                onMain(guard, [ticketId, reply, error](WebLoginViewController& self) {
                                                  // Failures and other statuses wait for the next poll.
                                                  if (error || !reply || statusOf(*reply) != 1 || self.finished_)
                                                    return;
                                                  if (ticketId != self.tempTicketId_) return;
                                                  self.completeQRLogin(reply->value(QStringLiteral("data")).toString());
                                                });
                                              });
}

void WebLoginViewController::completeQRLogin(const QString& jwt) {
  const std::optional<QJsonObject> claims = PasswordLoginModel::jwtClaims(jwt);
  stopPollingCheck();
  const QString account = claims ? claims->value(QStringLiteral("userName")).toString() : QString();
  if (account.isEmpty()) {
    DLogError("TRACE_WEBLOGIN: the sign-in reply names no account");
    showRequestAgainUI();
    return;
  }
  finished_ = true;
  const QString uuid = tempUUID_;
  const QString encodeKey = tempEncodeKey_;
  QPointer<WebLoginViewController> guard(this);
  // Keychain and preference writes block: they run off the GUI thread.
  platform::DispatchQueue::global()->async([guard, jwt, uuid, encodeKey] {
    const PasswordLoginModel::StoreResult result = PasswordLoginModel::storeQRSignIn(jwt, uuid, encodeKey);
    onMain(guard, [result](WebLoginViewController& self) {
      if (result != PasswordLoginModel::StoreResult::Stored) {
        // Nothing was kept: say why and offer a new code.
        self.finished_ = false;
        self.showErrorText(localized(QString::fromLatin1(PasswordLoginModel::kKeychainRefusedText)));
        self.showRequestAgainUI();
        return;
      }
      LoginManager::instance().setAutoLoginEnable(self.checkAutoLogin_);
      self.finishLogin();
    });
  });
}

void WebLoginViewController::finishLogin() {
  finished_ = true;
  stopPollingCheck();
  Q_EMIT gotoMainWindow();
}

bool WebLoginViewController::isQRCodeShown() const {
  return refreshButton_->isHidden();
}

void WebLoginViewController::setQRImageOpacity(double opacity) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(qrImageView_->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(qrImageView_);
    qrImageView_->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

void WebLoginViewController::showQRCodeUI() {
  setQRImageOpacity(1.0);
  refreshButton_->hide();
  reloadTipLabel_->hide();
}

void WebLoginViewController::showRequestAgainUI() {
  setQRImageOpacity(0.1);
  refreshButton_->show();
  refreshButton_->raise();
  reloadTipLabel_->show();
}

void WebLoginViewController::onQRCodeRefreshButton() {
  getLoginTicket();
}
