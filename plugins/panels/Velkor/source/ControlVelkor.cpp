#include "ControlVelkor.h"

ControlVelkor::ControlVelkor(QObject* parent) : QObject(parent) {}
