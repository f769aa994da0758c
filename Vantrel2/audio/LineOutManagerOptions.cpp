/*
 * Holds the channel pages in one of two places: directly in the main layout, or as tabs. The pages
 * are tracked by weak pointers in the order they were added, and switching the mode moves them all
 * across.
 */
#include "LineOutManagerOptions.h"

#include <QTabWidget>
#include <QVBoxLayout>

LineOutManagerOptions::LineOutManagerOptions(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LineOutManagerOptions"));
    resize(643, 605);
    setWindowTitle(QStringLiteral("Form"));
    vlMain = new QVBoxLayout(this);
    vlMain->setObjectName(QStringLiteral("vlMain"));
    vlMain->setSpacing(0);
    vlMain->setContentsMargins(0, 0, 0, 0);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setDocumentMode(false);
    tabWidget->setTabBarAutoHide(true);
    tabWidget->setCurrentIndex(-1);
    tabWidget->setHidden(m_singlePage);
    vlMain->addWidget(tabWidget);
}

QList<QWidget*> LineOutManagerOptions::pages() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& page : m_pages)
        if (page)
            out << page.data();
    return out;
}

void LineOutManagerOptions::addPage(QWidget* page, const QString& title)
{
    if (!page || m_pages.contains(page))
        return;
    m_pages << page;
    // The title is dropped in single mode; setSinglePage(false) makes a new one from the page's
    // position.
    if (m_singlePage)
        vlMain->addWidget(page);
    else
        tabWidget->addTab(page, title);
}

void LineOutManagerOptions::removePage(QWidget* page)
{
    if (!page || !m_pages.removeAll(page))
        return;
    const int tab = tabWidget->indexOf(page);
    if (tab >= 0)
        tabWidget->removeTab(tab);
    // The page may be in either place; removing it from a layout that does not hold it has no
    // effect.
    vlMain->removeWidget(page);
    // Without this the widget would still be the parent and delete the page along with itself.
    page->setParent(nullptr);
}

void LineOutManagerOptions::setSinglePage(bool single)
{
    if (single == m_singlePage)
        return;
    m_singlePage = single;
    tabWidget->setHidden(single);
    const QList<QWidget*> all = pages();
    for (int i = 0; i < all.size(); ++i) {
        QWidget* page = all[i];
        if (single) {
            tabWidget->removeTab(tabWidget->indexOf(page));
            vlMain->addWidget(page);
            // A tab widget hides its pages except the current one, so a page moved out of it has
            // to be shown again.
            page->setVisible(true);
        } else {
            vlMain->removeWidget(page);
            tabWidget->addTab(page, tr("Channel ") + QString::number(i + 1));
        }
    }
}
