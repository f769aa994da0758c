#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QAction;
class QActionGroup;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class QWidgetAction;

// The processing-profile menu of one transmitter window: one checkable entry per profile (the
// newest on top), a name edit with an Add button, and the submenus Update and Remove with one entry
// per profile. It holds no profile data; it turns the operator's choices into signals that carry a
// profile name, and the window keeps its entries in step with the profile store.
class TxGuiProfileControl : public QObject
{
    Q_OBJECT
public:
    explicit TxGuiProfileControl(QObject* parent = nullptr);
    ~TxGuiProfileControl() override;

    // Builds the menu: name row, separator, separator, Update, Remove.
    void init();
    // Adds one unchecked entry per name, in list order.
    void setList(const QStringList& names);
    // Adds one entry and checks it.
    void append(const QString& name);
    // Drops the first entry of that name; nothing when there is none.
    void removeProfile(const QString& name);
    // Checks the entry (every entry) of that name.
    void setCheckedProfile(const QString& name);
    QMenu* menu() const { return m_menu; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void profileChanged(QString name);
    void profileAdded(QString name);
    void profileRemoved(QString name);
    void profileUpdated(QString name);

public slots:
    void onRemove();
    void onUpdate();
    void onSelect();
    void onAdd();

private:
    struct Entry
    {
        QString name;
        QAction* select = nullptr;
        QAction* update = nullptr;
        QAction* remove = nullptr;
    };

    void addEntry(const QString& name, bool checked);

    QMenu* m_menu = nullptr;
    QMenu* m_updateMenu = nullptr;
    QMenu* m_removeMenu = nullptr;
    QWidgetAction* m_widgetAction = nullptr;
    QWidget* m_nameRow = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QPushButton* m_addButton = nullptr;
    QActionGroup* m_group = nullptr;
    QVector<Entry> m_entries;
    QAction* m_anchor = nullptr;
};
