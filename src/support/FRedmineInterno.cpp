/*
 * Builds and sends a new task to the ticket server. The constructor makes in-memory lookup tables,
 * the main window and a login dialog, and saves a screenshot. On show, a background job reads the
 * user list from a web service and, when an API key is stored, the server's lists (projects,
 * current user, priorities, members, trackers), all in parallel; the results fill the combos and
 * start a blank task. Without a key, the login dialog gets one by user and password and then
 * reloads those lists. Sending copies the combos into the task record, validates it and posts the
 * JSON built from it.
 */
#include "support/FRedmineInterno.h"

#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "platform/core/AppPaths.h"
#include "platform/core/IniFile.h"
#include "platform/db/ClientDataSet.h"
#include "platform/net/HttpError.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "session/Sistema.h"
#include "support/AnexosTicket.h"
#include "support/ElementosTicket.h"
#include "support/CapturaTela.h"
#include "support/ClienteTickets.h"
#include "support/HttpZpx.h"
#include "support/EnvioTarefa.h"
#include "support/LeitorJson.h"
#include "support/PainelAnexos.h"
#include "support/RespostaHttp.h"
#include "support/TrabalhoJanela.h"
#include "support/ServicosZenvik.h"
#include "ui_FRedmineInterno.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

using ElementosTicket::Botao;
using ElementosTicket::Dialogo;
using ElementosTicket::Edit;

// Column names of the lookup tables: every table has ID and DESC, and only tables made with extras
// also have ORDEM, PARENT and NIVEL.
const QString ID = QStringLiteral("ID");
const QString DESC = QStringLiteral("DESC");
const QString ORDEM = QStringLiteral("ORDEM");
const QString PARENT = QStringLiteral("PARENT");
const QString NIVEL = QStringLiteral("NIVEL");

// The workstation's address on the network, for a database location that
// says localhost (which means nothing on another machine).
QString EnderecoLocal()
{
    // Takes the first IPv4 address that is not loopback, in the order the interfaces are listed;
    // with none it falls back to the loopback address, so the text never comes back empty.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

// A missing or non-numeric member reads as 0, and the code below treats 0 as "none" (skipped
// projects, empty selections, failed validation).
int Inteiro(const QJsonObject &o, const char *membro) { return o.value(QLatin1String(membro)).toInt(); }

} // namespace

// Anexos must exist before MontarJanela, because the attachment panel built there takes it; the
// screenshot comes last, after the window's widgets exist.
TfrmRedmineInterno::TfrmRedmineInterno(QWidget *owner, const QString &classeJanela)
    : TfMdiChild(owner), m_classeJanela(classeJanela), m_dono(owner), ui(new Ui::TfrmRedmineInterno)
{
    Anexos = new TAnexosTicket(this);
    // Only the two project tables carry ORDEM, PARENT and NIVEL, which CarregarProjetos and
    // CarregarProjetosUsuario fill.
    cdsProjetos = TabelaLookup("cdsProjetos", true);
    cdsProjetoUsuario = TabelaLookup("cdsProjetoUsuario", true);
    cdsTipoProjeto = TabelaLookup("cdsTipoProjeto");
    cdsSituacao = TabelaLookup("cdsSituacao");
    cdsPrioridade = TabelaLookup("cdsPrioridade");
    cdsUsuarios = TabelaLookup("cdsUsuarios");
    cdsUsuarioProjeto = TabelaLookup("cdsUsuarioProjeto");
    // Projects and users stay indexed by ID, the key every lookup uses; the other lists are
    // indexed by their description text.
    cdsProjetos->setIndexFieldNames(ID);
    cdsUsuarios->setIndexFieldNames(ID);
    for (TClientDataSet *t : {cdsTipoProjeto, cdsSituacao, cdsPrioridade, cdsUsuarioProjeto})
        t->setIndexFieldNames(DESC);
    MontarJanela();
    MontarLogin();
    CapturarTela();
}

TfrmRedmineInterno::~TfrmRedmineInterno() = default;

// An empty in-memory table owned by the form; DESC holds up to 255 characters, which is why
// AdicionarItem and CarregarProjetos cut text at 255.
TClientDataSet *TfrmRedmineInterno::TabelaLookup(const char *nome, bool extras)
{
    auto *t = new TClientDataSet(this);
    t->setObjectName(QString::fromLatin1(nome));
    t->FieldDefs().Add(ID, ftInteger);
    t->FieldDefs().Add(DESC, ftString, 255);
    if (extras)
        for (const QString &campo : {ORDEM, PARENT, NIVEL})
            t->FieldDefs().Add(campo, ftInteger);
    t->CreateDataSet();
    return t;
}

void TfrmRedmineInterno::MontarJanela()
{
    // The task record exists before setupUi, so anything the generated form binds to it already
    // finds it.
    cdsTarefa = ElementosTicket::TabelaTarefa(this);

    ui->setupUi(this);
    cbProjeto = ui->cbProjeto;
    cbTipo = ui->cbTipo;
    cbSituacao = ui->cbSituacao;
    cbPrioridade = ui->cbPrioridade;
    cbAtribuido = ui->cbAtribuido;
    cbUsuario = ui->cbUsuario;
    dbTitulo = ui->dbTitulo;
    dbDescricao = ui->dbDescricao;
    edCaminhoTela = ui->edCaminhoTela;
    edTicket = ui->edTicket;
    // The ticket number is later put into the subject as typed, so the edit is limited to digits.
    ElementosTicket::SomenteNumeros(edTicket);
    cbAddImgTela = ui->cbAddImgTela;
    btAlterarUsuario = ui->btAlterarUsuario;
    bitFechar = ui->bitFechar;
    btAddTarefaRedmine = ui->btAddTarefaRedmine;
    // The attachment panel shares the Anexos list with the sender and is tied to the description
    // edit.
    pnAnexos = new TPainelAnexos(Anexos, dbDescricao, this);
    ElementosTicket::Hospedar(ui->pnLocalAnexos, pnAnexos);

    ErrorDisplay::connectGuarded(bitFechar, &QPushButton::clicked, this, &TfrmRedmineInterno::bitFecharClick);
    ErrorDisplay::connectGuarded(btAddTarefaRedmine, &QPushButton::clicked, this, &TfrmRedmineInterno::btAddTarefaRedmineClick);
    ErrorDisplay::connectGuarded(btAlterarUsuario, &QPushButton::clicked, this, &TfrmRedmineInterno::btAlterarUsuarioClick);
    // Picking a user as well as a project reloads the project's members and trackers; both go
    // through cbProjetoChange.
    for (QComboBox *c : {cbProjeto, cbUsuario})
        ErrorDisplay::connectGuarded(c, &QComboBox::activated, this, &TfrmRedmineInterno::cbProjetoChange);
    // Everything that sends stays off until NovaTarefa has a task record to fill.
    Habilitar(false);
}

void TfrmRedmineInterno::MontarLogin()
{
    auto *painel = new TVXDesignPanel(this);
    edUsuario = Edit(painel, "edUsuario");
    edSenha = Edit(painel, "edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    btLogar = Botao(painel, "btLogar", QStringLiteral("Logar"));
    btFecharLogin = Botao(painel, "btFecharLogin", QStringLiteral("Fechar"));
    auto *l = new QFormLayout(painel);
    l->addRow(QStringLiteral("Usuário"), edUsuario);
    l->addRow(QStringLiteral("Senha"), edSenha);
    l->addRow(ElementosTicket::LinhaBotoes({}, {btLogar, btFecharLogin}));
    painel->resize(360, 130);
    pfLogin = Dialogo(this, painel, "pfLogin", QStringLiteral("Login Redmine"));
    // Clears both fields each time the dialog opens, so a previous password is never shown again.
    pfLogin->OnShow = [this](QObject *) {
        edUsuario->clear();
        edSenha->clear();
        edUsuario->setFocus();
    };
    ErrorDisplay::connectGuarded(btLogar, &QPushButton::clicked, this, &TfrmRedmineInterno::btLogarClick);
    // Enter in the password field logs in just like the button.
    ErrorDisplay::connectGuarded(edSenha, &QLineEdit::returnPressed, this, &TfrmRedmineInterno::btLogarClick);
    // Closes with result 2; a successful login closes with 1.
    connect(btFecharLogin, &QPushButton::clicked, this, [this] { pfLogin->Fechar(2); });
}

void TfrmRedmineInterno::FormCreate()
{
    TfMdiChild::FormCreate();
    // Developer mode is on only when the setting is exactly "S"; an empty KEY leaves TemChave
    // false, which makes Abrir show the login instead of reading the lists.
    const IniFile ini(AppPaths::settingsFile());
    // only the maker's development workstations say so
    ModoDesenvolvedor = ini.readString(QStringLiteral("REDMINE"), QStringLiteral("ModoDesenvolvedor"), QString())
                        == QLatin1String("S");
    m_chave = ini.readString(QStringLiteral("REDMINE"), QStringLiteral("KEY"), QString()).trimmed();
}

bool TfrmRedmineInterno::TemChave() const { return !m_chave.isEmpty(); }

TClienteTickets TfrmRedmineInterno::Cliente()
{
    // Made for each call: an installation without a ticket server is told
    // so by whatever needs it, and the window stays usable.
    return TClienteTickets(m_chave);
}

void TfrmRedmineInterno::FormShow()
{
    TfMdiChild::FormShow();
    // The field shows the screen path with every '&' removed.
    cpbLogSis->hide();
    QString caminho = CaminhoTela;
    edCaminhoTela->setText(caminho.remove(QLatin1Char('&')));
    // Errors raised while starting the load are shown in a message instead of leaving FormShow.
    ErrorDisplay::guarded([this] { Abrir(); });
}

void TfrmRedmineInterno::Abrir()
{
    // No client is made without a key, so the job then reads only the user list.
    std::optional<TClienteTickets> cliente;
    if (TemChave())
        cliente = Cliente();
    // The users URL is built here on the window's thread and copied into the job.
    const QString urlUsuarios = TServicosZenvik::Carregar().Url(
        TServicosZenvik::THost::API, TServicosZenvik::TEsquema::Https, QStringLiteral("/v2/index.php/redmine/usuario/listar"));
    TrabalhoJanela::Iniciar(
        this, {btAlterarUsuario},
        [cliente, urlUsuarios, dev = ModoDesenvolvedor](JobControl &c) {
            c.report(QStringLiteral("Carregando os Cadastros..."));
            TAbertura a;
            // the requests do not depend on each other: all go at once
            QList<std::function<void()>> pedidos{[&] { a.Usuarios = LerUsuarios(urlUsuarios, c); }};
            // Example: outside developer mode the project asked for is 83 and trackers are not
            // read, so five requests run: users, projects, current user, priorities and members.
            if (cliente)
                pedidos << LerCadastros(*cliente, dev ? 1 : 83, dev, c, a.Cadastros);
            const TrabalhoJanela::TFalha falha = TrabalhoJanela::ParaCada(
                int(pedidos.size()), int(pedidos.size()), c, [&](int i) { pedidos.at(i)(); });
            // A cancel is checked before any request error, so cancelling wins over a failure that
            // came from it.
            c.checkCanceled();
            if (falha.Erro)
                std::rethrow_exception(falha.Erro);
            // Tells the result step whether the lists were read, or only the users.
            a.ComCadastros = cliente.has_value();
            return a;
        },
        [this](const TAbertura &a) {
            // Users load first in both branches: members and the login check only accept ids found
            // in cdsUsuarios.
            CarregarUsuarios(a.Usuarios);
            if (a.ComCadastros) {
                CarregarCadastros(a.Cadastros);
                NovaTarefa();
            } else {
                pfLogin->Mostrar();
            }
        });
}

QByteArray TfrmRedmineInterno::LerUsuarios(const QString &url, const JobControl &c)
{
    // The answer is collected whole in memory and parsed later on the window's thread by
    // CarregarUsuarios, which rejects an empty body.
    QBuffer resposta;
    resposta.open(QIODevice::WriteOnly);
    GetComToken(url, QStringLiteral("Usuários"), resposta, c.transferHook());
    return resposta.data();
}

QList<std::function<void()>> TfrmRedmineInterno::LerCadastros(const TClienteTickets &cliente, int projeto,
                                                                bool comTipos, const JobControl &c, TRespostas &r)
{
    // Each request works on its own copy of the client, so every one reports progress through the
    // job without changing the others or the copy the caller keeps.
    auto get = [cliente, &c](const QString &caminho, const TConsulta &consulta, const QString &rotulo) {
        TClienteTickets proprio = cliente;
        proprio.Acompanhar(c.transferHook());
        return proprio.Get(caminho, consulta, rotulo);
    };
    // Each list asks the server for up to 100 items.
    const TConsulta limite{{QStringLiteral("limit"), QStringLiteral("100")}};
    // Each lambda writes a different member of r, so they can run at the same time; r and c must
    // outlive the list, as both callers ensure by running it inside the job.
    QList<std::function<void()>> pedidos{
        [=, &r] { r.Projetos = get(QStringLiteral("/projects.json"), limite, QStringLiteral("Projetos")); },
        [=, &r] {
            r.Usuario = get(QStringLiteral("/users/current.json"),
                            {{QStringLiteral("include"), QStringLiteral("memberships,groups")}}, QStringLiteral("Projetos"));
        },
        [=, &r] {
            r.Prioridades = get(QStringLiteral("/enumerations/issue_priorities.json"), limite, QStringLiteral("Prioridades"));
        },
        [=, &r] { r.Membros = LerMembros(cliente, projeto, c); }};
    // Trackers are read only when asked for, in developer mode; otherwise CarregarCadastros uses a
    // fixed list.
    if (comTipos)
        pedidos << [=, &r] { r.Tipos = LerTipos(cliente, projeto, c); };
    return pedidos;
}

QJsonObject TfrmRedmineInterno::LerMembros(TClienteTickets cliente, int projeto, const JobControl &c)
{
    // A project id of 0 or less gives an empty object without any request; CarregarMembros then
    // lists nobody.
    if (projeto <= 0)
        return QJsonObject();
    // The client is a by-value copy, so the progress hook stays on this copy only.
    cliente.Acompanhar(c.transferHook());
    return cliente.Get(QStringLiteral("/projects/%1/memberships.json").arg(projeto),
                       {{QStringLiteral("limit"), QStringLiteral("100")}}, QStringLiteral("Usuários do Projeto"));
}

QJsonObject TfrmRedmineInterno::LerTipos(TClienteTickets cliente, int projeto, const JobControl &c)
{
    if (projeto <= 0)
        return QJsonObject();
    cliente.Acompanhar(c.transferHook());
    return cliente.Get(QStringLiteral("/projects/%1.json").arg(projeto),
                       {{QStringLiteral("include"), QStringLiteral("trackers")}, {QStringLiteral("limit"), QStringLiteral("100")}},
                       QStringLiteral("Tipos do Projeto"));
}

void TfrmRedmineInterno::CapturarTela()
{
    // The image path is chosen first; it is cleared below when saving fails, which keeps the
    // screenshot option disabled.
    m_arquivoImagem = CapturaTela::ArquivoImagem();
    // The window of the class asked for; this program's windows have other
    // classes, so the calling window is what is shown then.
    QWidget *alvo = m_dono;
    // With several visible windows of the asked class, the last one in the list is captured; with
    // an empty class or no match the owner window is captured.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!m_classeJanela.isEmpty() && w->isVisible() && QLatin1String(w->metaObject()->className()) == m_classeJanela)
            alvo = w;
    if (!CapturaTela::Salvar(CapturaTela::CapturarNaTela(alvo), m_arquivoImagem))
        m_arquivoImagem.clear();
}

// An id already in the table is skipped, so the first text seen for an id wins.
void TfrmRedmineInterno::AdicionarItem(TClientDataSet *tabela, int id, const QString &texto)
{
    if (tabela->Locate(ID, id))
        return;
    tabela->Append();
    tabela->FieldByName(ID)->setAsInteger(id);
    tabela->FieldByName(DESC)->setAsString(texto.left(255));
    tabela->Post();
}

void TfrmRedmineInterno::CarregarUsuarios(const QByteArray &resposta)
{
    // A blank answer is an error here rather than an empty list, so a failed users service does
    // not leave the window with nobody to pick.
    if (resposta.trimmed().isEmpty())
        throw Exception(QStringLiteral("Erro na consulta da listagem dos usuários do Redmine."));
    cdsUsuarios->EmptyDataSet();
    for (const QJsonValue &v : LeitorJson::Lista(LeitorJson::Objeto(resposta), QStringLiteral("users"))) {
        const QJsonObject u = v.toObject();
        // The shown name is first and last name joined by one space.
        AdicionarItem(cdsUsuarios, Inteiro(u, "id"),
                      u.value(QStringLiteral("firstname")).toString() + QLatin1Char(' ')
                          + u.value(QStringLiteral("lastname")).toString());
    }
    Preencher(cbUsuario, cdsUsuarios);
}

void TfrmRedmineInterno::CarregarProjetos(const QJsonObject &resposta)
{
    cdsProjetos->EmptyDataSet();
    const QJsonArray projetos = LeitorJson::Lista(resposta, QStringLiteral("projects"));
    // ORDEM is the position in the server's answer, so duplicate ids skipped below still use up a
    // number.
    for (int i = 0; i < projetos.size(); ++i) {
        const QJsonObject p = projetos.at(i).toObject();
        if (cdsProjetos->Locate(ID, Inteiro(p, "id")))
            continue;
        cdsProjetos->Append();
        cdsProjetos->FieldByName(ID)->setAsInteger(Inteiro(p, "id"));
        cdsProjetos->FieldByName(DESC)->setAsString(p.value(QStringLiteral("name")).toString().left(255));
        cdsProjetos->FieldByName(ORDEM)->setAsInteger(i);
        cdsProjetos->FieldByName(PARENT)->setAsInteger(
            p.contains(QStringLiteral("parent")) ? p.value(QStringLiteral("parent")).toObject().value(QStringLiteral("id")).toInt() : 0);
        cdsProjetos->FieldByName(NIVEL)->setAsInteger(0);
        cdsProjetos->Post();
    }
    // the level of each project: its ancestors within the list
    QHash<int, int> pais;
    const int idCampo = cdsProjetos->FieldByName(ID)->Index();
    const int paiCampo = cdsProjetos->FieldByName(PARENT)->Index();
    // The id-to-parent map is read by row before the cursor walk, so the walk can follow parents
    // without moving the table's cursor.
    for (int linha = 0; linha < cdsProjetos->RecordCount(); ++linha)
        pais.insert(cdsProjetos->valueAt(linha, idCampo).toInt(), cdsProjetos->valueAt(linha, paiCampo).toInt());
    for (cdsProjetos->First(); !cdsProjetos->Eof(); cdsProjetos->Next()) {
        int nivel = 0;
        int pai = cdsProjetos->FieldByName(PARENT)->AsInteger();
        // a parent loop in a broken answer must not hang the window
        while (pai > 0 && pais.contains(pai) && nivel < pais.size()) {
            ++nivel;
            pai = pais.value(pai);
        }
        // Rows at level 0 are not edited, as NIVEL was already written as 0.
        if (nivel > 0) {
            cdsProjetos->Edit();
            cdsProjetos->FieldByName(NIVEL)->setAsInteger(nivel);
            cdsProjetos->Post();
        }
    }
}

void TfrmRedmineInterno::CarregarProjetosUsuario(const QJsonObject &resposta)
{
    const QJsonObject user = LeitorJson::Objeto(resposta.value(QStringLiteral("user")), QStringLiteral("user"));
    // The user id read here is the one NovaTarefa puts into the task and the default assignee in
    // developer mode.
    m_idUsuario = Inteiro(user, "id");
    // Indexed by ID while filling, for the duplicate check, then by ORDEM so the combo keeps the
    // server's project order.
    cdsProjetoUsuario->setIndexFieldNames(ID);
    cdsProjetoUsuario->EmptyDataSet();
    for (const QJsonValue &v : user.value(QStringLiteral("memberships")).toArray()) {
        const int projeto = v.toObject().value(QStringLiteral("project")).toObject().value(QStringLiteral("id")).toInt();
        // Memberships without a project, or repeats of a project, are skipped.
        if (projeto <= 0 || cdsProjetoUsuario->Locate(ID, projeto))
            continue;
        cdsProjetoUsuario->Append();
        cdsProjetoUsuario->FieldByName(ID)->setAsInteger(projeto);
        if (cdsProjetos->Locate(ID, projeto)) {
            // Each level indents the name by three spaces, so subprojects show under their
            // parents; a project missing from cdsProjetos is still listed, with no name or order.
            cdsProjetoUsuario->FieldByName(DESC)->setAsString(
                QStringLiteral("   ").repeated(cdsProjetos->FieldByName(NIVEL)->AsInteger())
                + cdsProjetos->FieldByName(DESC)->AsString());
            cdsProjetoUsuario->FieldByName(ORDEM)->setAsInteger(cdsProjetos->FieldByName(ORDEM)->AsInteger());
        }
        cdsProjetoUsuario->Post();
    }
    cdsProjetoUsuario->setIndexFieldNames(ORDEM);
    Preencher(cbProjeto, cdsProjetoUsuario);
}

void TfrmRedmineInterno::CarregarMembros(const QJsonObject &resposta)
{
    cdsUsuarioProjeto->EmptyDataSet();
    for (const QJsonValue &v : resposta.value(QStringLiteral("memberships")).toArray()) {
        const QJsonObject m = v.toObject();
        // Memberships without a user member are skipped.
        if (!m.contains(QStringLiteral("user")))
            continue;
        const QJsonObject u = m.value(QStringLiteral("user")).toObject();
        // Only members also in the users service's list may be assigned.
        if (cdsUsuarios->Locate(ID, Inteiro(u, "id")))
            AdicionarItem(cdsUsuarioProjeto, Inteiro(u, "id"), u.value(QStringLiteral("name")).toString());
    }
    Preencher(cbAtribuido, cdsUsuarioProjeto);
}

void TfrmRedmineInterno::CarregarTipos(const QJsonObject &resposta)
{
    cdsTipoProjeto->EmptyDataSet();
    // An empty answer (no trackers read, or project 0) leaves the list empty but still refreshes
    // the combo.
    if (!resposta.isEmpty()) {
        const QJsonObject p = LeitorJson::Objeto(resposta.value(QStringLiteral("project")), QStringLiteral("project"));
        for (const QJsonValue &v : p.value(QStringLiteral("trackers")).toArray())
            AdicionarItem(cdsTipoProjeto, Inteiro(v.toObject(), "id"), v.toObject().value(QStringLiteral("name")).toString());
    }
    Preencher(cbTipo, cdsTipoProjeto);
}

void TfrmRedmineInterno::CarregarCadastros(const TRespostas &r)
{
    // Projects load before the user's projects, which take their indented names and order from
    // cdsProjetos.
    CarregarProjetos(r.Projetos);
    CarregarProjetosUsuario(r.Usuario);
    // Statuses are a fixed pair; NovaTarefa preselects 1.
    cdsSituacao->EmptyDataSet();
    AdicionarItem(cdsSituacao, 1, QStringLiteral("Nova"));
    AdicionarItem(cdsSituacao, 2, QStringLiteral("Em andamento"));
    Preencher(cbSituacao, cdsSituacao);
    // Only developer mode uses the trackers from the server; otherwise a fixed pair is offered and
    // NovaTarefa preselects 15.
    if (ModoDesenvolvedor) {
        CarregarTipos(r.Tipos);
    } else {
        cdsTipoProjeto->EmptyDataSet();
        AdicionarItem(cdsTipoProjeto, 15, QStringLiteral("Suporte"));
        AdicionarItem(cdsTipoProjeto, 8, QStringLiteral("Backlog"));
        Preencher(cbTipo, cdsTipoProjeto);
    }
    CarregarMembros(r.Membros);
    cdsPrioridade->EmptyDataSet();
    for (const QJsonValue &v : r.Prioridades.value(QStringLiteral("issue_priorities")).toArray())
        AdicionarItem(cdsPrioridade, Inteiro(v.toObject(), "id"), v.toObject().value(QStringLiteral("name")).toString());
    Preencher(cbPrioridade, cdsPrioridade);
}

void TfrmRedmineInterno::Preencher(QComboBox *combo, TClientDataSet *tabela)
{
    // The previous selection is kept by id across the refill; when that id is gone, findData gives
    // -1 and nothing stays selected.
    const QVariant atual = combo->currentData();
    combo->clear();
    const int id = tabela->FieldByName(ID)->Index();
    const int desc = tabela->FieldByName(DESC)->Index();
    for (int linha = 0; linha < tabela->RecordCount(); ++linha)
        combo->addItem(tabela->valueAt(linha, desc).toString(), tabela->valueAt(linha, id).toInt());
    combo->setCurrentIndex(combo->findData(atual));
}

// An id not in the combo leaves no selection: with a preset assignee of 0 the combo stays empty,
// LerEdicao reads 0 and ValidarTarefa asks for the assignee.
void TfrmRedmineInterno::Selecionar(QComboBox *combo, int id) { combo->setCurrentIndex(combo->findData(id)); }

void TfrmRedmineInterno::cbProjetoChange()
{
    // Outside developer mode the project is fixed, so its members and trackers never change after
    // the first load.
    if (!ModoDesenvolvedor)
        return;
    // The project comes from cbProjeto even when the change was a user pick.
    const int projeto = cbProjeto->currentData().toInt();
    TrabalhoJanela::Iniciar(
        this, {cbProjeto, cbUsuario},
        [cliente = Cliente(), projeto](JobControl &c) {
            c.report(QStringLiteral("Carregando o Projeto..."));
            TRespostas r;
            // Two requests, both at once: index 0 reads the members and index 1 the trackers.
            const TrabalhoJanela::TFalha falha = TrabalhoJanela::ParaCada(2, 2, c, [&](int i) {
                if (i == 0)
                    r.Membros = LerMembros(cliente, projeto, c);
                else
                    r.Tipos = LerTipos(cliente, projeto, c);
            });
            if (falha.Erro)
                std::rethrow_exception(falha.Erro);
            return r;
        },
        [this](const TRespostas &r) {
            CarregarMembros(r.Membros);
            CarregarTipos(r.Tipos);
        });
}

void TfrmRedmineInterno::btAlterarUsuarioClick()
{
    Cliente(); // tells at once when the ticket server is not configured
    pfLogin->Mostrar();
}

void TfrmRedmineInterno::btLogarClick()
{
    // Both fields are required after trimming, and the trimmed values are what is sent.
    if (edUsuario->text().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe o Usuário."));
        edUsuario->setFocus();
        return;
    }
    if (edSenha->text().trimmed().isEmpty()) {
        Alerta(QStringLiteral("Informe a Senha."));
        edSenha->setFocus();
        return;
    }
    Logar(edUsuario->text().trimmed(), edSenha->text().trimmed());
}

void TfrmRedmineInterno::Logar(const QString &usuario, const QString &senha)
{
    // The key before login is kept to tell whether the login brought a different one.
    const QString anterior = m_chave;
    TClienteTickets cliente = Cliente();
    TrabalhoJanela::Iniciar(
        TrabalhoJanela::JanelaDe(pfLogin, this), {btLogar, btFecharLogin, edUsuario, edSenha},
        [cliente, usuario, senha](JobControl &c) mutable {
            c.report(QStringLiteral("Entrando..."));
            TLogin login;
            // The connection comes from the client but drops the API key header and uses basic
            // authentication, so the login proves the user and password alone.
            HttpClient conexaoLogin = cliente.Conexao();
            conexaoLogin.setProgressHook(c.transferHook());
            conexaoLogin.removeHeader("X-Redmine-API-Key");
            conexaoLogin.setBasicAuthentication(true);
            conexaoLogin.setCredentials(usuario, senha);
            const HttpResponse resposta = conexaoLogin.send("GET", cliente.Url(QStringLiteral("/users/current.json")));
            // Any status other than 200 is returned as a refusal with its description, not thrown,
            // so the dialog can show why.
            if (resposta.statusCode != 200) {
                login.Recusa = RespostaHttp::Descrever(resposta);
                return login;
            }
            const QJsonObject user =
                LeitorJson::Objeto(LeitorJson::Objeto(resposta.body).value(QStringLiteral("user")), QStringLiteral("user"));
            login.Id = Inteiro(user, "id");
            // The user's API key from the answer becomes the key of the following requests.
            login.Chave = user.value(QStringLiteral("api_key")).toString();
            return login;
        },
        [this, anterior](const TLogin &login) {
            if (!login.Recusa.isEmpty()) {
                Erro(QStringLiteral("Usuário e/ou Senha Inválidos.\r") + login.Recusa);
                return;
            }
            // A valid login is still refused when the user is not in the users service's list.
            if (!cdsUsuarios->Locate(ID, login.Id)) {
                Erro(QStringLiteral("Usuário e/ou Senha Inválidos."));
                return;
            }
            m_idUsuario = login.Id;
            m_chave = login.Chave;
            // A new non-empty key reloads the lists with it, which also starts the task and closes
            // the dialog; an empty key leads to a task that ValidarTarefa will refuse.
            if (TemChave() && m_chave != anterior) {
                RecarregarCadastros();
                return;
            }
            NovaTarefa();
            pfLogin->Fechar(1);
        });
}

void TfrmRedmineInterno::RecarregarCadastros()
{
    // Runs after m_chave changed, so Cliente() here already carries the new key; it repeats
    // Abrir's requests except the user list.
    TrabalhoJanela::Iniciar(
        TrabalhoJanela::JanelaDe(pfLogin, this), {btLogar, btFecharLogin},
        [cliente = Cliente(), dev = ModoDesenvolvedor](JobControl &c) {
            c.report(QStringLiteral("Carregando os Cadastros..."));
            TRespostas r;
            const QList<std::function<void()>> pedidos = LerCadastros(cliente, dev ? 1 : 83, dev, c, r);
            const TrabalhoJanela::TFalha falha = TrabalhoJanela::ParaCada(
                int(pedidos.size()), int(pedidos.size()), c, [&](int i) { pedidos.at(i)(); });
            c.checkCanceled();
            if (falha.Erro)
                std::rethrow_exception(falha.Erro);
            return r;
        },
        [this](const TRespostas &r) {
            CarregarCadastros(r);
            NovaTarefa();
            pfLogin->Fechar(1);
        });
}

void TfrmRedmineInterno::Habilitar(bool sim)
{
    pnAnexos->Habilitar(sim);
    btAddTarefaRedmine->setEnabled(sim);
    // The screenshot option is only enabled when a capture file was saved.
    cbAddImgTela->setEnabled(sim && !m_arquivoImagem.isEmpty());
}

void TfrmRedmineInterno::NovaTarefa()
{
    // The record and attachments from any previous task are discarded first.
    cdsTarefa->EmptyDataSet();
    Anexos->Limpar();
    cdsTarefa->Append();
    // The defaults depend on the mode: developer mode presets the project, tracker and assignee to
    // the user, other installations their own fixed project and tracker and no assignee.
    auto campo = [this](const char *nome, int valor) {
        cdsTarefa->FieldByName(QString::fromLatin1(nome))->setAsInteger(valor);
    };
    campo("ID_USUARIO", m_idUsuario);
    campo("ID_PROJETO", ModoDesenvolvedor ? 1 : 83);
    campo("ID_TIPO", ModoDesenvolvedor ? 8 : 15);
    campo("ID_ATRIBUIDO", ModoDesenvolvedor ? m_idUsuario : 0);
    campo("ID_SITUACAO", 1);
    campo("ID_PRIORIDADE", 2);
    cdsTarefa->Post();
    Selecionar(cbUsuario, m_idUsuario);
    Selecionar(cbProjeto, ModoDesenvolvedor ? 1 : 83);
    Selecionar(cbTipo, ModoDesenvolvedor ? 8 : 15);
    Selecionar(cbSituacao, 1);
    Selecionar(cbPrioridade, 2);
    Selecionar(cbAtribuido, ModoDesenvolvedor ? m_idUsuario : 0);
    // Project, tracker, status and ticket number can be changed only in developer mode.
    for (QWidget *w : std::initializer_list<QWidget *>{cbProjeto, cbTipo, cbSituacao, edTicket})
        w->setEnabled(ModoDesenvolvedor);
    if (ModoDesenvolvedor)
        dbTitulo->setFocus();
    else if (cbAtribuido->isEnabled())
        cbAtribuido->setFocus();
    // Enables sending, attachments and, with a saved capture, the screenshot option.
    Habilitar(true);
}

void TfrmRedmineInterno::LerEdicao()
{
    // Nothing is copied before NovaTarefa has added the record.
    if (cdsTarefa->IsEmpty())
        return;
    cdsTarefa->Edit();
    // A combo with nothing selected writes 0, which ValidarTarefa rejects; the user combo is not
    // read, so ID_USUARIO keeps the value NovaTarefa gave it.
    auto combo = [this](const char *nome, QComboBox *c) {
        cdsTarefa->FieldByName(QString::fromLatin1(nome))->setAsInteger(c->currentData().toInt());
    };
    combo("ID_PROJETO", cbProjeto);
    combo("ID_TIPO", cbTipo);
    combo("ID_SITUACAO", cbSituacao);
    combo("ID_PRIORIDADE", cbPrioridade);
    combo("ID_ATRIBUIDO", cbAtribuido);
    cdsTarefa->FieldByName(QStringLiteral("TITULO"))->setAsString(dbTitulo->text());
    cdsTarefa->FieldByName(QStringLiteral("DESCRICAO"))->setAsString(dbDescricao->toPlainText());
    cdsTarefa->Post();
}

bool TfrmRedmineInterno::ValidarTarefa()
{
    auto falha = [](const char *texto) {
        Alerta(QString::fromUtf8(texto));
        return false;
    };
    auto zero = [this](const char *campo) { return cdsTarefa->FieldByName(QString::fromLatin1(campo))->AsInteger() == 0; };
    // Checks run in this order and the first failure shows its alert and stops; the key comes
    // first, since nothing can be sent without it.
    if (!TemChave())
        return falha("Chave de acesso à API não informada.");
    if (cdsTarefa->IsEmpty() || zero("ID_PROJETO"))
        return falha("Informe o Projeto da Tarefa");
    if (zero("ID_TIPO"))
        return falha("Informe o Tipo da Tarefa");
    if (zero("ID_SITUACAO"))
        return falha("Informe a Situação da Tarefa");
    if (zero("ID_PRIORIDADE"))
        return falha("Informe a Prioridade da Tarefa");
    if (zero("ID_ATRIBUIDO"))
        return falha("Informe o Atribuído para da Tarefa");
    if (cdsTarefa->FieldByName(QStringLiteral("TITULO"))->AsString().trimmed().isEmpty())
        return falha("Informe o Título da Tarefa");
    if (cdsTarefa->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty())
        return falha("Informe a Descrição da Tarefa");
    return true;
}

QString TfrmRedmineInterno::MontarDescricao(const QString &texto) const
{
    const QString cr = QStringLiteral("\r");
    QString d;
    // The screen path and form name head the text only when a screen path is set.
    const bool comTela = !edCaminhoTela->text().trimmed().isEmpty();
    if (comTela)
        d += QStringLiteral("Caminho da Tela: ") + edCaminhoTela->text() + cr + QStringLiteral("Formulário: ")
             + (m_dono ? m_dono->objectName() : QString()) + cr;
    TSistema *s = Sistema();
    QString banco = s->PathDB.toLower();
    // The database location is lowercased, so any case of localhost is replaced by the
    // workstation's address; the engine version keeps only its first three characters.
    banco.replace(QStringLiteral("localhost"), EnderecoLocal());
    d += QStringLiteral("Banco Dados: ") + banco + QStringLiteral(" Chave: ") + s->Chave
         + QStringLiteral(" Versão Firebird: ") + s->VersaoMotor().left(3) + cr + cr;
    d += texto;
    // The image reference goes in only with both the option checked and a screen path, the same
    // condition under which btAddTarefaRedmineClick adds the screenshot file.
    if (cbAddImgTela->isChecked() && comTela)
        d += cr + cr + QStringLiteral("Imagem da Tela:") + cr + QStringLiteral("![](ImgForm.jpg)");
    return d;
}

QJsonObject TfrmRedmineInterno::MontarJsonTarefa() const
{
    auto inteiro = [this](const char *campo) { return cdsTarefa->FieldByName(QString::fromLatin1(campo))->AsInteger(); };
    const QString titulo = cdsTarefa->FieldByName(QStringLiteral("TITULO"))->AsString();
    // Example: ticket field "512" and title "Erro" give the subject "Ticket 512 - Erro"; an empty
    // field leaves the title alone.
    QJsonObject issue{
        {QStringLiteral("project_id"), inteiro("ID_PROJETO")},
        {QStringLiteral("tracker_id"), inteiro("ID_TIPO")},
        {QStringLiteral("status_id"), inteiro("ID_SITUACAO")},
        {QStringLiteral("priority_id"), inteiro("ID_PRIORIDADE")},
        {QStringLiteral("assigned_to_id"), inteiro("ID_ATRIBUIDO")},
        {QStringLiteral("subject"),
         edTicket->text().isEmpty() ? titulo : QStringLiteral("Ticket ") + edTicket->text() + QStringLiteral(" - ") + titulo},
        {QStringLiteral("description"), MontarDescricao(cdsTarefa->FieldByName(QStringLiteral("DESCRICAO"))->AsString())}};
    // Outside developer mode IdObservador is added as a watcher, unless that user is the one
    // creating the task.
    if (!ModoDesenvolvedor && inteiro("ID_USUARIO") != IdObservador)
        issue.insert(QStringLiteral("watcher_user_ids"), QJsonArray{IdObservador});
    // The attachment list is added as the uploads member alongside the other fields.
    issue.insert(QStringLiteral("uploads"), Anexos->Uploads());
    return QJsonObject{{QStringLiteral("issue"), issue}};
}

void TfrmRedmineInterno::btAddTarefaRedmineClick()
{
    // The screen is copied into the record before validating, so validation sees what is on
    // screen.
    LerEdicao();
    if (!ValidarTarefa())
        return;
    // The screenshot joins the attachments only after validation passes and only when checked with
    // a screen path.
    Anexos->IncluirSe(cbAddImgTela->isChecked() && !edCaminhoTela->text().trimmed().isEmpty(), m_arquivoImagem);
    CriarTarefa();
}

void TfrmRedmineInterno::CriarTarefa()
{
    EnvioTarefa::Enviar(this, {btAddTarefaRedmine, pnAnexos, btAlterarUsuario, cbAddImgTela}, Anexos, Cliente(),
                        MontarJsonTarefa(), [this](const TTarefaCriada &criada) {
                            Habilitar(false);
                            cbAddImgTela->setEnabled(false);
                            // Example: type "Suporte" and id 1234 give "Suporte #1234", copied to
                            // the clipboard and shown.
                            const QString texto = criada.Tipo + QStringLiteral(" #") + QString::number(criada.Id);
                            QApplication::clipboard()->setText(texto);
                            Informacao(texto + QStringLiteral(" criado com Sucesso."));
                        });
}

// Closes the window through the normal close path.
void TfrmRedmineInterno::bitFecharClick() { close(); }
