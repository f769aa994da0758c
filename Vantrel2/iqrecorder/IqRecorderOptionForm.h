/*
 * Builds the widgets of the recorder page in a grid and sets their texts. setupUi creates
 * everything as children of the given form and must run before any member is used; it ends with
 * retranslateUi, which keeps the visible texts apart from the layout. Row 0 has the folder, row 1
 * the format, and spacers take the remaining room.
 */
#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

// The IQ recorder page's form: folder with its Open button, and the file format.
class Ui_IqRecorderOption
{
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lePath = nullptr;
    QPushButton* pbOpen = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* cbIqFormat = nullptr;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("IqRecorderOption"));
        form->resize(681, 377);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));

        label = new QLabel(form);
        label->setObjectName(QStringLiteral("label"));
        gridLayout->addWidget(label, 0, 0);
        lePath = new QLineEdit(form);
        lePath->setObjectName(QStringLiteral("lePath"));
        // The path cannot be typed: it changes only through code, such as the folder dialog's
        // slot.
        lePath->setReadOnly(true);
        lePath->setMinimumWidth(350);
        QSizePolicy pathPolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        pathPolicy.setHorizontalStretch(30);
        lePath->setSizePolicy(pathPolicy);
        // Spans columns 1 and 2, while the combo below takes column 1 alone and so can stay
        // narrower.
        gridLayout->addWidget(lePath, 0, 1, 1, 2);
        pbOpen = new QPushButton(form);
        pbOpen->setObjectName(QStringLiteral("pbOpen"));
        gridLayout->addWidget(pbOpen, 0, 3);
        gridLayout->addItem(new QSpacerItem(2000, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);

        label_2 = new QLabel(form);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridLayout->addWidget(label_2, 1, 0);
        cbIqFormat = new QComboBox(form);
        cbIqFormat->setObjectName(QStringLiteral("cbIqFormat"));
        // Three empty entries reserve the indexes 0 to 2 that retranslateUi names; their order
        // must match formatOfIndex and indexOfFormat.
        cbIqFormat->addItems({QString(), QString(), QString()});
        cbIqFormat->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        cbIqFormat->setMaximumWidth(200);
        gridLayout->addWidget(cbIqFormat, 1, 1);
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2, 1, 3);
        gridLayout->addItem(new QSpacerItem(20, 340, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1, 1, 4);

        retranslateUi(form);
        // Finds slots by the pattern on_object_signal; onOpenPath does not fit it, so the page
        // connects that slot itself.
        QMetaObject::connectSlotsByName(form);
    }

    void retranslateUi(QWidget* form)
    {
        form->setWindowTitle(QCoreApplication::translate("IqRecorderOption", "Form"));
        label->setText(QCoreApplication::translate("IqRecorderOption", "IQ Path:"));
        pbOpen->setText(QCoreApplication::translate("IqRecorderOption", "Open"));
        label_2->setText(QCoreApplication::translate("IqRecorderOption", "Format:"));
        // setItemText keeps the current selection, so the texts can be set again at any time.
        cbIqFormat->setItemText(0, QCoreApplication::translate("IqRecorderOption", "Vantrel2"));
        cbIqFormat->setItemText(1, QCoreApplication::translate("IqRecorderOption", "HDSDR"));
        cbIqFormat->setItemText(2, QCoreApplication::translate("IqRecorderOption", "Standart WAVE"));
    }
};
