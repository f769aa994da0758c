/*
 * Creates the controls first and names them, then fills in their texts, so the sixteen empty combo
 * entries have to exist before retranslateUi writes into them by index.
 */
#include "vtrBandScopeForm.h"

#include <QCoreApplication>
#include <QMetaObject>

void Ui_vtrBandScope::setupUi(QWidget* vtrBandScope)
{
    if (vtrBandScope->objectName().isEmpty())
        vtrBandScope->setObjectName(QStringLiteral("vtrBandScope"));
    vtrBandScope->resize(652, 433);

    vlMain = new QVBoxLayout(vtrBandScope);
    vlMain->setObjectName(QStringLiteral("vlMain"));
    vlMain->setSpacing(0);
    vlMain->setContentsMargins(0, 0, 0, 0);

    widget = new QWidget(vtrBandScope);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(QSize(0, 50));
    // Equal minimum and maximum heights pin the row, while 16777215 is Qt's own upper limit for a
    // widget, so the width stays free.
    widget->setMaximumSize(QSize(16777215, 50));

    hlScale = new QHBoxLayout(widget);
    hlScale->setObjectName(QStringLiteral("hlScale"));
    hlScale->setContentsMargins(0, 0, 0, 0);

    label = new QLabel(widget);
    label->setObjectName(QStringLiteral("label"));
    hlScale->addWidget(label);

    cbDecimate = new QComboBox(widget);
    cbDecimate->setObjectName(QStringLiteral("cbDecimate"));
    for (int i = 0; i < 16; ++i)
        cbDecimate->addItem(QString());
    hlScale->addWidget(cbDecimate);

    vlMain->addWidget(widget);

    retranslateUi(vtrBandScope);
    // Pairs slots with children by object name, so it has to follow the naming above.
    QMetaObject::connectSlotsByName(vtrBandScope);
}

void Ui_vtrBandScope::retranslateUi(QWidget* vtrBandScope)
{
    vtrBandScope->setWindowTitle(QCoreApplication::translate("vtrBandScope", "Form"));
    label->setText(QCoreApplication::translate("vtrBandScope", "Decimate"));
    static const char* const items[16] = {"0", "1", "2",  "3",  "4",  "5",  "6",  "7",
                                          "8", "9", "10", "11", "12", "13", "14", "15"};
    // Entry i reads as the number i, so the selected index equals the value shown.
    for (int i = 0; i < 16; ++i)
        cbDecimate->setItemText(i, QCoreApplication::translate("vtrBandScope", items[i]));
}
