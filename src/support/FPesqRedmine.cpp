/*
 * Searches the tickets the company and user given at construction hold on the ticket server. A
 * search builds a query from the filter fields and runs as a background job: it lists the matching
 * issue ids, then fetches each issue with its notes and attachments, a few at a time. The results
 * fill a dataset whose nested note and attachment datasets feed the grid and three dialogs built
 * in code: ticket data, new note and attachments. Adding a note or a file sends a PUT, fetches
 * that ticket again and reloads only its row. Downloads go to a temporary folder through the
 * ticket client and are handed to the desktop.
 */
#include "support/FPesqRedmine.h"

#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSetSelectionSync.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "session/Sistema.h"
#include "support/AnexosTicket.h"
#include "support/ElementosTicket.h"
#include "support/ClienteTickets.h"
#include "support/LeitorJson.h"
#include "support/TrabalhoJanela.h"
#include "ui_FPesqRedmine.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <atomic>
#include <vector>

namespace {

using ElementosTicket::Botao;
using ElementosTicket::Dialogo;
using ElementosTicket::Edit;

// File name of the calling window's picture among a ticket's attachments. It is left out of the
// attachment list, and its markup is taken out of the description.
const QString ImagemTela = QStringLiteral("ImgForm.jpg");
// the grid's columns, in this order; the last takes the spare width
const QStringList Colunas{QStringLiteral("ID_REDMINE"),   QStringLiteral("TITULO"),
                          QStringLiteral("STATUS_DESC"),  QStringLiteral("DATA_CRIACAO"),
                          QStringLiteral("DATA_ATUALIZACAO"), QStringLiteral("CF_SISTEMA_DESC")};

// Shows a dataset in a grid of whole, read-only rows.
void Grade(QTableView *g, TClientDataSet *cds, QObject *dono)
{
    // The model and the selection sync are parented to dono, and the sync keeps the dataset cursor
    // on the selected row.
    auto *modelo = new TDataSetTableModel(cds, dono);
    g->setModel(modelo);
    new TDataSetSelectionSync(g->selectionModel(), modelo, dono);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
}

QTableView *Grade(QWidget *pai, const char *nome, TClientDataSet *cds, QObject *dono)
{
    auto *g = new QTableView(pai);
    g->setObjectName(QString::fromLatin1(nome));
    Grade(g, cds, dono);
    return g;
}

// Shows only the named fields of a dataset, in that order.
void SomenteCampos(TClientDataSet *cds, const QStringList &campos)
{
    // Only visibility is set here. The main grid's column order is applied by
    // ElementosTicket::OrdemColunas in MontarJanela.
    for (int i = 0; i < cds->FieldCount(); ++i)
        cds->Fields(i)->Visible = campos.contains(cds->Fields(i)->FieldName());
}

// One status choice of the combo: Item is the text shown and Valor is stored as item data.
// MontarFiltros sends Valor as status_id, or "*" when it is 0.
struct TSituacao {
    const char *Item;
    int Valor; // 0: every status
};
constexpr TSituacao Situacoes[] = {{"Todas", 0},    {"Nova", 1},     {"Em andamento", 2}, {"Pendente", 7},
                                   {"Resolvida", 3}, {"Fechada", 5}, {"Rejeitada", 6},    {"Pausada", 8}};

// Reads issue[membro][campo]. A missing member gives an empty object and so an empty string, and a
// number is turned into its text by toVariant.
QString TextoObjeto(const QJsonObject &issue, const char *membro, const char *campo)
{
    return issue.value(QLatin1String(membro)).toObject().value(QLatin1String(campo)).toVariant().toString();
}

// Gives 0 when the member or its id is missing.
int IdObjeto(const QJsonObject &issue, const char *membro)
{
    return issue.value(QLatin1String(membro)).toObject().value(QLatin1String("id")).toInt();
}

} // namespace

// CriarTabelas comes first, because MontarJanela binds the grid to cdsRedmine and MontarDialogos
// binds to cdsNotas and cdsAnexos. EscolherArquivo and AbrirArquivo are plain function members, so
// they can be replaced after construction.
TfrmPesqRedmine::TfrmPesqRedmine(QWidget *owner, const QString &usuario, const QString &codEmpresa)
    : TfMdiChild(owner), m_usuario(usuario), m_codEmpresa(codEmpresa), ui(new Ui::TfrmPesqRedmine)
{
    EscolherArquivo = [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("Adicionar Arquivo")); };
    AbrirArquivo = [](const QString &arquivo) { QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); };
    CriarTabelas();
    MontarJanela();
    MontarDialogos();
}

TfrmPesqRedmine::~TfrmPesqRedmine() = default;

void TfrmPesqRedmine::CriarTabelas()
{
    cdsRedmine = new TClientDataSet(this);
    cdsRedmine->setObjectName(QStringLiteral("cdsRedmine"));
    TFieldDefs &d = cdsRedmine->FieldDefs();
    d.Add(QStringLiteral("ID_REDMINE"), ftInteger);
    // Each issue member gets an integer id field and a 50-character name field, for example
    // PROJETO_ID and PROJETO_DESC.
    for (const char *par : {"PROJETO", "TIPO", "STATUS", "PRIORIDADE", "AUTOR", "ATRIBUIDO"}) {
        d.Add(QString::fromLatin1(par) + QStringLiteral("_ID"), ftInteger);
        d.Add(QString::fromLatin1(par) + QStringLiteral("_DESC"), ftString, 50);
    }
    d.Add(QStringLiteral("TITULO"), ftString, 500);
    d.Add(QStringLiteral("DESCRICAO"), ftMemo);
    d.Add(QStringLiteral("DATA_INICIO"), ftDate);
    for (const auto &[par, tamanho] : {std::pair{"CF_CHAVE", 50}, {"CF_USUARIO", 50}, {"CF_EMAIL", 100},
                                       {"CF_SISTEMA", 100}}) {
        d.Add(QString::fromLatin1(par) + QStringLiteral("_ID"), ftInteger);
        d.Add(QString::fromLatin1(par) + QStringLiteral("_DESC"), ftString, tamanho);
    }
    d.Add(QStringLiteral("DATA_CRIACAO"), ftDateTime);
    d.Add(QStringLiteral("DATA_ATUALIZACAO"), ftDateTime);
    // Child field definitions of the nested notes and attachments sets, each flagged pfInUpdate.
    auto filho = [](const char *nome, TFieldType tipo, int tamanho = 0) {
        return TFieldDef{QString::fromLatin1(nome), tipo, tamanho, 0, false, {}, TProviderFlags(pfInUpdate), {}};
    };
    d.Add(QStringLiteral("LISTA_NOTAS"), ftDataSet).ChildDefs
        << filho("ID", ftInteger) << filho("USUARIO_ID", ftInteger) << filho("USUARIO_NOME", ftString, 50)
        << filho("DESC_NOTA", ftMemo) << filho("DATA_CRIACAO", ftDateTime);
    d.Add(QStringLiteral("LISTA_ANEXOS"), ftDataSet).ChildDefs
        << filho("ID", ftInteger) << filho("NOME_ARQ", ftString, 100) << filho("URL_IMG", ftString, 500);
    cdsRedmine->CreateDataSet();
    // By default, rows are sorted by update date.
    cdsRedmine->setIndexFieldNames(QStringLiteral("DATA_ATUALIZACAO"));
    auto rotulo = [](TClientDataSet *cds, const char *campo, const char *texto, const char *formato = nullptr) {
        TDataField *f = cds->FieldByName(QString::fromLatin1(campo));
        f->DisplayLabel = QString::fromUtf8(texto);
        if (formato)
            f->DisplayFormat = QString::fromLatin1(formato);
    };
    rotulo(cdsRedmine, "ID_REDMINE", "Ticket");
    rotulo(cdsRedmine, "TITULO", "Assunto");
    rotulo(cdsRedmine, "STATUS_DESC", "Status");
    rotulo(cdsRedmine, "DATA_INICIO", "Data Início", "dd/mm/yyyy");
    rotulo(cdsRedmine, "DATA_CRIACAO", "Data Criação", "dd/mm/yyyy");
    rotulo(cdsRedmine, "DATA_ATUALIZACAO", "Data Atualização", "dd/mm/yyyy");
    rotulo(cdsRedmine, "CF_SISTEMA_DESC", "Sistema");
    SomenteCampos(cdsRedmine, Colunas);

    cdsNotas = new TClientDataSet(this);
    cdsNotas->setObjectName(QStringLiteral("cdsNotas"));
    // The note and attachment datasets are bound to the nested fields, so they always show the
    // records of the ticket row under the cursor. They are opened only after the master set
    // exists.
    cdsNotas->setDataSetField(cdsRedmine->FieldByName(QStringLiteral("LISTA_NOTAS")));
    cdsAnexos = new TClientDataSet(this);
    cdsAnexos->setObjectName(QStringLiteral("cdsAnexos"));
    cdsAnexos->setDataSetField(cdsRedmine->FieldByName(QStringLiteral("LISTA_ANEXOS")));
    cdsNotas->Open();
    cdsAnexos->Open();
    rotulo(cdsNotas, "USUARIO_NOME", "Usuário");
    rotulo(cdsNotas, "DESC_NOTA", "Descrição Nota");
    rotulo(cdsNotas, "DATA_CRIACAO", "Data Criação", "dd/mm/yyyy hh:nn");
    // The notes grid shows only the author and date; the full text goes to mmNota as the cursor
    // moves.
    SomenteCampos(cdsNotas, {QStringLiteral("USUARIO_NOME"), QStringLiteral("DATA_CRIACAO")});
    rotulo(cdsAnexos, "NOME_ARQ", "Nome Arquivo");
    SomenteCampos(cdsAnexos, {QStringLiteral("NOME_ARQ")});
}

void TfrmPesqRedmine::MontarJanela()
{
    ui->setupUi(this);
    ceIdRedmine = ui->ceIdRedmine;
    ElementosTicket::SomenteNumeros(ceIdRedmine);
    edAssuntoDescricao = ui->edAssuntoDescricao;
    cbAssuntoDescricao = ui->cbAssuntoDescricao;
    dtCriacaoIni = ui->dtCriacaoIni;
    dtCriacaoFim = ui->dtCriacaoFim;
    for (QDateEdit *data : {dtCriacaoIni, dtCriacaoFim}) {
        // the lowest date stands for "not filled"
        data->setMinimumDate(QDate(1900, 1, 1));
        data->setSpecialValueText(QStringLiteral(" "));
        data->setDate(data->minimumDate());
    }
    cbSituacoes = ui->cbSituacoes;
    for (const TSituacao &s : Situacoes)
        cbSituacoes->addItem(QString::fromUtf8(s.Item), s.Valor);
    btPesq = ui->btPesq;
    dbgRedmine = ui->dbgRedmine;
    Grade(dbgRedmine, cdsRedmine, this);
    dbgRedmine->setItemDelegate(
        new TDelegateCores(this, [this](int linha, bool selecionada) { return CoresCelula(linha, selecionada); }));
    ElementosTicket::OrdemColunas(dbgRedmine, Colunas);
    dbgRedmine->horizontalHeader()->setStretchLastSection(true);
    bitFechar = ui->bitFechar;
    btAbrirDadosRedmine = ui->btAbrirDadosRedmine;

    ErrorDisplay::connectGuarded(btPesq, &QPushButton::clicked, this, &TfrmPesqRedmine::btPesqClick);
    ErrorDisplay::connectGuarded(bitFechar, &QPushButton::clicked, this, &TfrmPesqRedmine::bitFecharClick);
    ErrorDisplay::connectGuarded(btAbrirDadosRedmine, &QPushButton::clicked, this, &TfrmPesqRedmine::btAbrirDadosRedmineClick);
    // A double-click on a row opens the ticket data, the same as the button.
    ErrorDisplay::connectGuarded(dbgRedmine, &QTableView::doubleClicked, this, &TfrmPesqRedmine::btAbrirDadosRedmineClick);
}

void TfrmPesqRedmine::MontarDialogos()
{
    // ticket data
    auto *pnDados = new TVXDesignPanel(this);
    auto somenteLeitura = [pnDados](const char *nome) {
        auto *e = new QLineEdit(pnDados);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        return e;
    };
    QLineEdit *edTicket = somenteLeitura("dbTicket");
    QLineEdit *edAssunto = somenteLeitura("dbAssunto");
    auto *mmDescricao = new QPlainTextEdit(pnDados);
    mmDescricao->setObjectName(QStringLiteral("dbDescricao"));
    mmDescricao->setReadOnly(true);
    QLineEdit *edStatus = somenteLeitura("dbStatus");
    QLineEdit *edCriacao = somenteLeitura("dbDataCriacao");
    QLineEdit *edAtualizacao = somenteLeitura("dbDataAtualizacao");
    QLineEdit *edSistema = somenteLeitura("dbSistema");
    auto *gbNotas = new QGroupBox(QStringLiteral(" Mensagens / Observações "), pnDados);
    dbgNotas = Grade(gbNotas, "dbgNotas", cdsNotas, this);
    dbgNotas->horizontalHeader()->setStretchLastSection(true);
    mmNota = new QPlainTextEdit(gbNotas);
    mmNota->setObjectName(QStringLiteral("dbDescNota"));
    mmNota->setReadOnly(true);
    btAddNotas = Botao(gbNotas, "btAddNotas", QStringLiteral("Adicionar Mensagem / Observação"));
    auto *ln = new QVBoxLayout(gbNotas);
    ln->addWidget(dbgNotas);
    ln->addWidget(mmNota);
    ln->addWidget(btAddNotas);
    btAnexos = Botao(pnDados, "btAnexos", QStringLiteral("Anexos"));
    btFecharDadosRedmine = Botao(pnDados, "btFecharDadosRedmine", QStringLiteral("Fechar"));
    auto *ld = new QFormLayout(pnDados);
    ld->addRow(QStringLiteral("Ticket"), edTicket);
    ld->addRow(QStringLiteral("Assunto"), edAssunto);
    ld->addRow(QStringLiteral("Descrição"), mmDescricao);
    ld->addRow(QStringLiteral("Status"), edStatus);
    ld->addRow(QStringLiteral("Data Criação"), edCriacao);
    ld->addRow(QStringLiteral("Data Atualização"), edAtualizacao);
    ld->addRow(QStringLiteral("Sistema"), edSistema);
    ld->addRow(gbNotas);
    ld->addRow(ElementosTicket::LinhaBotoes({btAnexos}, {btFecharDadosRedmine}));
    pnDados->resize(700, 640);
    pfDadosRedmine = Dialogo(this, pnDados, "pfDadosRedmine", QStringLiteral("Dados Ticket"));
    // Captures the read-only edits by value and fills them from the current row. With no rows it
    // returns and leaves the edits as they were.
    auto mostrarTicket = [=, this] {
        if (cdsRedmine->IsEmpty())
            return;
        auto texto = [this](const char *campo) { return cdsRedmine->FieldByName(QString::fromLatin1(campo))->DisplayText(); };
        edTicket->setText(texto("ID_REDMINE"));
        edAssunto->setText(texto("TITULO"));
        mmDescricao->setPlainText(cdsRedmine->FieldByName(QStringLiteral("DESCRICAO"))->AsString());
        edStatus->setText(texto("STATUS_DESC"));
        edCriacao->setText(texto("DATA_CRIACAO"));
        edAtualizacao->setText(texto("DATA_ATUALIZACAO"));
        edSistema->setText(texto("CF_SISTEMA_DESC"));
    };
    pfDadosRedmine->OnShow = [mostrarTicket](QObject *) { mostrarTicket(); };
    // Puts the full text of the current note in mmNota. An empty note set clears it.
    cdsNotas->AfterScroll = [this](TClientDataSet *) {
        mmNota->setPlainText(cdsNotas->IsEmpty() ? QString()
                                                 : cdsNotas->FieldByName(QStringLiteral("DESC_NOTA"))->AsString());
    };
    // after a note the ticket is read again: show it again
    cdsRedmine->AfterScroll = [this, mostrarTicket](TClientDataSet *) {
        // Refreshes the dialog only while it is open, for example after RecarregarTicket puts the
        // cursor back on the ticket.
        if (pfDadosRedmine->Form()->isVisible())
            mostrarTicket();
    };

    // new note
    auto *pnNota = new TVXDesignPanel(this);
    mmAddNota = new QPlainTextEdit(pnNota);
    mmAddNota->setObjectName(QStringLiteral("mmAddNota"));
    btGravarNota = Botao(pnNota, "btGravarNota", QStringLiteral("Gravar Nota"));
    btFecharAddNotas = Botao(pnNota, "btFecharAddNotas", QStringLiteral("Fechar"));
    auto *lnn = new QVBoxLayout(pnNota);
    lnn->addWidget(mmAddNota);
    lnn->addLayout(ElementosTicket::LinhaBotoes({}, {btGravarNota, btFecharAddNotas}));
    pnNota->resize(520, 260);
    pfAddNotas = Dialogo(this, pnNota, "pfAddNotas", QStringLiteral("Adicionar Notas"));
    // The new-note box starts empty each time, so text from an earlier note is not sent again.
    pfAddNotas->OnShow = [this](QObject *) {
        mmAddNota->clear();
        mmAddNota->setFocus();
    };

    // attachments
    auto *pnAnexos = new TVXDesignPanel(this);
    dbgAnexos = Grade(pnAnexos, "dbgAnexos", cdsAnexos, this);
    dbgAnexos->horizontalHeader()->setStretchLastSection(true);
    btBaixarAnexo = Botao(pnAnexos, "btBaixarAnexo", QStringLiteral("Download Arquivo"));
    btAddAnexo = Botao(pnAnexos, "btAddAnexo", QStringLiteral("Adicionar Arquivo"));
    btFecharAnexos = Botao(pnAnexos, "btFecharAnexos", QStringLiteral("Fechar"));
    auto *la = new QVBoxLayout(pnAnexos);
    la->addWidget(dbgAnexos);
    la->addLayout(ElementosTicket::LinhaBotoes({btBaixarAnexo, btAddAnexo}, {btFecharAnexos}));
    pnAnexos->resize(520, 300);
    pfAnexos = Dialogo(this, pnAnexos, "pfAnexos", QStringLiteral("Anexos"));

    // Wraps each handler so that a thrown error is shown by ErrorDisplay instead of leaving the
    // slot.
    auto ligar = [this](QPushButton *b, std::function<void()> h) {
        connect(b, &QPushButton::clicked, this, [h] { ErrorDisplay::guarded(h); });
    };
    ligar(btAddNotas, [this] { btAddNotasClick(); });
    ligar(btGravarNota, [this] { btGravarNotaClick(); });
    ligar(btFecharAddNotas, [this] { pfAddNotas->Fechar(2); });
    ligar(btAnexos, [this] { btAnexosClick(); });
    ligar(btBaixarAnexo, [this] { btBaixarAnexoClick(); });
    ligar(btAddAnexo, [this] { AnexarArquivo(); });
    ligar(btFecharAnexos, [this] { pfAnexos->Fechar(2); });
    ligar(btFecharDadosRedmine, [this] { pfDadosRedmine->Fechar(2); });
}

void TfrmPesqRedmine::FormShow()
{
    TfMdiChild::FormShow();
    cpbLogSis->hide();
    // Each showing starts from the first choice, "Todas", which sends every status.
    cbSituacoes->setCurrentIndex(0);
}

TClienteTickets TfrmPesqRedmine::Cliente()
{
    // the settings as they are now: each call gets a client of its own
    return TClienteTickets(TClienteTickets::ChaveInstalacao());
}

// Builds the optional query pairs. An id of 1234 gives issue_id=1234. Text "erro" with "Descrição"
// chosen gives description=~erro; any other choice filters subject.
TConsulta TfrmPesqRedmine::MontarFiltros() const
{
    TConsulta filtros;
    // Empty, zero or non-numeric text converts to 0 and adds no id filter.
    if (ceIdRedmine->text().toLongLong() > 0)
        filtros << qMakePair(QStringLiteral("issue_id"), ceIdRedmine->text());
    if (!edAssuntoDescricao->text().trimmed().isEmpty()) {
        const bool descricao = cbAssuntoDescricao->currentText() == QStringLiteral("Descrição");
        filtros << qMakePair(descricao ? QStringLiteral("description") : QStringLiteral("subject"),
                             QLatin1Char('~') + edAssuntoDescricao->text());
    }
    const bool inicio = dtCriacaoIni->date() > dtCriacaoIni->minimumDate();
    const bool fim = dtCriacaoFim->date() > dtCriacaoFim->minimumDate();
    // The creation range is sent only when both dates are filled, as "><" then the start, "|" and
    // the end, each written yyyy-MM-dd. One date alone is ignored.
    if (inicio && fim)
        filtros << qMakePair(QStringLiteral("created_on"),
                             QStringLiteral("><") + dtCriacaoIni->date().toString(QStringLiteral("yyyy-MM-dd"))
                                 + QLatin1Char('|') + dtCriacaoFim->date().toString(QStringLiteral("yyyy-MM-dd")));
    const int situacao = cbSituacoes->currentData().toInt();
    filtros << qMakePair(QStringLiteral("status_id"), situacao == 0 ? QStringLiteral("*") : QString::number(situacao));
    return filtros;
}

void TfrmPesqRedmine::btPesqClick() { PesquisarTickets(); }

void TfrmPesqRedmine::PesquisarTickets()
{
    // Every search is limited to the project and to this company and user, through cf_4 and cf_5.
    // The client is made here on the UI thread and copied into the job, and MostrarTickets
    // receives the result back on the window.
    TConsulta consulta{{QStringLiteral("project_id"), QString::number(IdProjeto)},
                       {QStringLiteral("cf_4"), m_codEmpresa},
                       {QStringLiteral("cf_5"), m_usuario}};
    consulta << MontarFiltros();
    TrabalhoJanela::Iniciar(
        this, {btPesq, btAbrirDadosRedmine},
        [cliente = Cliente(), consulta](JobControl &c) { return BuscarTickets(cliente, consulta, c); },
        [this](const TTicketsBuscados &r) { MostrarTickets(r); });
}

// Runs inside the job. One GET lists the ids, then each issue is fetched by BuscarTicket.
TfrmPesqRedmine::TTicketsBuscados TfrmPesqRedmine::BuscarTickets(TClienteTickets cliente, const TConsulta &consulta,
                                                                 const JobControl &c)
{
    const QString passo = QStringLiteral("Pesquisando Tickets...");
    c.report(passo);
    cliente.Acompanhar(c.transferHook());
    const QJsonObject resposta = cliente.Get(QStringLiteral("/issues.json"), consulta, QStringLiteral("Pesquisa Tickets"));
    QList<int> ids;
    for (const QJsonValue &v : LeitorJson::Lista(resposta, QStringLiteral("issues")))
        ids << v.toObject().value(QStringLiteral("id")).toInt();
    // the details do not depend on each other: a few at a time
    std::vector<QJsonObject> detalhes(size_t(ids.size()));
    std::atomic_int prontos{0};
    const TrabalhoJanela::TFalha falha =
        TrabalhoJanela::ParaCada(int(ids.size()), BuscasSimultaneas, c, [&](int i) {
            detalhes[size_t(i)] = BuscarTicket(cliente, ids.at(i));
            c.report(passo, ++prontos, ids.size());
        });
    // A cancelled search stops here instead of returning a partial list.
    c.checkCanceled();
    TTicketsBuscados r;
    // Indice below 0 means every fetch succeeded. Otherwise only the issues before the failed one
    // are kept: with 10 ids and a failure at index 4, issues 0 to 3 are shown and Erro carries the
    // failure.
    const int carregados = falha.Indice < 0 ? int(ids.size()) : falha.Indice;
    for (int i = 0; i < carregados; ++i)
        r.Issues << detalhes[size_t(i)];
    r.Erro = falha.Erro;
    return r;
}

void TfrmPesqRedmine::MostrarTickets(const TTicketsBuscados &r)
{
    // The Finalmente destructor restores the update-date sort, moves to the first row and
    // re-enables controls. It also runs when the error below is rethrown.
    cdsRedmine->DisableControls();
    struct Finalmente {
        TClientDataSet *cds;
        ~Finalmente()
        {
            cds->setIndexFieldNames(QStringLiteral("DATA_ATUALIZACAO"));
            cds->First();
            cds->EnableControls();
        }
    } finalmente{cdsRedmine};
    cdsRedmine->EmptyDataSet();
    cdsRedmine->setIndexFieldNames(QStringLiteral("ID_REDMINE"));
    for (const QJsonObject &issue : r.Issues)
        CarregarTicket(issue);
    // the grid keeps what came before the failure
    if (r.Erro)
        std::rethrow_exception(r.Erro);
}

QJsonObject TfrmPesqRedmine::BuscarTicket(TClienteTickets cliente, int id)
{
    // journals and attachments are requested so that notes and files come with the issue.
    // LeitorJson::Objeto reads the "issue" object out of the reply.
    const QJsonObject resposta = cliente.Get(QStringLiteral("/issues/%1.json").arg(id),
                                             {{QStringLiteral("include"), QStringLiteral("journals,attachments")}},
                                             QStringLiteral("Pesquisa Ticket \"%1\"").arg(id));
    return LeitorJson::Objeto(resposta.value(QStringLiteral("issue")), QStringLiteral("issue"));
}

void TfrmPesqRedmine::CarregarTicket(const QJsonObject &issue)
{
    const int id = int(LeitorJson::Numero(issue, QStringLiteral("id")));
    // An id already loaded is edited in place, as on a reload; a new id is appended.
    if (cdsRedmine->Locate(QStringLiteral("ID_REDMINE"), id))
        cdsRedmine->Edit();
    else
        cdsRedmine->Append();
    auto campo = [this](const char *nome) { return cdsRedmine->FieldByName(QString::fromLatin1(nome)); };
    campo("ID_REDMINE")->setAsInteger(id);
    for (const auto &[par, membro] : {std::pair{"PROJETO", "project"}, {"TIPO", "tracker"}, {"STATUS", "status"},
                                      {"PRIORIDADE", "priority"}, {"AUTOR", "author"}, {"ATRIBUIDO", "assigned_to"}}) {
        // A member missing from the issue leaves its pair of fields untouched: null on a new row,
        // or the old values on a reloaded one. Names are cut to the 50-character field size.
        if (!issue.contains(QLatin1String(membro)))
            continue;
        cdsRedmine->FieldByName(QString::fromLatin1(par) + QStringLiteral("_ID"))->setAsInteger(IdObjeto(issue, membro));
        cdsRedmine->FieldByName(QString::fromLatin1(par) + QStringLiteral("_DESC"))
            ->setAsString(TextoObjeto(issue, membro, "name").left(50));
    }
    campo("TITULO")->setAsString(issue.value(QStringLiteral("subject")).toString().left(500));
    QString descricao = issue.value(QStringLiteral("description")).toString();
    // The first occurrence of the window picture's markup is removed, and only when its "\r\n"
    // break matches exactly.
    const QString imagem = QStringLiteral("Imagem da Tela:\r\n![](ImgForm.jpg)");
    const int onde = descricao.indexOf(imagem);
    if (onde >= 0)
        descricao.remove(onde, imagem.size());
    campo("DESCRICAO")->setAsString(descricao.trimmed());
    const QString inicio = issue.value(QStringLiteral("start_date")).toString();
    // A start date shorter than 10 characters leaves DATA_INICIO unset.
    if (inicio.size() >= 10)
        campo("DATA_INICIO")->setValue(ConverterData(inicio).date());
    campo("DATA_CRIACAO")->setAsDateTime(ConverterData(issue.value(QStringLiteral("created_on")).toString()));
    campo("DATA_ATUALIZACAO")->setAsDateTime(ConverterData(issue.value(QStringLiteral("updated_on")).toString()));
    // Only custom fields 4 to 7 are kept, each in its own id and text pair cut to its field size;
    // any other id is skipped.
    for (const QJsonValue &v : issue.value(QStringLiteral("custom_fields")).toArray()) {
        const QJsonObject cf = v.toObject();
        const int cfId = cf.value(QStringLiteral("id")).toInt();
        static const QMap<int, std::pair<const char *, int>> nomes{
            {4, {"CF_CHAVE", 50}}, {5, {"CF_USUARIO", 50}}, {6, {"CF_EMAIL", 100}}, {7, {"CF_SISTEMA", 100}}};
        if (!nomes.contains(cfId))
            continue;
        const auto &[nome, tamanho] = nomes.value(cfId);
        cdsRedmine->FieldByName(QString::fromLatin1(nome) + QStringLiteral("_ID"))->setAsInteger(cfId);
        cdsRedmine->FieldByName(QString::fromLatin1(nome) + QStringLiteral("_DESC"))
            ->setAsString(cf.value(QStringLiteral("value")).toVariant().toString().left(tamanho));
    }
    cdsRedmine->Post();

    cdsNotas->DisableControls();
    for (const QJsonValue &v : issue.value(QStringLiteral("journals")).toArray()) {
        const QJsonObject j = v.toObject();
        const int nota = j.value(QStringLiteral("id")).toInt();
        // Journals without note text are skipped, and so are ids already in the set, so a reload
        // adds only the new notes of this ticket.
        if (j.value(QStringLiteral("notes")).toString().trimmed().isEmpty()
            || cdsNotas->Locate(QStringLiteral("ID"), nota))
            continue;
        cdsNotas->Append();
        cdsNotas->FieldByName(QStringLiteral("ID"))->setAsInteger(nota);
        cdsNotas->FieldByName(QStringLiteral("USUARIO_ID"))->setAsInteger(IdObjeto(j, "user"));
        cdsNotas->FieldByName(QStringLiteral("USUARIO_NOME"))->setAsString(TextoObjeto(j, "user", "name").left(50));
        cdsNotas->FieldByName(QStringLiteral("DESC_NOTA"))->setAsString(j.value(QStringLiteral("notes")).toString());
        cdsNotas->FieldByName(QStringLiteral("DATA_CRIACAO"))
            ->setAsDateTime(ConverterData(j.value(QStringLiteral("created_on")).toString()));
        cdsNotas->Post();
    }
    cdsNotas->First();
    cdsNotas->EnableControls();
    cdsAnexos->DisableControls();
    for (const QJsonValue &v : issue.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject a = v.toObject();
        const int anexo = a.value(QStringLiteral("id")).toInt();
        const QString nome = a.value(QStringLiteral("filename")).toString();
        // The window picture and attachments already listed are skipped.
        if (nome == ImagemTela || cdsAnexos->Locate(QStringLiteral("ID"), anexo))
            continue;
        cdsAnexos->Append();
        cdsAnexos->FieldByName(QStringLiteral("ID"))->setAsInteger(anexo);
        cdsAnexos->FieldByName(QStringLiteral("NOME_ARQ"))->setAsString(nome.left(100));
        cdsAnexos->FieldByName(QStringLiteral("URL_IMG"))
            ->setAsString(a.value(QStringLiteral("content_url")).toString().left(500));
        cdsAnexos->Post();
    }
    cdsAnexos->First();
    cdsAnexos->EnableControls();
}

// Reloads one ticket after a change. Finalmente restores the update-date sort and puts the cursor
// back on the same id, which fires AfterScroll and refreshes the open dialog.
void TfrmPesqRedmine::RecarregarTicket(int id, const QJsonObject &issue)
{
    cdsRedmine->DisableControls();
    struct Finalmente {
        TClientDataSet *cds;
        int id;
        ~Finalmente()
        {
            cds->setIndexFieldNames(QStringLiteral("DATA_ATUALIZACAO"));
            cds->Locate(QStringLiteral("ID_REDMINE"), id);
            cds->EnableControls();
        }
    } finalmente{cdsRedmine, id};
    cdsRedmine->setIndexFieldNames(QStringLiteral("ID_REDMINE"));
    CarregarTicket(issue);
}

// The body is built inside the job, so a file upload in corpo also runs in the background. If the
// PUT or the fetch that follows fails, neither the reload nor depois runs.
void TfrmPesqRedmine::AlterarTicket(QWidget *janela, QWidget *botao, int id,
                                    std::function<QJsonObject(TClienteTickets &)> corpo, std::function<void()> depois)
{
    TrabalhoJanela::Iniciar(
        janela, {botao},
        [cliente = Cliente(), id, corpo = std::move(corpo)](JobControl &c) mutable {
            cliente.Acompanhar(TrabalhoJanela::Acompanhar(c, QStringLiteral("Enviando...")));
            cliente.Put(QStringLiteral("/issues/%1.json").arg(id), corpo(cliente));
            c.report(QStringLiteral("Recarregando o Ticket..."));
            return BuscarTicket(cliente, id);
        },
        [this, id, depois = std::move(depois)](const QJsonObject &issue) {
            RecarregarTicket(id, issue);
            if (depois)
                depois();
        });
}

// Reads fixed positions of a YYYY-MM-DDTHH:MM:SS… text: year 0–3, month 5–6, day 8–9, hour 11–12,
// minutes 14–15 and seconds 17–18. A text shorter than 10 characters gives a null QDateTime, and
// exactly 10 characters gives midnight.
QDateTime TfrmPesqRedmine::ConverterData(const QString &texto)
{
    if (texto.size() < 10)
        return QDateTime();
    const QDate data(texto.mid(0, 4).toInt(), texto.mid(5, 2).toInt(), texto.mid(8, 2).toInt());
    QTime hora(0, 0);
    if (texto.size() > 10)
        hora = QTime(texto.mid(11, 2).toInt(), texto.mid(14, 2).toInt(), texto.mid(17, 2).toInt());
    // the server's own time is shown, whatever zone it was written in
    return QDateTime(data, hora);
}

std::optional<TfrmPesqRedmine::TCores> TfrmPesqRedmine::CoresCelula(int linha, bool selecionada) const
{
    // A selected row is always blue with white text, whatever its status.
    if (selecionada)
        return TCores{QColor(0, 128, 255), Qt::white};
    // The status is read by grid row. Statuses 6, 5, 7 and 3 (Rejeitada, Fechada, Pendente and
    // Resolvida in Situacoes) get their own background; any other status keeps the default.
    const int status = cdsRedmine->valueAt(linha, cdsRedmine->FieldByName(QStringLiteral("STATUS_ID"))->Index()).toInt();
    switch (status) {
    case 6:
        return TCores{QColor(251, 197, 187), Qt::black};
    case 5:
        return TCores{QColor(225, 225, 225), Qt::black};
    case 7:
        return TCores{QColor(255, 255, 196), Qt::black};
    case 3:
        return TCores{QColor(185, 255, 183), Qt::black};
    default:
        return std::nullopt;
    }
}

int TfrmPesqRedmine::IdAtual() const
{
    // 0 when no ticket is loaded.
    return cdsRedmine->IsEmpty() ? 0 : cdsRedmine->FieldByName(QStringLiteral("ID_REDMINE"))->AsInteger();
}

void TfrmPesqRedmine::btAbrirDadosRedmineClick()
{
    // With no rows the dialog is not opened, so it never shows an empty ticket.
    if (cdsRedmine->RecordCount() > 0)
        pfDadosRedmine->Mostrar();
}

void TfrmPesqRedmine::btAddNotasClick() { pfAddNotas->Mostrar(); }

void TfrmPesqRedmine::btGravarNotaClick() { GravarNota(); } // the dialog closes once the note is in

// Returns true once the change has been started, not when it is done. The dialog closes through
// depois only after the PUT and the reload have succeeded.
bool TfrmPesqRedmine::GravarNota()
{
    if (cdsRedmine->IsEmpty()) {
        Alerta(QStringLiteral("Pesquise o Ticket antes de Adicionar as Notas."));
        return false;
    }
    if (mmAddNota->toPlainText().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe a Descrição da Nota."));
        mmAddNota->setFocus();
        return false;
    }
    // a refusal is told, and the note stays in the dialog to be sent again
    const QJsonObject corpo{{QStringLiteral("issue"), QJsonObject{{QStringLiteral("notes"), mmAddNota->toPlainText()}}}};
    // The job runs over the note dialog's window, and btGravarNota is passed to
    // TrabalhoJanela::Iniciar as the job's button.
    AlterarTicket(
        TrabalhoJanela::JanelaDe(pfAddNotas, this), btGravarNota, IdAtual(),
        [corpo](TClienteTickets &) { return corpo; }, [this] { pfAddNotas->Fechar(1); });
    return true;
}

void TfrmPesqRedmine::btAnexosClick() { pfAnexos->Mostrar(); }

void TfrmPesqRedmine::btBaixarAnexoClick()
{
    if (cdsAnexos->IsEmpty())
        return;
    const QString url = cdsAnexos->FieldByName(QStringLiteral("URL_IMG"))->AsString();
    const QString nome = TAnexosTicket::NomeAnexo(cdsAnexos->FieldByName(QStringLiteral("NOME_ARQ"))->AsString());
    // The browser cannot send the key in a header: the file is fetched here
    // and handed to the desktop, so the key never goes into an address.
    QDir pasta(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
    // A folder per attachment id, so files with the same name from different attachments do not
    // overwrite each other. A name that comes out empty is saved as "anexo".
    const QString sub = QStringLiteral("expedora-anexos/%1").arg(cdsAnexos->FieldByName(QStringLiteral("ID"))->AsInteger());
    if (!pasta.mkpath(sub))
        throw Exception(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta.filePath(sub)));
    const QString arquivo = pasta.filePath(sub + QLatin1Char('/') + (nome.isEmpty() ? QStringLiteral("anexo") : nome));
    TClienteTickets cliente = Cliente();
    // Checked before the job starts, because the client will send its key to this URL.
    if (!cliente.NoServidor(url))
        throw Exception(QStringLiteral("O endereço do anexo não pertence ao servidor de tickets: %1").arg(url));
    TrabalhoJanela::Iniciar(
        TrabalhoJanela::JanelaDe(pfAnexos, this), {btBaixarAnexo, btAddAnexo},
        [cliente, url, arquivo](JobControl &c) mutable {
            cliente.Acompanhar(TrabalhoJanela::Acompanhar(c, QStringLiteral("Baixando o Arquivo...")));
            // a cancelled or failed download leaves no file behind
            QSaveFile destino(arquivo);
            if (!destino.open(QIODevice::WriteOnly))
                throw Exception(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, destino.errorString()));
            cliente.Baixar(url, destino);
            // Checked before commit, so a cancelled download is never put in place.
            c.checkCanceled();
            if (!destino.commit())
                throw Exception(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, destino.errorString()));
        },
        [this, arquivo] { EntregarAnexo(arquivo); });
}

void TfrmPesqRedmine::EntregarAnexo(const QString &arquivo)
{
    // Other files are opened with the desktop's handler. An executable type is only saved, and its
    // folder is opened instead.
    if (!TipoExecutavel(arquivo)) {
        AbrirArquivo(arquivo);
        return;
    }
    // a program or a script would run on opening: it is only saved
    const QString pasta = QFileInfo(arquivo).absolutePath();
    Alerta(QStringLiteral("O arquivo %1 pode executar comandos neste computador e não será aberto.\r"
                          "Ele foi salvo na pasta %2; abra-o somente se confiar na sua origem.")
               .arg(QFileInfo(arquivo).fileName(), QDir::toNativeSeparators(pasta)));
    AbrirArquivo(pasta);
}

void TfrmPesqRedmine::AnexarArquivo()
{
    if (cdsRedmine->IsEmpty())
        return;
    // Nothing happens with no ticket loaded, with no chooser set, or when the user cancels the
    // choice.
    const QString arquivo = EscolherArquivo ? EscolherArquivo() : QString();
    if (arquivo.isEmpty())
        return;
    const QString nome = TAnexosTicket::NomeAnexo(arquivo);
    // Refused when the ticket already lists an attachment with the same name.
    if (cdsAnexos->Locate(QStringLiteral("NOME_ARQ"), nome)) {
        Alerta(QStringLiteral("Já existe um Anexo com esse Nome de Arquivo."));
        return;
    }
    // The content type is worked out here on the UI thread. The upload itself runs inside the job:
    // EnviarArquivo returns a token, and the PUT attaches that token under the file's name and
    // type.
    const QString tipo = TipoConteudo(arquivo);
    AlterarTicket(TrabalhoJanela::JanelaDe(pfAnexos, this), btAddAnexo, IdAtual(),
                  [arquivo, nome, tipo](TClienteTickets &cliente) {
        const QString token = cliente.EnviarArquivo(arquivo, nome);
        return QJsonObject{
            {QStringLiteral("issue"),
             QJsonObject{{QStringLiteral("uploads"),
                          QJsonArray{QJsonObject{{QStringLiteral("token"), token},
                                                 {QStringLiteral("filename"), nome},
                                                 {QStringLiteral("content_type"), tipo}}}}}}};
    });
}

void TfrmPesqRedmine::bitFecharClick() { close(); }
