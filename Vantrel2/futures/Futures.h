#pragma once

#include <QList>
#include <QProcess>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QSignalMapper;

// The options page of up to ten external programs started with the program: per row the
// executable, its arguments and whether it is launched. GUI thread only.
class Futures : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRows = 10;

    explicit Futures(QWidget *parent = nullptr);
    ~Futures() override;

    // Builds the page; the constructor calls it, a second call does nothing.
    void initGui();
    void retranslate();

    void writeSettings(QSettings *settings);
    void readSettings(QSettings *settings);
    void writeProfile(QSettings *settings);
    void readProfile(QSettings *settings);

    // Terminates every row's program, killing what has not finished within the stop wait.
    void terminateAll();

    // How long a terminated program may take to finish before it is killed.
    int stopWaitMs() const { return m_stopWaitMs; }
    void setStopWaitMs(int ms) { m_stopWaitMs = ms; }

    // Arguments as stored: UTF-8, or Latin-1 for what older versions wrote.
    static QByteArray encodeArguments(const QString &text);
    static QString decodeArguments(const QVariant &stored);

    QGridLayout *layoutMain = nullptr;
    QLabel *labelTitle = nullptr;
    QSignalMapper *signalMapper = nullptr;
    QList<QProcess *> processes;
    QList<QPushButton *> pathButtons;
    QList<QCheckBox *> enableBoxes;
    QList<QLabel *> pathLabels;
    QList<QLineEdit *> argumentFields;
    QList<QLabel *> argumentCaptions;
    QList<QPushButton *> closeButtons;

public slots:
    void closeApp();
    void onError(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onReadyReadStandardError();
    void onReadyReadStandardOutput();
    void onStarted();
    void onStateChanged(QProcess::ProcessState state);
    void openProcessPath(int row);
    void startProcess(bool on);

private:
    void write(QSettings *settings, const QString &group);
    void stopProcess(int row);
    void uncheckQuietly(int row);
    void setRowTexts();

    int m_stopWaitMs = 2000;
    QVector<bool> m_stopping; // errors of a program we stop ourselves are no failures
    QVector<bool> m_told;     // the operator heard of this start's failure
};
