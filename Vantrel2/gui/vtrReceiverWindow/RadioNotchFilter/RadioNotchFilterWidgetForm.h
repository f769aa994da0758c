/*
 * Builds the notch editor's child widgets in code, in the manner of a Qt form class. setupUi
 * creates the boxes under the given form, lays them out row by row, chains the tab order and then
 * has retranslateUi set the texts. The pointers are null until setupUi has run, and the form owns
 * the widgets they point to.
 */
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QSpinBox>
#include <QWidget>

// The notch widget's form: one row per filter, check box, frequency box, width box.
class Ui_RadioNotchFilterWidget
{
public:
    // RadioNotchFilterWidget fills its lists and makes its connections by this count.
    static constexpr int kRows = 8;

    QGridLayout* gridLayout = nullptr;
    QCheckBox* chbFilter[kRows] = {};
    QSpinBox* sbFreq[kRows] = {};
    QSpinBox* sbWidth[kRows] = {};

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("RadioNotchFilterWidget"));
        form->resize(267, 208);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        QSizePolicy compact(QSizePolicy::Maximum, QSizePolicy::Fixed);
        for (int k = 0; k < kRows; ++k) {
            chbFilter[k] = new QCheckBox(form);
            chbFilter[k]->setObjectName(QStringLiteral("chbFilter_%1").arg(k));
            chbFilter[k]->setSizePolicy(compact);
            gridLayout->addWidget(chbFilter[k], k, 0);

            sbFreq[k] = new QSpinBox(form);
            sbFreq[k]->setObjectName(QStringLiteral("sbFreq_%1").arg(k));
            gridLayout->addWidget(sbFreq[k], k, 1);

            sbWidth[k] = new QSpinBox(form);
            sbWidth[k]->setObjectName(QStringLiteral("sbWidth_%1").arg(k));
            sbWidth[k]->setSizePolicy(compact);
            // A new spin box stands at 0, so this range moves its value to 50.
            sbWidth[k]->setRange(50, 5000);
            gridLayout->addWidget(sbWidth[k], k, 2);
        }
        // Tab runs along a row and then from its width box to the next row's check box.
        for (int k = 0; k < kRows; ++k) {
            QWidget* previous = k == 0 ? nullptr : sbWidth[k - 1];
            if (previous)
                QWidget::setTabOrder(previous, chbFilter[k]);
            QWidget::setTabOrder(chbFilter[k], sbFreq[k]);
            QWidget::setTabOrder(sbFreq[k], sbWidth[k]);
        }
        retranslateUi(form);
        // Qt matches slots by object name here, so the names must be set before.
        QMetaObject::connectSlotsByName(form);
    }

    void retranslateUi(QWidget* form)
    {
        form->setWindowTitle(QCoreApplication::translate("RadioNotchFilterWidget", "Form"));
        for (int k = 0; k < kRows; ++k) {
            // Numbered from 1 for the user: chbFilter_0 reads "Filter 1".
            chbFilter[k]->setText(QCoreApplication::translate("RadioNotchFilterWidget", "Filter %1").arg(k + 1));
            sbFreq[k]->setPrefix(QCoreApplication::translate("RadioNotchFilterWidget", "Freq: "));
            sbFreq[k]->setSuffix(QCoreApplication::translate("RadioNotchFilterWidget", " Hz"));
            sbWidth[k]->setPrefix(QCoreApplication::translate("RadioNotchFilterWidget", "Width: "));
            sbWidth[k]->setSuffix(QCoreApplication::translate("RadioNotchFilterWidget", " Hz"));
        }
    }
};
