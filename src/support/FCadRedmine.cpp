/*
 * Window where a user writes a ticket for the ticket server, with attachments and a picture of the
 * window that opened it. The constructor builds the window and its two dialogs and captures the
 * owner's picture. FormShow loads the requester from the user record; when the name or e-mail is
 * missing, it opens the requester dialog before sending is enabled. A new e-mail must pass a code
 * sent to it before the ticket-server user and the record are written. Sending copies the edits
 * into cdsTarefa, validates them, builds the issue JSON and hands it to EnvioTarefa.
 */
#include "support/FCadRedmine.h"

#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "platform/core/AppVersion.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "session/IbAcesso.h"
#include "support/AnexosTicket.h"
#include "support/ElementosTicket.h"
#include "support/EnvioTarefa.h"
#include "support/TrabalhoJanela.h"
#include "support/CapturaTela.h"
#include "support/ClienteTickets.h"
#include "support/PainelAnexos.h"
#include "support/UsuariosTicket.h"
#include "ui_FCadRedmine.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using ElementosTicket::Botao;
using ElementosTicket::Dialogo;
using ElementosTicket::Edit;

constexpr int TamanhoNomeCompleto = 60; // USUARIOS.NOME_COMPLETO_US
constexpr int TamanhoEmail = 100;       // USUARIOS.EMAIL_US

const QString CampoTitulo = QStringLiteral("TITULO");
const QString CampoDescricao = QStringLiteral("DESCRICAO");

} // namespace

TfrmCadRedmine::TfrmCadRedmine(QWidget *owner, const QString &classeJanela, const QString &usuario,
                               const QString &codEmpresa)
    : TfMdiChild(owner), m_usuario(usuario), m_codEmpresa(codEmpresa), m_dono(owner), ui(new Ui::TfrmCadRedmine)
{
    Q_UNUSED(classeJanela) // kept by the callers; this window captures its owner
    Anexos = new TAnexosTicket(this);
    // Anexos must exist before MontarJanela, which builds the attachments panel on it.
    MontarJanela();
    MontarDialogos();
    // before this window covers it
    CapturarTela();
}

TfrmCadRedmine::~TfrmCadRedmine() = default;

// The ui's widgets are copied into members, so the rest of the class reaches them by name.
void TfrmCadRedmine::MontarJanela()
{
    cdsTarefa = ElementosTicket::TabelaTarefa(this);

    ui->setupUi(this);
    gbSolicitante = ui->gbSolicitante;
    edNomeCompleto = ui->edNomeCompleto;
    edEmailUsuario = ui->edEmailUsuario;
    btAtuCadSolicitante = ui->btAtuCadSolicitante;
    dbTitulo = ui->dbTitulo;
    dbDescricao = ui->dbDescricao;
    cbEnviarImgTela = ui->cbEnviarImgTela;
    bitFechar = ui->bitFechar;
    btAddTarefaRedmine = ui->btAddTarefaRedmine;
    pnAnexos = new TPainelAnexos(Anexos, dbDescricao, this);
    pnAnexos->btAddImgTxt->hide(); // wired, but not offered on this window
    ElementosTicket::Hospedar(ui->pnLocalAnexos, pnAnexos);

    ErrorDisplay::connectGuarded(bitFechar, &QPushButton::clicked, this, &TfrmCadRedmine::bitFecharClick);
    ErrorDisplay::connectGuarded(btAddTarefaRedmine, &QPushButton::clicked, this, &TfrmCadRedmine::btAddTarefaRedmineClick);
    ErrorDisplay::connectGuarded(btAtuCadSolicitante, &QPushButton::clicked, this, &TfrmCadRedmine::btAtuCadSolicitanteClick);
    // Sending stays off until FormShow or the requester dialog finds both a name and an e-mail.
    HabilitarEnvio(false);
}

void TfrmCadRedmine::MontarDialogos()
{
    auto *pnDados = new TVXDesignPanel(this);
    edNomeSolicitante = Edit(pnDados, "edNomeSolicitante");
    edSobrenomeSolicitante = Edit(pnDados, "edSobrenomeSolicitante");
    edEmailSolicitante = Edit(pnDados, "edEmailSolicitante");
    edEmailSolicitante->setMaxLength(TamanhoEmail);
    btGravarDadosSolicitante = Botao(pnDados, "btGravarDadosSolicitante", QStringLiteral("Gravar Dados Solicitante"));
    btFecharCadSolicitante = Botao(pnDados, "btFecharCadSolicitante", QStringLiteral("Fechar"));
    auto *ld = new QFormLayout(pnDados);
    ld->addRow(QStringLiteral("Nome"), edNomeSolicitante);
    ld->addRow(QStringLiteral("Sobrenome"), edSobrenomeSolicitante);
    ld->addRow(QStringLiteral("Email"), edEmailSolicitante);
    ld->addRow(ElementosTicket::LinhaBotoes({}, {btGravarDadosSolicitante, btFecharCadSolicitante}));
    pnDados->resize(480, 160);
    pfDadosUsuario = Dialogo(this, pnDados, "pfDadosUsuario", QStringLiteral("Dados Solicitante"));
    // Each showing of the dialog refills its edits from the current requester.
    pfDadosUsuario->OnShow = [this](QObject *) { pfDadosUsuarioShow(); };

    auto *pnCodigo = new TVXDesignPanel(this);
    auto *lbInstrucao =
        new QLabel(QStringLiteral("Informe o Código de Validação que foi enviado para o Email:"), pnCodigo);
    lbInstrucao->setAlignment(Qt::AlignCenter);
    lbEmailValidacao = new QLabel(pnCodigo);
    lbEmailValidacao->setObjectName(QStringLiteral("lbEmailValidacao"));
    lbEmailValidacao->setAlignment(Qt::AlignCenter);
    lbEmailValidacao->setFixedWidth(570);
    edCodValidacaoEmail = Edit(pnCodigo, "edCodValidacaoEmail");
    btValidarEmail = Botao(pnCodigo, "btValidarEmail", QStringLiteral("Validar Email"));
    btFecharValidarEmail = Botao(pnCodigo, "btFecharValidarEmail", QStringLiteral("Fechar"));
    auto *lc = new QVBoxLayout(pnCodigo);
    lc->addWidget(lbInstrucao);
    lc->addWidget(lbEmailValidacao);
    lc->addWidget(edCodValidacaoEmail);
    lc->addLayout(ElementosTicket::LinhaBotoes({}, {btValidarEmail, btFecharValidarEmail}));
    pnCodigo->resize(600, 150);
    pfValidarEmail = Dialogo(this, pnCodigo, "pfValidarEmail", QStringLiteral("Validar Email"));
    pfValidarEmail->OnShow = [this](QObject *) { pfValidarEmailShow(); };

    ErrorDisplay::connectGuarded(btGravarDadosSolicitante, &QPushButton::clicked, this, &TfrmCadRedmine::btGravarDadosSolicitanteClick);
    ErrorDisplay::connectGuarded(btFecharCadSolicitante, &QPushButton::clicked, this, &TfrmCadRedmine::btFecharCadSolicitanteClick);
    ErrorDisplay::connectGuarded(btValidarEmail, &QPushButton::clicked, this, &TfrmCadRedmine::btValidarEmailClick);
    ErrorDisplay::connectGuarded(btFecharValidarEmail, &QPushButton::clicked, this, &TfrmCadRedmine::btFecharValidarEmailClick);
    // Enter in the code acts as "Validar Email"
    ErrorDisplay::connectGuarded(edCodValidacaoEmail, &QLineEdit::returnPressed, this, &TfrmCadRedmine::btValidarEmailClick);
}

void TfrmCadRedmine::FormCreate()
{
    TfMdiChild::FormCreate();
    // m_acesso lives from here until FormClose deletes it. CarregarSolicitante makes a new one
    // when it is missing.
    m_acesso = new TdmIbAcesso(this);
}

void TfrmCadRedmine::FormShow()
{
    TfMdiChild::FormShow();
    cpbLogSis->hide();
    // The screen path is kept without any '&', and MontarDescricao writes this copy.
    m_caminhoTela = CaminhoTela;
    m_caminhoTela.remove(QLatin1Char('&'));
    CarregarSolicitante();
    // Without a stored name or e-mail, the requester dialog opens instead, and sending stays off
    // unless the dialog ends with both.
    if (m_nomeCompleto.isEmpty() || m_email.isEmpty()) {
        AbrirDadosSolicitante();
        return;
    }
    NovaTarefa();
    HabilitarEnvio(true);
}

void TfrmCadRedmine::FormClose(TCloseAction &action)
{
    TfMdiChild::FormClose(action);
    delete m_acesso;
    m_acesso = nullptr;
}

void TfrmCadRedmine::HabilitarEnvio(bool sim)
{
    // The attachments panel follows the same switch as the send button.
    pnAnexos->Habilitar(sim);
    m_envioLiberado = sim;
    AtualizarEnvio();
}

void TfrmCadRedmine::AtualizarEnvio()
{
    // Sending waits while the requester lookup runs, so m_idSolicitante is known when the JSON is
    // built. The lookup's finished signal calls this again.
    btAddTarefaRedmine->setEnabled(m_envioLiberado && !(m_buscaSolicitante && m_buscaSolicitante->isRunning()));
}

void TfrmCadRedmine::CapturarTela()
{
    m_arquivoImagem = CapturaTela::ArquivoImagem();
    const bool salva = CapturaTela::Salvar(CapturaTela::Reduzir(CapturaTela::CapturarJanela(m_dono)), m_arquivoImagem);
    if (!salva)
        m_arquivoImagem.clear();
    // no picture, nothing to offer
    cbEnviarImgTela->setEnabled(salva);
}

void TfrmCadRedmine::CarregarSolicitante()
{
    if (!m_acesso)
        m_acesso = new TdmIbAcesso(this);
    m_acesso->LocalizarUsuario(m_usuario);
    TClientDataSet *usu = m_acesso->cdsUsu;
    // An empty user record gives an empty name and e-mail. An e-mail already stored counts as
    // validated.
    m_nomeCompleto = usu->IsEmpty() ? QString() : usu->FieldByName(QStringLiteral("NOME_COMPLETO_US"))->AsString();
    m_email = usu->IsEmpty() ? QString() : usu->FieldByName(QStringLiteral("EMAIL_US"))->AsString();
    edNomeCompleto->setText(m_nomeCompleto);
    edEmailUsuario->setText(m_email);
    EmailValidado = !m_email.isEmpty();
    // The id is reset before the lookup so a previous requester's id is never sent as watcher. An
    // id of 0 leaves the watcher out of the JSON.
    m_idSolicitante = 0;
    if (m_email.isEmpty())
        return;
    // Without the maker's API the ticket goes without the requester as
    // watcher: the failure is told and the window stays usable. Sending
    // waits for the answer, so that the watcher is not left out by haste.
    m_buscaSolicitante = TrabalhoJanela::Iniciar(
        this, {},
        [email = m_email](JobControl &c) {
            c.report(QStringLiteral("Consultando o Solicitante..."));
            return UsuariosTicket::BuscarUsuarioTicket(email, c.transferHook());
        },
        [this](int id) { m_idSolicitante = id; });
    connect(m_buscaSolicitante, &Job::finished, this, [this] { AtualizarEnvio(); });
    AtualizarEnvio();
}

void TfrmCadRedmine::btAtuCadSolicitanteClick() { AbrirDadosSolicitante(); }

void TfrmCadRedmine::AbrirDadosSolicitante()
{
    // Mostrar waits until the dialog closes. Only when both a name and an e-mail are known
    // afterwards does a new ticket start and sending turn on.
    pfDadosUsuario->Mostrar();
    if (!m_nomeCompleto.isEmpty() && !m_email.isEmpty()) {
        NovaTarefa();
        HabilitarEnvio(true);
    }
}

void TfrmCadRedmine::pfDadosUsuarioShow()
{
    edEmailSolicitante->setText(m_email);
    // The first word becomes the name and the rest the surname: 'A B C' fills 'A' and 'B C'. An
    // empty full name fills neither.
    const QStringList palavras = m_nomeCompleto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    edNomeSolicitante->setText(palavras.value(0));
    edSobrenomeSolicitante->setText(palavras.mid(1).join(QLatin1Char(' ')).trimmed());
    edNomeSolicitante->setFocus();
}

void TfrmCadRedmine::btGravarDadosSolicitanteClick()
{
    const QString nome = edNomeSolicitante->text().trimmed();
    const QString sobrenome = edSobrenomeSolicitante->text().trimmed();
    const QString email = edEmailSolicitante->text().trimmed();
    if (nome.isEmpty()) {
        Alerta(QStringLiteral("Informe o Nome do Solicitante."));
        edNomeSolicitante->setFocus();
        return;
    }
    if (sobrenome.isEmpty()) {
        Alerta(QStringLiteral("Informe o Sobrenome do Solicitante."));
        edSobrenomeSolicitante->setFocus();
        return;
    }
    if (email.isEmpty()) {
        Alerta(QStringLiteral("Informe o Email do Solicitante."));
        edEmailSolicitante->setFocus();
        return;
    }
    // the record keeps at most this much: refuse rather than cut a name
    if (nome.size() + 1 + sobrenome.size() > TamanhoNomeCompleto) {
        // This is reached, for example, with 30 + 1 + 30 = 61 characters, where the joining space
        // counts as one.
        Alerta(QStringLiteral("O Nome e o Sobrenome do Solicitante juntos devem ter no máximo %1 caracteres.")
                   .arg(TamanhoNomeCompleto));
        edSobrenomeSolicitante->setFocus();
        return;
    }
    // An unchanged, already validated e-mail is saved at once. Any other e-mail must first pass
    // the code check, so EmailValidado is cleared.
    if (EmailValidado && email == m_email) {
        GravarSolicitante(email);
        return;
    }
    EmailValidado = false;
    SolicitarCodigo(email, nome + QLatin1Char(' ') + sobrenome);
}

void TfrmCadRedmine::btFecharCadSolicitanteClick() { pfDadosUsuario->Fechar(2); }

void TfrmCadRedmine::SolicitarCodigo(const QString &email, const QString &nome)
{
    TrabalhoJanela::Iniciar(
        TrabalhoJanela::JanelaDe(pfDadosUsuario, this), {btGravarDadosSolicitante},
        [email, nome](JobControl &c) {
            c.report(QStringLiteral("Solicitando o Código..."));
            return UsuariosTicket::SolicitarCodigo(email, nome, c.transferHook());
        },
        [this, email](const UsuariosTicket::TRespostaEmail &r) {
            if (!r.Sucesso) {
                Erro(r.Mensagem);
                return;
            }
            // On success the e-mail is kept for the code dialog, which shows it. The requester is
            // saved only if the code was validated and the data dialog is still visible when the
            // code dialog closes; if the user closed the data dialog meanwhile, nothing is saved.
            m_emailValidacao = email;
            // the code dialog waits in its own loop: not inside the job's delivery
            QTimer::singleShot(0, this, [this, email] {
                ErrorDisplay::guarded([&] {
                    pfValidarEmail->Mostrar();
                    if (EmailValidado && pfDadosUsuario->Form() && pfDadosUsuario->Form()->isVisible())
                        GravarSolicitante(email);
                });
            });
        });
}

void TfrmCadRedmine::pfValidarEmailShow()
{
    lbEmailValidacao->setText(m_emailValidacao);
    edCodValidacaoEmail->clear();
    edCodValidacaoEmail->setFocus();
}

void TfrmCadRedmine::btValidarEmailClick()
{
    TrabalhoJanela::Iniciar(
        TrabalhoJanela::JanelaDe(pfValidarEmail, this), {btValidarEmail, edCodValidacaoEmail},
        [email = m_emailValidacao, codigo = edCodValidacaoEmail->text()](JobControl &c) {
            c.report(QStringLiteral("Validando o Código..."));
            return UsuariosTicket::ValidarCodigo(email, codigo, c.transferHook());
        },
        [this](const UsuariosTicket::TRespostaEmail &r) {
            // Success closes the code dialog with 1. A failure shows the server's message and
            // leaves the dialog open for another try.
            EmailValidado = r.Sucesso;
            if (EmailValidado) {
                pfValidarEmail->Fechar(1);
                return;
            }
            Erro(r.Mensagem);
            edCodValidacaoEmail->setFocus();
        });
}

void TfrmCadRedmine::btFecharValidarEmailClick() { pfValidarEmail->Fechar(2); }

void TfrmCadRedmine::GravarSolicitante(const QString &email)
{
    const QString nome = edNomeSolicitante->text().trimmed();
    const QString sobrenome = edSobrenomeSolicitante->text().trimmed();
    const QString completo = nome + QLatin1Char(' ') + sobrenome;
    TClientDataSet *usu = m_acesso->cdsUsu;
    // The record is located again when the user table is not open, so the comparison below reads
    // the stored values.
    if (!usu->Active())
        m_acesso->LocalizarUsuario(m_usuario);
    const bool mudou = usu->IsEmpty() || usu->FieldByName(QStringLiteral("NOME_COMPLETO_US"))->AsString() != completo
                       || usu->FieldByName(QStringLiteral("EMAIL_US"))->AsString() != email;
    // When nothing changed, the requester is reloaded and the dialog closed without calling the
    // ticket server.
    if (!mudou) {
        CarregarSolicitante();
        pfDadosUsuario->Fechar(1);
        return;
    }
    // The ticket user first, the record after: a failed call leaves the
    // stored requester as it was, so the next ticket never goes with an
    // e-mail that has no user on the ticket server.
    TrabalhoJanela::Iniciar(
        TrabalhoJanela::JanelaDe(pfDadosUsuario, this), {btGravarDadosSolicitante, btFecharCadSolicitante},
        [nome, sobrenome, email](JobControl &c) {
            c.report(QStringLiteral("Cadastrando o Solicitante..."));
            // A user already on the ticket server, with an id other than 0, is reused rather than
            // created again.
            if (UsuariosTicket::BuscarUsuarioTicket(email, c.transferHook()) == 0)
                UsuariosTicket::CriarUsuarioTicket(nome, sobrenome, email, c.transferHook());
        },
        [this, completo, email] {
            // The record is written only after the ticket-server calls succeed. It is then
            // reloaded, which also starts a new lookup of the requester's id.
            GravarRegistro(completo, email);
            CarregarSolicitante();
            pfDadosUsuario->Fechar(1);
        });
}

void TfrmCadRedmine::GravarRegistro(const QString &nomeCompleto, const QString &email)
{
    TClientDataSet *usu = m_acesso->cdsUsu;
    // A user with no record gets a new one keyed by NOME_US; otherwise the existing row is edited.
    if (usu->IsEmpty()) {
        usu->Append();
        usu->FieldByName(QStringLiteral("NOME_US"))->setAsString(m_usuario);
    } else {
        usu->Edit();
    }
    usu->FieldByName(QStringLiteral("NOME_COMPLETO_US"))->setAsString(nomeCompleto);
    usu->FieldByName(QStringLiteral("EMAIL_US"))->setAsString(email);
    usu->Post();
    try {
        // Post keeps the change locally and ApplyUpdates writes it.
        usu->ApplyUpdates(0);
    } catch (...) {
        usu->CancelUpdates(); // nothing half written stays behind
        throw;
    }
}

void TfrmCadRedmine::NovaTarefa()
{
    // The ticket table holds a single record. It is emptied, the attachments are cleared and one
    // record is appended with the starting ids. ID_ATRIBUIDO 0 means no assignee is sent.
    cdsTarefa->EmptyDataSet();
    Anexos->Limpar();
    cdsTarefa->Append();
    cdsTarefa->FieldByName(QStringLiteral("ID_ATRIBUIDO"))->setAsInteger(0);
    cdsTarefa->FieldByName(QStringLiteral("ID_USUARIO"))->setAsInteger(IdUsuario);
    cdsTarefa->FieldByName(QStringLiteral("ID_PROJETO"))->setAsInteger(IdProjeto);
    cdsTarefa->FieldByName(QStringLiteral("ID_TIPO"))->setAsInteger(IdTipo);
    cdsTarefa->FieldByName(QStringLiteral("ID_SITUACAO"))->setAsInteger(1);
    cdsTarefa->FieldByName(QStringLiteral("ID_PRIORIDADE"))->setAsInteger(2);
    cdsTarefa->Post();
}

void TfrmCadRedmine::LerEdicao()
{
    // The edits are copied into cdsTarefa because the validation and the JSON read the table, not
    // the widgets. Before NovaTarefa there is no record to copy into.
    if (cdsTarefa->IsEmpty())
        return;
    cdsTarefa->Edit();
    cdsTarefa->FieldByName(CampoTitulo)->setAsString(dbTitulo->text());
    cdsTarefa->FieldByName(CampoDescricao)->setAsString(dbDescricao->toPlainText());
    cdsTarefa->Post();
}

bool TfrmCadRedmine::ValidarTarefa()
{
    // Each failure shows an alert, moves the focus to the control to correct, and stops at the
    // first problem. The requester fields send the focus to the update button, since they are not
    // edited in this window.
    auto falha = [](const char *texto, QWidget *foco) {
        Alerta(QString::fromUtf8(texto));
        foco->setFocus();
        return false;
    };
    if (edNomeCompleto->text().trimmed().isEmpty())
        return falha("Informe o Nome do Solicitante", btAtuCadSolicitante);
    if (edEmailUsuario->text().trimmed().isEmpty())
        return falha("Informe o Email do Solicitante", btAtuCadSolicitante);
    if (cdsTarefa->FieldByName(CampoTitulo)->AsString().trimmed().isEmpty())
        return falha("Informe o Título da Tarefa", dbTitulo);
    if (cdsTarefa->FieldByName(CampoDescricao)->AsString().trimmed().isEmpty())
        return falha("Informe a Descrição da Tarefa", dbDescricao);
    return true;
}

void TfrmCadRedmine::btAddTarefaRedmineClick()
{
    LerEdicao();
    if (!ValidarTarefa())
        return;
    // Each send builds its own client with the installation's key.
    const TClienteTickets cliente(TClienteTickets::ChaveInstalacao());
    Anexos->IncluirSe(cbEnviarImgTela->isChecked(), m_arquivoImagem);
    CriarTarefa(cliente);
}

QString TfrmCadRedmine::MontarDescricao(const QString &texto) const
{
    // Lines end with a CR alone. The screen block appears only when a screen path is known.
    // Formulário is the owner's object name, empty without an owner. The version line is the
    // executable's modification time as day/month/year - hour:minute, followed by the three
    // version parts, as in ' - 1.2.3'.
    const QString cr = QStringLiteral("\r");
    QString d = QStringLiteral("Solicitante: ") + m_nomeCompleto + cr + cr;
    if (!m_caminhoTela.trimmed().isEmpty()) {
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        d += QStringLiteral("Caminho da Tela: ") + m_caminhoTela + cr;
        d += QStringLiteral("Formulário: ") + (m_dono ? m_dono->objectName() : QString()) + cr;
        d += QStringLiteral("Versão Sistema: ") + exe.lastModified().toString(QStringLiteral("dd/MM/yyyy - HH:mm"))
             + QStringLiteral(" - %1.%2.%3").arg(AppVersion::part(0)).arg(AppVersion::part(1)).arg(AppVersion::part(2))
             + cr + cr;
    }
    d += texto + cr + cr;
    // The closing line refers to the picture by ImgForm.jpg, the file name the capture saves, so
    // the description points at the attached picture.
    if (cbEnviarImgTela->isChecked())
        d += QStringLiteral("Imagem da Tela:") + cr + QStringLiteral("![](ImgForm.jpg)");
    return d;
}

QJsonObject TfrmCadRedmine::MontarJsonTarefa() const
{
    auto inteiro = [this](const char *campo) { return cdsTarefa->FieldByName(QString::fromLatin1(campo))->AsInteger(); };
    QJsonObject issue{{QStringLiteral("project_id"), inteiro("ID_PROJETO")},
                      {QStringLiteral("tracker_id"), inteiro("ID_TIPO")},
                      {QStringLiteral("status_id"), inteiro("ID_SITUACAO")},
                      {QStringLiteral("priority_id"), inteiro("ID_PRIORIDADE")},
                      {QStringLiteral("subject"), cdsTarefa->FieldByName(CampoTitulo)->AsString()},
                      {QStringLiteral("description"),
                       MontarDescricao(cdsTarefa->FieldByName(CampoDescricao)->AsString())}};
    // Optional fields go in only with a positive id: no assignee for ID_ATRIBUIDO 0, and no
    // watcher when the lookup found no user.
    if (inteiro("ID_ATRIBUIDO") > 0)
        issue.insert(QStringLiteral("assigned_to_id"), inteiro("ID_ATRIBUIDO"));
    if (m_idSolicitante > 0)
        issue.insert(QStringLiteral("watcher_user_ids"), QJsonArray{m_idSolicitante});
    // EnvioTarefa replaces these uploads once every attachment has its token.
    issue.insert(QStringLiteral("uploads"), Anexos->Uploads());
    auto campo = [](int id, const QString &valor) {
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("value"), valor}};
    };
    // The custom fields are sent by id: 4 carries the company code, 5 the user, 6 the requester's
    // e-mail and 7 a fixed text.
    issue.insert(QStringLiteral("custom_fields"),
                 QJsonArray{campo(4, m_codEmpresa), campo(5, m_usuario), campo(6, m_email),
                            campo(7, QStringLiteral("ZPX"))});
    return QJsonObject{{QStringLiteral("issue"), issue}};
}

void TfrmCadRedmine::CriarTarefa(const TClienteTickets &cliente)
{
    // These controls are handed to the job together with the window. On success, sending and the
    // picture option are turned off, so the same ticket cannot be sent twice. The message joins
    // the tracker and id: tracker T and id 42 give 'T #42 criado com Sucesso.'.
    EnvioTarefa::Enviar(this, {btAddTarefaRedmine, pnAnexos, btAtuCadSolicitante, cbEnviarImgTela}, Anexos, cliente,
                        MontarJsonTarefa(), [this](const TTarefaCriada &criada) {
                            HabilitarEnvio(false);
                            cbEnviarImgTela->setEnabled(false);
                            Informacao(criada.Tipo + QStringLiteral(" #") + QString::number(criada.Id)
                                       + QStringLiteral(" criado com Sucesso."));
                        });
}

void TfrmCadRedmine::bitFecharClick() { close(); }
