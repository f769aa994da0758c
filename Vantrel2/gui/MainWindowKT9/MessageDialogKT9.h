#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// The message popup of the KT9-style window: one label, centred over its owner, hidden by a
// single-shot timer of its own interval.
class MessageDialogKT9 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int defaultHideMs = 2000;

    explicit MessageDialogKT9(QWidget* owner);

    void setHideInterval(int ms) { m_hide.setInterval(ms); }
    int hideInterval() const { return m_hide.interval(); }
    QString text() const;
    bool hidePending() const { return m_hide.isActive(); }

public slots:
    void showMessage(const QString& text);

private:
    QWidget* m_owner;
    QLabel* m_label;
    QTimer m_hide;
};
