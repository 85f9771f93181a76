/*
 * Reads the invoices still to ship on a Job, over a connection built from the session's
 * parameters, and groups them into carriers, days and invoices with Agrupar. Mostrar keeps those
 * groups in m_grupos and builds a three-level tree from them, highlighting and counting the
 * invoices of days past m_diasAlerta. Each invoice row stores its carrier, day and invoice
 * indexes. MostrarItens follows them back into m_grupos and opens TfrmItensNota with the items
 * read over the session connection. Imprimir flattens the chosen carrier, or all of them, into a
 * temporary client dataset for TdmFastReport.
 */
#include "app/FPendentes.h"

#include "app/ConexaoPropria.h"
#include "platform/core/Job.h"
#include "platform/core/Localidade.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SQLConnection.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/JobWait.h"
#include "reports/TdmFastReport.h"
#include "session/Sistema.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace NotasPendentes;

namespace {

// Column indexes in the order of the header labels set in the constructor.
enum Coluna { ColGrupo, ColCliente, ColEmissao, ColNotas, ColVolumes };

const QColor CorAtrasada(255, 200, 200);
const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// Where an invoice row points in the groups: carrier, day, invoice.
constexpr int PapelPosicao = Qt::UserRole;
// Marks, in the first column, a row that Destacar highlighted.
constexpr int PapelAtrasada = Qt::UserRole + 1;

QString Inteiro(qint64 valor) { return Localidade::FormatarInteiro(valor); }

// Paints all five columns, ColGrupo through ColVolumes, with the overdue colour in bold.
void Destacar(QTreeWidgetItem *item)
{
    item->setData(ColGrupo, PapelAtrasada, true);
    for (int c = 0; c <= ColVolumes; ++c) {
        item->setBackground(c, CorAtrasada);
        QFont f = item->font(c);
        f.setBold(true);
        item->setFont(c, f);
    }
}

// With a null parent the item belongs to no tree until Mostrar adds it as a top-level item.
QTreeWidgetItem *Linha(QTreeWidgetItem *pai, const QStringList &textos)
{
    auto *item = new QTreeWidgetItem(pai, textos);
    item->setTextAlignment(ColNotas, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(ColVolumes, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TfrmPendentes::TfrmPendentes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPendentes"));
    setWindowTitle(QStringLiteral("Notas a Embarcar"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 480);
    tvPendentes = new QTreeWidget(this);
    tvPendentes->setObjectName(QStringLiteral("tvPendentes"));
    tvPendentes->setHeaderLabels({QStringLiteral("Transportadora / Emissão / Nota"), QStringLiteral("Cliente"),
                                  QStringLiteral("Emissão"), QStringLiteral("Notas"), QStringLiteral("Volumes")});
    tvPendentes->header()->setSectionResizeMode(ColCliente, QHeaderView::Stretch);
    tvPendentes->header()->setStretchLastSection(false);
    tvPendentes->setColumnWidth(ColGrupo, 260);
    tvPendentes->setUniformRowHeights(true);
    btAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btAtualizar->setObjectName(QStringLiteral("btAtualizar"));
    btImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btImprimir->setObjectName(QStringLiteral("btImprimir"));
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(lbStatus, 1);
    botoes->addWidget(btAtualizar);
    botoes->addWidget(btImprimir);
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(tvPendentes);
    tudo->addLayout(botoes);

    connect(btAtualizar, &QPushButton::clicked, this, &TfrmPendentes::Atualizar);
    connect(btImprimir, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { Imprimir(); }); });
    connect(tvPendentes, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { ErrorDisplay::guarded([this, item] { MostrarItens(item); }); });

    bool ok = false;
    // The parameter comes from the EXPEDORA section and is trimmed first: " 5 " gives 5.
    const int dias = Sistema()->LerParametro(QStringLiteral("EXPEDORA"), ParametroDiasAlerta).trimmed().toInt(&ok);
    // Text that is not a number, or a negative number, falls back to DiasAlertaPadrao (3).
    m_diasAlerta = ok && dias >= 0 ? dias : DiasAlertaPadrao;
}

// The QPointer turns null once the job object is gone, so this also reads false after a refresh
// ends.
bool TfrmPendentes::Atualizando() const { return m_job && m_job->isRunning(); }

void TfrmPendentes::Atualizar()
{
    // A click while a refresh is running is ignored rather than starting a second one.
    if (Atualizando())
        return;
    // the work gets the connection's parameters, never the window or its connection
    const ConexaoPropria::Configuracao parametros = ConexaoPropria::DaSessao();
    // The work captures only the copied parameters and opens its own connection; the second lambda
    // hands the grouped result to Mostrar.
    m_job = Job::start(
        this,
        [parametros](JobControl &controle) {
            controle.report(QStringLiteral("Lendo as notas a embarcar..."));
            const auto conexao = ConexaoPropria::Abrir(parametros);
            QVector<Nota> notas = Ler(conexao.get());
            // A cancel that arrives during the read stops here, before grouping, so the tree is
            // not replaced.
            controle.checkCanceled();
            return Agrupar(std::move(notas));
        },
        [this](QVector<Transportadora> grupos) { Mostrar(std::move(grupos)); });
    JobBusy::attach(m_job, this, {btAtualizar, btImprimir}, lbStatus);
}

void TfrmPendentes::Mostrar(QVector<Transportadora> grupos)
{
    m_grupos = std::move(grupos);
    const QDate hoje = QDate::currentDate();
    // Updates are switched off while the whole tree is rebuilt and back on once it is complete.
    tvPendentes->setUpdatesEnabled(false);
    tvPendentes->clear();
    int totalNotas = 0;
    qint64 totalVolumes = 0;
    int atrasadas = 0;
    for (int t = 0; t < m_grupos.size(); ++t) {
        const Transportadora &transp = m_grupos[t];
        auto *itemTransp = Linha(nullptr, {transp.nome, QString(), QString(), Inteiro(transp.notas),
                                           Inteiro(transp.volumes)});
        tvPendentes->addTopLevelItem(itemTransp);
        for (int d = 0; d < transp.dias.size(); ++d) {
            const Dia &dia = transp.dias[d];
            // An invoice without an issue date is grouped under "sem data".
            const QString data = dia.data.isValid() ? dia.data.toString(FormatoData) : QStringLiteral("sem data");
            auto *itemDia = Linha(itemTransp, {data, QString(), QString(), Inteiro(dia.notas.size()),
                                               Inteiro(dia.volumes)});
            // Atrasada decides per day; every invoice of an overdue day is highlighted and
            // counted.
            const bool diaAtrasado = Atrasada(dia.data, m_diasAlerta, hoje);
            if (diaAtrasado)
                Destacar(itemDia);
            for (int n = 0; n < dia.notas.size(); ++n) {
                const Nota &nota = dia.notas[n];
                auto *itemNota = Linha(itemDia, {nota.Codigo(),
                                                 QString::number(nota.cliente) + QStringLiteral(" - ") + nota.nomeCliente,
                                                 data, QString(), Inteiro(nota.volumes)});
                // The third invoice of the second day of the first carrier stores {0, 1, 2}.
                itemNota->setData(ColGrupo, PapelPosicao, QVariantList{t, d, n});
                if (diaAtrasado) {
                    Destacar(itemNota);
                    ++atrasadas;
                }
            }
        }
        // Totals come from each carrier's own counts, not from adding up its days.
        totalNotas += transp.notas;
        totalVolumes += transp.volumes;
    }
    // Carriers open to show their days; the invoice rows stay folded until a day is opened.
    tvPendentes->expandToDepth(0);
    tvPendentes->setUpdatesEnabled(true);
    // The day count goes in through a separate arg call because it is an int, not a formatted
    // string.
    lbStatus->setText(QStringLiteral("%1 nota(s), %2 volume(s) a embarcar; %3 emitida(s) há mais de %4 dia(s)")
                          .arg(Inteiro(totalNotas), Inteiro(totalVolumes), Inteiro(atrasadas))
                          .arg(m_diasAlerta));
}

void TfrmPendentes::MostrarItens(QTreeWidgetItem *item)
{
    const QVariantList pos = item ? item->data(ColGrupo, PapelPosicao).toList() : QVariantList();
    // Carrier and day rows have no stored position, so the list is empty and nothing opens.
    if (pos.size() != 3)
        return; // a carrier or a day: the tree opens or closes it
    // The indexes stay valid because the tree and m_grupos are always replaced together in
    // Mostrar.
    const Nota &nota = m_grupos[pos[0].toInt()].dias[pos[1].toInt()].notas[pos[2].toInt()];
    const QVector<Item> itens = Itens(Sistema()->ConexaoDB, nota.filial, nota.docto, nota.serie);
    TfrmItensNota janela(nota, itens, this);
    janela.exec();
}

QVector<Nota> TfrmPendentes::NotasParaImprimir() const
{
    QTreeWidgetItem *atual = tvPendentes->currentItem();
    // Climbs from any row to its carrier; with no current row the choice stays -1 and every
    // carrier is printed.
    while (atual && atual->parent())
        atual = atual->parent();
    const int escolhida = atual ? tvPendentes->indexOfTopLevelItem(atual) : -1;
    QVector<Nota> notas;
    for (int t = 0; t < m_grupos.size(); ++t)
        if (escolhida < 0 || t == escolhida)
            for (const Dia &dia : m_grupos[t].dias)
                notas += dia.notas;
    return notas;
}

void TfrmPendentes::Imprimir()
{
    const QVector<Nota> notas = NotasParaImprimir();
    TClientDataSet dados;
    dados.setObjectName(QStringLiteral("cdsPendentes"));
    dados.FieldDefs().Add(QStringLiteral("TRANSPORTADORA"), ftString, 60);
    dados.FieldDefs().Add(QStringLiteral("NOTA"), ftString, 30);
    dados.FieldDefs().Add(QStringLiteral("EMISSAO"), ftDate);
    dados.FieldDefs().Add(QStringLiteral("DIAS"), ftInteger);
    dados.FieldDefs().Add(QStringLiteral("CLIENTE"), ftString, 80);
    dados.FieldDefs().Add(QStringLiteral("VOLUMES"), ftInteger);
    dados.CreateDataSet();
    const QDate hoje = QDate::currentDate();
    for (const Nota &n : notas) {
        dados.Append();
        dados.FieldByName(QStringLiteral("TRANSPORTADORA"))->setAsString(n.transportadora);
        dados.FieldByName(QStringLiteral("NOTA"))->setAsString(n.Codigo());
        // An invoice without a valid issue date leaves EMISSAO and DIAS empty.
        if (n.emissao.isValid()) {
            dados.FieldByName(QStringLiteral("EMISSAO"))->setValue(n.emissao);
            // DIAS counts from the issue date to today: issued 10 days ago gives 10.
            dados.FieldByName(QStringLiteral("DIAS"))->setAsInteger(int(n.emissao.daysTo(hoje)));
        }
        dados.FieldByName(QStringLiteral("CLIENTE"))
            ->setAsString(QString::number(n.cliente) + QStringLiteral(" - ") + n.nomeCliente);
        dados.FieldByName(QStringLiteral("VOLUMES"))->setValue(n.volumes);
        dados.Post();
    }
    TdmFastReport runner(this);
    runner.setDataSetPrincipal(&dados);
    runner.Titulo = QStringLiteral("Notas a Embarcar");
    // The layouts are stored under the window's object name, "frmPendentes".
    runner.Formulario = objectName();
    runner.VariaveisExtras = {{QStringLiteral("DIAS_ALERTA"), QString::number(m_diasAlerta)}};
    runner.AssuntoEmail = QStringLiteral("Notas a embarcar em %1").arg(hoje.toString(FormatoData));
    runner.ImprimirRelatorio();
}

TfrmItensNota::TfrmItensNota(const Nota &nota, const QVector<Item> &itens, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmItensNota"));
    setWindowTitle(QStringLiteral("Itens da Nota Fiscal %1").arg(nota.Codigo()));
    resize(520, 320);
    // The table is created with one row per item and three columns, then filled row by row.
    auto *tabela = new QTableWidget(int(itens.size()), 3, this);
    tabela->setObjectName(QStringLiteral("tbItens"));
    tabela->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Produto"), QStringLiteral("Pares")});
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    tabela->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int i = 0; i < itens.size(); ++i) {
        tabela->setItem(i, 0, new QTableWidgetItem(QString::number(itens[i].item)));
        tabela->setItem(i, 1, new QTableWidgetItem(itens[i].produto));
        auto *pares = new QTableWidgetItem(Localidade::FormatarInteiro(itens[i].pares));
        pares->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        tabela->setItem(i, 2, pares);
    }
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btFechar"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    auto *cliente = new QLabel(QString::number(nota.cliente) + QStringLiteral(" - ") + nota.nomeCliente, this);
    cliente->setObjectName(QStringLiteral("lbCliente"));
    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(cliente);
    tudo->addWidget(tabela);
    tudo->addWidget(fechar, 0, Qt::AlignRight);
}
