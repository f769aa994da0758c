/*
 * Turns one found radio into a row of rich text and hands that radio on when its button is
 * clicked: setTransceiver keeps a copy and builds the label from formatted pieces, and use emits
 * the copy.
 */
#include "SearchDialogItem.h"

SearchDialogItem::SearchDialogItem(QWidget *parent)
    : QWidget(parent)
{
    ui.setupUi(this);
}

SearchDialogItem::~SearchDialogItem() = default;

QString SearchDialogItem::formatted(const QString &text, const QColor &color, int pointSize, bool bold, bool lineBreak)
{
    // The text is inserted unescaped, so callers can pass HTML entities for spacing.
    QString out = QLatin1String("<html><span style=\" font-size:") + QString::number(pointSize) + QLatin1String("pt; ");
    if (bold)
        out += QLatin1String("font-weight:600; ");
    out += QLatin1String("color:rgb( ") + QString::number(color.red()) + QLatin1Char(',')
           + QString::number(color.green()) + QLatin1Char(',') + QString::number(color.blue())
           + QLatin1String(");\">") + text;
    if (lineBreak)
        out += QLatin1String("<br/>");
    return out + QLatin1String("</span></html>");
}

void SearchDialogItem::setTransceiver(const TransceiverMarlet2 &trx)
{
    m_transceiver = trx;
    const QColor white(255, 255, 255);
    const QColor grey(200, 200, 200);
    ui.lbText->setText(
        formatted(trx.name + QLatin1String("&nbsp;&nbsp;SN:&nbsp;") + trx.serial, white, 10, true, true)
        + formatted(QLatin1String("Address:") + trx.address.toString() + QLatin1String("   "), grey, 8, false, false)
        + formatted(QLatin1String("&nbsp;&nbsp;Port:") + QString::number(trx.port), grey, 8, false, false));
    // A row filled a second time keeps a single connection; without the unique flag each further
    // call would add one emission per click.
    connect(ui.pbUse, &QPushButton::clicked, this, &SearchDialogItem::use, Qt::UniqueConnection);
}

void SearchDialogItem::use()
{
    emit transceiver(m_transceiver);
}
