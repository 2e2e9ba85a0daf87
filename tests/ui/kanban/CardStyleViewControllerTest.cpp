// The card cover picker: the current cover marked, choices reported only when they change the
// cover, the "Remove Cover" row, pictures from stored image files and local pictures (also when
// the card view posts new entries), the picker in the card window's sub-window (filling it, and
// growing it when the "Remove Cover" row shows), and renderings in two languages.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/kanban/BoardCardModel.h"
#include "core/kanban/CardItems.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/kanban/CardStyleViewController.h"
#include "ui/kanban/ColorCollectionViewItem.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

using Items = CardStyleViewController::AttachItems;

QImage picture(const QColor& colour) {
  QImage image(64, 48, QImage::Format_ARGB32);
  image.fill(colour);
  QPainter(&image).fillRect(8, 8, 20, 20, Qt::white);
  return image;
}

// A stored attachment entry.
CardStyleViewController::AttachItemPtr stored(const QString& objectId, const QString& name) {
  auto file = std::make_shared<CardFileData>();
  file->objectID = objectId;
  file->fileName = name;
  file->size = 1200;
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  item->cardFileData = file;
  item->fileName = name;
  return item;
}

CardStyleViewController::AttachItemPtr local(const QImage& image) {
  auto item = std::make_shared<posts::PostCreateAttachItem>();
  item->image = image;
  item->fileName = QStringLiteral("new.png");
  return item;
}

struct Picker {
  Picker() {
    vc.setSaveBtnPressed([this](const QString& id) { reported << id; });
    vc.resize(CardStyleViewController::kWidth, 520);
  }
  CardStyleViewController vc;
  QStringList reported;
};

int currentColorPosition(const CardStyleViewController& vc) {
  int found = -1;
  for (int i = 0; i < vc.colorItemCount(); ++i)
    if (vc.colorItemAt(i)->isCurrentCover()) found = i;
  return found;
}

TEST(CardStyleViewControllerTest, TheCurrentCoverIsMarkedAndOnlyChangesAreReported) {
  struct Case {
    std::optional<QString> cover;
    int markedPosition;
    int removeRowHeight;
  };
  const Case cases[]{
      {QStringLiteral("12"), 4, CardStyleViewController::kRemoveRowHeight},
      {QStringLiteral("0"), -1, 0},
      {std::nullopt, -1, 0},
      {QStringLiteral("19"), 0, CardStyleViewController::kRemoveRowHeight},
      {QStringLiteral("obj/cover.png"), -1, CardStyleViewController::kRemoveRowHeight},
  };
  for (const Case& c : cases) {
    Picker picker;
    picker.vc.setCoverObjectID(c.cover);
    EXPECT_EQ(currentColorPosition(picker.vc), c.markedPosition) << c.cover.value_or("none").toStdString();
    EXPECT_EQ(picker.vc.removeCoverBtnViewHeight(), c.removeRowHeight);
    EXPECT_TRUE(picker.reported.isEmpty());
  }
  Picker picker;
  picker.vc.setCoverObjectID(QStringLiteral("12"));
  ASSERT_EQ(picker.vc.colorItemCount(), 19);
  EXPECT_EQ(picker.vc.colorItemAt(4)->color(), QColor(QStringLiteral("#34B7FF")));
  // The current colour again: nothing.
  picker.vc.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker.vc));
  QTest::mouseClick(picker.vc.colorItemAt(4), Qt::LeftButton);
  EXPECT_TRUE(picker.reported.isEmpty());
  // Position 0 is colour 19; colour 5, then the colour the card had, are both reported.
  QTest::mouseClick(picker.vc.colorItemAt(0), Qt::LeftButton);
  picker.vc.selectColorAt(13);
  QTest::mouseClick(picker.vc.colorItemAt(4), Qt::LeftButton);
  EXPECT_EQ(picker.reported, (QStringList{"19", "5", "12"}));
  EXPECT_EQ(currentColorPosition(picker.vc), 4);
  // Remove cover reports "0" once; then the row is gone and a second press reports nothing.
  QTest::mouseClick(picker.vc.removeCoverBtn(), Qt::LeftButton);
  EXPECT_EQ(picker.reported.last(), QStringLiteral("0"));
  EXPECT_EQ(picker.vc.removeCoverBtnViewHeight(), 0);
  const qsizetype count = picker.reported.size();
  picker.vc.onRemoveCoverBtn();
  EXPECT_EQ(picker.reported.size(), count);
}

TEST(CardStyleViewControllerTest, PicturesComeFromImageFilesAndLocalPicturesAndPostedEntries) {
  Picker picker;
  int addRequests = 0;
  picker.vc.setSelectFile([&] { ++addRequests; });
  const QImage fresh = picture(QColor(QStringLiteral("#5BC957")));
  picker.vc.setItems({stored("obj/a.jpg", "a.jpg"), stored("obj/plan.pdf", "plan.pdf"), stored("obj/b.PNG", "b.PNG"),
                      std::make_shared<posts::PostCreateAttachItem>()});
  picker.vc.setCoverObjectID(QStringLiteral("obj/b.PNG"));
  ASSERT_EQ(picker.vc.pictureItemCount(), 2);
  EXPECT_FALSE(picker.vc.pictureItemAt(0)->isCurrentCover());
  EXPECT_TRUE(picker.vc.pictureItemAt(1)->isCurrentCover());
  EXPECT_EQ(currentColorPosition(picker.vc), -1);

  picker.vc.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker.vc));
  QTest::mouseClick(picker.vc.addPhotoBtn(), Qt::LeftButton);
  EXPECT_EQ(addRequests, 1);
  // The card view posts its entries with the new picture; it shows and names itself by its
  // identity text until it is uploaded.
  Items posted{stored("obj/a.jpg", "a.jpg"), stored("obj/b.PNG", "b.PNG"), local(fresh)};
  platform::NotificationCenter::defaultCenter().post(foundation::kCardStyleFilesNotification,
                                                     QVariant::fromValue(posted));
  ASSERT_TRUE(testsupport::spinUntil([&] { return picker.vc.pictureItemCount() == 3; }));
  QTest::mouseClick(picker.vc.pictureItemAt(2), Qt::LeftButton);
  ASSERT_EQ(picker.reported, QStringList{BoardCardModel::imageIdentityText(fresh)});
  EXPECT_TRUE(picker.vc.pictureItemAt(2)->isCurrentCover());
  EXPECT_FALSE(picker.vc.pictureItemAt(1)->isCurrentCover());
  // A stored picture is named by its object id; positions beyond the pictures are ignored.
  QTest::mouseClick(picker.vc.pictureItemAt(0), Qt::LeftButton);
  picker.vc.selectPictureAt(7);
  EXPECT_EQ(picker.reported.last(), QStringLiteral("obj/a.jpg"));
  EXPECT_EQ(picker.reported.size(), 2);
  // Something else than an entry list is not taken.
  platform::NotificationCenter::defaultCenter().post(foundation::kCardStyleFilesNotification, QStringLiteral("files"));
  QCoreApplication::processEvents();
  EXPECT_EQ(picker.vc.pictureItemCount(), 3);
}

// As the card window shows it: the picker in a titled sub-window made for a card without a cover.
// Its white reaches the window's edges, and once a colour is chosen the "Remove Cover" row
// above the colours pushes them down without cutting the last row off.
TEST(CardStyleViewControllerTest, InItsWindowThePickerFillsItAndTheColoursStayWhole) {
  CustomTittleWindowController window(QStringLiteral("Card Pattern"));
  auto* vc = new CardStyleViewController;
  vc->setItems({local(picture(QColor(QStringLiteral("#34B7FF"))))});
  vc->setCoverObjectID(CardStyleViewController::kNoCover);
  window.setContentViewController(vc);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Every widget up to the window holds the item whole, so nothing of it is clipped.
  const auto whole = [&](QWidget* item) {
    for (QWidget* holder = item->parentWidget(); holder; holder = holder->parentWidget()) {
      if (!holder->rect().contains(QRect(item->mapTo(holder, QPoint(0, 0)), item->size()))) return false;
      if (holder == &window) return true;
    }
    return false;
  };
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc->isVisible() && vc->height() > 0; }));
  EXPECT_EQ(vc->width(), window.width());
  const int last = vc->colorItemCount() - 1;
  ASSERT_TRUE(whole(vc->colorItemAt(last)));

  vc->selectColorAt(4);
  EXPECT_EQ(vc->removeCoverBtnViewHeight(), CardStyleViewController::kRemoveRowHeight);
  EXPECT_TRUE(testsupport::spinUntil([&] {
    return vc->colorItemAt(last)->height() == CardStyleViewController::kColorItemSide && whole(vc->colorItemAt(last));
  })) << "the last colour is cut off at "
      << vc->colorItemAt(last)->mapTo(&window, QPoint(0, 0)).y() << " in a window " << window.height() << " high";
  EXPECT_EQ(vc->width(), window.width());
}

TEST(CardStyleViewControllerTest, RenderingsInTwoLanguages) {
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    Picker picker;
    picker.vc.setItems({local(picture(QColor(QStringLiteral("#34B7FF")))),
                        local(picture(QColor(QStringLiteral("#FF9900")))), stored("obj/plan.pdf", "plan.pdf")});
    picker.vc.setCoverObjectID(QStringLiteral("16"));
    picker.vc.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker.vc));
    ASSERT_TRUE(testsupport::spinUntil([&] {
      return !picker.vc.pictureItemAt(0)->thumbnail().isNull() && !picker.vc.pictureItemAt(1)->thumbnail().isNull();
    }));
    testsupport::saveSnapshot(&picker.vc, QStringLiteral("KanbanCoverPicker-%1").arg(QLatin1String(language)));
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
