/*
 * Builds the row of mode buttons on the widget passed to setupUi and fills in captions and tool
 * tips. Position in the array ties things together: ModulationWidget uses it as button id, combo
 * index and mode value, so the name, text and tip tables must share one order.
 */
#pragma once

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

// The mode selector's form: a row of eleven checkable mode buttons in Modulation order.
class Ui_ModulationWidget
{
public:
    static constexpr int kButtons = 11;

    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* buttons[kButtons] = {};

    void setupUi(QWidget* form)
    {
        static const char* const names[kButtons] = {"pbAM",  "pbSAM",  "pbDSB",  "pbLSB",
                                                    "pbUSB", "pbCW",   "pbNFM",  "pbDIGL",
                                                    "pbDIGU", "pbWFM", "pbDRM"};
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("ModulationWidget"));
        form->resize(626, 35);
        horizontalLayout = new QHBoxLayout(form);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(1);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < kButtons; ++i) {
            buttons[i] = new QPushButton(form);
            buttons[i]->setObjectName(QString::fromLatin1(names[i]));
            buttons[i]->setCheckable(true);
            // Exclusivity comes from the button group that ModulationWidget puts the buttons in.
            buttons[i]->setAutoExclusive(false);
            horizontalLayout->addWidget(buttons[i]);
        }
        // LSB, in step with the mode ModulationWidget starts in; the two must change together.
        buttons[3]->setChecked(true);
        retranslateUi(form);
        // Matches slots to children by object name, so it has to follow the naming above.
        QMetaObject::connectSlotsByName(form);
    }

    void retranslateUi(QWidget* form)
    {
        static const char* const texts[kButtons] = {"AM",  "SAM",  "DSB",  "LSB", "USB", "CW",
                                                    "NFM", "DIGL", "DIGU", "WFM", "DRM"};
        static const char* const tips[kButtons] = {
            "Amplitude modulation",
            "Synchronous amplitude modulation",
            "Amplitude modulation with reduced carrier",
            "Low side band",
            "Up side band",
            "Carrier wave",
            "Narrow Frequency Modulation",
            "Digital modes with LSB",
            "Digital modes with USB",
            "Wide Frequency Modulation",
            "Digital Radio Mondiale"};
        form->setWindowTitle(QCoreApplication::translate("ModulationWidget", "Form"));
        // ModulationWidget copies these captions into its combo box later in its constructor, so
        // the texts have to be set by then.
        for (int i = 0; i < kButtons; ++i) {
            buttons[i]->setText(QCoreApplication::translate("ModulationWidget", texts[i]));
            buttons[i]->setToolTip(QCoreApplication::translate("ModulationWidget", tips[i]));
        }
    }
};
