/*
 * The dialog that closes one branch's dispatch day, sending manifests to the printer or to PDF
 * files in a folder. Fechar validates the input and asks for confirmation when the day was already
 * closed. It then gathers the report settings into a Pedido and starts Executar as a Job on its
 * own connection, with only Cancelar left enabled. Concluir writes the summary to the status line,
 * emits fechado and shows the same text.
 */
#include "app/FFechamentoDia.h"

#include "app/ConexaoPropria.h"
#include "app/FechamentosDia.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Job.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/JobWait.h"
#include "platform/ui/Mensagens.h"
#include "session/Sistema.h"

#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace FechamentoExpedicao;

namespace {
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
}

TfrmFechamentoDia::TfrmFechamentoDia(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFechamentoDia"));
    setWindowTitle(QStringLiteral("Fechar expedição do dia"));
    // With WA_DeleteOnClose the dialog deletes itself when closed, so callers create it with new
    // and keep no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    deDia = new QDateEdit(QDate::currentDate(), this);
    deDia->setObjectName(QStringLiteral("deDia"));
    deDia->setCalendarPopup(true);
    deDia->setDisplayFormat(FormatoData);
    edFilial = new QSpinBox(this);
    edFilial->setObjectName(QStringLiteral("edFilial"));
    // Branch numbers run from 1 to 9999.
    edFilial->setRange(1, 9999);
    rbImpressora = new QRadioButton(QStringLiteral("Impressora"), this);
    rbImpressora->setObjectName(QStringLiteral("rbImpressora"));
    rbImpressora->setChecked(true);
    rbPdf = new QRadioButton(QStringLiteral("Arquivos PDF na pasta"), this);
    rbPdf->setObjectName(QStringLiteral("rbPdf"));
    // The default PDF folder is Romaneios, inside the executable's directory.
    edPasta = new QLineEdit(QDir(AppPaths::executableDir()).filePath(QStringLiteral("Romaneios")), this);
    edPasta->setObjectName(QStringLiteral("edPasta"));
    btFechar = new QPushButton(QStringLiteral("Fechar expedição"), this);
    btFechar->setObjectName(QStringLiteral("btFechar"));
    btFechar->setDefault(true);
    btCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    // Cancelar stays disabled until a close is running.
    btCancelar->setEnabled(false);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setWordWrap(true);

    auto *destino = new QHBoxLayout;
    destino->addWidget(rbImpressora);
    destino->addWidget(rbPdf);
    destino->addWidget(edPasta, 1);
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Dia"), deDia);
    campos->addRow(QStringLiteral("Filial"), edFilial);
    campos->addRow(QStringLiteral("Romaneios para"), destino);
    auto *tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addWidget(lbStatus);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btFechar);
    botoes->addWidget(btCancelar);
    tudo->addLayout(botoes);
    // Cancelar only asks the job to stop, and does nothing while no job exists.
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        if (m_job)
            m_job->cancel();
    });
    connect(btFechar, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { Fechar(); }); });
}

// Having no job counts as not closing.
bool TfrmFechamentoDia::Fechando() const { return m_job && m_job->isRunning(); }

void TfrmFechamentoDia::Fechar()
{
    // A second click while a close is running is ignored.
    if (Fechando())
        return;
    TSistema *s = Sistema();
    Pedido pedido;
    pedido.dia = deDia->date();
    pedido.filial = edFilial->value();
    pedido.destino = rbPdf->isChecked() ? Destino::Pdf : Destino::Impressora;
    pedido.pasta = edPasta->text().trimmed();
    // A PDF destination needs a folder; an empty one is refused before anything runs.
    if (pedido.destino == Destino::Pdf && pedido.pasta.isEmpty()) {
        s->Alerta(QStringLiteral("Informe a pasta dos arquivos PDF."));
        return;
    }
    // The table is created if needed before its rows are read.
    TFechamentosDia::GarantirTabela(s->ConexaoDB);
    const QVector<TFechamentosDia::Linha> anteriores = TFechamentosDia(s->ConexaoDB).Linhas(pedido.dia, pedido.filial);
    if (!anteriores.isEmpty()) {
        // The confirmation quotes the most recent earlier close by time, with its user when one
        // was recorded; answering no stops here.
        const TFechamentosDia::Linha &ultima = *std::max_element(
            anteriores.begin(), anteriores.end(),
            [](const auto &a, const auto &b) { return a.fechadoEm < b.fechadoEm; });
        const QString por = ultima.usuario.isEmpty() ? QString() : QStringLiteral(" por ") + ultima.usuario;
        if (!Confirmacao(QStringLiteral("A expedição de %1 da filial %2 já foi fechada em %3%4.\n"
                                        "Fechar novamente? Só serão impressos os romaneios das transportadoras "
                                        "com alterações.")
                             .arg(pedido.dia.toString(FormatoData))
                             .arg(pedido.filial)
                             .arg(ultima.fechadoEm.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), por),
                         true))
            return;
    }
    pedido.usuario = s->Usuario;
    pedido.relatorioBase = s->LerParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("RELATORIO_BASE"));
    // RelatorioBase2.fr3 is used when the parameter is empty.
    if (pedido.relatorioBase.isEmpty())
        pedido.relatorioBase = QStringLiteral("RelatorioBase2.fr3");
    pedido.nomeEmpresa = s->LerParametro(QStringLiteral("CONFIG_RELATORIOS"), QStringLiteral("NOME_EMPRESA"));
    pedido.codEmpresa = s->CodEmpresa;
    // The job runs on a connection from ConexaoPropria::DaSessao rather than on s->ConexaoDB. The
    // lambda captures a copy of the Pedido, so the job reads no widgets.
    pedido.conexao = ConexaoPropria::DaSessao();
    m_job = Job::start(
        this, [pedido](JobControl &controle) { return Executar(pedido, controle); },
        [this](Resultado resultado) { Concluir(resultado); });
    JobBusy::attach(m_job, this, {btFechar, deDia, edFilial, rbImpressora, rbPdf, edPasta}, lbStatus);
    // the one control left to the user while the close runs (Esc too)
    btCancelar->setEnabled(true);
    btCancelar->setFocus();
    // Cancelar is disabled again when the job finishes, whatever its outcome.
    connect(m_job, &Job::finished, btCancelar, [this] { btCancelar->setEnabled(false); });
}

void TfrmFechamentoDia::Concluir(const Resultado &resultado)
{
    // Example: a close with 3 carriers with shipments reports "3 transportadora(s)". It then lists
    // the carriers whose manifests were printed, separated by commas, or says that none changed
    // since the last close.
    const QString dia = deDia->date().toString(FormatoData);
    QString texto = QStringLiteral("Expedição de %1 da filial %2 fechada: %3 transportadora(s) com embarques.")
                        .arg(dia)
                        .arg(edFilial->value())
                        .arg(resultado.transportadoras);
    texto += resultado.impressas.isEmpty()
                 ? QStringLiteral("\nNenhuma transportadora com alterações desde o último fechamento.")
                 : QStringLiteral("\nRomaneios: ") + resultado.impressas.join(QStringLiteral(", ")) + QLatin1Char('.');
    lbStatus->setText(texto);
    emit fechado(resultado);
    Informacao(texto);
}
