#include "core/kanban/BoardCardModel.h"

BoardCardModel::BoardCardModel(QObject* parent) : DNMRBaseModel(parent) {}

BoardCardModel::~BoardCardModel() = default;

void BoardCardModel::setCard(const CardDataPtr& newCard) {
  if (newCard == card) return;
  dataSource.clear();
  dataSourceEpoch_ = 0;
  card = newCard;
}
