/*
 * Connects the widgets of a form to signals for the outside, and takes values and log text back
 * through slots. Each timing spin box has its own signal, which carries the new value as an
 * unsigned number. The absolute setters go through the same spin boxes, so a value set from code
 * is signalled just like one typed in. The relative speed steps avoid that by taking down the
 * stored speed connection around the change.
 */
#include "RpxSettings.h"

#include "ui_RpxSettings.h"

#include <QTextBlock>
#include <QTextCursor>

RpxSettings::RpxSettings(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::RpxSettings)
{
    // Creates the widgets, so it must run before anything else touches a member of m_ui.
    m_ui->setupUi(this);
    m_ui->pbClear->hide();
    m_ui->tbLog->hide();
    m_ui->tbLog->document()->setMaximumBlockCount(logLines);

    // The port, its label and the remote box are locked while the switch is on. They change before
    // the signal goes out, so its receivers already find the form in its new state.
    connect(m_ui->chbEnable, &QCheckBox::toggled, this, [this](bool ticked) {
        m_ui->sbPort->setEnabled(!ticked);
        m_ui->label->setEnabled(!ticked);
        m_ui->chbRemote->setEnabled(!ticked);
        if (ticked)
            emit opened();
        else
            emit closed();
    });
    connect(m_ui->chbLog, &QCheckBox::toggled, this, [this](bool ticked) {
        m_ui->tbLog->setVisible(ticked);
        m_ui->pbClear->setVisible(ticked);
    });
    connect(m_ui->pbClear, &QPushButton::clicked, m_ui->tbLog, &QTextBrowser::clear);
    connect(m_ui->sbPort, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit portChanged(ushort(value)); });
    connectSpeed();
    connect(m_ui->sbCwDotLength, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit macrosDotLengthChanged(uint(value)); });
    connect(m_ui->sbCwDashLength, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit macrosDashLengthChanged(uint(value)); });
    connect(m_ui->sbCwDashDotPause, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit macrosDashDotPauseLengthChanged(uint(value)); });
    connect(m_ui->sbCwPause, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit macrosPauseLengthChanged(uint(value)); });
    connect(m_ui->sbCwDelayBefore, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { emit macrosDelayBeforeChanged(uint(value)); });
}

RpxSettings::~RpxSettings()
{
    // Frees only the struct of pointers; the widgets are children of this one and go with it.
    delete m_ui;
}

void RpxSettings::connectSpeed()
{
    m_speedConnection = connect(m_ui->sbCwWpm, qOverload<int>(&QSpinBox::valueChanged), this,
                                [this](int value) { emit macrosSpeedChanged(uint(value)); });
}

void RpxSettings::addLog(QString text)
{
    if (!m_ui->chbLog->isChecked())
        return;
    // Plain text: a client's markup is shown, never interpreted.
    QTextCursor cursor(m_ui->tbLog->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already holds one block, so the first text fills that instead of leaving a
    // blank line on top.
    if (!m_ui->tbLog->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
}

void RpxSettings::setMacrosSpeed(uint wpm)
{
    // The clamp keeps a number above INT_MAX from turning negative; the spin box then applies its
    // own range and signals only a real change.
    m_ui->sbCwWpm->setValue(int(qMin<uint>(wpm, INT_MAX)));
}

void RpxSettings::setMacrosDotLength(uint procent)
{
    m_ui->sbCwDotLength->setValue(int(qMin<uint>(procent, INT_MAX)));
}

void RpxSettings::setMacrosDashLength(uint procent)
{
    m_ui->sbCwDashLength->setValue(int(qMin<uint>(procent, INT_MAX)));
}

void RpxSettings::setMacrosDashDotPauseLength(uint procent)
{
    m_ui->sbCwDashDotPause->setValue(int(qMin<uint>(procent, INT_MAX)));
}

void RpxSettings::setMacrosPauseLength(uint procent)
{
    m_ui->sbCwPause->setValue(int(qMin<uint>(procent, INT_MAX)));
}

void RpxSettings::setMacrosDelayBefore(uint ms)
{
    m_ui->sbCwDelayBefore->setValue(int(qMin<uint>(ms, INT_MAX)));
}

void RpxSettings::showSpeedSilently(int value)
{
    // Only this one connection is dropped, so other listeners of the spin box still hear the
    // change. connectSpeed() must follow, or later edits by the user would no longer be signalled.
    disconnect(m_speedConnection);
    m_ui->sbCwWpm->setValue(value);
    connectSpeed();
}

void RpxSettings::setMacrosSpeedUp(uint wpm)
{
    // The step is capped at 1000 before the conversion, which keeps the sum small: 30 with a step
    // of 5 shows 35.
    showSpeedSilently(m_ui->sbCwWpm->value() + int(qMin<uint>(wpm, 1000)));
}

void RpxSettings::setMacrosSpeedDown(uint wpm)
{
    showSpeedSilently(m_ui->sbCwWpm->value() - int(qMin<uint>(wpm, 1000)));
}
