#pragma once
// The model behind one card window: the card's kanban and detail, its activity list, the
// operations that change the card on the service, creation and editing with attachments, the
// checklist and forwarding. Service replies arrive on a background queue; results, callbacks and
// error texts reach the window on the GUI thread, and the model's state is changed only there.
//
// Where the code lives: state and loading in BoardCardModel.cpp; the operations and the activity
// list in BoardCardModelOps.cpp; creation and editing, attachments, the checklist and forwarding
// in the files named after them.
#include <QList>
#include <QString>
#include <functional>

#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"

class BoardCardModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit BoardCardModel(QObject* parent = nullptr);
  ~BoardCardModel() override;

  // ---------------------------------------------------------------- State and loading

  // ---------------------------------------------------------------- Operations and activity

  // ---------------------------------------------------------------- Creation and editing

  // ---------------------------------------------------------------- Attachments

  // ---------------------------------------------------------------- Checklist and forwarding

 private:
  // ---------------------------------------------------------------- State and loading (private)

  // ---------------------------------------------------------------- Operations (private)

  // ---------------------------------------------------------------- Creation, attachments, checklist (private)
};
