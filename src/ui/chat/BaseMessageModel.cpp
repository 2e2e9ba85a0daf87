#include "ui/chat/BaseMessageModel.h"

BaseMessageModel::BaseMessageModel(QObject* parent) : DNMRBaseModel(parent) {}
