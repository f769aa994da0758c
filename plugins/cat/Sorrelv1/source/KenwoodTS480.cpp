#include "KenwoodTS480.h"

KenwoodTS480::KenwoodTS480(QObject* parent) : QObject(parent) {}
