#include "Marlet2dx.h"

Marlet2DX::Marlet2DX(QObject* parent) : QObject(parent) {}
