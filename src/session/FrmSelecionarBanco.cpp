/*
 * A small fixed-size dialog for choosing one database entry. Callers add TDatabaseInfo entries
 * with adicionarBanco, run the dialog with executar and read the choice with bancoEscolhido. Each
 * combo item holds only the entry's address, so the entries must stay alive while the dialog is
 * used. A process-wide hook set by setExecHook can replace the modal run and return its result
 * without showing the window.
 */
#include "session/FrmSelecionarBanco.h"

#include "session/CompanyInfo.h"
#include "ui_FrmSelecionarBanco.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {
// A function-local static shared by every instance; it stays empty until setExecHook assigns it.
TfrmSelecionarBanco::ExecHook &execHook()
{
    static TfrmSelecionarBanco::ExecHook hook;
    return hook;
}
} // namespace

TfrmSelecionarBanco::TfrmSelecionarBanco(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), ui(new Ui::TfrmSelecionarBanco)
{
    ui->setupUi(this);
    setFixedSize(297, 177);
    // The logo is drawn after setupUi, so the label's size is already known.
    ui->imgLogo->setPixmap(desenharLogo(ui->imgLogo->size()));
    connect(ui->btnEntrar, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSelecionarBanco::~TfrmSelecionarBanco() = default;

void TfrmSelecionarBanco::adicionarBanco(const TDatabaseInfo *entry)
{
    // The entry is stored as an untyped pointer that the dialog does not own, and it is cast back
    // in bancoEscolhido.
    ui->cbSelecionarEmpresa->addItem(entry->Description, QVariant::fromValue(static_cast<const void *>(entry)));
    // The first entry added becomes the selection, so a choice exists as soon as one entry is
    // present.
    if (ui->cbSelecionarEmpresa->count() == 1)
        ui->cbSelecionarEmpresa->setCurrentIndex(0);
}

const TDatabaseInfo *TfrmSelecionarBanco::bancoEscolhido() const
{
    const QVariant data = ui->cbSelecionarEmpresa->currentData();
    // With no entries there is no current data, and the result is nullptr.
    return data.isValid() ? static_cast<const TDatabaseInfo *>(data.value<const void *>()) : nullptr;
}

int TfrmSelecionarBanco::executar()
{
    // When a hook is set it receives the dialog and its return value replaces exec; the window is
    // neither moved nor shown.
    if (execHook())
        return execHook()(*this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

void TfrmSelecionarBanco::setExecHook(ExecHook hook) { execHook() = std::move(hook); }

QPixmap TfrmSelecionarBanco::desenharLogo(const QSize &size)
{
    // The suite's mark: a dark blue band with the product name on it.
    QPixmap logo(size);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    // The band is inset by 1 pixel on each side so the antialiased rounded edge stays inside the
    // pixmap.
    const QRectF band = QRectF(logo.rect()).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(band.topLeft(), band.bottomRight());
    gradient.setColorAt(0, QColor(0x0B, 0x3D, 0x91));
    gradient.setColorAt(1, QColor(0x1E, 0x88, 0xE5));
    QPainterPath path;
    path.addRoundedRect(band, 8, 8);
    painter.fillPath(path, gradient);

    QFont font = painter.font();
    font.setBold(true);
    // Font sizes scale with the band height and have floors: a 60-pixel band gives a 33-pixel
    // title and a 12-pixel subtitle.
    font.setPixelSize(qMax(8, int(band.height() * 0.55)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band.adjusted(12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ZPX"));
    font.setBold(false);
    font.setPixelSize(qMax(6, int(band.height() * 0.2)));
    painter.setFont(font);
    painter.setPen(QColor(0xE3, 0xF2, 0xFD));
    // The subtitle sits at the bottom-right, inset 12 pixels from the right and 8 from the bottom.
    painter.drawText(band.adjusted(0, 0, -12, -8), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Expedora"));
    return logo;
}
