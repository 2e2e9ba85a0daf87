/*
 * Shows the global search results over the main window's left list. A Pane, made on first use as a
 * child of the list's container and found again by name, holds a SearchViewController and a header
 * bar for searching within one conversation. install() gives the main window four hooks that feed
 * in text, show, hide and query the pane. Chosen results come back to the pane as the search's
 * delegate, and it passes them to the main window as chat list rows.
 */
#include "ui/search/GlobalSearchHost.h"
#include "ui/foundation/StyleUtil.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/chatlist/ChatListRoomOpen.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/main/MainViewController.h"
#include "ui/search/SearchTexts.h"
#include "ui/search/SearchViewController.h"

namespace globalsearchhost {

namespace {

constexpr qint64 kBotRoomType = 3;
constexpr qint64 kPersonRoomType = 0;
const QString kPaneName = QStringLiteral("globalSearchPane");
// The gap between the search field's box and the results.
constexpr int kBelowField = 8;

// Lies over the container's content rather than in its layout, so it computes its own geometry in
// place(). It serves as the delegate of the search view it owns.
class Pane : public QWidget, public SearchViewControllerDelegate {
 public:
  // The container becomes the parent, so it must exist; paneOf() checks that before making a pane.
  explicit Pane(MainViewController* main) : QWidget(main->leftListContainerView()), main_(main) {
    setObjectName(kPaneName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    top = new QWidget(this);
    widgetcolors::fillWindow(top, palette::windowBackground());
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(8, 6, 8, 6);
    auto* back = new QPushButton(top);
    back->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_navigation_arrowleft")))));
    back->setFlat(true);
    back->setFixedSize(28, 28);
    connect(back, &QPushButton::clicked, this, [this] { onBack(); });
    row->addWidget(back);
    auto* labels = new QVBoxLayout();
    // The room's name and the typed text: never read as markup.
    mainLabel = new QLabel(top);
    mainLabel->setTextFormat(Qt::PlainText);
    subLabel = new QLabel(top);
    subLabel->setTextFormat(Qt::PlainText);
    subLabel->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MUTED_TEXT ";"));
    labels->addWidget(mainLabel);
    labels->addWidget(subLabel);
    row->addLayout(labels, 1);
    top->hide();
    column->addWidget(top);
    search = new SearchViewController(this);
    search->setDelegate(this);
    column->addWidget(search, 1);
    // No layout resizes the pane, so it watches the container and places itself again.
    parentWidget()->installEventFilter(this);
    place();
    // An explicit hide() keeps the pane from appearing along with its container; it waits for
    // showSearchVC.
    hide();
  }

  // Over the list, below the search field the text is typed in: the field and its clear button
  // stay in sight.
  void place() {
    QWidget* container = parentWidget();
    // This local hides the member of the same name: in this method `top` is an offset, not the
    // header bar.
    int top = 0;
    for (QLineEdit* field : container->findChildren<QLineEdit*>(QStringLiteral("searchTextField"))) {
      // The search covers nested children, so fields inside the pane itself are skipped.
      // isVisibleTo() ignores whether the container is showing, so the result also holds while the
      // window is hidden.
      if (isAncestorOf(field) || !field->isVisibleTo(container)) continue;
      QWidget* box = field->parentWidget() ? field->parentWidget() : field;
      // The lowest box wins: one ending at 40 puts the pane at 48. Without a matching field the
      // pane covers the whole container.
      top = std::max(top, box->mapTo(container, QPoint(0, box->height())).y() + kBelowField);
    }
    // A container shorter than the offset gives height 0, not a negative one.
    setGeometry(QRect(0, top, container->width(), std::max(0, container->height() - top)));
  }

  // Undoes changeSearchModeToOnlyChat(): the header bar goes and the results return to the
  // combined list.
  void onBack() {
    top->hide();
    search->changeToShowCombineMode();
  }

  // A room or group opens directly, with the message to show if there is one. A contact may have
  // no room yet, so it takes the longer way through openRoomOfAccountName() and opens without a
  // target.
  void searchChatroomOrGroupDidSelect(const Record& record, const std::shared_ptr<MessageProtocol>& target) override {
    // The callback below captures this guarded copy instead of the pane, so it depends on neither
    // the pane nor the main window still existing.
    QPointer<MainViewController> main(main_);
    if (const auto* contact = std::get_if<std::shared_ptr<Contact>>(&record)) {
      if (!*contact || (*contact)->accountName.isEmpty()) return;
      // Read at the click, so the request names the account signed in at that moment.
      const QString account = LoginManager::instance().loginAccountName();
      const QString name = (*contact)->accountName;
      const qint64 type = (*contact)->isBotAccount() ? kBotRoomType : kPersonRoomType;
      // The room is read, or made, on the account's queue, never on the GUI thread.
      chatlist::openRoomOfAccountName(platform::DispatchQueue::global(), account, name, type,
                                      [main](const ChatRoomPtr& room) {
                                        if (main)
                                          main->searchChatroomOrGroupDidSelect(chatlist::ChatListRow(room), nullptr);
                                      });
      return;
    }
    if (const auto* room = std::get_if<std::shared_ptr<ChatRoom>>(&record)) {
      if (*room && main) main->searchChatroomOrGroupDidSelect(chatlist::ChatListRow(*room), target);
    } else if (const auto* group = std::get_if<std::shared_ptr<GroupInfo>>(&record)) {
      if (*group && main) main->searchChatroomOrGroupDidSelect(chatlist::ChatListRow(*group), target);
    }
  }

  // Fills in and shows the header bar; the results themselves are left to the search view. A null
  // record leaves the name empty.
  void changeSearchModeToOnlyChat(const Record& room, const QString& searchText) override {
    QString name;
    if (const auto* chat = std::get_if<std::shared_ptr<ChatRoom>>(&room); chat && *chat) name = (*chat)->searchKey;
    if (const auto* group = std::get_if<std::shared_ptr<GroupInfo>>(&room); group && *group)
      name = (*group)->searchKey();
    mainLabel->setText(name);
    subLabel->setText(platform::stringWithFormat("%@: %@", foundation::localized(searchtexts::kSearchKey), searchText));
    top->show();
  }

  void openInNewWindow(const chatlist::ChatListRow& room) override {
    if (main_) main_->openInNewWindow(room, false);
  }

  SearchViewController* search = nullptr;
  QWidget* top = nullptr;
  QLabel* mainLabel = nullptr;
  QLabel* subLabel = nullptr;

 protected:
  // Watches without stopping the event, so the container still handles its own resize.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
  }

 private:
  QPointer<MainViewController> main_;
};

// Returns null without a main window or container. Callers that hide or query pass false for
// `make`, so asking never builds a pane.
Pane* paneOf(MainViewController* main, bool make) {
  if (!main || !main->leftListContainerView()) return nullptr;
  // Pane has no meta-object of its own, so the type test accepts any QWidget; the name is what
  // picks it out and must stay unique among the container's direct children.
  auto* pane = main->leftListContainerView()->findChild<Pane*>(kPaneName, Qt::FindDirectChildrenOnly);
  if (!pane && make) pane = new Pane(main);
  return pane;
}

}  // namespace

void install() {
  MainViewController::GlobalSearch hooks;
  // Makes the pane if needed but does not show it; text may arrive before showSearchVC runs.
  hooks.updateSearchText = [](MainViewController* main, const QString& text) {
    if (Pane* pane = paneOf(main, true)) pane->search->updateSearchText(text);
  };
  hooks.showSearchVC = [](MainViewController* main) {
    if (Pane* pane = paneOf(main, true)) {
      // Placed again on each showing, because the search field can move or appear without the
      // container being resized.
      pane->place();
      pane->show();
      pane->raise();
    }
  };
  // The pane is kept, but its header bar and results are cleared so that the next search starts
  // empty.
  hooks.hideSearchVC = [](MainViewController* main) {
    if (Pane* pane = paneOf(main, false)) {
      pane->hide();
      pane->top->hide();
      pane->search->clearAllResult();
    }
  };
  hooks.searchShown = [](MainViewController* main) {
    const Pane* pane = paneOf(main, false);
    // isHidden() tells whether the pane itself was hidden, so an open search still counts as shown
    // while the window is out of sight.
    return pane && !pane->isHidden();
  };
  MainViewController::setGlobalSearch(std::move(hooks));
}

// Null until the pane has first been made, as are the header bar and the back action below.
SearchViewController* searchViewControllerOf(MainViewController* main) {
  Pane* pane = paneOf(main, false);
  return pane ? pane->search : nullptr;
}

QWidget* searchTopContentViewOf(MainViewController* main) {
  Pane* pane = paneOf(main, false);
  return pane ? pane->top : nullptr;
}

void onSearchContainBackButton(MainViewController* main) {
  if (Pane* pane = paneOf(main, false)) pane->onBack();
}

}  // namespace globalsearchhost
