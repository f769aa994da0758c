#include "PromptService.h"

#include <QInputDialog>

#include <atomic>

namespace vtr {

QMessageBox::StandardButton PromptService::question(QWidget* parent, const QString& title,
                                                    const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return message(parent, Kind::Question, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton PromptService::styledQuestion(QWidget* parent, const QString& title,
                                                          const QString& text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::StandardButton defaultButton,
                                                          const QString&)
{
    return message(parent, Kind::Question, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton PromptService::information(QWidget* parent, const QString& title,
                                                       const QString& text)
{
    return message(parent, Kind::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton PromptService::warning(QWidget* parent, const QString& title,
                                                   const QString& text)
{
    return message(parent, Kind::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton PromptService::critical(QWidget* parent, const QString& title,
                                                    const QString& text)
{
    return message(parent, Kind::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton DialogPromptService::message(QWidget* parent, Kind kind,
                                                         const QString& title, const QString& text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton)
{
    switch (kind) {
    case Kind::Question:
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    case Kind::Information:
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    case Kind::Warning:
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    case Kind::Critical:
        return QMessageBox::critical(parent, title, text, buttons, defaultButton);
    }
    return QMessageBox::NoButton;
}

bool DialogPromptService::getText(QWidget* parent, const QString& title, const QString& label,
                                  QLineEdit::EchoMode echo, QString* text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, echo, text ? *text : QString(), &ok);
    if (ok && text)
        *text = answer;
    return ok;
}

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

QMessageBox::StandardButton
DialogPromptService::styledQuestion(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton,
                                    const QString& styleSheet)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(title);
    box->setText(text);
    box->setStandardButtons(buttons);
    box->setDefaultButton(defaultButton);
    box->setStyleSheet(styleSheet);
    const auto answer = QMessageBox::StandardButton(box->exec());
    box->deleteLater();
    return answer;
}

namespace {
std::atomic<PromptService*> installed{nullptr};
}

PromptService& prompts()
{
    static DialogPromptService dialogs;
    PromptService* service = installed.load(std::memory_order_acquire);
    return service ? *service : dialogs;
}

void setPromptService(PromptService* service)
{
    installed.store(service, std::memory_order_release);
}

} // namespace vtr
