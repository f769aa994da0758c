/*
 * Puts questions, notices and pickers to the user through one replaceable service. The severity
 * helpers fold into message(), which fills a Message for messageBox(); DialogPromptService answers
 * that with a real box and waits. Notices take a separate path: notice() shows them at once or,
 * while a NoticeHold is in force, stores them until release() shows them through whichever service
 * prompts() then returns. The hold's state is plain globals without a lock, so holds and notices
 * belong on one thread.
 */
#include "PromptService.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QPointer>
#include <QSpacerItem>

#include <atomic>
#include <utility>

namespace vtr {

QMessageBox::StandardButton PromptService::message(QWidget* parent, Kind kind, const QString& title,
                                                   const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    Message box;
    box.kind = kind;
    box.parent = parent;
    box.title = title;
    box.text = text;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    return messageBox(box);
}

QMessageBox::StandardButton PromptService::question(QWidget* parent, const QString& title,
                                                    const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return message(parent, Kind::Question, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton PromptService::information(QWidget* parent, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return message(parent, Kind::Information, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton PromptService::warning(QWidget* parent, const QString& title,
                                                   const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return message(parent, Kind::Warning, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton PromptService::critical(QWidget* parent, const QString& title,
                                                    const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return message(parent, Kind::Critical, title, text, buttons, defaultButton);
}

namespace {

// A notice waiting for the hold to end. The parent is tracked a second time through a QPointer
// because the raw pointer inside 'box' would dangle if the widget were deleted meanwhile;
// release() replaces that raw pointer before the box is used.
struct HeldNotice
{
    PromptService::Message box;
    QPointer<QWidget> parent;
};

bool g_holding = false;
QList<HeldNotice> g_held;

} // namespace

void PromptService::notice(const Message& box)
{
    if (g_holding)
        g_held.append({box, box.parent});
    else
        showNotice(box);
}

// By default a notice is an ordinary message box whose answer is dropped, so a service that
// implements messageBox() receives notices there too.
void PromptService::showNotice(const Message& box)
{
    messageBox(box);
}

// Holds do not nest: a second one discards what the first had collected, and the end of either
// stops the holding.
NoticeHold::NoticeHold()
{
    g_holding = true;
    g_held.clear();
}

// Notices still held here are discarded unseen; release() must run first if they are to be shown.
NoticeHold::~NoticeHold()
{
    g_holding = false;
    g_held.clear();
}

void NoticeHold::release(QWidget* window)
{
    // Cleared before anything is shown, so a notice raised from here on is shown directly instead
    // of joining a list that nobody would release.
    g_holding = false;
    // Emptying the global list first lets the loop run over its own copy, whatever showing a
    // notice sets off.
    const QList<HeldNotice> held = std::exchange(g_held, {});
    for (const HeldNotice& notice : held) {
        PromptService::Message box = notice.box;
        // A parent that was deleted or is hidden by now gives way to 'window'.
        box.parent = notice.parent && notice.parent->isVisible() ? notice.parent.data() : window;
        prompts().showNotice(box);
    }
}

// The style sheet is ignored here, so a service without styling of its own treats this as a plain
// question.
QMessageBox::StandardButton PromptService::styledQuestion(QWidget* parent, const QString& title,
                                                          const QString& text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::StandardButton defaultButton,
                                                          const QString&)
{
    return message(parent, Kind::Question, title, text, buttons, defaultButton);
}

namespace {

QMessageBox::Icon iconOf(PromptService::Kind kind)
{
    switch (kind) {
    case PromptService::Kind::Question:
        return QMessageBox::Question;
    case PromptService::Kind::Information:
        return QMessageBox::Information;
    case PromptService::Kind::Warning:
        return QMessageBox::Warning;
    case PromptService::Kind::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// A message box sizes itself from its layout whenever it is shown or laid out again, so a fixed
// or minimum size set on the box does not hold; a spacer across the layout does.
void keepAtLeast(QMessageBox* box, int width)
{
    // Does nothing when the box has no grid layout or no minimum was asked for (a width of 0 or
    // less).
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid || width <= 0)
        return;
    const QMargins margins = grid->contentsMargins();
    // The margins lie outside the spacer, so they are taken off first: a width of 400 with 10 on
    // either side needs a spacer of 380.
    const int inner = qMax(0, width - margins.left() - margins.right());
    // rowCount() is the index just past the last row, so the spacer gets a row of its own, and
    // spanning every column makes it widen the whole grid.
    grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QMessageBox* buildBox(const PromptService::Message& m)
{
    auto* box = new QMessageBox(m.parent);
    box->setIcon(iconOf(m.kind));
    box->setWindowTitle(m.title);
    box->setText(m.text);
    box->setInformativeText(m.informativeText);
    box->setStandardButtons(m.buttons);
    // With NoButton the choice of default is left to QMessageBox.
    if (m.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(m.defaultButton);
    keepAtLeast(box, m.minimumWidth);
    return box;
}

// Runs a box built on the heap: a parent deleted while the box is open takes the box with it,
// which a box on the stack would not survive.
QMessageBox::StandardButton runBox(QMessageBox* built)
{
    QPointer<QMessageBox> box(built);
    box->exec();
    // The parent took the box with it, so there is no clicked button to read; callers get Cancel
    // even when the box offered no such button.
    if (!box)
        return QMessageBox::Cancel;
    const auto answer = box->standardButton(box->clickedButton());
    // The answer is read before this, and deletion waits for the event loop so that events still
    // under way for the box can finish.
    box->deleteLater();
    return answer;
}

} // namespace

QMessageBox::StandardButton DialogPromptService::messageBox(const Message& m)
{
    return runBox(buildBox(m));
}

// Shows the notice without waiting, unlike messageBox(), so no answer comes back to the caller.
void DialogPromptService::showNotice(const Message& m)
{
    // Without a widgets application (a command-line tool, a parser's fuzz target) there is no
    // screen to tell it on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s", qPrintable(m.text));
        return;
    }
    // The open notices, so that a trouble told again while its notice is still up (a full disk
    // under two recordings) does not pile boxes up.
    static QList<QPointer<QMessageBox>> open;
    // Closed notices have deleted themselves and left null pointers; removing them first also
    // makes the dereference below valid.
    open.removeAll(nullptr);
    // Title and text alone decide what counts as the same notice; a different kind or parent does
    // not open a second box.
    for (const QPointer<QMessageBox>& shown : qAsConst(open))
        if (shown->windowTitle() == m.title && shown->text() == m.text)
            return;
    QMessageBox* box = buildBox(m);
    // No caller waits for this box, so it has to free itself; that is also what clears its entry
    // in 'open'.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    open.append(box);
    box->show();
}

QMessageBox::StandardButton
DialogPromptService::styledQuestion(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    const QString& styleSheet)
{
    // Built without buildBox(), so the box carries no icon and no minimum width, but it runs
    // through runBox() and gives the same Cancel if its parent goes away.
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setText(text);
    box->setStandardButtons(buttons);
    box->setDefaultButton(defaultButton);
    box->setStyleSheet(styleSheet);
    return runBox(box);
}

// 'text' supplies the initial value and receives the answer; on cancel it keeps what it held. It
// may be null, in which case the field starts empty and only the result tells of acceptance.
bool DialogPromptService::getText(QWidget* parent, const QString& title, const QString& label,
                                  QLineEdit::EchoMode echo, QString* text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, echo, text ? *text : QString(), &ok);
    if (ok && text)
        *text = answer;
    return ok;
}

// 'item' is written only on acceptance, and unlike getText() it does not choose the starting
// entry: 'current' does.
bool DialogPromptService::getItem(QWidget* parent, const QString& title, const QString& label,
                                  const QStringList& items, int current, bool editable,
                                  QString* item)
{
    bool ok = false;
    const QString answer = QInputDialog::getItem(parent, title, label, items, current, editable, &ok);
    if (ok && item)
        *item = answer;
    return ok;
}

// A cancelled file or folder dialog returns an empty string, so callers test for that before using
// the path.
QString DialogPromptService::getOpenFileName(QWidget* parent, const QString& caption,
                                             const QString& dir, const QString& filter,
                                             QString* selectedFilter, QFileDialog::Options options)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString DialogPromptService::getSaveFileName(QWidget* parent, const QString& caption,
                                             const QString& dir, const QString& filter,
                                             QString* selectedFilter, QFileDialog::Options options)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString DialogPromptService::getExistingDirectory(QWidget* parent, const QString& caption,
                                                  const QString& dir, QFileDialog::Options options)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir, options);
}

// Cancelling returns an invalid colour, not 'initial'.
QColor DialogPromptService::getColor(const QColor& initial, QWidget* parent, const QString& title,
                                     QColorDialog::ColorDialogOptions options)
{
    return QColorDialog::getColor(initial, parent, title, options);
}

namespace {
std::atomic<PromptService*> installed{nullptr};
}

// The dialogs service is the fallback whenever none is installed. The reference should not be kept
// across a setPromptService() call, as it would still name the earlier service.
PromptService& prompts()
{
    static DialogPromptService dialogs;
    PromptService* service = installed.load(std::memory_order_acquire);
    return service ? *service : dialogs;
}

// Stores the bare pointer without taking ownership, so the service must outlive its installation;
// nullptr brings the dialogs back.
void setPromptService(PromptService* service)
{
    installed.store(service, std::memory_order_release);
}

} // namespace vtr
