// The frame every chat view shares, over a view whose conversation source records what it is
// asked: the table and date tip built between the kind's own views, only the kind's cells made,
// resizes, activation, hiding and closed windows each handed to the kind, and the observers and
// tick of a showing gone once the view is hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>

#include "TestSupport.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMTableCellViewRowKind.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatCellClicks.h"
#include "ui/chat/ChatMessageMenuBuilder.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/chat/IMTableView.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const QString kAppearName = QStringLiteral("FrameLifeTestAppear");
const QString kNoteName = QStringLiteral("FrameLifeTestNote");
const QString kShortcutName = QStringLiteral("FrameLifeTestShortcut");

class FrameSource : public ConversationSource {
 public:
  QStringList calls;
  QWidget* host = nullptr;
  QPointer<QWidget> under;
  QPointer<QWidget> over;
  QList<cells::CellKind> cellKinds{cells::CellKind::Outgoing};
  CustomTittleWindowController* ownWindow = nullptr;

  conversation::Kind kind() const override { return conversation::Kind::OneToOne; }
  void buildViewsUnderTable() override { under = new QWidget(host); }
  void buildViewsOverTable() override { over = new QWidget(host); }
  QList<cells::CellKind> tableCellKinds() const override { return cellKinds; }
  void tableConfigured() override { calls << QStringLiteral("configured"); }
  void layoutFrame() override { calls << QStringLiteral("layout"); }
  void ownWindowResized() override { calls << QStringLiteral("windowResized"); }
  void windowActivated() override { calls << QStringLiteral("activated"); }
  void viewHidden() override { calls << QStringLiteral("hidden"); }
  bool kindWindowClosed(CustomTittleWindowController* window) override { return window == ownWindow; }

  // What the frame never asks.
  bool menuAllows(chatmenu::Entry, const chatmenu::MenuRequest&) override { return false; }
  std::function<void(QAction*)> menuAction(chatmenu::Entry, const chatmenu::MenuRequest&) override { return {}; }
  QWidget* menuOwner() override { return nullptr; }
  QList<std::shared_ptr<IMMessageUIModel>>& pageRows() override { return rows; }
  IMTableView& pageTable() override { return table; }
  chatrowclicks::ItemValues clickItemValues(const IMMessageUIModel&) override { return {}; }
  const chatcells::Transfers& clickTransfers() override { return transfers; }
  void clickContactCard(const std::shared_ptr<Contact>&) override {}
  void clickGallery(const IMMessageUIModel&) override {}
  void clickSticker(const std::shared_ptr<MessageProtocol>&) override {}
  chatframe::FramePlan framePlan() const override { return {}; }

 private:
  QList<std::shared_ptr<IMMessageUIModel>> rows;
  IMTableView table;
  chatcells::Transfers transfers;
};

class FrameView : public BaseMessageViewController {
 public:
  FrameView() {
    fake.host = this;
    buildViews();
  }
  ConversationSource* source() override { return &fake; }
  IMTableView* table() const { return tableView_; }
  IMDateTipView* dateTip() const { return dateTipView_; }
  void configure() { configTableView(); }
  void watchWindow(QWidget* window) {
    watchedWindow_ = window;
    window->installEventFilter(this);
  }
  // A showing's observers, as a chat view registers them; each handler counts into `heard`.
  void observeAsShown(QStringList* heard) {
    appearTokens_ << observe(kAppearName, [heard](const platform::Notification&) { *heard << kAppearName; });
    noteCompleteToken_ = observe(kNoteName, [heard](const platform::Notification&) { *heard << kNoteName; });
    shortcutToken_ = observe(kShortcutName, [heard](const platform::Notification&) { *heard << kShortcutName; });
    chatframe::startTick(this, refreshTimer_, {}, [] {});
  }
  QTimer* tick() const { return refreshTimer_; }
  FrameSource fake;
};

void postAll() {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const QString& name : {kAppearName, kNoteName, kShortcutName}) center.post(name);
}

TEST(ChatViewFrameLife, TableAndDateTipComeBetweenTheKindsViews) {
  FrameView view;
  ASSERT_NE(view.table(), nullptr);
  ASSERT_NE(view.dateTip(), nullptr);
  ASSERT_TRUE(view.fake.under && view.fake.over);
  // Made in this order, so the kind's back views lie under the table and the rest over it.
  const QObjectList children = view.children();
  const auto at = [&](QObject* child) { return children.indexOf(child); };
  EXPECT_LT(at(view.fake.under), at(view.table()));
  EXPECT_LT(at(view.table()), at(view.dateTip()));
  EXPECT_LT(at(view.dateTip()), at(view.fake.over));
  EXPECT_TRUE(view.dateTip()->isHidden());
  // Every kind's cards hand their scrolling to the message table.
  EXPECT_EQ(view.getMainScrollView(), view.table());
  BaseMessageViewController bare;
  EXPECT_EQ(bare.getMainScrollView(), nullptr);
}

TEST(ChatViewFrameLife, TheTableMakesOnlyTheKindsCells) {
  FrameView view;
  view.fake.cellKinds = {cells::CellKind::Outgoing, cells::CellKind::GroupAnnounce};
  view.configure();
  EXPECT_EQ(view.fake.calls, QStringList{QStringLiteral("configured")});
  EXPECT_EQ(view.table()->topBand(), IMDateTipView::kTableTopBand);
  EXPECT_NE(view.table()->makeViewWithIdentifier(cells::reuseIdentifier(cells::CellKind::Outgoing)), nullptr);
  EXPECT_NE(view.table()->makeViewWithIdentifier(cells::reuseIdentifier(cells::CellKind::GroupAnnounce)), nullptr);
  EXPECT_EQ(view.table()->makeViewWithIdentifier(cells::reuseIdentifier(cells::CellKind::Incoming)), nullptr);
  EXPECT_EQ(chatframe::everyCellKind().size(), static_cast<int>(cells::CellKind::GroupAnnounce) + 1);
}

TEST(ChatViewFrameLife, ResizesAndActivationGoToTheKind) {
  FrameView view;
  // Hidden widgets get their resize events only when shown: the events are sent as Qt would.
  const auto resize = [](QWidget& widget, QSize size) {
    QResizeEvent event(size, widget.size());
    QApplication::sendEvent(&widget, &event);
  };
  resize(view, {400, 300});
  EXPECT_TRUE(view.fake.calls.contains(QStringLiteral("layout")));

  // Only the window the view is in counts; another widget's resize is not the view's.
  QWidget window;
  QWidget other;
  view.watchWindow(&window);
  other.installEventFilter(&view);
  view.fake.calls.clear();
  resize(other, {200, 100});
  EXPECT_TRUE(view.fake.calls.isEmpty());
  resize(window, {500, 400});
  EXPECT_EQ(view.fake.calls, QStringList{QStringLiteral("windowResized")});

  view.fake.calls.clear();
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&view, &activate);
  EXPECT_EQ(view.fake.calls, QStringList{QStringLiteral("activated")});
}

TEST(ChatViewFrameLife, HidingEndsTheShowingsObserversAndTick) {
  FrameView view;
  QStringList heard;
  view.observeAsShown(&heard);
  ASSERT_NE(view.tick(), nullptr);
  postAll();
  ASSERT_TRUE(testsupport::spinUntil([&] { return heard.size() == 3; }));

  heard.clear();
  view.viewWillDisappear();
  view.viewDidDisappear();
  EXPECT_TRUE(view.fake.calls.contains(QStringLiteral("hidden")));
  EXPECT_EQ(view.tick(), nullptr);
  postAll();
  testsupport::drain();
  EXPECT_TRUE(heard.isEmpty()) << heard.join(QLatin1Char(',')).toStdString();
}

TEST(ChatViewFrameLife, TheKindsOwnWindowIsNotTheBases) {
  FrameView view;
  CustomTittleWindowController own(QStringLiteral("sticker"));
  CustomTittleWindowController chooser(QStringLiteral("chooser"));
  view.fake.ownWindow = &own;
  view.chooseContactWindowController = &own;
  // The kind forgets its own window; the base's bookkeeping is not touched.
  view.didCloseWindow(&own);
  EXPECT_EQ(view.chooseContactWindowController.data(), &own);
  view.chooseContactWindowController = &chooser;
  view.didCloseWindow(&chooser);
  EXPECT_EQ(view.chooseContactWindowController.data(), nullptr);
}

}  // namespace
