// The sticker windows' pages lay themselves out at any size, the zero size they are made at
// included, without Qt refusing a size: no "Negative sizes" warning while they are made, shown,
// narrowed and widened again.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMutex>
#include <QTest>
#include <functional>

#include "TestSupport.h"
#include "ui/stickers/GiphySetViewController.h"
#include "ui/stickers/StickerBGView.h"
#include "ui/stickers/StickerInfoView.h"
#include "ui/stickers/StickerSetPageViewController.h"
#include "ui/stickers/StickerStoreViewController.h"

namespace {

// Qt's warnings about refused sizes while it lives.
class SizeWarnings {
 public:
  SizeWarnings() {
    current_ = this;
    previous_ = qInstallMessageHandler(&SizeWarnings::handle);
  }
  ~SizeWarnings() {
    qInstallMessageHandler(previous_);
    current_ = nullptr;
  }
  QStringList lines() const {
    QMutexLocker lock(&mutex_);
    return lines_;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current_ && message.contains(QLatin1String("Negative sizes"))) {
      QMutexLocker lock(&current_->mutex_);
      current_->lines_ << message;
    }
    if (current_ && current_->previous_) current_->previous_(type, context, message);
  }
  static inline SizeWarnings* current_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  mutable QMutex mutex_;
  QStringList lines_;
};

// Makes the page in a window, shows it at its own size, then squeezes it to nothing and back.
void exercise(const std::function<QWidget*(QWidget*)>& make, QSize size) {
  QWidget window;
  window.resize(size);
  QWidget* page = make(&window);
  page->setGeometry(window.rect());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const QSize& each : {QSize(0, 0), QSize(40, 30), QSize(size.width() / 2, size.height() / 3), size}) {
    page->resize(each);
    QCoreApplication::processEvents();
  }
}

TEST(StickerLayoutWarnings, NoPageAsksQtForANegativeSize) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    QSize size;
  };
  const QList<Case> cases = {
      {"store", [](QWidget* parent) { return new StickerStoreViewController(parent); },
       QSize(StickerStoreViewController::kWidth, StickerStoreViewController::kHeight)},
      {"store detail", [](QWidget* parent) { return new StickerInfoView(parent); }, QSize(420, 360)},
      {"picker page", [](QWidget* parent) { return new StickerSetPageViewController(parent); }, QSize(420, 360)},
      {"GIF page", [](QWidget* parent) { return new GiphySetViewController(parent); }, QSize(420, 360)},
      {"backdrop", [](QWidget* parent) { return new StickerBGView(parent); }, QSize(420, 360)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizeWarnings warnings;
    exercise(c.make, c.size);
    EXPECT_TRUE(warnings.lines().isEmpty()) << qPrintable(warnings.lines().join('\n'));
  }
}

// The detail's texts shown (a set's title and description, a failed fetch) are laid out at a
// zero width as well: the window makes the detail before it has its size.
TEST(StickerLayoutWarnings, TheDetailsTextsAtZeroWidthAskForNoNegativeSize) {
  SizeWarnings warnings;
  StickerInfoView detail;
  for (QLabel* label : detail.findChildren<QLabel*>()) {
    label->setText(QStringLiteral("A set of stickers with a long description that wraps"));
    label->show();
  }
  detail.resize(0, 0);
  detail.resize(30, 20);
  detail.resize(420, 360);
  EXPECT_TRUE(warnings.lines().isEmpty()) << qPrintable(warnings.lines().join('\n'));
}

}  // namespace
