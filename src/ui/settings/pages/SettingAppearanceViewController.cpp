/*
 * Builds the appearance page in three sections, for wallpaper, bubble colour and font size, and
 * stores what is chosen there. A bubble colour is at first only previewed: the visible ring marks
 * the pending choice, bubbleColorNumber_ holds the saved one, and the save bar shows while they
 * differ. Colour numbers count from 0, while names in the colour table count from Type1. Work on
 * other queues returns to the page through the main queue and a QPointer. A saved colour,
 * wallpaper or font size is announced with kReloadChatAppearanceNotification.
 */
#include "ui/settings/pages/SettingAppearanceViewController.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include "core/api/AccountSysAPI.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/IMBackgroundView.h"
#include "ui/foundation/BVGradientButton.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/settings/pages/ChatWallpaperViewController.h"
#include "ui/settings/pages/SettingAppearanceErrors.h"
#include "ui/settings/pages/WallpaperImport.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace {

constexpr int kSwatchSide = 28;

QString account() {
  return LoginManager::instance().loginAccountName();
}

QColor hex(const QString& text) {
  return StyleUtil::colorWithHex(text);
}

void setPixelFont(QWidget* widget, int size, bool bold = false) {
  QFont font = widget->font();
  font.setPixelSize(size);
  // The weight is written in both cases, so a call without the third argument takes the bold off a
  // heading.
  font.setBold(bold);
  widget->setFont(font);
}

QLabel* heading(const QString& key, QWidget* parent) {
  auto* label = new QLabel(foundation::localized(key), parent);
  setPixelFont(label, 16, true);
  widgetcolors::setTextColor(label, palette::mainText());
  label->setWordWrap(true);
  return label;
}

// A picture with rounded corners, covering its box.
QPixmap roundedThumbnail(const QImage& image, const QSize& size, qreal radius) {
  QPixmap pixmap(size);
  // A new QPixmap has undefined content; the corners outside the path must be cleared to stay
  // see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(), size), radius, radius);
  painter.setClipPath(path);
  // White lies under the picture, so a null image gives a white tile and transparent parts show
  // white.
  painter.fillPath(path, Qt::white);
  if (!image.isNull())
    painter.drawImage(IMBackgroundView::aspectFillRect(image.size(), QRectF(QPointF(), size)), image);
  return pixmap;
}

// The selection ring over a swatch: a 1-pt white circle.
class RingView : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    // Pulled in by 1 so that the 1.5 wide stroke, 0.75 on each side of the line, stays inside the
    // widget. On the 22 by 22 ring of a swatch the circle is 20 across.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

}  // namespace

SettingAppearanceViewController::SettingAppearanceViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent) {
  widgetcolors::setBackground(this, palette::windowBackground());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 24, 32, 24);
  layout->setSpacing(14);
  chatAppearanceTitleTextField = heading(QStringLiteral("title_settingAppearance"), this);
  setPixelFont(chatAppearanceTitleTextField, 20, true);
  layout->addWidget(chatAppearanceTitleTextField);
  // Must come before buildBubbleSection(), whose swatches read their colours from this table.
  setupReceiverColorTable();
  layout->addWidget(buildWallpaperSection());
  layout->addWidget(buildBubbleSection());
  layout->addWidget(buildFontSection());
  layout->addStretch(1);

  // Stored values are applied only now because the calls below write to labels, rings and the
  // preview that the three sections created.
  bubbleColorNumber_ = AccountPreferenceManager::instance().getBubbleColor(account());
  setReceiverColor(QStringLiteral("Type%1").arg(bubbleColorNumber_ + 1));
  updateBGImageView();
  selectedFontSize_ = InAppSettingManager::getAppFontSize();
  selectFontSizeView->setText(InAppSettingManager::getAppFontSizeString(selectedFontSize_));
}

SettingAppearanceViewController::~SettingAppearanceViewController() {
  // The chooser window is not given this page as its parent, so the page deletes it itself. The
  // pointer is null if the chooser was never opened.
  if (CustomTittleWindowController* window = wallpaperWindowViewController_) window->deleteLater();
}

void SettingAppearanceViewController::setupReceiverColorTable() {
  for (qint64 n = 0; n < AccountPreferenceManager::kBubbleColorCount; ++n) {
    // A copy, so the change of ReadColor below stays in this page's table. From number 9 on, that
    // is Type10 and up, insert() overwrites any value bubbleColorInfo() gave.
    QVariantMap info = AccountPreferenceManager::bubbleColorInfo(n);
    // The read mark of the lighter sets is drawn in the accent blue here.
    if (n >= 9) info.insert(QStringLiteral("ReadColor"), QStringLiteral(DNMR_HEX_READ_MARK_BLUE));
    receiverColorTable_.insert(QStringLiteral("Type%1").arg(n + 1), info);
  }
}

QWidget* SettingAppearanceViewController::buildWallpaperSection() {
  auto* section = new QWidget(this);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  chatWallPaperTextField = heading(QStringLiteral("Chat Wallpaper"), section);
  layout->addWidget(chatWallPaperTextField);
  auto* row = new QHBoxLayout;
  chatWallpaperImageView = new QLabel(section);
  chatWallpaperImageView->setFixedSize(72, 72);
  chatWallpaperSelectBtn = new QPushButton(section);
  chatWallpaperSelectBtn->setFlat(true);
  chatWallpaperSelectBtn->setCursor(Qt::PointingHandCursor);
  chatWallpaperSelectBtn->setIcon(
      QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_arrowright")))));
  chatWallpaperSelectBtn->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
  row->addWidget(chatWallpaperImageView);
  row->addStretch(1);
  row->addWidget(chatWallpaperSelectBtn);
  layout->addLayout(row);
  resetAllChatWallpaperButton =
      new QPushButton(foundation::localized(QStringLiteral("Reset All Chat Wallpapers")), section);
  resetAllChatWallpaperButton->setCursor(Qt::PointingHandCursor);
  setPixelFont(resetAllChatWallpaperButton, 15);
  resetAllChatWallpaperButton->setStyleSheet(QStringLiteral(
      "QPushButton { border: none; background: transparent; color: #" DNMR_HEX_DANGER "; text-align: left; }"));
  layout->addWidget(resetAllChatWallpaperButton);
  connect(chatWallpaperSelectBtn, &QPushButton::clicked, this, [this] { selectWallpaperAction(); });
  connect(resetAllChatWallpaperButton, &QPushButton::clicked, this, [this] { onResetAllWallPaper(); });
  return section;
}

QWidget* SettingAppearanceViewController::buildBubbleSection() {
  auto* section = new QWidget(this);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  chatBubbleTitleTextField = heading(QStringLiteral("Chat Bubble"), section);
  layout->addWidget(chatBubbleTitleTextField);

  defaultBGView = new IMBackgroundView(section);
  defaultBGView->setMinimumHeight(132);
  auto* preview = new QVBoxLayout(defaultBGView);
  preview->setContentsMargins(16, 16, 16, 16);
  senderMessageTextField = new QLabel(foundation::localized(QStringLiteral("msg_bubble_sample_in")), defaultBGView);
  setPixelFont(senderMessageTextField, 14);
  senderMessageTextField->setStyleSheet(
      QStringLiteral("QLabel { background: #" DNMR_HEX_SELECTED_BACKGROUND
                     "; border-radius: 14px; padding: 8px 12px; color: #" DNMR_HEX_MAIN_TEXT "; }"));
  preview->addWidget(senderMessageTextField, 0, Qt::AlignLeft);
  receiverMessageBGView = new BVGradientView(defaultBGView);
  receiverMessageBGView->setLayerCornerRadius(14);
  receiverMessageBGView->setHeightRatio(1);
  receiverMessageBGView->setFillAllColor(false);
  auto* outgoing = new QHBoxLayout(receiverMessageBGView);
  outgoing->setContentsMargins(12, 8, 12, 8);
  receiverMessageTextField =
      new QLabel(foundation::localized(QStringLiteral("msg_bubble_sample_out")), receiverMessageBGView);
  setPixelFont(receiverMessageTextField, 14);
  receiverReadImageView = new QLabel(receiverMessageBGView);
  outgoing->addWidget(receiverMessageTextField);
  outgoing->addWidget(receiverReadImageView, 0, Qt::AlignBottom);
  preview->addWidget(receiverMessageBGView, 0, Qt::AlignRight);
  layout->addWidget(defaultBGView);

  // setupBubble() appends to the layout of the section, so it is called after that layout exists,
  // and between the preview and the save bar to get its place on the page.
  setupBubble(section);

  saveChangeView = new QWidget(section);
  widgetcolors::setBackground(saveChangeView, Qt::white);
  auto* bar = new QHBoxLayout(saveChangeView);
  bar->setContentsMargins(8, 8, 8, 8);
  saveChangeBubbleBtn = new BVGradientButton(saveChangeView);
  saveChangeBubbleBtn->setLayerCornerRadius(12);
  saveChangeBubbleBtn->setColorArray(StyleUtil::getGradientColorArray());
  saveChangeBubbleBtn->setHeightRatio(1);
  saveChangeBubbleBtn->setFillAllColor(false);
  // The gradient is drawn over the button's own title: the title goes on its label.
  saveChangeBubbleBtn->label();
  saveChangeBubbleBtn->setTitle(foundation::localized(foundation::textkey::kSave));
  saveChangeBubbleBtn->setMinimumSize(120, 36);
  saveChangeBubbleBtn->setCursor(Qt::PointingHandCursor);
  bar->addStretch(1);
  bar->addWidget(saveChangeBubbleBtn);
  saveChangeView->hide();
  layout->addWidget(saveChangeView);
  connect(saveChangeBubbleBtn, &QPushButton::clicked, this, [this] { saveBubbleSettings(); });
  return section;
}

void SettingAppearanceViewController::setupBubble(QWidget* parent) {
  auto* grid = new QGridLayout;
  grid->setSpacing(10);
  for (int i = 0; i < AccountPreferenceManager::kBubbleColorCount; ++i) {
    auto* swatch = new BVGradientButton(parent);
    swatch->setFixedSize(kSwatchSide, kSwatchSide);
    swatch->setCursor(Qt::PointingHandCursor);
    swatch->setLayerCornerRadius(kSwatchSide / 2.0);
    // The mask cuts the square button to a circle for drawing and for clicks alike.
    swatch->setMask(QRegion(0, 0, kSwatchSide, kSwatchSide, QRegion::Ellipse));
    QList<QColor> colors;
    const QVariantMap info = receiverColorTable_.value(QStringLiteral("Type%1").arg(i + 1)).toMap();
    for (const QString& c : info.value(QStringLiteral("LabelColor")).toStringList()) colors << hex(c);
    swatch->setColorArray(colors);
    swatch->setWidthRatio(1);
    swatch->setFillAllColor(false);
    auto* ring = new RingView(swatch);
    ring->setGeometry(3, 3, kSwatchSide - 6, kSwatchSide - 6);
    // The ring lies over the swatch and would otherwise take the clicks meant for it.
    ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    ring->hide();
    // Nine swatches to a row: number 10 lands in row 1, column 1.
    grid->addWidget(swatch, i / 9, i % 9);
    connect(swatch, &QPushButton::clicked, this, [this, i] { selectBubbleColorAction(i); });
    // swatches_ and rings_ are filled together, so one index is the colour number in both; saving
    // relies on that for rings_.
    swatches_.append(swatch);
    rings_.append(ring);
  }
  auto* holder = new QHBoxLayout;
  holder->addLayout(grid);
  holder->addStretch(1);
  static_cast<QVBoxLayout*>(parent->layout())->addLayout(holder);
}

QWidget* SettingAppearanceViewController::buildFontSection() {
  auto* section = new QWidget(this);
  auto* layout = new QHBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  fontSizeLabel = heading(QStringLiteral("title_font_size"), section);
  selectFontSizeView = new QPushButton(section);
  selectFontSizeView->setCursor(Qt::PointingHandCursor);
  setPixelFont(selectFontSizeView, 14);
  selectFontSizeView->setMinimumSize(140, 32);
  selectFontSizeView->setStyleSheet(
      QStringLiteral("QPushButton { border: 1px solid #" DNMR_HEX_BUTTON_BORDER
                     "; border-radius: 8px; background: white; color: #" DNMR_HEX_MAIN_TEXT "; "
                     "padding: 4px 12px; text-align: left; }"));
  layout->addWidget(fontSizeLabel, 1);
  layout->addWidget(selectFontSizeView);
  connect(selectFontSizeView, &QPushButton::clicked, this, [this] { onSelectFonSizeButton(); });
  return section;
}

void SettingAppearanceViewController::setReceiverColor(const QString& typeName) {
  // An unknown name gives an empty map, which means no gradient colours, no read mark colour and
  // the main text colour.
  const QVariantMap info = receiverColorTable_.value(typeName).toMap();
  QList<QColor> colors;
  for (const QString& c : info.value(QStringLiteral("LabelColor")).toStringList()) colors << hex(c);
  receiverMessageBGView->setColorArray(colors);
  receiverMessageBGView->redrawView();
  const QString read = info.value(QStringLiteral("ReadColor")).toString();
  receiverReadImageView->setPixmap(QPixmap::fromImage(
      StyleUtil::getImageByName(QStringLiteral("icon_sign_read"), read.isEmpty() ? QColor() : hex(read))));
  const QString text = info.value(QStringLiteral("TextColor")).toString();
  widgetcolors::setTextColor(receiverMessageTextField, text.isEmpty() ? palette::mainText() : hex(text));
  bool ok = false;
  // Drops the four letters of the prefix: Type12 gives 12 and shows ring 11. A name without a
  // number hides all rings.
  const int n = typeName.mid(4).toInt(&ok);
  for (int i = 0; i < rings_.size(); ++i) rings_.at(i)->setVisible(ok && i == n - 1);
}

void SettingAppearanceViewController::selectBubbleColorAction(int index) {
  // Only the preview and the ring change; nothing is stored until the bar's button is clicked or
  // the question from hideEvent() is answered. Picking the saved colour again hides the bar.
  setReceiverColor(QStringLiteral("Type%1").arg(index + 1));
  saveChangeView->setVisible(index != bubbleColorNumber_);
}

void SettingAppearanceViewController::saveBubbleSettings() {
  for (int i = 0; i < rings_.size(); ++i) {
    // isHidden() tells whether the ring itself was hidden, whatever its parents do. isVisible()
    // would be false for all rings while the page is not on screen.
    if (!rings_.at(i)->isHidden()) {
      bubbleColorNumber_ = i;
      break;
    }
  }
  saveChangeView->hide();
  storeBubbleColor(bubbleColorNumber_);
}

void SettingAppearanceViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  // A spontaneous event comes from the window system, for example when the window is minimised,
  // and does not mean the page was left. A hidden bar means no unsaved colour, and without an
  // account there is nothing to store it under.
  if (event->spontaneous() || saveChangeView->isHidden() || account().isEmpty()) return;
  // Taken from the rings before setReceiverColor() below moves the mark back to the saved colour.
  qint64 chosen = bubbleColorNumber_;
  for (int i = 0; i < rings_.size(); ++i) {
    if (!rings_.at(i)->isHidden()) {
      chosen = i;
      break;
    }
  }
  // The page shows the saved colour again; the answer decides what is stored.
  saveChangeView->hide();
  setReceiverColor(QStringLiteral("Type%1").arg(bubbleColorNumber_ + 1));
  auto* window = new PopupAlertWindowController;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::ApplicationModal);
  PopupAlertViewController* alert = window->contentViewController();
  alert->setType(PopupAlertViewController::kAlertTypeYesNo);
  alert->setAlertMsg(foundation::localized(kSaveChosenBubbleKey));
  alert->setConfirmButtonTitleButton0(foundation::localized(QStringLiteral("btn_save")),
                                      foundation::localized(QStringLiteral("Discard")));
  // The page can be destroyed before the answer comes, so the handler reaches it only through this
  // pointer.
  QPointer<SettingAppearanceViewController> self(this);
  // Kept to compare with the account at answer time: if another account is logged in by then, the
  // colour is not written to it.
  const QString asker = account();
  alert->setOnButtonTouchUpInside([self, chosen, asker](PopupAlertViewController* content, qint32 index) {
    content->window()->close();
    // Button 0 is save; any other answer drops the choice, and the page has already gone back to
    // the saved colour.
    if (index != 0 || account() != asker) return;
    if (self) {
      self->bubbleColorNumber_ = chosen;
      self->setReceiverColor(QStringLiteral("Type%1").arg(chosen + 1));
    }
    // Runs even when the page is gone, which works because storeBubbleColor() is static and needs
    // no page.
    storeBubbleColor(chosen);
  });
  windowpresent::present(window, this, windowpresent::Place::Centre);
}

void SettingAppearanceViewController::storeBubbleColor(qint64 number) {
  // The account's own preference changes at once and the service is told afterwards. If the
  // service refuses, the callback only raises an alert and the local value stays.
  AccountPreferenceManager::instance().setBubbleColor(number, account());
  LoginManager& login = LoginManager::instance();
  // Only the colour: a name or bio cached here may be older than the one the service has.
  api::AccountSysAPI::instance().updateUserProfileUserID(
      login.user_id(), login.token(), QString(), QString(), QString(), number,
      [](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The text is built in the reply callback; only the posting moves to the main queue, so
        // that receivers working on widgets are notified there.
        const QString message = settingspages::profileSaveErrorText(data.json, error);
        platform::DispatchQueue::main()->async([message] {
          platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
          if (message.isNull()) {
            center.post(kReloadChatAppearanceNotification);
          } else {
            center.post(foundation::kPopupNormalAlertNotification, {}, {{QStringLiteral("msg"), message}});
          }
        });
      });
}

void SettingAppearanceViewController::updateBGImageView() {
  const QString key = AccountPreferenceManager::instance().getGlobalChatroomBackgroundFileName(account());
  QImage image = wallpapers::wallpaperImage(key);
  // The thumbnail is made from the stored picture alone, before the fallback below, so without one
  // it stays white while the larger preview can still show a picture.
  chatWallpaperImageView->setPixmap(roundedThumbnail(image, chatWallpaperImageView->size(), 12));
  // With no picture to load, the preview uses the second entry of wallpaperKeys(), so that list
  // must hold at least two keys. The white key is exempt, being a choice of its own.
  if (image.isNull() && key != wallpapers::kWhiteColorWallpaperKey) {
    image = wallpapers::wallpaperImage(wallpapers::wallpaperKeys().at(1));
  }
  defaultBGView->setImage(image);
}

void SettingAppearanceViewController::selectWallpaperAction() {
  // The window is built once and shown again on later clicks; it is rebuilt only if the pointer is
  // empty.
  if (!wallpaperWindowViewController_) {
    auto* window = new CustomTittleWindowController(foundation::localized(QStringLiteral("Chat Wallpaper")));
    window->setWindowModality(Qt::ApplicationModal);
    // Neither the add tile nor the default row is switched on, so this chooser offers only the
    // keys in its list.
    auto* chooser = new ChatWallpaperViewController;
    QPointer<SettingAppearanceViewController> self(this);
    chooser->delegate.onSaveButton = [self](ChatWallpaperViewController* c) {
      if (!self) return;
      // The window closes only if the key was stored; otherwise it stays open with the choice
      // intact. The notification goes out after the store, so receivers that read the setting find
      // the new key.
      if (AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(c->selectWallpaperKey(),
                                                                                   account())) {
        platform::NotificationCenter::defaultCenter().post(kReloadChatAppearanceNotification);
        self->updateBGImageView();
        self->wallpaperViewControllerHidden(true);
      }
    };
    chooser->delegate.onCancelButton = [self](ChatWallpaperViewController*) {
      if (self) self->wallpaperViewControllerHidden(true);
    };
    window->setContentViewController(chooser);
    wallpaperWindowViewController_ = window;
    wallpaperViewController_ = chooser;
  }
  // Set at each opening, so a choice left behind by an earlier cancel is replaced by the stored
  // one. An empty stored key adds no entry and chooses the default.
  wallpaperViewController_->setDefaultWallpaperKey(
      AccountPreferenceManager::instance().getGlobalChatroomBackgroundFileName(account()));
  wallpaperViewControllerHidden(false);
}

void SettingAppearanceViewController::wallpaperViewControllerHidden(bool hidden) {
  if (!wallpaperWindowViewController_) return;
  if (hidden) {
    wallpaperWindowViewController_->closeWindow();
  } else {
    wallpaperWindowViewController_->show();
    wallpaperWindowViewController_->raise();
  }
}

void SettingAppearanceViewController::onResetAllWallPaper() {
  QPointer<SettingAppearanceViewController> self(this);
  const QString message = QStringLiteral("%1?").arg(foundation::localized(QStringLiteral("Reset All Chat Wallpapers")));
  showConfirm(message, false, [self](PopupAlertViewController*, qint32 index) {
    if (index != 0) return;
    // Read at the moment of the answer and passed on by value, so a later change of account cannot
    // redirect the work below.
    const QString name = account();
    platform::DispatchQueue::global()->async([self, name] {
      // Nothing stored: the edition's default applies again.
      AccountPreferenceManager::instance().setGlobalChatroomBackgroundFileName(QString(), name);
      // Without a queue for this account the per-chat step is skipped.
      if (auto queue = DataBaseManager::instance().getDBQueueWithAccountName(name)) {
        queue->inDatabase([](database::Connection& db) {
          // An empty QVariant binds NULL, and without a WHERE clause all rows are cleared. The
          // second table is updated only if the first update succeeded.
          if (!db.executeUpdate(QStringLiteral("UPDATE ChatRoom SET background_file_name = ?"), {QVariant()}) ||
              !db.executeUpdate(QStringLiteral("UPDATE GroupInfo SET background_file_name = ?"), {QVariant()})) {
            DLogError("reset wallpapers failed");
          }
        });
      }
      // Widgets may be touched only on the GUI thread, and the page may be gone by then.
      platform::DispatchQueue::main()->async([self] {
        if (self) self->updateBGImageView();
      });
    });
  });
}

QMenu* SettingAppearanceViewController::fontSizeMenu() {
  auto* menu = new QMenu(this);
  // A new menu is made for each click and removed when it closes, or with the page that is its
  // parent.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const int size : kFontSizes) {
    QAction* item = menu->addAction(InAppSettingManager::getAppFontSizeString(size));
    item->setData(size);
    connect(item, &QAction::triggered, this, [this, size] { onSelectFontSize(size); });
  }
  return menu;
}

void SettingAppearanceViewController::onSelectFonSizeButton() {
  fontSizeMenu()->popup(QCursor::pos());
}

void SettingAppearanceViewController::onSelectFontSize(int size) {
  selectedFontSize_ = size;
  // Stored before the notification at the end, so that a receiver reading the size gets the new
  // one.
  InAppSettingManager::setAppFontSize(size);
  selectFontSizeView->setText(InAppSettingManager::getAppFontSizeString(size));
  // Open chats rebuild their rows now rather than at their next reload.
  platform::NotificationCenter::defaultCenter().post(kReloadChatAppearanceNotification);
}
