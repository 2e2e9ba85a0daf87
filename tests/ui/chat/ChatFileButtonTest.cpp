// The file button every chat view shares: the source decides whether the open panel opens, and
// where the chosen files go.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>
#include <QUrl>

#include "NeutralSource.h"
#include "TestSupport.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

class ButtonSource : public NeutralSource {
 public:
  bool filePanelMayOpen() override {
    ++asked;
    return mayOpen;
  }
  void sendChosenFiles(const QList<QUrl>& urls) override { chosen.append(urls); }

  bool mayOpen = true;
  int asked = 0;
  QList<QList<QUrl>> chosen;
};

class ButtonView : public BaseMessageViewController {
 public:
  ConversationSource* source() override { return &kind; }
  ButtonSource kind;
};

TEST(ChatFileButtonTest, ThePanelOpensOnlyWhenTheSourceLetsItAndTheChoiceGoesToTheSource) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto view = std::make_unique<ButtonView>();

  // Refused (the source has told the user why): no panel.
  view->kind.mayOpen = false;
  view->fileBtnAction();
  EXPECT_EQ(view->kind.asked, 1);
  EXPECT_FALSE(view->openPanel);

  view->kind.mayOpen = true;
  view->fileBtnAction();
  ASSERT_TRUE(view->openPanel);
  EXPECT_EQ(view->openPanel->fileMode(), QFileDialog::ExistingFiles);
  // A second press while it shows opens no second panel.
  QFileDialog* first = view->openPanel;
  view->fileBtnAction();
  EXPECT_EQ(view->openPanel, first);

  // An empty choice sends nothing; a choice goes to the source as chosen.
  Q_EMIT first->filesSelected({});
  EXPECT_TRUE(view->kind.chosen.isEmpty());
  const QStringList files = {dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("b.txt"))};
  Q_EMIT first->filesSelected(files);
  ASSERT_EQ(view->kind.chosen.size(), 1);
  EXPECT_EQ(view->kind.chosen[0], (QList<QUrl>{QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1])}));

  // The panel goes with its view.
  const QPointer<QFileDialog> panel(first);
  view.reset();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(panel);
}

}  // namespace
