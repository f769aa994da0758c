/*
 * Shows memory channels as table rows of frequency, mode and comment, and keeps them as groups of
 * an ini file. Rows come from that file, from a receiver's current state fetched through the
 * getParams signal, or from the entry area at the bottom; they all end in appendEntry(double,
 * quint32, QString). A double-click, Enter or recallSelected() parses a row back into numbers and
 * sends them out through sendParams. The table cells are the store: saving reads their texts
 * again. changedListStations announces changes, and one action may send it several times.
 */
#include "MemoryPanel.h"

#include "Bridge.h"
#include "CheckedConnect.h"
#include "ConfigDirectory.h"
#include "FreqText.h"
#include "GuardedIni.h"
#include "ModeNames.h"
#include "NumPad.h"
#include "StyleSheetControl.h"
#include "TableFreqItem.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QToolButton>
#include <QTemporaryFile>
#include <QWidgetAction>

#include <cstdio>
#include <unistd.h>
#include <vector>

#include <cmath>

namespace {

// Turns null when the panel is destroyed, so instance() can make a new one and deletePanel()
// cannot delete it twice.
QPointer<MemoryPanel> g_panel;

void deletePanel()
{
    delete g_panel.data();
}

// The whole-hertz part of a frequency; 0 for a value outside the 64-bit range.
qlonglong wholeHz(double hz)
{
    // Converting a double outside the 64-bit range is undefined in C++, so the range is tested
    // first. NaN fails the comparison and gives 0 as well; 7100000.7 becomes 7100000.
    return hz > -9.2e18 && hz < 9.2e18 ? qlonglong(hz) : 0;
}

// A memory entry's frequency: finite, not negative and inside the 64-bit range.
bool usableFreq(double hz)
{
    // The upper bound is 2^63, the first value a signed 64-bit integer cannot hold, so it is
    // excluded.
    return std::isfinite(hz) && hz >= 0.0 && hz < 9223372036854775808.0;
}

// Writing back the text an item already has would count as no change, so a blank text goes in
// between to make the combo see one.
void refreshComboItems(QComboBox* combo)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        combo->setItemText(i, QStringLiteral("  "));
        combo->setItemText(i, text);
    }
}

} // namespace

MemoryPanel* MemoryPanel::instance()
{
    if (!g_panel) {
        g_panel = new MemoryPanel;
        qAddPostRoutine(deletePanel);
    }
    return g_panel;
}

MemoryPanel::MemoryPanel(const QString& filePath)
    : QWidget(nullptr),
      m_filePath(filePath.isEmpty() ? configDirectory() + QStringLiteral("/mem_base.ini") : filePath)
{
    setObjectName(QStringLiteral("MemoryPanel"));
    qRegisterMetaType<MemItem>("MemoryPanel::MemItem");
    // Comes before the steps below, which use the widgets made here; loadFromFile() fills the
    // table. Nobody can be connected to the panel yet, so the signals sent while loading reach no
    // listener.
    createObjects();
    m_rxCombo->addItem(QStringLiteral("1"));
    m_rxCombo->hide();
    m_rxLabel->hide();
    resize(300, 700);
    loadFromFile();
    m_table->installEventFilter(this);
    connect(Bridge::instance(), &BridgeAbstract::switchedDisplayDpi, this, [this](bool) {
        refreshComboItems(m_rxCombo);
        refreshComboItems(m_newMode);
    });
}

void MemoryPanel::createObjects()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);

    m_commentLabel = new QLabel(this);
    m_comment = new QLineEdit(this);
    m_comment->setObjectName(QStringLiteral("MemComment"));
    m_comment->installEventFilter(this);
    m_currentAdd = new QPushButton(this);
    m_currentAdd->setObjectName(QStringLiteral("MemCurrentAdd"));
    grid->addWidget(m_commentLabel, 0, 0);
    grid->addWidget(m_comment, 0, 1);
    grid->addWidget(m_currentAdd, 0, 2);

    auto* rxRow = new QHBoxLayout;
    rxRow->setContentsMargins(0, 0, 0, 0);
    rxRow->setSpacing(4);
    m_rxLabel = new QLabel(this);
    m_rxCombo = new QComboBox(this);
    m_rxCombo->setObjectName(QStringLiteral("CbMemRxSwitch"));
    rxRow->addStretch();
    rxRow->addWidget(m_rxLabel);
    rxRow->addWidget(m_rxCombo);
    grid->addLayout(rxRow, 1, 0, 1, 3);

    m_table = new QTableWidget(0, 3, this);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Frequency"), QStringLiteral("Mode"), QStringLiteral("Comment")});
    m_table->setAlternatingRowColors(true);
    m_table->setSortingEnabled(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setToolTip(
        QStringLiteral("Click on Memory Number to recall\na memory channel."));
    grid->addWidget(m_table, 2, 0, 1, 3);

    m_newEntry = new QWidget(this);
    m_newEntry->setObjectName(QStringLiteral("WidgetNewEntry"));
    m_newEntry->setFixedHeight(0);
    grid->addWidget(m_newEntry, 3, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->setSpacing(4);
    m_newAdd = new QPushButton(this);
    m_newAdd->setObjectName(QStringLiteral("MemNewAdd"));
    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("MemRemove"));
    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("MemEdit"));
    buttons->addWidget(m_newAdd);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_edit);
    grid->addLayout(buttons, 4, 0, 1, 3);

    // The new-entry area.
    auto* entry = new QGridLayout(m_newEntry);
    entry->setContentsMargins(4, 4, 4, 4);
    entry->setSpacing(4);
    m_newTitle = new QLabel(m_newEntry);
    m_newTitle->setObjectName(QStringLiteral("LabelNewEntryTitle"));
    m_newTitle->setAlignment(Qt::AlignCenter);
    m_newTitle->setMinimumHeight(12);
    m_newHide = new QPushButton(m_newTitle);
    m_newHide->setObjectName(QStringLiteral("NewEntryDialogHide"));
    auto* titleRow = new QHBoxLayout(m_newTitle);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addStretch();
    titleRow->addWidget(m_newHide);
    entry->addWidget(m_newTitle, 0, 0, 1, 4);

    m_freqLabel = new QLabel(m_newEntry);
    m_freqLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_newFreq = new QLineEdit(m_newEntry);
    m_newFreq->setObjectName(QStringLiteral("FreqNewEntry"));
    m_newFreq->setValidator(new QIntValidator(0, 2000000000, m_newFreq));
    m_padButton = new QToolButton(m_newFreq);
    m_padButton->setObjectName(QStringLiteral("MemShowFreqPad"));
    m_padButton->setCursor(Qt::PointingHandCursor);
    m_padButton->setPopupMode(QToolButton::InstantPopup);
    auto* freqRow = new QHBoxLayout(m_newFreq);
    freqRow->setContentsMargins(0, 0, 0, 0);
    freqRow->addStretch();
    freqRow->addWidget(m_padButton);
    entry->addWidget(m_freqLabel, 1, 0);
    entry->addWidget(m_newFreq, 1, 1, 1, 2);

    m_modeLabel = new QLabel(m_newEntry);
    m_modeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_newMode = new QComboBox(m_newEntry);
    m_newMode->setObjectName(QStringLiteral("ComboBoxModeNewEntry"));
    m_newMode->addItems(memoryModes::modulationNames());
    m_newMode->setMaxVisibleItems(20);
    entry->addWidget(m_modeLabel, 2, 0);
    entry->addWidget(m_newMode, 2, 1);
    entry->setColumnStretch(2, 1);

    m_newCommentLabel = new QLabel(m_newEntry);
    m_newCommentLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_newComment = new QLineEdit(m_newEntry);
    m_newComment->setObjectName(QStringLiteral("CommentNewEntry"));
    entry->addWidget(m_newCommentLabel, 3, 0);
    entry->addWidget(m_newComment, 3, 1, 1, 2);
    entry->setRowStretch(4, 1);

    auto* accept = new QHBoxLayout;
    accept->setContentsMargins(4, 4, 4, 4);
    accept->setSpacing(4);
    m_newAccept = new QPushButton(m_newEntry);
    m_newAccept->setObjectName(QStringLiteral("ButtonMemNewAntryAdd"));
    m_newCancel = new QPushButton(m_newEntry);
    m_newCancel->setObjectName(QStringLiteral("ButtonMemNewAntryCancel"));
    m_warning = new QLabel(m_newEntry);
    m_warning->setObjectName(QStringLiteral("MemLabelWarning"));
    accept->addWidget(m_newAccept);
    accept->addWidget(m_newCancel);
    accept->addStretch();
    accept->addWidget(m_warning);
    entry->addLayout(accept, 5, 0, 1, 4);

    // Both animations are made alike and belong to the panel, so they can be started repeatedly.
    // Qt looks the property up by name at run time: the string has to match the declared property,
    // or the animation has no effect.
    for (QPropertyAnimation** animation : {&m_showAnimation, &m_hideAnimation}) {
        *animation = new QPropertyAnimation(this, "getNewEntryH", this);
        (*animation)->setDuration(300);
        (*animation)->setEasingCurve(QEasingCurve::OutCubic);
        (*animation)->setLoopCount(1);
    }

    // The keypad of the frequency field: only its Set button.
    m_padMenu = new QMenu(this);
    // Created without a parent; the widget action takes ownership in setDefaultWidget().
    m_numPad = new NumPad;
    m_numPad->setMinimum(0.0);
    m_numPad->setMaximum(10000000000.0);
    m_numPad->button(NumPad::VfoA)->hide();
    m_numPad->button(NumPad::VfoB)->hide();
    m_numPad->button(NumPad::Set)->show();
    auto* padAction = new QWidgetAction(m_padMenu);
    padAction->setDefaultWidget(m_numPad);
    m_padMenu->addAction(padAction);
    m_padButton->setMenu(m_padMenu);

    CHECKED_CONNECT(m_currentAdd, SIGNAL(clicked()), this, SLOT(appendEntry()));
    CHECKED_CONNECT(m_remove, SIGNAL(clicked()), this, SLOT(removeCurrentItem()));
    CHECKED_CONNECT(m_edit, SIGNAL(clicked()), this, SLOT(editSelected()));
    CHECKED_CONNECT(m_newAdd, SIGNAL(clicked()), this, SLOT(showNewEntryPanel()));
    // Two slots on one signal run in the order of connection: the area starts closing, then the
    // fields are emptied. Cancel does the same, while the Add button leaves the area open for a
    // further entry.
    CHECKED_CONNECT(m_newHide, SIGNAL(clicked()), this, SLOT(hideNewEntryPanel()));
    CHECKED_CONNECT(m_newHide, SIGNAL(clicked()), this, SLOT(cancelNewEntryDialog()));
    CHECKED_CONNECT(m_newCancel, SIGNAL(clicked()), this, SLOT(hideNewEntryPanel()));
    CHECKED_CONNECT(m_newCancel, SIGNAL(clicked()), this, SLOT(cancelNewEntryDialog()));
    CHECKED_CONNECT(m_newAccept, SIGNAL(clicked()), this, SLOT(addNewEntryFromDialog()));
    connectTable();
    CHECKED_CONNECT(m_numPad, SIGNAL(changeVFO(double)), this, SLOT(setVfo(double)));

    retranslate();
}

// Runs again after each appended row. Qt does not merge equal connections, so without a
// disconnectTable() in between the slots would run twice for one event.
void MemoryPanel::connectTable()
{
    CHECKED_CONNECT(m_table, SIGNAL(cellDoubleClicked(int, int)), this, SLOT(onCellDoubleClicked(int, int)));
    CHECKED_CONNECT(m_table, SIGNAL(cellChanged(int, int)), this, SLOT(onCellEntered(int, int)));
}

void MemoryPanel::disconnectTable()
{
    CHECKED_DISCONNECT(m_table, SIGNAL(cellDoubleClicked(int, int)), this, SLOT(onCellDoubleClicked(int, int)));
    CHECKED_DISCONNECT(m_table, SIGNAL(cellChanged(int, int)), this, SLOT(onCellEntered(int, int)));
}

void MemoryPanel::retranslate()
{
    m_commentLabel->setText(tr("Comment:"));
    m_newCommentLabel->setText(tr("Comment:"));
    m_comment->setPlaceholderText(tr("Write the comment and press ENTER"));
    m_newFreq->setPlaceholderText(tr("Enter frequency in Hz"));
    m_newComment->setPlaceholderText(tr("Enter comment"));
    m_rxLabel->setText(tr("Receiver:"));
    m_currentAdd->setToolTip(tr("Add current state to database. \nKey: ENTER"));
    m_newAdd->setToolTip(tr("Add new entry to database."));
    m_remove->setToolTip(tr("Remove selected entry from database."));
    m_edit->setToolTip(tr("Edit selected entry."));
    m_newTitle->setText(tr("NEW ENTRY"));
    m_freqLabel->setText(tr("Frequency:"));
    m_modeLabel->setText(tr("Modulation:"));
    m_newAccept->setText(tr("Add"));
    m_newCancel->setText(tr("Cancel"));
    m_numPad->retranslate();
}

// isHidden() reflects an explicit hide() and not whether the panel is on screen, so the choice
// counts even before the panel is shown. The index starts at 0 and the labels at 1: label "3" is
// receiver 2. No selection (-1) becomes 0.
quint32 MemoryPanel::chosenReceiver() const
{
    // The combo is shown only with more than one receiver.
    return m_rxCombo->isHidden() ? 0 : quint32(qMax(m_rxCombo->currentIndex(), 0));
}

int MemoryPanel::openHeight() const
{
    return StyleSheetControl::instance()->is4K() ? 210 : 140;
}

// The stored height also tells showNewEntryPanel() whether the area is closed, so it has to change
// together with the widget's height.
void MemoryPanel::setNewEntryHeight(int height)
{
    m_newEntryH = height;
    m_newEntry->setFixedHeight(height);
}

void MemoryPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 120);
    m_table->setColumnWidth(1, 50);
}

void MemoryPanel::save(quint32 receiver)
{
    const qlonglong freq = addNewItem2(receiver, QStringLiteral("Comment"));
    m_table->setFocus();
    selectEntry(freq);
    editSelected();
    emit changedListStations();
}

// Refilling an empty combo selects its first item, so the choice goes back to receiver 0. A count
// of 0 is treated like 1: a single item, hidden together with its label.
void MemoryPanel::setReceivers(quint32 count)
{
    m_rxCombo->clear();
    if (count > 1) {
        for (quint32 i = 1; i <= count; ++i)
            m_rxCombo->addItem(QString::number(i));
        m_rxCombo->show();
        m_rxLabel->show();
    } else {
        m_rxCombo->addItem(QStringLiteral("1"));
        m_rxCombo->hide();
        m_rxLabel->hide();
    }
}

QDateTime MemoryPanel::addNewItem(quint32 receiver, QString comment)
{
    double freq = 0.0;
    quint32 mode = 0;
    // The connected slot fills freq and mode by reference, so it has to run directly, within the
    // emit. With no slot connected the row gets 0 Hz and mode number 0.
    emit getParams(receiver, freq, mode);
    appendEntry(freq, mode, comment);
    return QDateTime::currentDateTime();
}

qlonglong MemoryPanel::addNewItem2(quint32 receiver, QString comment)
{
    double freq = 0.0;
    quint32 mode = 0;
    emit getParams(receiver, freq, mode);
    appendEntry(freq, mode, comment);
    return wholeHz(freq);
}

void MemoryPanel::removeCurrentItem()
{
    const int row = m_table->currentRow();
    if (row >= 0)
        m_table->removeRow(row);
    emit changedListStations();
}

// The comment in column 2 is the editable cell; appendEntry() gives the other two flags without
// Qt::ItemIsEditable, which leaves a double-click on them free to mean recall.
void MemoryPanel::editSelected()
{
    const int row = m_table->currentRow();
    if (m_table->rowCount() > 0 && row >= 0)
        m_table->editItem(m_table->item(row, 2));
}

void MemoryPanel::selectLast(QDateTime)
{
    if (m_table->rowCount() > 0)
        m_table->selectRow(m_table->rowCount() - 1);
}

// Compares in whole hertz, so 7100000.4 in a cell matches 7100000. Among equal frequencies the
// first row from the top wins; without a match the selection stays as it was.
void MemoryPanel::selectEntry(qlonglong freq)
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        double hz = 0.0;
        QTableWidgetItem* item = m_table->item(row, 0);
        if (item && readFreqText(item->text(), &hz) && wholeHz(hz) == freq) {
            m_table->selectRow(row);
            m_table->scrollToItem(item);
            return;
        }
    }
}

// The button accepts an empty comment, unlike Enter in the comment field. One click sends
// changedListStations three times, once from each appendEntry() overload on the way, so listeners
// have to cope with repeats.
void MemoryPanel::appendEntry()
{
    appendEntry(chosenReceiver(), m_comment->text());
    m_comment->clear();
    emit changedListStations();
}

void MemoryPanel::appendEntry(quint32 receiver, QString str)
{
    const QDateTime when = addNewItem(receiver, str);
    m_table->setFocus();
    selectLast(when);
    emit changedListStations();
}

// The slots are disconnected so that filling the cells is not taken for a user edit. Sorting is
// off because a sorted table may move the row as soon as its sort column is set, and the next
// setItem() would then hit a different row. Switching it back on sorts at once, and the selection
// moves along with its row. The slots are connected again after that, and a single signal reports
// the finished row.
void MemoryPanel::appendEntry(double freq, quint32 mode, QString comment)
{
    disconnectTable();
    m_table->setSortingEnabled(false);

    auto* freqItem = new TableFreqItem(formatFreq(freq, true, false) + QStringLiteral(" Hz"));
    freqItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    auto* modeItem = new QTableWidgetItem(memoryModes::modulationName(int(mode)));
    modeItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    auto* commentItem = new QTableWidgetItem(comment);

    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, freqItem);
    m_table->setItem(row, 1, modeItem);
    m_table->setItem(row, 2, commentItem);
    m_table->selectRow(row);

    m_table->setSortingEnabled(true);
    connectTable();
    emit changedListStations();
}

// Columns 0 and 1 send the row to the chosen receiver; a double-click on the comment is left to
// the cell editor. Frequency and mode are parsed back from the cell texts, and a frequency that
// cannot be read sends nothing.
void MemoryPanel::onCellDoubleClicked(int row, int column)
{
    if (column != 0 && column != 1)
        return;
    QTableWidgetItem* freqItem = m_table->item(row, 0);
    QTableWidgetItem* modeItem = m_table->item(row, 1);
    double hz = 0.0;
    if (!freqItem || !readFreqText(freqItem->text(), &hz))
        return;
    const QString mode = modeItem ? modeItem->text() : QString();
    emit sendParams(chosenReceiver(), hz, quint32(memoryModes::modulationFromName(mode)));
}

void MemoryPanel::onCellEntered(int, int)
{
    emit changedListStations();
}

// Sends to receiver 0 whatever the combo says, unlike a double-click. Rows are selected whole and
// one at a time, so the first selected item is enough to find the row.
void MemoryPanel::recallSelected()
{
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    QTableWidgetItem* freqItem = m_table->item(row, 0);
    QTableWidgetItem* modeItem = m_table->item(row, 1);
    double hz = 0.0;
    if (!freqItem || !readFreqText(freqItem->text(), &hz))
        return;
    const QString mode = modeItem ? modeItem->text() : QString();
    emit sendParams(0, hz, quint32(memoryModes::modulationFromName(mode)));
}

// Watches the table and the comment field. In the table, Delete removes the current row and Enter
// acts like a double-click on column 0; both keys are swallowed even without a current row. In the
// comment field, Enter stores the receiver's current state if there is text, otherwise the key
// goes on to the field.
bool MemoryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_table) {
        if (key == Qt::Key_Delete) {
            removeCurrentItem();
            return true;
        }
        if (enter) {
            const int row = m_table->currentRow();
            if (row >= 0)
                onCellDoubleClicked(row, 0);
            return true;
        }
    } else if (watched == m_comment && enter && !m_comment->text().isEmpty()) {
        appendEntry(chosenReceiver(), m_comment->text());
        m_comment->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MemoryPanel::showNewEntryPanel()
{
    // Not zero while the area is open or still moving, so a second click does not restart the
    // opening.
    if (m_newEntryH != 0)
        return;
    m_showAnimation->setStartValue(0);
    m_showAnimation->setEndValue(openHeight());
    m_showAnimation->start();
}

void MemoryPanel::hideNewEntryPanel()
{
    m_hideAnimation->setStartValue(openHeight());
    m_hideAnimation->setEndValue(0);
    m_hideAnimation->start();
}

void MemoryPanel::addNewEntryFromDialog()
{
    if (m_newFreq->text().isEmpty() || m_newComment->text().isEmpty())
        return;
    appendEntry(m_newFreq->text().toDouble(), quint32(memoryModes::modulationFromName(m_newMode->currentText())),
                m_newComment->text());
    m_newFreq->clear();
    m_newComment->clear();
}

void MemoryPanel::cancelNewEntryDialog()
{
    m_newFreq->clear();
    m_newComment->clear();
}

void MemoryPanel::setVfo(double value)
{
    m_padMenu->close();
    // The 'f' format keeps large values out of exponent form: 7100000 becomes "7100000.0", where
    // the default format would give "7.1e+06".
    m_newFreq->setText(QString::number(value, 'f', 1));
}

void MemoryPanel::cornerClick()
{
}

// Each group is one entry, and its name is not used. A missing FREQ reads as -1, which
// usableFreq() rejects; such a group, or one whose FREQ is no number, is skipped and the others
// still load. Rows are added to what the table holds, so a second call would double them.
void MemoryPanel::loadFromFile()
{
    GuardedIni settings(m_filePath);
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        settings.beginGroup(group);
        MemItem item;
        bool ok = false;
        item.freq = settings.value(QStringLiteral("FREQ"), -1).toDouble(&ok);
        if (ok && usableFreq(item.freq)) {
            item.mode = settings.value(QStringLiteral("MODE"), QStringLiteral("NO")).toString();
            item.comment = settings.value(QStringLiteral("COMMENT"), QString()).toString();
            appendEntry(item.freq, quint32(memoryModes::modulationFromName(item.mode)), item.comment);
        }
        // Stands outside the if so that skipped groups are closed too; otherwise the next
        // beginGroup() would nest inside this one.
        settings.endGroup();
    }
}

// Copies the rows, writes them to a staging file, reads that back and then renames it over the old
// file. Until the rename m_filePath is untouched, so after a false result the entries saved
// earlier are still there.
bool MemoryPanel::saveToFile()
{
    struct Entry
    {
        double freq;
        QString mode;
        QString comment;
    };
    std::vector<Entry> entries;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        Entry e{0.0, QString(), QString()};
        if (QTableWidgetItem* item = m_table->item(row, 0))
            readFreqText(item->text(), &e.freq);
        if (QTableWidgetItem* item = m_table->item(row, 1))
            e.mode = item->text();
        if (QTableWidgetItem* item = m_table->item(row, 2))
            e.comment = item->text();
        entries.push_back(e);
    }

    // Shared exit for failures. These branches need no cleanup of the staging file, as
    // QTemporaryFile deletes it when the function is left.
    auto fail = [this](const char* why) {
        qWarning("Memory channels not saved to %s: %s", qPrintable(m_filePath), why);
        return false;
    };

    // The new content goes into a file of its own beside the old one, which it replaces only
    // once it reads back complete: a full disk must not cost the entries already saved.
    QTemporaryFile staging(QFileInfo(m_filePath).absolutePath() + QStringLiteral("/.mem_base.ini.XXXXXX"));
    if (!staging.open())
        return fail("no room for the new file");
    staging.close();
    const QString stagingPath = staging.fileName();
    {
        QSettings out(stagingPath, QSettings::IniFormat);
        for (size_t i = 0; i < entries.size(); ++i) {
            out.beginGroup(QString::number(i));
            out.setValue(QStringLiteral("FREQ"), entries[i].freq);
            out.setValue(QStringLiteral("MODE"), entries[i].mode);
            out.setValue(QStringLiteral("COMMENT"), entries[i].comment);
            out.endGroup();
        }
        // Forces the write now, so that status() can report its errors.
        out.sync();
        if (out.status() != QSettings::NoError)
            return fail("writing failed");
    }

    // Read back under a second name: the settings cache would answer for the first one from
    // memory, and a short write can still report success.
    const QString checkPath = stagingPath + QStringLiteral(".check");
    // A hard link gives the same file a second name without copying data, and it has to be made
    // after the writing. Where the file system has no hard links, saving stops here and the old
    // file stays.
    if (::link(QFile::encodeName(stagingPath).constData(), QFile::encodeName(checkPath).constData()) != 0)
        return fail("the new file cannot be checked");
    bool complete = true;
    {
        QSettings check(checkPath, QSettings::IniFormat);
        // The group count catches missing entries; an empty table gives 0 == 0 and passes.
        complete = check.status() == QSettings::NoError && check.childGroups().size() == int(entries.size());
        for (size_t i = 0; complete && i < entries.size(); ++i) {
            check.beginGroup(QString::number(i));
            complete = check.value(QStringLiteral("FREQ")).toDouble() == entries[i].freq
                       && check.value(QStringLiteral("MODE")).toString() == entries[i].mode
                       && check.value(QStringLiteral("COMMENT")).toString() == entries[i].comment;
            check.endGroup();
        }
    }
    // Removed before the result is looked at, so neither outcome leaves the second name behind.
    QFile::remove(checkPath);
    if (!complete)
        return fail("the new file is incomplete");
    // rename() works within one file system, which is why the staging file lies in the target's
    // folder, and it replaces the old file in one step. The staging name is gone afterwards, so
    // the QTemporaryFile destructor does not touch the new file.
    if (std::rename(QFile::encodeName(stagingPath).constData(), QFile::encodeName(m_filePath).constData()) != 0)
        return fail("the old file cannot be replaced");
    return true;
}
