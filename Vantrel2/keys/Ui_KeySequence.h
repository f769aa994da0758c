/*
 * Builds the shortcut form: a check box above a table with four columns, stacked by a vertical
 * layout. setupUi has to run once before any of the three pointers is used; it creates the widgets
 * first and the texts last, through retranslateUi. The table gets its columns and header here but
 * no rows, so those are left to the owner of the form.
 */
#pragma once

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

// The form of the shortcut table: the "Enable" check box above the table of four columns.
class Ui_KeySequence
{
public:
    // All three pointers are null until setupUi runs. The widgets are children of the form widget,
    // which deletes them, so this class has no destructor.
    QVBoxLayout* verticalLayout = nullptr;
    QCheckBox* chbEnable = nullptr;
    QTableWidget* twKeySequence = nullptr;

    void setupUi(QWidget* KeySequence)
    {
        // A name the owner has already given the widget is kept.
        if (KeySequence->objectName().isEmpty())
            KeySequence->setObjectName(QString::fromUtf8("KeySequence"));
        KeySequence->resize(674, 292);
        verticalLayout = new QVBoxLayout(KeySequence);
        verticalLayout->setObjectName(QString::fromUtf8("verticalLayout"));
        chbEnable = new QCheckBox(KeySequence);
        chbEnable->setObjectName(QString::fromUtf8("chbEnable"));
        // Set before anything can be connected to the new box, so no slot hears of this first
        // state.
        chbEnable->setChecked(true);
        verticalLayout->addWidget(chbEnable);

        twKeySequence = new QTableWidget(KeySequence);
        twKeySequence->setColumnCount(4);
        // The items are created empty because horizontalHeaderItem returns null for a column
        // without one, and retranslateUi writes through that pointer.
        for (int column = 0; column < 4; ++column)
            twKeySequence->setHorizontalHeaderItem(column, new QTableWidgetItem());
        twKeySequence->setObjectName(QString::fromUtf8("twKeySequence"));
        // Tab leaves the table for the next widget instead of walking from cell to cell.
        twKeySequence->setTabKeyNavigation(false);
        twKeySequence->setDragDropOverwriteMode(false);
        twKeySequence->setDropIndicatorShown(false);
        twKeySequence->setAlternatingRowColors(true);
        twKeySequence->setShowGrid(true);
        twKeySequence->setGridStyle(Qt::SolidLine);
        twKeySequence->setWordWrap(true);
        twKeySequence->setCornerButtonEnabled(false);
        twKeySequence->horizontalHeader()->setVisible(true);
        twKeySequence->horizontalHeader()->setMinimumSectionSize(30);
        twKeySequence->horizontalHeader()->setHighlightSections(false);
        twKeySequence->horizontalHeader()->setProperty("showSortIndicator", QVariant(false));
        twKeySequence->horizontalHeader()->setStretchLastSection(false);
        twKeySequence->verticalHeader()->setVisible(false);
        twKeySequence->verticalHeader()->setMinimumSectionSize(30);
        verticalLayout->addWidget(twKeySequence);

        // Has to come last, since it writes into the check box and the four header items.
        retranslateUi(KeySequence);
    }

    // Sets texts and nothing else, so it can be called again after a language change, but not
    // before setupUi.
    void retranslateUi(QWidget* KeySequence)
    {
        KeySequence->setWindowTitle(QCoreApplication::translate("KeySequence", "Form"));
        chbEnable->setText(QCoreApplication::translate("KeySequence", "Enable"));
        twKeySequence->horizontalHeaderItem(0)->setText(
            QCoreApplication::translate("KeySequence", "Command"));
        twKeySequence->horizontalHeaderItem(1)->setText(
            QCoreApplication::translate("KeySequence", "Shortcut"));
        twKeySequence->horizontalHeaderItem(2)->setText(
            QCoreApplication::translate("KeySequence", "Shortcut RX1"));
        twKeySequence->horizontalHeaderItem(3)->setText(
            QCoreApplication::translate("KeySequence", "Shortcut RX2"));
    }
};
