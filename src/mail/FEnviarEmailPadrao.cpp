/*
 * A dialog that gathers recipient addresses without duplicates in an in-memory dataset, edits an
 * HTML message with a TEditorHtml toolbar, and sends the message either over SMTP as a background
 * Job or by handing one record per address to TOleOutLook. Every button click runs through
 * Executar, so a std::exception is shown to the user instead of leaving the event handler. For
 * SMTP, EnviarEmails validates the input, EnviarPorSmtp configures a TEnvioSmtp on the window's
 * thread and starts a Job with copies of the data, IniciarEnvio wires the job's signals, and
 * TerminarEnvio restores the controls. m_envio is non-null only while a job exists, and Enviando
 * and the cancel button depend on it.
 */
#include "mail/FEnviarEmailPadrao.h"

#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "finders/FFind.h"
#include "finders/FFindCliente.h"
#include "mail/EditorHtml.h"
#include "mail/EnvioSmtp.h"
#include "mail/OleOutLook.h"
#include "platform/core/Job.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/JobWait.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"
#include "ui_FEnviarEmailPadrao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QToolButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Returns the first column of the first row, or an empty string when no row matches;
// AdicionarEndereco then ignores the empty result.
QString ConsultarEmail(const QString &sql, int codigo)
{
    TSQLQuery q;
    q.SQLConnection = Sistema()->ConexaoDB;
    q.SQL << sql;
    q.ParamByName(QStringLiteral("CODIGO")).setValue(codigo);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

} // namespace

// The generated widgets are copied into the public members before FormCreate, which reaches them
// through those names.
TfrmEnviarEmailPadrao::TfrmEnviarEmailPadrao(QWidget *owner) : QDialog(owner), ui(new Ui::TfrmEnviarEmailPadrao)
{
    ui->setupUi(this);
    pcPrincipal = ui->pcPrincipal;
    cbTodos = ui->cbTodos;
    dbgEnderecos = ui->dbgEnderecos;
    edAssunto = ui->edAssunto;
    edMensagem = ui->edMensagem;
    feArquivo = ui->feArquivo;
    rbSmtp = ui->rbSmtp;
    rbOutlook = ui->rbOutlook;
    edSenha = ui->edSenha;
    mmLog = ui->mmLog;
    btnEnviar = ui->btnEnviar;
    btCancelarEnvio = ui->btCancelarEnvio;
    lbAndamento = ui->lbAndamento;
    FormCreate();
}

TfrmEnviarEmailPadrao::~TfrmEnviarEmailPadrao() = default;

void TfrmEnviarEmailPadrao::FormCreate()
{
    Sistema()->ConectarFormulario(this);
    cdsEnderecos = new TClientDataSet(this);
    cdsEnderecos->setObjectName(QStringLiteral("cdsEnderecos"));
    // The address list is indexed on ENDERECO, the field that AdicionarEndereco looks up to reject
    // duplicates.
    cdsEnderecos->FieldDefs().Add(QStringLiteral("ENDERECO"), ftString, 100);
    cdsEnderecos->FieldDefs().Add(QStringLiteral("TIPO"), ftString, 50);
    cdsEnderecos->CreateDataSet();
    cdsEnderecos->FieldByName(QStringLiteral("ENDERECO"))->DisplayLabel = QStringLiteral("Endereço");
    cdsEnderecos->FieldByName(QStringLiteral("TIPO"))->DisplayLabel = QStringLiteral("Tipo");
    cdsEnderecos->setIndexFieldNames(QStringLiteral("ENDERECO"));
    // cdsEmail is filled only by EnviarPorOutlook, with one record per address.
    cdsEmail = new TClientDataSet(this);
    cdsEmail->setObjectName(QStringLiteral("cdsEmail"));
    cdsEmail->FieldDefs().Add(QStringLiteral("DESTINO"), ftString, 255);
    cdsEmail->FieldDefs().Add(QStringLiteral("ASSUNTO"), ftString, 255);
    cdsEmail->FieldDefs().Add(QStringLiteral("MENSAGEM"), ftMemo);
    cdsEmail->FieldDefs().Add(QStringLiteral("ANEXO"), ftString, 255);
    cdsEmail->CreateDataSet();
    dbgEnderecos->setModel(new TDataSetTableModel(cdsEnderecos, dbgEnderecos));
    dbgEnderecos->horizontalHeader()->setStretchLastSection(true);

    // The toolbar acts on edMensagem, and its font and size combos are exposed through the
    // dialog's own members.
    auto *barra = new TEditorHtml(edMensagem, ui->pnlBarraEditor);
    (new QHBoxLayout(ui->pnlBarraEditor))->addWidget(barra);
    ui->pnlBarraEditor->layout()->setContentsMargins(0, 0, 0, 0);
    combofont = barra->combofont;
    ComboSize = barra->ComboSize;

    pfEnviarEmail = new TVXPanelForm(this);
    pfEnviarEmail->setObjectName(QStringLiteral("pfEnviarEmail"));
    pfEnviarEmail->setPanel(ui->pfEnviarEmail_Panel);
    // Closing the send dialog while a batch goes out stops it (the busy
    // display cancels the job on close).

    const std::pair<QPushButton *, void (TfrmEnviarEmailPadrao::*)()> botoes[] = {
        {ui->btCliente, &TfrmEnviarEmailPadrao::btClienteClick},
        {ui->btFornecedor, &TfrmEnviarEmailPadrao::btFornecedorClick},
        {ui->btRepresentante, &TfrmEnviarEmailPadrao::btRepresentanteClick},
        {ui->btManual, &TfrmEnviarEmailPadrao::btManualClick},
        {ui->btExcluirEndereco, &TfrmEnviarEmailPadrao::btExcluirEnderecoClick},
        {ui->VXButton7, &TfrmEnviarEmailPadrao::VXButton7Click},
        {ui->btnEnviar, &TfrmEnviarEmailPadrao::btnEnviarClick},
        {ui->VXButton6, &TfrmEnviarEmailPadrao::VXButton6Click},
        {ui->btCancelarEnvio, &TfrmEnviarEmailPadrao::btCancelarEnvioClick},
        {ui->bitFechar, &TfrmEnviarEmailPadrao::bitFecharClick}};
    // The init-capture is needed because a structured binding cannot be captured directly in
    // C++17; each click runs through Executar.
    for (const auto &[botao, acao] : botoes)
        connect(botao, &QPushButton::clicked, this, [this, acao = acao] { Executar([this, acao] { (this->*acao)(); }); });
    // The file chooser starts at the current attachment; cancelling it returns an empty name and
    // leaves the field as it was.
    connect(ui->btProcurarArquivo, &QToolButton::clicked, this, [this] {
        const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Anexo"), feArquivo->text());
        if (!arquivo.isEmpty())
            feArquivo->setText(arquivo);
    });
    pcPrincipal->setCurrentIndex(0);
}

void TfrmEnviarEmailPadrao::bitFecharClick() { reject(); }

// Only std::exception is caught and shown; anything else propagates.
void TfrmEnviarEmailPadrao::Executar(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const std::exception &e) {
        ErrorDisplay::show(e);
    }
}

// FormShow runs on the first show only, so showing the dialog again does not reset an edited
// password.
void TfrmEnviarEmailPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_mostrado) {
        m_mostrado = true;
        Executar([this] { FormShow(); });
    }
}

// Does nothing when no send is running.
void TfrmEnviarEmailPadrao::closeEvent(QCloseEvent *event)
{
    // the result of a send must not reach a closed window
    btCancelarEnvioClick();
    QDialog::closeEvent(event);
}

void TfrmEnviarEmailPadrao::FormShow()
{
    // The password field is prefilled from the SENHA parameter of the SMTP group; the text typed
    // there is what the send uses.
    edSenha->setText(Sistema()->LerParametro(QStringLiteral("SMTP"), QStringLiteral("SENHA")));
}

void TfrmEnviarEmailPadrao::EscreverMensagem(const QString &html)
{
    edMensagem->clear();
    edMensagem->setHtml(html);
}

// Only the body of the document is sent, not the full HTML page the editor produces.
QString TfrmEnviarEmailPadrao::MensagemHtml() const { return TEditorHtml::CorpoHtml(edMensagem); }

void TfrmEnviarEmailPadrao::AdicionarEndereco(const QString &endereco, const QString &tipo)
{
    const QString e = endereco.trimmed().toLower();
    if (e.isEmpty() || cdsEnderecos->Locate(QStringLiteral("ENDERECO"), e))
        return;
    cdsEnderecos->Append();
    cdsEnderecos->FieldByName(QStringLiteral("ENDERECO"))->setAsString(e);
    cdsEnderecos->FieldByName(QStringLiteral("TIPO"))->setAsString(tipo);
    cdsEnderecos->Post();
}

// Any type other than "Cliente" or "Fornecedor" reads the REPRESENTANTE table.
void TfrmEnviarEmailPadrao::AdicionarTodos(const QString &tipo)
{
    QString sql;
    if (tipo == QLatin1String("Cliente"))
        sql = QStringLiteral("select EMAIL_CL EMAIL from CLIENTE where (EMAIL_CL is not null) or (EMAIL_CL <> '')");
    else if (tipo == QLatin1String("Fornecedor"))
        sql = QStringLiteral("select E_MAIL EMAIL from FORNECEDOR where (E_MAIL is not null) or (E_MAIL <> '')");
    else
        sql = QStringLiteral("select E_MAIL_RE EMAIL from REPRESENTANTE where (E_MAIL_RE is not null) or (E_MAIL_RE <> '')");
    TSQLQuery q;
    q.SQLConnection = Sistema()->ConexaoDB;
    q.SQL << sql;
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        AdicionarEndereco(q.FieldByName(QStringLiteral("EMAIL")).AsString(), tipo);
}

// Unticks the box so that the next click opens the search again instead of adding everything.
bool TfrmEnviarEmailPadrao::TodosMarcado(const QString &tipo)
{
    if (!cbTodos->isChecked())
        return false;
    AdicionarTodos(tipo);
    cbTodos->setChecked(false);
    return true;
}

void TfrmEnviarEmailPadrao::btClienteClick()
{
    if (TodosMarcado(QStringLiteral("Cliente")))
        return;
    TfrmFindCliente f(this);
    f.setWindowTitle(QStringLiteral("Procura por Clientes"));
    // Only a confirmed choice with Escolhido set adds anything; the address is then read by the
    // chosen code.
    if (f.ShowModal() == QDialog::Accepted && f.Escolhido)
        AdicionarEndereco(ConsultarEmail(QStringLiteral("select EMAIL_CL from CLIENTE where COD_CL = :CODIGO"), f.Codigo),
                          QStringLiteral("Cliente"));
}

void TfrmEnviarEmailPadrao::btFornecedorClick()
{
    if (TodosMarcado(QStringLiteral("Fornecedor")))
        return;
    TfrmFind f(this);
    f.setWindowTitle(QStringLiteral("Procura por Fornecedor"));
    f.Configurar({QStringLiteral("Código[codigo:INT]=Fornecedor[nome:STR]=Email[E_MAIL:STR]="),
                  QStringLiteral("SELECT Codigo, NOME, E_MAIL"), QStringLiteral("FROM Fornecedor")});
    // Takes the address from the current record of the search results after the user confirms.
    if (f.ShowModal() == QDialog::Accepted && !f.cdsProcura->IsEmpty())
        AdicionarEndereco(f.cdsProcura->FieldByName(QStringLiteral("E_MAIL"))->AsString(), QStringLiteral("Fornecedor"));
}

void TfrmEnviarEmailPadrao::btRepresentanteClick()
{
    if (TodosMarcado(QStringLiteral("Representante")))
        return;
    TfrmFind f(this);
    f.setWindowTitle(QStringLiteral("Pesquisa por Representante"));
    // The register keeps the representative's address in E_MAIL_RE and has
    // no trade name.
    f.Configurar({QStringLiteral("Nome[NOME_RE:STR]=EMAIL[E_MAIL_RE:STR]=Código[COD_RE:INT]="),
                  QStringLiteral("SELECT distinct NOME_RE, E_MAIL_RE, COD_RE"), QStringLiteral("FROM Representante")});
    if (f.ShowModal() == QDialog::Accepted && !f.cdsProcura->IsEmpty())
        AdicionarEndereco(f.cdsProcura->FieldByName(QStringLiteral("E_MAIL_RE"))->AsString(),
                          QStringLiteral("Representante"));
}

void TfrmEnviarEmailPadrao::btManualClick()
{
    bool ok = false;
    const QString texto = QInputDialog::getText(this, QStringLiteral("Digite o Email"), QStringLiteral("Email"),
                                                QLineEdit::Normal, QString(), &ok);
    if (ok && !texto.trimmed().isEmpty())
        AdicionarEndereco(texto, QStringLiteral("Manual"));
}

// Grid rows count from 0 and RecNo from 1, so row 2 selects record 3; without a valid grid index,
// the current record is deleted.
void TfrmEnviarEmailPadrao::btExcluirEnderecoClick()
{
    if (cdsEnderecos->IsEmpty())
        return;
    const QModelIndex atual = dbgEnderecos->currentIndex();
    if (atual.isValid())
        cdsEnderecos->setRecNo(atual.row() + 1);
    cdsEnderecos->Delete();
}

// Walks the dataset from its first record, which leaves its cursor past the last record.
QStringList TfrmEnviarEmailPadrao::Enderecos() const
{
    QStringList lista;
    for (cdsEnderecos->First(); !cdsEnderecos->Eof(); cdsEnderecos->Next())
        lista << cdsEnderecos->FieldByName(QStringLiteral("ENDERECO"))->AsString();
    return lista;
}

void TfrmEnviarEmailPadrao::VXButton7Click() { pfEnviarEmail->Mostrar(); }

// Cancels any running send before closing the panel with Rejected.
void TfrmEnviarEmailPadrao::VXButton6Click()
{
    btCancelarEnvioClick();
    pfEnviarEmail->Fechar(QDialog::Rejected);
}

void TfrmEnviarEmailPadrao::btCancelarEnvioClick()
{
    if (m_envio)
        m_envio->cancel();
}

bool TfrmEnviarEmailPadrao::Enviando() const { return m_envio != nullptr; }

// The checks run in order and only the first failure is shown; the password is required even when
// sending through the mail client.
bool TfrmEnviarEmailPadrao::ValidarEnvio()
{
    QString aviso;
    if (edSenha->text().trimmed().isEmpty())
        aviso = QStringLiteral("Informe a Senha do SMTP.");
    else if (cdsEnderecos->IsEmpty())
        aviso = QStringLiteral("O campo Enviar Para deve ser preenchido!");
    else if (edAssunto->text().isEmpty())
        aviso = QStringLiteral("O campo Assunto deve ser preenchido!");
    if (aviso.isEmpty())
        return true;
    MessageBox::show(QStringLiteral("Alerta"), aviso, QMessageBox::Warning);
    return false;
}

void TfrmEnviarEmailPadrao::btnEnviarClick() { EnviarEmails(); }

// The Outlook path runs synchronously. The SMTP path disables the button first, and if starting
// the send throws (for example ESmtp for a bad PORTA), TerminarEnvio restores the button before
// the error reaches Executar.
void TfrmEnviarEmailPadrao::EnviarEmails()
{
    if (Enviando() || !ValidarEnvio())
        return;
    if (rbOutlook->isChecked()) {
        EnviarPorOutlook();
        return;
    }
    btnEnviar->setEnabled(false);
    btnEnviar->setText(QStringLiteral("Aguarde..."));
    try {
        EnviarPorSmtp();
    } catch (...) {
        TerminarEnvio();
        throw;
    }
}

void TfrmEnviarEmailPadrao::RegistrarLog(const QString &linha) { mmLog->appendPlainText(linha); }

namespace {

// Endereco stays empty until the loop picks the first address, so earlier reports read as
// connecting; Indice 0 of Total 3 shows "(1 de 3)".
QString TextoAndamento(const TAndamentoEnvio &a)
{
    if (a.Endereco.isEmpty())
        return QStringLiteral("Conectando ao servidor SMTP...");
    return QStringLiteral("Enviando para %1 (%2 de %3)").arg(a.Endereco).arg(a.Indice + 1).arg(a.Total);
}

} // namespace

// The batch runs as a job: the window stays usable, shows which address
// goes and how far, and "Cancelar", Esc or closing stops it. The job gets
// copies of everything; the parameters are read here, on the window's
// thread. Lines of the log travel as steps without an amount.
void TfrmEnviarEmailPadrao::EnviarPorSmtp()
{
    // Parameters, addresses, subject, HTML and attachment are all read here and captured by value,
    // so the job never touches the widgets or the database.
    TEnvioSmtp envio;
    envio.ConfigurarSmtp([](const QString &nome) { return Sistema()->LerParametro(QStringLiteral("SMTP"), nome); },
                         edSenha->text());
    const QStringList enderecos = Enderecos();
    const QString assunto = edAssunto->text();
    const QString html = MensagemHtml();
    const QString anexo = feArquivo->text();
    m_envio = Job::start(
        this,
        [envio, enderecos, assunto, html, anexo](JobControl &c) {
            envio.EnviarPorSmtp(
                enderecos, assunto, html, anexo, [&c](const QString &linha) { c.report(linha); },
                [&c](const TAndamentoEnvio &a) {
                    // Each report also polls for cancellation, and returning false makes
                    // EnviarPorSmtp stop and raise EJobCanceled.
                    c.report(TextoAndamento(a), a.Enviado, a.Tamanho);
                    return !c.isCanceled();
                });
        },
        [] {});
    IniciarEnvio();
}

void TfrmEnviarEmailPadrao::IniciarEnvio()
{
    m_envio->onFailed([](const std::exception &e) { ErrorDisplay::show(e); });
    connect(m_envio, &Job::progressed, this, &TfrmEnviarEmailPadrao::MostrarAndamento);
    connect(m_envio, &Job::canceled, this, [this] { RegistrarLog(QStringLiteral("   Envio cancelado.")); });
    // TerminarEnvio clears m_envio, so Enviando becomes false and another send can start.
    connect(m_envio, &Job::finished, this, &TfrmEnviarEmailPadrao::TerminarEnvio);
    JobBusy::attach(m_envio, pfEnviarEmail->Form(), {rbSmtp, rbOutlook, edSenha});
    btCancelarEnvio->setVisible(true);
}

// A negative total marks a log line. Otherwise, feito 512 of total 2048 shows "passo - 25%", and a
// total of 0 shows the step alone, which avoids dividing by zero.
void TfrmEnviarEmailPadrao::MostrarAndamento(const QString &passo, qint64 feito, qint64 total)
{
    if (total < 0) {
        RegistrarLog(passo);
        return;
    }
    lbAndamento->setText(total > 0 ? QStringLiteral("%1 - %2%").arg(passo).arg(feito * 100 / total) : passo);
}

void TfrmEnviarEmailPadrao::TerminarEnvio()
{
    // deleteLater is used because this can run from the job's own finished signal.
    if (m_envio)
        m_envio->deleteLater();
    m_envio = nullptr;
    lbAndamento->clear();
    btCancelarEnvio->setVisible(false);
    btnEnviar->setEnabled(true);
    btnEnviar->setText(QStringLiteral("Enviar Emails"));
}

void TfrmEnviarEmailPadrao::EnviarPorOutlook()
{
    // The dataset is emptied first so that an earlier batch is not handed over again; every record
    // gets the same subject, HTML and attachment.
    cdsEmail->EmptyDataSet();
    const QString html = MensagemHtml();
    for (const QString &e : Enderecos()) {
        cdsEmail->Append();
        cdsEmail->FieldByName(QStringLiteral("DESTINO"))->setAsString(e);
        cdsEmail->FieldByName(QStringLiteral("ASSUNTO"))->setAsString(edAssunto->text());
        cdsEmail->FieldByName(QStringLiteral("MENSAGEM"))->setAsString(html);
        cdsEmail->FieldByName(QStringLiteral("ANEXO"))->setAsString(feArquivo->text());
        cdsEmail->Post();
    }
    TOleOutLook o{cdsEmail, QStringLiteral("DESTINO"), QStringLiteral("ASSUNTO"), QStringLiteral("MENSAGEM"),
                  QStringLiteral("ANEXO")};
    TEntregaClienteEmail entrega;
    try {
        entrega = o.Enviar();
    } catch (const EClienteEmailAusente &e) {
        throw EClienteEmailAusente(e.message() +
                                   QStringLiteral(" Para enviar sem ele, use a forma de envio \"Enviar direto via SMTP\"."));
    }
    // The singular text is used only when exactly one message was handed over.
    QString texto = entrega.Entregues == 1
                        ? QStringLiteral("1 mensagem entregue ao programa de e-mail para revisão e envio.")
                        : QStringLiteral("%1 mensagens entregues ao programa de e-mail para revisão e envio.")
                              .arg(entrega.Entregues);
    if (!entrega.Erros.isEmpty()) {
        texto += QStringLiteral("\nNão entregues: %1.").arg(entrega.Erros.join(QStringLiteral(", ")));
        // An empty FalhaArquivoErros means the list of failed addresses was written to the file.
        texto += entrega.FalhaArquivoErros.isEmpty()
                     ? QStringLiteral("\nA lista foi gravada em \"%1\".").arg(TOleOutLook::ArquivoErros())
                     : QStringLiteral("\nNão foi possível gravar a lista em \"%1\": %2")
                           .arg(TOleOutLook::ArquivoErros(), entrega.FalhaArquivoErros);
    }
    if (entrega.Erros.isEmpty())
        MessageBox::show(QStringLiteral("Informação"), texto, QMessageBox::Information);
    else
        MessageBox::show(QStringLiteral("Alerta"), texto, QMessageBox::Warning);
}
