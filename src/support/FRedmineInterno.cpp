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
#include "support/LeitorJson.h"
#include "support/PainelAnexos.h"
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

namespace {

using ElementosTicket::Botao;
using ElementosTicket::Dialogo;
using ElementosTicket::Edit;

const QString ID = QStringLiteral("ID");
const QString DESC = QStringLiteral("DESC");
const QString ORDEM = QStringLiteral("ORDEM");
const QString PARENT = QStringLiteral("PARENT");
const QString NIVEL = QStringLiteral("NIVEL");

// The workstation's address on the network, for a database location that
// says localhost (which means nothing on another machine).
QString EnderecoLocal()
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

int Inteiro(const QJsonObject &o, const char *membro) { return o.value(QLatin1String(membro)).toInt(); }

} // namespace

TfrmRedmineInterno::TfrmRedmineInterno(QWidget *owner, const QString &classeJanela)
    : TfMdiChild(owner), m_classeJanela(classeJanela), m_dono(owner), ui(new Ui::TfrmRedmineInterno)
{
    Anexos = new TAnexosTicket(this);
    cdsProjetos = TabelaLookup("cdsProjetos", true);
    cdsProjetoUsuario = TabelaLookup("cdsProjetoUsuario", true);
    cdsTipoProjeto = TabelaLookup("cdsTipoProjeto");
    cdsSituacao = TabelaLookup("cdsSituacao");
    cdsPrioridade = TabelaLookup("cdsPrioridade");
    cdsUsuarios = TabelaLookup("cdsUsuarios");
    cdsUsuarioProjeto = TabelaLookup("cdsUsuarioProjeto");
    cdsProjetos->setIndexFieldNames(ID);
    cdsUsuarios->setIndexFieldNames(ID);
    for (TClientDataSet *t : {cdsTipoProjeto, cdsSituacao, cdsPrioridade, cdsUsuarioProjeto})
        t->setIndexFieldNames(DESC);
    MontarJanela();
    MontarLogin();
    CapturarTela();
}

TfrmRedmineInterno::~TfrmRedmineInterno() = default;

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
    ElementosTicket::SomenteNumeros(edTicket);
    cbAddImgTela = ui->cbAddImgTela;
    btAlterarUsuario = ui->btAlterarUsuario;
    bitFechar = ui->bitFechar;
    btAddTarefaRedmine = ui->btAddTarefaRedmine;
    pnAnexos = new TPainelAnexos(Anexos, dbDescricao, this);
    ElementosTicket::Hospedar(ui->pnLocalAnexos, pnAnexos);

    ErrorDisplay::connectGuarded(bitFechar, &QPushButton::clicked, this, &TfrmRedmineInterno::bitFecharClick);
    ErrorDisplay::connectGuarded(btAddTarefaRedmine, &QPushButton::clicked, this, &TfrmRedmineInterno::btAddTarefaRedmineClick);
    ErrorDisplay::connectGuarded(btAlterarUsuario, &QPushButton::clicked, this, &TfrmRedmineInterno::btAlterarUsuarioClick);
    for (QComboBox *c : {cbProjeto, cbUsuario})
        ErrorDisplay::connectGuarded(c, &QComboBox::activated, this, &TfrmRedmineInterno::cbProjetoChange);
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
    pfLogin->OnShow = [this](QObject *) {
        edUsuario->clear();
        edSenha->clear();
        edUsuario->setFocus();
    };
    ErrorDisplay::connectGuarded(btLogar, &QPushButton::clicked, this, &TfrmRedmineInterno::btLogarClick);
    ErrorDisplay::connectGuarded(edSenha, &QLineEdit::returnPressed, this, &TfrmRedmineInterno::btLogarClick);
    connect(btFecharLogin, &QPushButton::clicked, this, [this] { pfLogin->Fechar(2); });
}

void TfrmRedmineInterno::FormCreate()
{
    TfMdiChild::FormCreate();
    const IniFile ini(AppPaths::settingsFile());
    // only the maker's development workstations say so
    ModoDesenvolvedor = ini.readString(QStringLiteral("REDMINE"), QStringLiteral("ModoDesenvolvedor"), QString())
                        == QLatin1String("S");
    m_cliente = std::make_unique<TClienteTickets>(
        ini.readString(QStringLiteral("REDMINE"), QStringLiteral("KEY"), QString()).trimmed());
}

bool TfrmRedmineInterno::TemChave() const { return m_cliente && !m_cliente->Chave().isEmpty(); }

void TfrmRedmineInterno::FormShow()
{
    TfMdiChild::FormShow();
    cpbLogSis->hide();
    if (!m_cliente)
        return; // the ticket server is not configured: told at creation
    CarregarUsuarios();
    if (TemChave())
        CarregarCadastros();
    else
        pfLogin->Mostrar();
    if (TemChave())
        NovaTarefa();
    QString caminho = CaminhoTela;
    edCaminhoTela->setText(caminho.remove(QLatin1Char('&')));
}

void TfrmRedmineInterno::CapturarTela()
{
    m_arquivoImagem = CapturaTela::ArquivoImagem();
    // The window of the class asked for; this program's windows have other
    // classes, so the calling window is what is shown then.
    QWidget *alvo = m_dono;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!m_classeJanela.isEmpty() && w->isVisible() && QLatin1String(w->metaObject()->className()) == m_classeJanela)
            alvo = w;
    if (!CapturaTela::Salvar(CapturaTela::CapturarNaTela(alvo), m_arquivoImagem))
        m_arquivoImagem.clear();
}

void TfrmRedmineInterno::AdicionarItem(TClientDataSet *tabela, int id, const QString &texto)
{
    if (tabela->Locate(ID, id))
        return;
    tabela->Append();
    tabela->FieldByName(ID)->setAsInteger(id);
    tabela->FieldByName(DESC)->setAsString(texto.left(255));
    tabela->Post();
}

void TfrmRedmineInterno::CarregarUsuarios()
{
    const QString url = TServicosZenvik::Carregar().Url(TServicosZenvik::THost::API, TServicosZenvik::TEsquema::Https,
                                                        QStringLiteral("/v2/index.php/redmine/usuario/listar"));
    QBuffer resposta;
    resposta.open(QIODevice::WriteOnly);
    GetComToken(url, QStringLiteral("Usuários"), resposta);
    if (resposta.data().trimmed().isEmpty())
        throw Exception(QStringLiteral("Erro na consulta da listagem dos usuários do Redmine."));
    cdsUsuarios->EmptyDataSet();
    for (const QJsonValue &v : LeitorJson::Lista(LeitorJson::Objeto(resposta.data()), QStringLiteral("users"))) {
        const QJsonObject u = v.toObject();
        AdicionarItem(cdsUsuarios, Inteiro(u, "id"),
                      u.value(QStringLiteral("firstname")).toString() + QLatin1Char(' ')
                          + u.value(QStringLiteral("lastname")).toString());
    }
    Preencher(cbUsuario, cdsUsuarios);
}

void TfrmRedmineInterno::CarregarProjetos()
{
    const QJsonObject resposta = m_cliente->Get(QStringLiteral("/projects.json"), {{QStringLiteral("limit"), QStringLiteral("100")}},
                                                QStringLiteral("Projetos"));
    cdsProjetos->EmptyDataSet();
    const QJsonArray projetos = LeitorJson::Lista(resposta, QStringLiteral("projects"));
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
        if (nivel > 0) {
            cdsProjetos->Edit();
            cdsProjetos->FieldByName(NIVEL)->setAsInteger(nivel);
            cdsProjetos->Post();
        }
    }
}

void TfrmRedmineInterno::CarregarProjetosUsuario()
{
    const QJsonObject resposta = m_cliente->Get(QStringLiteral("/users/current.json"),
                                                {{QStringLiteral("include"), QStringLiteral("memberships,groups")}},
                                                QStringLiteral("Projetos"));
    const QJsonObject user = LeitorJson::Objeto(resposta.value(QStringLiteral("user")), QStringLiteral("user"));
    m_idUsuario = Inteiro(user, "id");
    cdsProjetoUsuario->setIndexFieldNames(ID);
    cdsProjetoUsuario->EmptyDataSet();
    for (const QJsonValue &v : user.value(QStringLiteral("memberships")).toArray()) {
        const int projeto = v.toObject().value(QStringLiteral("project")).toObject().value(QStringLiteral("id")).toInt();
        if (projeto <= 0 || cdsProjetoUsuario->Locate(ID, projeto))
            continue;
        cdsProjetoUsuario->Append();
        cdsProjetoUsuario->FieldByName(ID)->setAsInteger(projeto);
        if (cdsProjetos->Locate(ID, projeto)) {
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

void TfrmRedmineInterno::CarregarMembros(int projeto)
{
    cdsUsuarioProjeto->EmptyDataSet();
    if (projeto > 0) {
        const QJsonObject resposta = m_cliente->Get(QStringLiteral("/projects/%1/memberships.json").arg(projeto),
                                                    {{QStringLiteral("limit"), QStringLiteral("100")}},
                                                    QStringLiteral("Usuários do Projeto"));
        for (const QJsonValue &v : resposta.value(QStringLiteral("memberships")).toArray()) {
            const QJsonObject m = v.toObject();
            if (!m.contains(QStringLiteral("user")))
                continue;
            const QJsonObject u = m.value(QStringLiteral("user")).toObject();
            if (cdsUsuarios->Locate(ID, Inteiro(u, "id")))
                AdicionarItem(cdsUsuarioProjeto, Inteiro(u, "id"), u.value(QStringLiteral("name")).toString());
        }
    }
    Preencher(cbAtribuido, cdsUsuarioProjeto);
}

void TfrmRedmineInterno::CarregarTipos(int projeto)
{
    cdsTipoProjeto->EmptyDataSet();
    if (projeto > 0) {
        const QJsonObject resposta = m_cliente->Get(
            QStringLiteral("/projects/%1.json").arg(projeto),
            {{QStringLiteral("include"), QStringLiteral("trackers")}, {QStringLiteral("limit"), QStringLiteral("100")}},
            QStringLiteral("Tipos do Projeto"));
        const QJsonObject p = LeitorJson::Objeto(resposta.value(QStringLiteral("project")), QStringLiteral("project"));
        for (const QJsonValue &v : p.value(QStringLiteral("trackers")).toArray())
            AdicionarItem(cdsTipoProjeto, Inteiro(v.toObject(), "id"), v.toObject().value(QStringLiteral("name")).toString());
    }
    Preencher(cbTipo, cdsTipoProjeto);
}

void TfrmRedmineInterno::CarregarCadastros()
{
    CarregarProjetos();
    CarregarProjetosUsuario();
    cdsSituacao->EmptyDataSet();
    AdicionarItem(cdsSituacao, 1, QStringLiteral("Nova"));
    AdicionarItem(cdsSituacao, 2, QStringLiteral("Em andamento"));
    Preencher(cbSituacao, cdsSituacao);
    if (ModoDesenvolvedor) {
        CarregarTipos(1);
        CarregarMembros(1);
    } else {
        cdsTipoProjeto->EmptyDataSet();
        AdicionarItem(cdsTipoProjeto, 15, QStringLiteral("Suporte"));
        AdicionarItem(cdsTipoProjeto, 8, QStringLiteral("Backlog"));
        Preencher(cbTipo, cdsTipoProjeto);
        CarregarMembros(83);
    }
    const QJsonObject prioridades = m_cliente->Get(QStringLiteral("/enumerations/issue_priorities.json"),
                                                   {{QStringLiteral("limit"), QStringLiteral("100")}},
                                                   QStringLiteral("Prioridades"));
    cdsPrioridade->EmptyDataSet();
    for (const QJsonValue &v : prioridades.value(QStringLiteral("issue_priorities")).toArray())
        AdicionarItem(cdsPrioridade, Inteiro(v.toObject(), "id"), v.toObject().value(QStringLiteral("name")).toString());
    Preencher(cbPrioridade, cdsPrioridade);
}

void TfrmRedmineInterno::Preencher(QComboBox *combo, TClientDataSet *tabela)
{
    const QVariant atual = combo->currentData();
    combo->clear();
    const int id = tabela->FieldByName(ID)->Index();
    const int desc = tabela->FieldByName(DESC)->Index();
    for (int linha = 0; linha < tabela->RecordCount(); ++linha)
        combo->addItem(tabela->valueAt(linha, desc).toString(), tabela->valueAt(linha, id).toInt());
    combo->setCurrentIndex(combo->findData(atual));
}

void TfrmRedmineInterno::Selecionar(QComboBox *combo, int id) { combo->setCurrentIndex(combo->findData(id)); }

void TfrmRedmineInterno::cbProjetoChange()
{
    if (!ModoDesenvolvedor)
        return;
    const int projeto = cbProjeto->currentData().toInt();
    CarregarMembros(projeto);
    CarregarTipos(projeto);
}

void TfrmRedmineInterno::btAlterarUsuarioClick() { pfLogin->Mostrar(); }

void TfrmRedmineInterno::btLogarClick()
{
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

bool TfrmRedmineInterno::Logar(const QString &usuario, const QString &senha)
{
    const QString anterior = m_cliente->Chave();
    HttpClient conexaoLogin;
    TServicosZenvik::Carregar().Configurar(conexaoLogin);
    conexaoLogin.setConnectTimeout(10000);
    conexaoLogin.setReadTimeout(30000);
    conexaoLogin.setDeadline(60000);
    conexaoLogin.setHeader("Accept", "application/json, text/html, */*");
    conexaoLogin.setBasicAuthentication(true);
    conexaoLogin.setCredentials(usuario, senha);
    HttpResponse resposta;
    try {
        resposta = conexaoLogin.get(m_cliente->Url(QStringLiteral("/users/current.json")));
    } catch (const EHttpProtocolError &e) {
        Erro(QStringLiteral("Usuário e/ou Senha Inválidos.\r") + e.message());
        return false;
    }
    const QJsonObject user = LeitorJson::Objeto(LeitorJson::Objeto(resposta.body).value(QStringLiteral("user")),
                                                QStringLiteral("user"));
    const int id = Inteiro(user, "id");
    if (!cdsUsuarios->Locate(ID, id)) {
        Erro(QStringLiteral("Usuário e/ou Senha Inválidos."));
        return false;
    }
    m_idUsuario = id;
    m_cliente->setChave(user.value(QStringLiteral("api_key")).toString());
    if (TemChave() && m_cliente->Chave() != anterior)
        CarregarCadastros();
    NovaTarefa();
    pfLogin->Fechar(1);
    return true;
}

void TfrmRedmineInterno::Habilitar(bool sim)
{
    pnAnexos->Habilitar(sim);
    btAddTarefaRedmine->setEnabled(sim);
    cbAddImgTela->setEnabled(sim && !m_arquivoImagem.isEmpty());
}

void TfrmRedmineInterno::NovaTarefa()
{
    cdsTarefa->EmptyDataSet();
    Anexos->Limpar();
    cdsTarefa->Append();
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
    for (QWidget *w : std::initializer_list<QWidget *>{cbProjeto, cbTipo, cbSituacao, edTicket})
        w->setEnabled(ModoDesenvolvedor);
    if (ModoDesenvolvedor)
        dbTitulo->setFocus();
    else if (cbAtribuido->isEnabled())
        cbAtribuido->setFocus();
    Habilitar(true);
}

void TfrmRedmineInterno::LerEdicao()
{
    if (cdsTarefa->IsEmpty())
        return;
    cdsTarefa->Edit();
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
    const bool comTela = !edCaminhoTela->text().trimmed().isEmpty();
    if (comTela)
        d += QStringLiteral("Caminho da Tela: ") + edCaminhoTela->text() + cr + QStringLiteral("Formulário: ")
             + (m_dono ? m_dono->objectName() : QString()) + cr;
    TSistema *s = Sistema();
    QString banco = s->PathDB.toLower();
    banco.replace(QStringLiteral("localhost"), EnderecoLocal());
    d += QStringLiteral("Banco Dados: ") + banco + QStringLiteral(" Chave: ") + s->Chave
         + QStringLiteral(" Versão Firebird: ") + s->VersaoMotor().left(3) + cr + cr;
    d += texto;
    if (cbAddImgTela->isChecked() && comTela)
        d += cr + cr + QStringLiteral("Imagem da Tela:") + cr + QStringLiteral("![](ImgForm.jpg)");
    return d;
}

QJsonObject TfrmRedmineInterno::MontarJsonTarefa() const
{
    auto inteiro = [this](const char *campo) { return cdsTarefa->FieldByName(QString::fromLatin1(campo))->AsInteger(); };
    const QString titulo = cdsTarefa->FieldByName(QStringLiteral("TITULO"))->AsString();
    QJsonObject issue{
        {QStringLiteral("project_id"), inteiro("ID_PROJETO")},
        {QStringLiteral("tracker_id"), inteiro("ID_TIPO")},
        {QStringLiteral("status_id"), inteiro("ID_SITUACAO")},
        {QStringLiteral("priority_id"), inteiro("ID_PRIORIDADE")},
        {QStringLiteral("assigned_to_id"), inteiro("ID_ATRIBUIDO")},
        {QStringLiteral("subject"),
         edTicket->text().isEmpty() ? titulo : QStringLiteral("Ticket ") + edTicket->text() + QStringLiteral(" - ") + titulo},
        {QStringLiteral("description"), MontarDescricao(cdsTarefa->FieldByName(QStringLiteral("DESCRICAO"))->AsString())}};
    if (!ModoDesenvolvedor && inteiro("ID_USUARIO") != IdObservador)
        issue.insert(QStringLiteral("watcher_user_ids"), QJsonArray{IdObservador});
    issue.insert(QStringLiteral("uploads"), Anexos->Uploads());
    return QJsonObject{{QStringLiteral("issue"), issue}};
}

void TfrmRedmineInterno::btAddTarefaRedmineClick()
{
    LerEdicao();
    if (!ValidarTarefa())
        return;
    Anexos->IncluirSe(cbAddImgTela->isChecked() && !edCaminhoTela->text().trimmed().isEmpty(), m_arquivoImagem);
    Anexos->EnviarAnexos(*m_cliente);
    CriarTarefa();
}

void TfrmRedmineInterno::CriarTarefa()
{
    const TTarefaCriada criada = m_cliente->CriarTarefa(MontarJsonTarefa());
    Habilitar(false);
    cbAddImgTela->setEnabled(false);
    const QString texto = criada.Tipo + QStringLiteral(" #") + QString::number(criada.Id);
    QApplication::clipboard()->setText(texto);
    Informacao(texto + QStringLiteral(" criado com Sucesso."));
}

void TfrmRedmineInterno::bitFecharClick() { close(); }
