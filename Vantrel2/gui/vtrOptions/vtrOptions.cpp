#include "vtrOptions.h"

#include "AmateurRegion.h"
#include "CheckedConnect.h"
#include "ColorRampEdit.h"
#include "ColorWgt.h"
#include "ControlFft.h"
#include "FontManager.h"
#include "ManagerLanguages.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PowerMeterProc.h"
#include "PromptService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct PageEntry
{
    const char* icon;
    const char* text;
};

// Icon resource paths are kept exactly as the program's resources name them.
const PageEntry PageTable[vtrOptions::PageCount] = {
    {":/resource/Options/device.png", "Device"},
    {":/resource/Options/sound card.png", "Sound card"},
    {"://resource/Options/vac.png", "VAC"},
    {":/resource/Options/display.png", "Display"},
    {":/resource/Options/CAT.png", "CAT"},
    {":/resource/Options/panel.png", "Panel"},
    {":/resource/Options/futures.png", "Features"},
    {":/resource/Options/Manager.png", "KorvaneSync"},
    {"://resource/Options/Skimmer.png", "CW Skimmer"},
    {"://resource/Options/KeySequence.png", "Shortcuts"},
    {"://resource/Options/IqRecorder.png", "IQ Recorder"},
    {"://resource/Options/Spots.PNG", "Spot settings"},
    {"://resource/Options/network.png", "RPX"},
    {"://resource/Options/Stand.png", QT_TRANSLATE_NOOP("vtrOptions", "Stend")},
};

} // namespace

// The page icons live in this static library: register them before the first use (outside any
// namespace, as the resource macro asks).
static void initOptionsResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(options);
        return true;
    }();
    (void)done;
}

vtrOptions::vtrOptions(vtrCommand* cmd, bool admin)
    : QWidget(nullptr), command(cmd), adminMode(admin)
{
    setObjectName(QStringLiteral("vtrOptions"));
    resize(1000, 550);
    qApp->setProperty(AppProperty, QVariant::fromValue(qulonglong(quintptr(this))));

    setFont(FontManager::instance()->fitFontHeight(font()));
    initGui();

    controlFft = ControlFft::instance();
    controlFft->setParent(this);
    controlFft->setOptions(this);

    CHECKED_CONNECT(panoramaOptions->ui->chbDisplay4K, &QCheckBox::toggled, this,
                    [this](bool on) { setMinimumWidth(on ? MinimumWidth4K : MinimumWidth); });
    setMinimumWidth(MinimumWidth);
}

vtrOptions::~vtrOptions()
{
    // Readers of the property take an absent one as no dialog.
    if (qApp && qApp->property(AppProperty).toULongLong() == qulonglong(quintptr(this)))
        qApp->setProperty(AppProperty, QVariant());
    delete controlFft;
}

void vtrOptions::initGui()
{
    initOptionsResources();
    setWindowTitle(tr("Options"));

    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("Options::ListWidget"));
    listWidget->setLineWidth(1);
    listWidget->setTabKeyNavigation(true);
    listWidget->setDragEnabled(false);
    listWidget->setDragDropOverwriteMode(false);
    listWidget->setAlternatingRowColors(false);
    listWidget->setMovement(QListView::Static);
    listWidget->setFlow(QListView::LeftToRight);
    listWidget->setProperty("isWrapping", true);
    listWidget->setResizeMode(QListView::Adjust);
    listWidget->setSpacing(5);
    listWidget->setViewMode(QListView::IconMode);
    listWidget->setUniformItemSizes(false);
    listWidget->setSortingEnabled(false);

    panoramaOptions = new PanoramaOptions(command, nullptr);

    ManagerLanguages* languages = ManagerLanguages::instance();
    const QList<QLocale::Language> codes = languages->languages();
    QComboBox* languageBox = panoramaOptions->ui->cbLanguage;
    if (!codes.isEmpty())
        languageBox->clear();
    for (QLocale::Language code : codes) {
        QString name = QLocale(code).nativeLanguageName();
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        name += QStringLiteral(" (") + QLocale::languageToString(code) + QStringLiteral(")");
        languageBox->addItem(name, int(code));
    }
    setCurrentLanguage();

    for (int i = 0; i < PageCount; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("vtrOptions::pW%1").arg(i));
        auto* layout = new QHBoxLayout(page);
        layout->setObjectName(QStringLiteral("vtrOptions::pL%1").arg(i));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        QListWidgetItem* item = nullptr;
        const QIcon icon(QString::fromLatin1(PageTable[i].icon));
        if (i == PageStand) {
            if (adminMode)
                item = new QListWidgetItem(icon, tr(PageTable[i].text), listWidget);
        } else {
            item = new QListWidgetItem(icon, QString::fromLatin1(PageTable[i].text), listWidget);
        }
        if (i == PageDisplay)
            layout->addWidget(panoramaOptions);

        layouts.append(layout);
        pages.append(page);
        items.append(item);
    }

    stackWidget = new QStackedWidget(this);
    stackWidget->setObjectName(QStringLiteral("Options::StackWidget"));
    for (QWidget* page : qAsConst(pages))
        stackWidget->addWidget(page);
    listWidget->setCurrentRow(0);

    buttonDefault = new QPushButton(tr(" Global Default "), this);
    buttonDefault->setObjectName(QStringLiteral("Options::ButtonDefault"));
    buttonCancel = new QPushButton(tr("Cancel"), this);
    buttonCancel->setObjectName(QStringLiteral("Options::ButtonCancel"));
    buttonCancel->setEnabled(false);
    buttonCancel->hide();
    buttonApply = new QPushButton(tr("Apply"), this);
    buttonApply->setObjectName(QStringLiteral("Options::ButtonApply"));
    buttonOk = new QPushButton(tr("OK"), this);
    buttonOk->setObjectName(QStringLiteral("Options::ButtonOk"));

    layoutMain = new QVBoxLayout;
    layoutMain->setObjectName(QStringLiteral("Options::LayoutMain"));
    layoutMain->setSpacing(2);
    layoutMain->setContentsMargins(2, 2, 2, 2);
    layoutButton = new QHBoxLayout;
    layoutButton->setObjectName(QStringLiteral("Options::LayoutButton"));
    layoutButton->setSpacing(5);
    layoutButton->setContentsMargins(5, 5, 5, 5);
    layoutButton->addSpacerItem(
        new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Maximum));
    layoutButton->addWidget(buttonDefault);
    layoutButton->addSpacing(20);
    layoutButton->addWidget(buttonCancel);
    layoutButton->addWidget(buttonApply);
    layoutButton->addWidget(buttonOk);
    layoutMain->addWidget(listWidget);
    layoutMain->addWidget(stackWidget);
    layoutMain->addLayout(layoutButton);
    setLayout(layoutMain);

    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    CHECKED_CONNECT(listWidget, SIGNAL(currentRowChanged(int)), stackWidget,
                    SLOT(setCurrentIndex(int)));
    CHECKED_CONNECT(buttonCancel, SIGNAL(clicked()), this, SLOT(hide()));
    CHECKED_CONNECT(buttonOk, SIGNAL(clicked()), this, SLOT(hide()));
    CHECKED_CONNECT(buttonOk, SIGNAL(clicked()), this, SIGNAL(applyOpt()));
    CHECKED_CONNECT(buttonApply, SIGNAL(clicked()), this, SIGNAL(applyOpt()));
    CHECKED_CONNECT(buttonDefault, SIGNAL(clicked()), this, SLOT(changedDefault()));
    CHECKED_CONNECT(panoramaOptions, SIGNAL(titleText(QString)), this, SIGNAL(titleText(QString)));
    CHECKED_CONNECT(ui->cbPowerMeterType, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(onPowerMode(int)));
    CHECKED_CONNECT(languages, SIGNAL(retranslate()), this, SLOT(retranslate()));
    CHECKED_CONNECT(ui->cbLanguage, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(onLanguageChanged(int)));
    CHECKED_CONNECT(panoramaOptions, SIGNAL(disconnectSinghals()), this,
                    SLOT(onDisconnectSignals()));
    CHECKED_CONNECT(panoramaOptions, SIGNAL(connectSignals()), this, SLOT(onConnectSignals()));

    onPowerMode(ui->cbPowerMeterType->currentIndex());
}

void vtrOptions::setManager(DeviceManagerAbstract* deviceManager)
{
    manager = deviceManager;
    panoramaOptions->setManager(deviceManager);
}

void vtrOptions::retranslate()
{
    setWindowTitle(tr("Options"));
    buttonDefault->setText(tr("Default"));
    buttonCancel->setText(tr("Cancel"));
    buttonApply->setText(tr("Apply"));
    buttonOk->setText(tr("OK"));
    panoramaOptions->retranslate();
}

void vtrOptions::onLanguageChanged(int index)
{
    const QVariant code = panoramaOptions->ui->cbLanguage->itemData(index, Qt::UserRole);
    if (!code.isValid())
        return;
    ManagerLanguages::instance()->setLanguage(code.toInt());
}

void vtrOptions::setCurrentLanguage()
{
    QComboBox* box = panoramaOptions->ui->cbLanguage;
    const int index = box->findData(int(ManagerLanguages::instance()->currentLanguage()));
    if (index >= 0)
        box->setCurrentIndex(index);
}

void vtrOptions::updateStyle()
{
    panoramaOptions->ui->cbSkins->setCurrentIndex(styleIndex);
}

void vtrOptions::updateTitleText()
{
    emit titleText(panoramaOptions->ui->leWindowTitle->text());
}

void vtrOptions::changedDefault()
{
    const QMessageBox::StandardButton answer = vtr::prompts().warning(
        nullptr, tr("Vantrel2"), tr("Do you really want to set ALL the settings by default?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        emit defaultOptions();
}

void vtrOptions::onPowerMode(int index)
{
    PowerMeterProc::instance()->peakMode = index == 0;
}

void vtrOptions::onDisconnectSignals()
{
    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    disconnect(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)), panoramaOptions,
               SLOT(changedAmateurRegion(int)));
    disconnect(ui->cbPowerMeterType, SIGNAL(currentIndexChanged(int)), this, SLOT(onPowerMode(int)));
    disconnect(ui->cbLanguage, SIGNAL(currentIndexChanged(int)), this,
               SLOT(onLanguageChanged(int)));
}

void vtrOptions::onConnectSignals()
{
    // Each link exists once, however often the page asks.
    onDisconnectSignals();
    Ui_PanoramaOptions* ui = panoramaOptions->ui;
    CHECKED_CONNECT(ui->cbAmateurRegion, SIGNAL(currentIndexChanged(int)), panoramaOptions,
                    SLOT(changedAmateurRegion(int)));
    CHECKED_CONNECT(ui->cbPowerMeterType, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(onPowerMode(int)));
    CHECKED_CONNECT(ui->cbLanguage, SIGNAL(currentIndexChanged(int)), this,
                    SLOT(onLanguageChanged(int)));
}

void vtrOptions::onEnable4K()
{
    panoramaOptions->ui->chbDisplay4K->setChecked(true);
}

void vtrOptions::writeSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("Options"));
    settings->beginGroup(QStringLiteral("Panorama"));
    controlFft->writeSettings(settings);
    settings->endGroup();
    settings->endGroup();
}

void vtrOptions::readSettings(QSettings* settings)
{
    settings->beginGroup(QStringLiteral("Options"));
    settings->beginGroup(QStringLiteral("Panorama"));
    controlFft->readSettings(settings);
    settings->endGroup();
    settings->endGroup();
    connectBandPlan();
}

void vtrOptions::connectBandPlan()
{
}
