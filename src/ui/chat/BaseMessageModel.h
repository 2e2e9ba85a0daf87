#pragma once
// The view model of the chat views: their server queries report through the base model's busy
// and error callbacks, which the chat view wires to its progress mask and alert.
#include "core/foundation/DNMRBaseModel.h"

class BaseMessageModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit BaseMessageModel(QObject* parent = nullptr);
};
