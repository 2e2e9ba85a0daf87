/*
 * Supplies the functions that build or refresh the secondary windows' contents. Those of the
 * kanban window receive the widget shown so far, reuse it when it has the right class, and load it
 * with the current data either way. The copy window reports to a delegate, so a small adapter
 * owned by the content passes its calls on to the request's callbacks. The cover picker has two
 * functions instead: one makes it with its callbacks, the other sets its items and cover.
 */
#include "app/KanbanSecondaryWiring.h"

#include <QObject>

#include "ui/kanban/BoardCardArchiveViewController.h"
#include "ui/kanban/BoardCardViewController.h"
#include "ui/kanban/BoardHomeViewController.h"
#include "ui/kanban/CardCopyViewController.h"
#include "ui/kanban/CardStyleViewController.h"

namespace app {
namespace {

// The copy window's delegate for the kanban window's request; lives as long as the content.
class CopyAnswers : public QObject, public CardCopyViewControllerDelegate {
 public:
  static constexpr const char* kName = "kanbanCopyAnswers";
  explicit CopyAnswers(CardCopyViewController* content) : QObject(content) {
    setObjectName(QString::fromLatin1(kName));
    content->setDelegate(this);
  }
  void cardCopyVCCopyCompleted(CardCopyViewController*, qint64 targetBoardId, qint64 targetKanbanId) override {
    // A callback the request left empty is skipped.
    if (request.copyCompleted) request.copyCompleted(targetBoardId, targetKanbanId);
  }
  void cardCopyVCClose() override {
    if (request.close) request.close();
  }
  BoardHomeViewController::CardCopyRequest request;
};

}  // namespace

void installKanbanSecondaryWindows() {
  BoardHomeViewController::Hooks home;
  home.archivedCardContent = [](QWidget* current, const KanbanDataPtr& kanban,
                                std::function<void(const CardDataPtr&)> showCard) -> QWidget* {
    auto* archive = qobject_cast<BoardCardArchiveViewController*>(current);
    if (!archive) archive = new BoardCardArchiveViewController;
    archive->selectCard = std::move(showCard);
    archive->setKanban(kanban);
    return archive;
  };
  home.cardCopyContent = [](QWidget* current, const BoardHomeViewController::CardCopyRequest& request) -> QWidget* {
    auto* copy = qobject_cast<CardCopyViewController*>(current);
    if (!copy) copy = new CardCopyViewController;
    // CopyAnswers has no Q_OBJECT macro, so findChild and qobject_cast cannot pick it out by
    // class. It is found by its object name among the direct children, and dynamic_cast then
    // confirms the type; a missing child gives null as well.
    auto* answers = dynamic_cast<CopyAnswers*>(
        copy->findChild<QObject*>(QString::fromLatin1(CopyAnswers::kName), Qt::FindDirectChildrenOnly));
    if (!answers) answers = new CopyAnswers(copy);
    // Replaces the request of the previous opening, so a reused window answers to the callbacks of
    // the latest one.
    answers->request = request;
    copy->oriBoardData = request.oriBoardData;
    copy->needCopyCardData = request.needCopyCardData;
    copy->oriKanbanData = request.oriKanbanData;
    return copy;
  };
  BoardHomeViewController::setHooks(home);

  // This is a reference to the registered hooks: the two members are set in place and the others
  // keep their values, unlike the kanban window's hooks above, which are built blank and handed
  // over whole.
  auto& card = BoardCardViewController::hooks();
  card.makeCardStyle = [](BoardCardViewController*,
                          const BoardCardViewController::CardStyleCallbacks& callbacks) -> QWidget* {
    auto* picker = new CardStyleViewController;
    picker->setSaveBtnPressed(callbacks.saveBtnPressed);
    picker->setSelectFile(callbacks.selectFile);
    picker->setCloseWindowCompletion(callbacks.closeWindowCompletion);
    return picker;
  };
  card.updateCardStyle = [](QWidget* widget, const QList<CardAttachItemPtr>& items, const QString& coverObjectId) {
    auto* picker = qobject_cast<CardStyleViewController*>(widget);
    if (!picker) return;
    picker->setItems(items);
    // An empty id stands for no cover and is passed on as nullopt, not as an id.
    picker->setCoverObjectID(coverObjectId.isEmpty() ? std::nullopt : std::optional<QString>(coverObjectId));
  };
}

}  // namespace app
