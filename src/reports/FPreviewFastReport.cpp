#include "reports/FPreviewFastReport.h"

#include "components/TVXButton.h"
#include "platform/ui/ErrorDisplay.h"
#include "reports/TdmFastReport.h"
#include "reports/engine/ui/ReportPreview.h"
#include "session/Sistema.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmPreviewFastReport::TfrmPreviewFastReport(QWidget *owner, TdmFastReport *runner)
    : TfMdiChild(owner), m_runner(runner)
{
    setObjectName(QStringLiteral("frmPreviewFastReport"));
    setWindowTitle(QStringLiteral("Preview"));
    auto botao = [this](const char *nome, const QString &imagem, const QString &texto = {}) {
        auto *b = new TVXButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAction(imagem);
        b->setText(texto.isEmpty() ? imagem : texto);
        return b;
    };
    VXButton1 = botao("VXButton1", QStringLiteral("IMPRIMIR"), QStringLiteral("Imprimir"));
    Label1 = new QLabel(QStringLiteral("Qtde Paginas por Impressão"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ceNumPag = new QSpinBox(this);
    ceNumPag->setObjectName(QStringLiteral("ceNumPag"));
    ceNumPag->setRange(-999999, 999999);
    ceNumPag->setValue(1);
    VXButton2 = botao("VXButton2", QStringLiteral("ZOOM IN"));
    VXButton3 = botao("VXButton3", QStringLiteral("ZOOM OUT"));
    VXButton4 = botao("VXButton4", QStringLiteral("FIRST"));
    VXButton5 = botao("VXButton5", QStringLiteral("PRIOR"));
    VXButton6 = botao("VXButton6", QStringLiteral("NEXT"));
    VXButton7 = botao("VXButton7", QStringLiteral("LAST"));
    VXButton8 = botao("VXButton8", QStringLiteral("PROCURAR"));
    VXButton9 = botao("VXButton9", QStringLiteral("FECHAR"));
    frxPreview = new rpt::ReportPreview(this);
    frxPreview->setObjectName(QStringLiteral("frxPreview"));
    frxPreview->setOutlineVisible(true);
    frxPreview->setOutlineWidth(121);
    sbPreview = new QStatusBar(this);
    sbPreview->setObjectName(QStringLiteral("sbPreview"));

    auto *topo = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{VXButton1, Label1, ceNumPag, VXButton2, VXButton3, VXButton4,
                                                        VXButton5, VXButton6, VXButton7, VXButton8, VXButton9})
        topo->addWidget(w);
    topo->addStretch();
    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addWidget(frxPreview, 1);
    tudo->addWidget(sbPreview);

    connect(VXButton1, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { VXButton1Click(); }); });
    connect(ceNumPag, &QSpinBox::editingFinished, this, &TfrmPreviewFastReport::ceNumPagExit);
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
        if (ok && !texto.isEmpty())
            frxPreview->find(texto);
    });
    connect(VXButton9, &QPushButton::clicked, this, &QWidget::close);
    connect(frxPreview, &rpt::ReportPreview::pageChanged, this, [this](int pagina) {
        sbPreview->showMessage(QStringLiteral("%1 / %2").arg(pagina + 1).arg(frxPreview->pageCount()));
    });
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
    ceNumPag->setValue(maximo > 0 ? maximo : 1);
    if (m_runner)
        frxPreview->setReport(&m_runner->frxReport.prepare());
    showMaximized();
}

void TfrmPreviewFastReport::ceNumPagExit()
{
    if (ceNumPag->value() <= 0)
        ceNumPag->setValue(1);
}

void TfrmPreviewFastReport::VXButton1Click()
{
    ceNumPagExit();
    frxPreview->setReport(nullptr); // the jobs prepare the report again
    m_runner->ImprimirEmLotes(ceNumPag->value());
    close();
}
