/*
 * Hosts the report preview widget with zoom, page, search, close and batch-print buttons. On show,
 * it reads the per-job count from the printing parameters. It then starts one TPreparoRelatorio
 * that fills the preview page by page, keeping print and search disabled until the preparation
 * reports it is over. An interruption closes the window. Printing detaches the report from the
 * preview and hands the job size to the runner's ImprimirEmLotes before closing.
 */
#include "reports/FPreviewFastReport.h"

#include "components/TVXButton.h"
#include "platform/ui/ErrorDisplay.h"
#include "reports/PreparoRelatorio.h"
#include "reports/TdmFastReport.h"
#include "components/TVXImageList.h"
#include "reports/ImagensJanela.h"
#include "reports/engine/ui/ReportPreview.h"
#include "session/Sistema.h"
#include "ui_FPreviewFastReport.h"

#include <QIcon>
#include <QInputDialog>
#include <QPainter>

namespace {

// Side in pixels of every button picture, whether themed or drawn.
constexpr int TamanhoImagem = 16;

// A picture of the desktop's icon theme, or a sign drawn on a tile where the
// theme has none.
QImage Imagem(const char *icone, const char *sinal)
{
    const QIcon tema = QIcon::fromTheme(QString::fromLatin1(icone));
    if (!tema.isNull()) {
        // The themed picture is scaled to the 16-pixel side, keeping its proportions.
        const QImage imagem = tema.pixmap(TamanhoImagem, TamanhoImagem).toImage();
        if (!imagem.isNull())
            return imagem.scaled(TamanhoImagem, TamanhoImagem, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QImage imagem(TamanhoImagem, TamanhoImagem, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    // Fallback: a dark rounded tile with the sign centred in bold white 10-pixel text, for example
    // "|<" on the first-page button.
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x55, 0x68));
    p.drawRoundedRect(QRectF(0.5, 0.5, TamanhoImagem - 1, TamanhoImagem - 1), 3, 3);
    QFont fonte = p.font();
    fonte.setBold(true);
    fonte.setPixelSize(10);
    p.setFont(fonte);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, TamanhoImagem, TamanhoImagem), Qt::AlignCenter, QString::fromUtf8(sinal));
    p.end();
    // The drawn tile is returned non-premultiplied.
    return imagem.convertToFormat(QImage::Format_ARGB32);
}

} // namespace


TfrmPreviewFastReport::TfrmPreviewFastReport(QWidget *owner, TdmFastReport *runner)
    : TfMdiChild(owner), ui(new Ui::TfrmPreviewFastReport), m_runner(runner)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmPreviewFastReport")); // the base named itself first
    VXButton1 = ui->VXButton1;
    Label1 = ui->Label1;
    ceNumPag = ui->ceNumPag;
    VXButton2 = ui->VXButton2;
    VXButton3 = ui->VXButton3;
    VXButton4 = ui->VXButton4;
    VXButton5 = ui->VXButton5;
    VXButton6 = ui->VXButton6;
    VXButton7 = ui->VXButton7;
    VXButton8 = ui->VXButton8;
    VXButton9 = ui->VXButton9;
    sbPreview = ui->sbPreview;
    frxPreview = ui->frxPreview;
    frxPreview->setOutlineVisible(true);
    frxPreview->setOutlineWidth(121);
    CriarImagens();

    // The print click runs through ErrorDisplay::guarded, the only button wired that way.
    connect(VXButton1, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { VXButton1Click(); }); });
    connect(ceNumPag, &QSpinBox::editingFinished, this, &TfrmPreviewFastReport::ceNumPagExit);
    // Each zoom click moves by PassoZoom: 1.0 becomes 1.25, or 0.75 the other way.
    connect(VXButton2, &QPushButton::clicked, this, [this] { frxPreview->setZoom(frxPreview->zoom() + PassoZoom); });
    connect(VXButton3, &QPushButton::clicked, this, [this] { frxPreview->setZoom(frxPreview->zoom() - PassoZoom); });
    connect(VXButton4, &QPushButton::clicked, frxPreview, &rpt::ReportPreview::first);
    connect(VXButton5, &QPushButton::clicked, frxPreview, &rpt::ReportPreview::prior);
    connect(VXButton6, &QPushButton::clicked, frxPreview, &rpt::ReportPreview::next);
    connect(VXButton7, &QPushButton::clicked, frxPreview, &rpt::ReportPreview::last);
    connect(VXButton8, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, QStringLiteral("Procurar"), QStringLiteral("Texto:"),
                                                    QLineEdit::Normal, QString(), &ok);
        // A cancelled or empty search does nothing.
        if (ok && !texto.isEmpty())
            frxPreview->find(texto);
    });
    connect(VXButton9, &QPushButton::clicked, this, &QWidget::close);
    connect(frxPreview, &rpt::ReportPreview::pageChanged, this, [this](int pagina) {
        // Pages arrive counted from 0, so page index 2 of 5 reads "3 / 5".
        sbPreview->showMessage(QStringLiteral("%1 / %2").arg(pagina + 1).arg(frxPreview->pageCount()));
    });
}

void TfrmPreviewFastReport::CriarImagens()
{
    VXImageList1 = new TVXImageList(this);
    VXImageList1->setObjectName(QStringLiteral("VXImageList1"));
    // Each picture is stored under its action name, with the theme icon to try first and the sign
    // to draw when the theme lacks it.
    const struct { const char *acao, *icone, *sinal; } imagens[] = {
        {"ZOOM IN", "zoom-in", "+"},   {"LAST", "go-last", ">|"},   {"NEXT", "go-next", ">"},
        {"PRIOR", "go-previous", "<"}, {"FIRST", "go-first", "|<"}, {"ZOOM OUT", "zoom-out", "-"},
        {"PROCURAR", "edit-find", "?"}};
    for (const auto &i : imagens)
        VXImageList1->AddImage(QString::fromLatin1(i.acao), Imagem(i.icone, i.sinal));
    // Buttons 2 to 8 take these pictures; print and close take the standard ones.
    for (TVXButton *b : {VXButton2, VXButton3, VXButton4, VXButton5, VXButton6, VXButton7, VXButton8})
        b->setImageList(VXImageList1);
    UsarImagensPadrao(this, {VXButton1, VXButton9});
}

TfrmPreviewFastReport::~TfrmPreviewFastReport()
{
    FormDestroy();
}

void TfrmPreviewFastReport::FormShow()
{
    TfMdiChild::FormShow();
    const int maximo = Sistema()->LerParametroInteiro(QStringLiteral("CONFIG_IMPRESSAO"),
                                                      QStringLiteral("QTDE_MAX_ETIQ_MODO_DIRETO"));
    // A parameter of 0 or below gives one record per job.
    ceNumPag->setValue(maximo > 0 ? maximo : 1);
    showMaximized();
    // The preparation is created only once, so showing the window again does not restart it.
    // Without a runner there is nothing to prepare.
    if (m_runner && !m_preparo) {
        // the pages appear as they are done; printing waits for all of them
        m_preparo = new TPreparoRelatorio(m_runner->frxReport, this, frxPreview, [this](bool preparando) {
            VXButton1->setEnabled(!preparando);
            VXButton8->setEnabled(!preparando);
        });
        connect(
            m_preparo, &TPreparoRelatorio::Interrompido, this,
            [this] {
                // Queued, so the close happens after the preparation's signal returns, and only
                // while the window is still shown.
                if (isVisible())
                    close();
            },
            Qt::QueuedConnection);
        m_preparo->Iniciar();
    }
}

std::exception_ptr TfrmPreviewFastReport::ErroPreparo() const
{
    // Null when no preparation was started.
    return m_preparo ? m_preparo->Erro() : nullptr;
}

void TfrmPreviewFastReport::ceNumPagExit()
{
    if (ceNumPag->value() <= 0)
        ceNumPag->setValue(1);
}

void TfrmPreviewFastReport::VXButton1Click()
{
    ceNumPagExit();
    // Detached first, so the preview no longer holds the report while the jobs prepare it again.
    frxPreview->setReport(nullptr); // the jobs prepare the report again
    m_runner->ImprimirEmLotes(ceNumPag->value());
    close();
}
