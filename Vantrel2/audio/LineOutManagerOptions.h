#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QTabWidget;
class QVBoxLayout;

// Shows the line-out channels' pages: one page directly, several as tabs.
class LineOutManagerOptions : public QWidget
{
    Q_OBJECT

public:
    explicit LineOutManagerOptions(QWidget* parent = nullptr);

    void addPage(QWidget* page, const QString& title);
    // Takes the page out of the widget; it is the caller's then.
    void removePage(QWidget* page);
    void setSinglePage(bool single);
    bool singlePage() const { return m_singlePage; }
    QList<QWidget*> pages() const;

    QVBoxLayout* vlMain;
    QTabWidget* tabWidget;

private:
    bool m_singlePage = true;
    QList<QPointer<QWidget>> m_pages;
};
