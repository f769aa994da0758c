#include "Velkor2Interface.h"

Velkor2Interface::Velkor2Interface(QObject* parent) : QObject(parent) {}
