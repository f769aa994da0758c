/*
 * Fills a dialog built from a ui form with the program's name and version and opens web pages in
 * the system's browser. The constructor registers the resources before setupUi() and then connects
 * the two link buttons; the download button goes through downloadUrl(), which picks the page by
 * locale.
 */
#include "About.h"

#include "CheckedConnect.h"

#include <QDesktopServices>
#include <QMessageBox>

#include <mutex>

// Resources of a static library are registered by hand, from the global namespace.
static void registerResources()
{
    Q_INIT_RESOURCE(about);
}

namespace {

const char kVersion[] = "1.3.1 Update 11";
const char kProduct[] = "Vantrel2";

void initAboutResources()
{
    static std::once_flag once;
    std::call_once(once, registerResources);
}

} // namespace

About::About(QWidget* parent) : QDialog(parent)
{
    initAboutResources();
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("About") + QLatin1Char(' ') + QLatin1String(kProduct));
    labelVersion->setText(tr("Version:") + QLatin1Char(' ') + QLatin1String(kVersion));
    pushButton->setText(QLatin1String(AboutLinks::site));

    CHECKED_CONNECT(pushButton, SIGNAL(clicked()), this, SLOT(openOffSite()));
    CHECKED_CONNECT(pushButton_2, SIGNAL(clicked()), this, SLOT(openDownload()));
    pbAboutQt->hide();
}

void About::retranslate()
{
    setWindowTitle(tr("About") + QLatin1Char(' ') + QLatin1String(kProduct));
    labelVersion->setText(tr("Version: ") + QLatin1Char(' ') + QLatin1String(kVersion));
}

QUrl About::downloadUrl(const QLocale& locale)
{
    // Either match is enough: Russian set for Kazakhstan and Tatar set for Russia both get the
    // Russian page, English for the US gets the English one.
    const bool russian = locale.language() == QLocale::Russian || locale.country() == QLocale::Russia;
    return QUrl(QLatin1String(russian ? AboutLinks::downloadRussian : AboutLinks::downloadEnglish));
}

void About::openDownload(const QLocale& locale)
{
    QDesktopServices::openUrl(downloadUrl(locale));
}

void About::openOffSite()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(AboutLinks::site)));
}

void About::openDownload()
{
    // Goes by the operating system's locale, not by a language chosen inside the program.
    openDownload(QLocale::system());
}

void About::onAboutQt()
{
    QMessageBox::aboutQt(this, QString());
}
