#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QWidget>

class NumPad;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPropertyAnimation;
class QPushButton;
class QTableWidget;
class QToolButton;

// The memory channels: a table of entries (frequency, mode, comment) that the operator fills
// from a receiver or by hand and recalls into a receiver; kept in the file "mem_base.ini".
class MemoryPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int getNewEntryH READ newEntryHeight WRITE setNewEntryHeight)

public:
    struct MemItem
    {
        QDateTime dateTime;
        QString comment;
        double freq = 0.0;
        QString mode;
    };

    // The program's panel, created on the first call; destroyed with the application object.
    static MemoryPanel* instance();

    // A panel on the memory file at 'filePath' (empty: "mem_base.ini" in the configuration
    // directory), filled from it.
    explicit MemoryPanel(const QString& filePath = QString());

    void loadFromFile();
    // Replaces the file's content with the table's rows in display order. The old file stays as
    // it was when the new content cannot be written completely; false then.
    bool saveToFile();
    void recallSelected();

    QString filePath() const { return m_filePath; }
    QTableWidget* table() const { return m_table; }

    int newEntryHeight() const { return m_newEntryH; }
    void setNewEntryHeight(int height);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Handlers fill in f and m for their own receiver: connect them directly.
    void getParams(quint32 receiver, double& f, quint32& m);
    void sendParams(quint32 receiver, double f, quint32 m);
    void changedListStations();

public slots:
    void save(quint32 receiver);
    void setReceivers(quint32 count);
    void retranslate();

private slots:
    QDateTime addNewItem(quint32 receiver, QString comment = QStringLiteral("Comment"));
    qlonglong addNewItem2(quint32 receiver, QString comment = QStringLiteral("Comment"));
    void removeCurrentItem();
    void editSelected();
    void selectLast(QDateTime);
    void selectEntry(qlonglong freq);
    void appendEntry();
    void appendEntry(quint32 receiver, QString str);
    void appendEntry(double freq, quint32 mode, QString comment);
    void onCellDoubleClicked(int row, int column);
    void onCellEntered(int row, int column);
    void showNewEntryPanel();
    void hideNewEntryPanel();
    void addNewEntryFromDialog();
    void cancelNewEntryDialog();
    void setVfo(double value);
    void cornerClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createObjects();
    void connectTable();
    void disconnectTable();
    quint32 chosenReceiver() const;
    int openHeight() const;

    QString m_filePath;
    int m_newEntryH = 0;
    QPropertyAnimation* m_showAnimation = nullptr;
    QPropertyAnimation* m_hideAnimation = nullptr;
    NumPad* m_numPad = nullptr;
    QMenu* m_padMenu = nullptr;

    QLabel* m_commentLabel = nullptr;
    QLineEdit* m_comment = nullptr;
    QPushButton* m_currentAdd = nullptr;
    QLabel* m_rxLabel = nullptr;
    QComboBox* m_rxCombo = nullptr;
    QTableWidget* m_table = nullptr;
    QWidget* m_newEntry = nullptr;
    QPushButton* m_newAdd = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_edit = nullptr;

    QLabel* m_newTitle = nullptr;
    QPushButton* m_newHide = nullptr;
    QLabel* m_freqLabel = nullptr;
    QLineEdit* m_newFreq = nullptr;
    QToolButton* m_padButton = nullptr;
    QLabel* m_modeLabel = nullptr;
    QComboBox* m_newMode = nullptr;
    QLabel* m_newCommentLabel = nullptr;
    QLineEdit* m_newComment = nullptr;
    QPushButton* m_newAccept = nullptr;
    QPushButton* m_newCancel = nullptr;
    QLabel* m_warning = nullptr;
};

Q_DECLARE_METATYPE(MemoryPanel::MemItem)
