// The post editor's picture editing as the application wires it: the file list's photo row opens
// the capture editor modal over the application with the row's picture; its OK gives the edited
// picture back and closes the editor's window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "TestSupport.h"
#include "app/PostEditWindowWiring.h"
#include "ui/capture/ScreenCaptureEditViewController.h"
#include "ui/postedit/PostEditorHooks.h"

namespace {

ScreenCaptureEditViewController* shownEditor() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible())
      if (auto* editor = top->findChild<ScreenCaptureEditViewController*>()) return editor;
  return nullptr;
}

TEST(PostPictureEditorWiringTest, ThePictureGoesThroughTheCaptureEditorAndComesBackOnOk) {
  app::installPostPictureEditor();
  const auto edit = posteditor::hooks().editPicture;
  ASSERT_TRUE(edit);
  QWidget parent;
  parent.resize(300, 200);
  parent.show();
  QImage picture(120, 80, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QList<QImage> edited;
  edit(&parent, picture, [&edited](const QImage& image) { edited << image; });
  ScreenCaptureEditViewController* editor = nullptr;
  ASSERT_TRUE(testsupport::spinUntil([&] { return (editor = shownEditor()) != nullptr; }));
  EXPECT_EQ(editor->window()->windowModality(), Qt::ApplicationModal);
  editor->onOkButton();
  ASSERT_EQ(edited.size(), 1);
  EXPECT_EQ(edited.first().size(), picture.size());
  EXPECT_EQ(QColor(edited.first().pixel(60, 40)), QColor(Qt::red));
  EXPECT_TRUE(testsupport::spinUntil([] { return shownEditor() == nullptr; }));

  // A null picture opens nothing.
  edit(&parent, QImage(), [&edited](const QImage& image) { edited << image; });
  EXPECT_EQ(shownEditor(), nullptr);
  posteditor::hooks() = {};
}

}  // namespace
