// The options dialog's group of the settings file: whatever it holds, every list of the display
// page keeps a current item in range, the FFT-size memory and the style stay inside their lists,
// the colours are valid, and the power-meter mode matches its list.
#include "ControlFft.h"
#include "FuzzEnv.h"
#include "PanoramaOptions.h"
#include "PanoramaOptionsForm.h"
#include "PowerMeterProc.h"
#include "PromptService.h"
#include "ColorWgt.h"
#include "vtrCommand.h"
#include "vtrOptions.h"

#include <QComboBox>

namespace {

// Every question is cancelled: a dialog would stop the run.
class Cancelling : public vtr::PromptService
{
public:
    QMessageBox::StandardButton messageBox(const Message&) override { return QMessageBox::Cancel; }
    bool getText(QWidget*, const QString&, const QString&, QLineEdit::EchoMode, QString*) override
    {
        return false;
    }
    bool getItem(QWidget*, const QString&, const QString&, const QStringList&, int, bool,
                 QString*) override
    {
        return false;
    }
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return {};
    }
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*,
                            QFileDialog::Options) override
    {
        return {};
    }
    QString getExistingDirectory(QWidget*, const QString&, const QString&,
                                 QFileDialog::Options) override
    {
        return {};
    }
    QColor getColor(const QColor&, QWidget*, const QString&, QColorDialog::ColorDialogOptions) override
    {
        return {};
    }
};

Cancelling g_prompts;

void checkInRange(const QComboBox* box, bool mayBeEmpty = false)
{
    if (mayBeEmpty && box->count() == 0)
        return;
    FUZZ_CHECK(box->currentIndex() >= 0 && box->currentIndex() < box->count());
}

void check(const vtrOptions& dialog)
{
    const Ui_PanoramaOptions* ui = dialog.panoramaOptions->ui;
    for (const QComboBox* box :
         {ui->cbAveragingType, ui->cbPowerMeterType, ui->cbSpectrRenderMode, ui->cbWfRenderMode,
          ui->cbWfRDrawMode, ui->cbWfCustomColor, ui->cbBackgroundType, ui->cbBackgroundImage,
          ui->cbSkins, ui->cbFftSize, ui->cbAmateurRegion})
        checkInRange(box);
    checkInRange(ui->cbLanguage, true);
    const ControlFft* fft = dialog.fftControl();
    const int sizes = ui->cbFftSize->count();
    FUZZ_CHECK(fft->highIndex >= 0 && fft->highIndex < sizes);
    FUZZ_CHECK(fft->lowIndex >= 0 && fft->lowIndex < sizes);
    FUZZ_CHECK(dialog.currentStyleIndex() >= 0 && dialog.currentStyleIndex() < ui->cbSkins->count());
    FUZZ_CHECK(PowerMeterProc::instance()->peakMode == (ui->cbPowerMeterType->currentIndex() == 0));
    const PanoramaOptions* page = dialog.panoramaOptions;
    for (const ColorWgt* swatch :
         {page->colorLine, page->colorFill, page->colorGradientTop, page->colorGradientBottom,
          page->colorGrid, page->colorWfMonohrome, page->colorBackgroundSolid,
          page->colorBackgroundGradientTop, page->colorBackgroundGradientBottom, page->colorFilterA,
          page->colorFilterABand, page->colorFilterARit, page->colorFilterATx,
          page->colorFilterATxBand, page->colorFilterB, page->colorFilterBBand})
        FUZZ_CHECK(swatch->color().isValid());
}

void readInput(vtrOptions& dialog, const QString& path, const QByteArray& input)
{
    vtr::fuzz::writeFile(path, input);
    vtr::fuzz::IniInput file(path);
    dialog.readSettings(file.settings());
}

// One dialog for the run, as the program has: building it took almost all of an input's time.
// After each input it reads an empty file, which restores every default (a control whose value
// is refused goes back to its last accepted one, which would otherwise come from an earlier
// input), and what the input made is freed within it, as libFuzzer's leak check wants; the steps
// readSettings defers are dropped, as they were when the dialog was deleted after the input.
vtrCommand* g_command = nullptr;
vtrOptions* g_dialog = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vtr::fuzz::init(argc, argv, vtr::fuzz::App::Widgets);
    vtr::setPromptService(&g_prompts);
    g_command = new vtrCommand;
    g_dialog = new vtrOptions(g_command, false);
    readInput(*g_dialog, vtr::fuzz::root() + "/options.ini", QByteArray());
    vtr::fuzz::endInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = vtr::fuzz::root() + "/options.ini";
    const QByteArray input = vtr::fuzz::bytes(data, size);
    readInput(*g_dialog, path, input);
    check(*g_dialog);
    if (vtr::fuzz::checkReuse()) {
        // Two dialogs cannot live at once (they share one FFT control): the kept one goes, and
        // the one built for this input is kept for the next.
        const vtr::fuzz::ObjectState kept = vtr::fuzz::stateOf(g_dialog);
        delete g_dialog;
        g_dialog = new vtrOptions(g_command, false);
        readInput(*g_dialog, path, input);
        vtr::fuzz::expectSameState(kept, vtr::fuzz::stateOf(g_dialog));
    }
    readInput(*g_dialog, path, QByteArray());
    vtr::fuzz::endInput();
    return 0;
}
