/*
 * Fills a plain widget with the generated form during construction.
 */
#include "Options.h"

Options::Options(QWidget* parent)
    : QWidget(parent)
{
    ui.setupUi(this);
}
