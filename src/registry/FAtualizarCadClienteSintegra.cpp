/*
 * A window that sets a customer's or supplier's stored record beside a public registry answer for
 * the same CNPJ and saves the edited values. Abrir sets the type and CNPJ, loads the stored values
 * into m_atual and the "current" labels, then fetches a token and the credit balance before
 * showing the window modally. A search costs a credit after confirmation and runs as a Job; its
 * answer fills the edits, and every text change recolors a field that differs from m_atual.
 * Clicking a caption or current value copies it back. Gravar validates, writes through a client
 * dataset with an audit entry, then reloads the record so the saved values become the current
 * ones.
 */
#include "registry/FAtualizarCadClienteSintegra.h"

#include "data/DmGlobal.h"
#include "dbaccess/VXClientDataSet.h"
#include "finders/FFind.h"
#include "finders/FFindCliente.h"
#include "platform/core/AppPaths.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/MessageBox.h"
#include "registry/ConsultaThread.h"
#include "platform/core/Job.h"
#include "reports/ImagensJanela.h"
#include "session/Sistema.h"
#include "support/HttpZpx.h"
#include "support/LeitorJson.h"
#include "support/ServicosZenvik.h"
#include "textutil/Documento.h"
#include "ui_FAtualizarCadClienteSintegra.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// Pairs the regime's combo text with the code stored in the record. The code is kept as the item's
// data, so Gravar saves the code and not the text.
struct TRegime {
    const char *item;
    const char *codigo;
};
// The combo lists the regimes in this order. CopiarRegime looks a regime up by its code with
// findData, which returns the first entry that has that code.
const TRegime Regimes[] = {{"LUCRO REAL", "LR"},
                           {"LUCRO PRESUMIDO", "LP"},
                           {"SIMPLES", "SI"},
                           {"MEI - MICRO EMPREENDEDOR INDIVIDUAL", "ME"}};

// Both branches alias their columns to the same names (NOME, IE, RUA ... EMAIL), so
// AbrirCadastroAtual and m_campos read one set of keys whatever the table. Any type other than
// "Fornecedor" reads CLIENTE.
QStringList sqlProcura(const QString &tipo)
{
    if (tipo == QLatin1String("Fornecedor"))
        return {QStringLiteral("SELECT NOME, INSCRESTADUAL AS IE, RUA, BAIRRO, CEP, CIDADE, UF, FONE, ENDER_NUMERO_FO AS "
                               "NUMERO, ENDER_COMPL_FO AS COMPL, REGIME_TRIBUTARIO_FO AS RTRIB, E_MAIL as EMAIL "),
                QStringLiteral("FROM FORNECEDOR "), QStringLiteral("WHERE CODIGO = :CODIGO ")};
    return {QStringLiteral("SELECT NOME_CL AS NOME, INSC_CL AS IE, RUA_CL AS RUA, BAIRRO_CL AS BAIRRO, CEP_CL AS CEP, "
                           "CIDADE_CL AS CIDADE, UF_CL AS UF, "),
            QStringLiteral("FONE_CL AS FONE, ENDER_NUMERO_CL AS NUMERO, ENDER_COMPL_CL AS COMPL, REGIME_TRIBUTARIO_CL AS "
                           "RTRIB, EMAIL_CL as EMAIL "),
            QStringLiteral("FROM CLIENTE "), QStringLiteral("WHERE COD_CL = :CODIGO ")};
}

// Columns written by "Gravar", in the order name, street, district, postal
// code, city, state, telephone, number, complement, e-mail, registration,
// regime, key.
struct TColunas {
    // Lines of the select given to the client dataset. The key column is part of the select so it
    // can be set as the key field.
    QStringList sql;
    // The ten columns filled from edits, by position, with the edit list in btGravarClick.
    // Reordering one list without the other writes values into the wrong columns.
    QStringList campos;
    // Columns written apart from the list: the registration only when typed, the regime only when
    // editable and chosen. The key feeds setKeyFields, and the table names the audit entry.
    QString ie, regime, chave, tabela;
};

// As in sqlProcura, any type other than "Fornecedor" falls to CLIENTE.
TColunas colunas(const QString &tipo)
{
    if (tipo == QLatin1String("Fornecedor"))
        return {{QStringLiteral("select F.NOME, F.RUA, F.BAIRRO, F.CEP, F.CIDADE, F.UF, F.FONE, F.ENDER_NUMERO_FO, "
                                "F.ENDER_COMPL_FO, F.INSCRESTADUAL,"),
                 QStringLiteral("F.REGIME_TRIBUTARIO_FO, F.CODIGO, f.E_MAIL"), QStringLiteral("from FORNECEDOR F"),
                 QStringLiteral("where F.CODIGO = :CODIGO")},
                {"NOME", "RUA", "BAIRRO", "CEP", "CIDADE", "UF", "FONE", "ENDER_NUMERO_FO", "ENDER_COMPL_FO", "E_MAIL"},
                QStringLiteral("INSCRESTADUAL"),
                QStringLiteral("REGIME_TRIBUTARIO_FO"),
                QStringLiteral("CODIGO"),
                QStringLiteral("FORNECEDOR")};
    return {{QStringLiteral("select C.NOME_CL, C.RUA_CL, C.BAIRRO_CL, C.CEP_CL, C.CIDADE_CL, C.UF_CL, C.FONE_CL, "
                            "C.ENDER_NUMERO_CL, C.ENDER_COMPL_CL,"),
             QStringLiteral("C.INSC_CL, C.REGIME_TRIBUTARIO_CL, C.COD_CL, C.EMAIL_CL"), QStringLiteral("from CLIENTE C"),
             QStringLiteral("where C.COD_CL = :CODIGO")},
            {"NOME_CL", "RUA_CL", "BAIRRO_CL", "CEP_CL", "CIDADE_CL", "UF_CL", "FONE_CL", "ENDER_NUMERO_CL",
             "ENDER_COMPL_CL", "EMAIL_CL"},
            QStringLiteral("INSC_CL"),
            QStringLiteral("REGIME_TRIBUTARIO_CL"),
            QStringLiteral("COD_CL"),
            QStringLiteral("CLIENTE")};
}

// Typed letters become capitals, the cursor stays where it was.
void maiusculas(QLineEdit *edit)
{
    // textEdited fires for typing but not for setText. The setText below therefore does not fire
    // it again, and values filled by PreencherConsulta are shown as they came.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &texto) {
        const QString alto = texto.toUpper();
        if (alto != texto) {
            // setText moves the cursor to the end; putting back the old position keeps typing in
            // the middle of the text in place.
            const int pos = edit->cursorPosition();
            edit->setText(alto);
            edit->setCursorPosition(pos);
        }
    });
}


} // namespace

const QColor TfrmAtualizarCadClienteSintegra::CorDiferente(255, 193, 193);

TfrmAtualizarCadClienteSintegra::TfrmAtualizarCadClienteSintegra(QWidget *owner)
    : TfMdiChild(owner), ui(new Ui::TfrmAtualizarCadClienteSintegra)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAtualizarCadClienteSintegra")); // the base named itself first
    LigarTela();
}

TfrmAtualizarCadClienteSintegra::~TfrmAtualizarCadClienteSintegra()
{
    // a query still running is a child job: it goes with the window, and its
    // answer with it
    FormDestroy();
}

// A function-local static is built on the first call, and every caller gets a reference to that
// one list.
const QStringList &TfrmAtualizarCadClienteSintegra::EmpresasRegimeEditavel()
{
    static const QStringList codigos{QStringLiteral("ZENVIK"), QStringLiteral("ZPX")};
    return codigos;
}

QString TfrmAtualizarCadClienteSintegra::PastaTemp()
{
    // A "temp" folder beside the executable, passed to the query as the place for its answer and
    // error files.
    return QDir(AppPaths::executableDir()).filePath(QStringLiteral("temp"));
}

void TfrmAtualizarCadClienteSintegra::LigarTela()
{
    // The designer's widgets are copied into public members; the ui object still holds them.
    edtNome = ui->edtNome;
    edtIE = ui->edtIE;
    edtRua = ui->edtRua;
    edtNumero = ui->edtNumero;
    edtComplemento = ui->edtComplemento;
    edtBairro = ui->edtBairro;
    edtCEP = ui->edtCEP;
    edtCidade = ui->edtCidade;
    edtUF = ui->edtUF;
    edtFone = ui->edtFone;
    edtEmail = ui->edtEmail;
    edtStatus = ui->edtStatus;
    cbRegimeTributario = ui->cbRegimeTributario;
    lblCNPJ = ui->lblCNPJ;
    lblSaldoCreditos = ui->lblSaldoCreditos;
    dblRTrib = ui->dblRTrib;
    lblRTrib = ui->Label25;
    btPesquisar = ui->btPesquisar;
    btGravar = ui->btGravar;
    btFechar = ui->btFechar;
    UsarImagensPadrao(this, {btPesquisar, btGravar, btFechar});

    // each registry edit, its field of the current record, and the caption
    // and text that copy the current value back when clicked
    m_campos = {
        {QStringLiteral("NOME"), edtNome, ui->Label1, ui->dblNome},
        {QStringLiteral("IE"), edtIE, ui->Label2, ui->dblIE},
        {QStringLiteral("RUA"), edtRua, ui->Label3, ui->dblRua},
        {QStringLiteral("NUMERO"), edtNumero, ui->Label4, ui->dblNumero},
        {QStringLiteral("BAIRRO"), edtBairro, ui->Label5, ui->dblBairro},
        {QStringLiteral("COMPL"), edtComplemento, ui->Label6, ui->dblComplemento},
        {QStringLiteral("CEP"), edtCEP, ui->Label7, ui->dblCEP},
        {QStringLiteral("CIDADE"), edtCidade, ui->Label8, ui->dblCidade},
        {QStringLiteral("UF"), edtUF, ui->Label9, ui->dblUF},
        {QStringLiteral("FONE"), edtFone, ui->Label10, ui->dblFone},
        {QStringLiteral("EMAIL"), edtEmail, ui->Label11, ui->dblEmail},
    };
    // Each field gets uppercasing, click filters on its caption and current-value label (handled
    // in eventFilter), and a recolor on every text change. That includes changes made by
    // PreencherConsulta and CopiarAtual.
    for (const TCampo &c : std::as_const(m_campos)) {
        maiusculas(c.edit);
        c.legenda->installEventFilter(this);
        c.atual->installEventFilter(this);
        QLineEdit *edit = c.edit;
        // The pointer and field name are captured by value, so the lambda holds no reference into
        // m_campos.
        const QString campo = c.campo;
        connect(edit, &QLineEdit::textChanged, this, [this, edit, campo] { CompararCampo(edit, campo); });
    }
    // Text is the description; data is the code that is compared and saved.
    for (const TRegime &r : Regimes)
        cbRegimeTributario->addItem(QString::fromUtf8(r.item), QString::fromLatin1(r.codigo));
    lblRTrib->installEventFilter(this);
    dblRTrib->installEventFilter(this);

    // Wraps a member so that each button click runs inside ErrorDisplay::guarded.
    auto guardado = [this](void (TfrmAtualizarCadClienteSintegra::*metodo)()) {
        return [this, metodo] { ErrorDisplay::guarded([this, metodo] { (this->*metodo)(); }); };
    };
    connect(btPesquisar, &QPushButton::clicked, this, guardado(&TfrmAtualizarCadClienteSintegra::btPesquisarClick));
    connect(btGravar, &QPushButton::clicked, this, guardado(&TfrmAtualizarCadClienteSintegra::btGravarClick));
    connect(btFechar, &QPushButton::clicked, this, guardado(&TfrmAtualizarCadClienteSintegra::btFecharClick));
    // The regime combo is connected without the guard.
    connect(cbRegimeTributario, &QComboBox::currentTextChanged, this, [this] { cbRegimeTributarioChange(); });
}

void TfrmAtualizarCadClienteSintegra::FormCreate()
{
    TfMdiChild::FormCreate();
    // A default type; Abrir replaces it through DefinirTipo.
    DefinirTipo(QStringLiteral("Cliente"));
    // Whether the session's company code is in the list decides if the regime is editable,
    // compared and saved.
    m_regimeEditavel = EmpresasRegimeEditavel().contains(Sistema()->CodEmpresa);
    // elsewhere the regime is shown only: neither compared nor saved
    cbRegimeTributario->setEditable(m_regimeEditavel);
    // No regime is selected at first, so Gravar writes none unless the user picks one (its
    // currentIndex >= 0 check).
    cbRegimeTributario->setCurrentIndex(-1);
    m_token.clear();
}

void TfrmAtualizarCadClienteSintegra::Abrir(QWidget *owner, const QString &tipo, const QString &cnpj, int codigo)
{
    // The unique_ptr destroys the window when Abrir returns after ShowModal, and also when any
    // step below raises. A token or balance failure therefore leaves Abrir with no window shown.
    std::unique_ptr<TfrmAtualizarCadClienteSintegra> janela(
        TfMdiChild::Criar<TfrmAtualizarCadClienteSintegra>(owner, QStringLiteral("/AtualizarCadastro")));
    janela->DefinirTipo(tipo);
    janela->DefinirCnpj(cnpj);
    janela->AbrirCadastroAtual(codigo);
    janela->ObterToken();
    janela->AtualizarSaldo();
    // Blocks until the window closes; FormClose refuses to close while a query runs.
    janela->ShowModal();
}

void TfrmAtualizarCadClienteSintegra::DefinirTipo(const QString &tipo)
{
    m_tipo = tipo;
    setWindowTitle(QStringLiteral("Atualizar ") + tipo);
}

void TfrmAtualizarCadClienteSintegra::DefinirCnpj(const QString &cnpj)
{
    m_cnpj = cnpj;
    lblCNPJ->setText(QStringLiteral("CNPJ: ") + cnpj);
}

QString TfrmAtualizarCadClienteSintegra::Titulo() const
{
    return QStringLiteral("Atualizar ") + m_tipo;
}

// Turns a stored code into the text for the current-value label and the regime comparison. An
// unknown or empty code gives an empty string.
QString TfrmAtualizarCadClienteSintegra::DescricaoRegime(const QString &codigo)
{
    if (codigo == QLatin1String("LR"))
        return QStringLiteral("Lucro Real");
    if (codigo == QLatin1String("LP"))
        return QStringLiteral("Lucro Presumido");
    if (codigo == QLatin1String("SI"))
        return QStringLiteral("Simples");
    if (codigo == QLatin1String("ME"))
        return QStringLiteral("MEI - Micro Empreendedor Individual");
    return {};
}

void TfrmAtualizarCadClienteSintegra::AbrirCadastroAtual(int codigo)
{
    m_codigo = codigo;
    TSQLQuery sql;
    sql.SQLConnection = Sistema()->ConexaoDB;
    sql.SQL = sqlProcura(m_tipo);
    sql.ParamByName(QStringLiteral("CODIGO")).setAsInteger(codigo);
    sql.Open();
    // Cleared first, so a record that is not found leaves every current value empty and the labels
    // below blank.
    m_atual.clear();
    // m_encontrado is what lets btGravarClick write anything.
    m_encontrado = !sql.IsEmpty();
    if (m_encontrado)
        for (const char *campo : {"NOME", "IE", "RUA", "BAIRRO", "CEP", "CIDADE", "UF", "FONE", "NUMERO", "COMPL",
                                  "RTRIB", "EMAIL"})
            m_atual.insert(QString::fromLatin1(campo), sql.FieldByName(QString::fromLatin1(campo)).AsString());
    // Inserted even for a missing record; RTRIB is then empty, so the description is empty too.
    m_atual.insert(QStringLiteral("REGIME_DESCRICAO"), DescricaoRegime(m_atual.value(QStringLiteral("RTRIB"))));
    sql.Close();
    for (const TCampo &c : std::as_const(m_campos))
        c.atual->setText(m_atual.value(c.campo));
    dblRTrib->setText(m_atual.value(QStringLiteral("REGIME_DESCRICAO")));
}

void TfrmAtualizarCadClienteSintegra::ObterToken()
{
    const TServicosZenvik servicos = TServicosZenvik::Carregar();
    const QString resposta = TokenV2(Conexao, servicos.Segredo(TServicosZenvik::ClienteV2),
                                     servicos.Segredo(TServicosZenvik::SegredoV2));
    // The token is the answer's access_token field, and later calls send it.
    m_token = LeitorJson::Texto(LeitorJson::Objeto(resposta.toUtf8()), QStringLiteral("access_token"));
}

void TfrmAtualizarCadClienteSintegra::AtualizarSaldo()
{
    // The answer is shown as it came and parsed on its own below.
    const QString resposta = ConsultarSaldo(Conexao, Sistema()->CodEmpresa, m_token, Sistema()->Usuario);
    lblSaldoCreditos->setText(resposta + QStringLiteral(" créditos"));
    bool ok = false;
    // The answer is trimmed and parsed: "12 " becomes 12, while a non-numeric answer counts as
    // zero, which stops btPesquisarClick.
    const int saldo = resposta.trimmed().toInt(&ok);
    m_saldo = ok ? saldo : 0;
}

void TfrmAtualizarCadClienteSintegra::btPesquisarClick()
{
    // A click while a query runs is ignored.
    if (m_consultando)
        return;
    // A zero balance, an unreadable answer included, stops here before the credit question.
    if (m_saldo == 0) {
        MessageBox::show(QStringLiteral("Consulta"), QStringLiteral("Não é possível realizar a consulta. Saldo insuficiente."),
                         QMessageBox::Warning);
        return;
    }
    const auto resposta = MessageBox::show(
        QStringLiteral("Consulta"),
        QStringLiteral("Esta consulta irá consumir 1 crédito (%1 créditos restantes). Deseja continuar?").arg(m_saldo),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    if (resposta == QMessageBox::Yes)
        ConsultarCadastro();
}

void TfrmAtualizarCadClienteSintegra::MostrarEspera(bool mostrar)
{
    // The flag blocks searching, saving and closing until the answer arrives.
    m_consultando = mostrar;
    btPesquisar->setEnabled(!mostrar);
    btGravar->setEnabled(!mostrar);
    if (!mostrar) {
        // Deleting the cover also deletes its label, which is its child.
        delete m_espera;
        m_espera = nullptr;
        return;
    }
    // a dimmed cover over the window: nothing under it takes a click meanwhile
    m_espera = new QWidget(this);
    m_espera->setObjectName(QStringLiteral("pnlAguarde"));
    m_espera->setWindowTitle(QStringLiteral("Aguarde"));
    m_espera->setAutoFillBackground(true);
    QPalette pal = m_espera->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0, 110));
    m_espera->setPalette(pal);
    m_espera->setGeometry(rect());
    auto *texto = new QLabel(QStringLiteral("Consultando dados do %1.").arg(m_tipo), m_espera);
    texto->setObjectName(QStringLiteral("lblAguarde"));
    texto->setAlignment(Qt::AlignCenter);
    texto->setStyleSheet(QStringLiteral("background: white; padding: 16px; font-weight: bold;"));
    texto->adjustSize();
    // Centers the message on the cover. For an 800×600 cover and a 200×50 label it lands at (300,
    // 275).
    texto->move((m_espera->width() - texto->width()) / 2, (m_espera->height() - texto->height()) / 2);
    m_espera->show();
    // raise puts the cover above the window's other children.
    m_espera->raise();
}

void TfrmAtualizarCadClienteSintegra::ConsultarCadastro()
{
    // only the CNPJ's digits go into the address and the file names
    const QString cnpj = CnpjParaConsulta(m_cnpj);
    MostrarEspera(true);
    // The input is moved into the lambda that runs on the job, so the worker never reads the
    // window's members.
    TConsultaThread::TEntrada entrada{cnpj, m_token, Sistema()->CodEmpresa, Sistema()->Usuario, PastaTemp(), Conexao};
    // The job belongs to this window. On success, PreencherConsulta runs guarded and removes the
    // wait cover itself. m_consulta is a QPointer, so it becomes null when the job object goes.
    m_consulta = Job::start(
        this, [entrada = std::move(entrada)](JobControl &controle) { return TConsultaThread::Executar(entrada, controle); },
        [this](const TDadosConsulta &dados) { ErrorDisplay::guarded([&] { PreencherConsulta(dados); }); });
    // the work reports its own failures (the error file); nothing else reaches here but a bug
    m_consulta->onFailed([this](const std::exception &e) {
        // The cover is removed before the error is shown, so the window can be used again.
        MostrarEspera(false);
        ErrorDisplay::show(e);
    });
}

void TfrmAtualizarCadClienteSintegra::FormClose(TCloseAction &action)
{
    // the window stays while its query runs (the wait message says so)
    if (m_consultando) {
        // caNone keeps the window open.
        action = TCloseAction::caNone;
        return;
    }
    TfMdiChild::FormClose(action);
}

void TfrmAtualizarCadClienteSintegra::PreencherConsulta(const TDadosConsulta &d)
{
    edtNome->setText(d.Nome);
    edtIE->setText(desFormataCGCCPF(d.IE));
    edtRua->setText(d.Rua);
    edtNumero->setText(d.Numero);
    edtComplemento->setText(d.Complemento);
    edtBairro->setText(d.Bairro);
    edtCEP->setText(FormatarCep(d.Cep));
    edtCidade->setText(d.Cidade);
    edtUF->setText(d.UF);
    edtFone->setText(d.Fone);
    edtEmail->setText(d.Email);
    // Only an editable combo takes the answer's regime as free text.
    if (cbRegimeTributario->isEditable())
        cbRegimeTributario->setEditText(d.RegimeTributario);
    cbRegimeTributario->setCurrentIndex(-1);
    edtStatus->setText(d.Status);
    // The edits' textChanged has already recolored each field. CompararTodos then clears
    // m_diferencas and works out every field and the regime again.
    MostrarEspera(false);
    edtNome->setFocus();
    // The balance is read again, since the confirmation said a query costs one credit.
    AtualizarSaldo();
    CompararTodos();
}

QString TfrmAtualizarCadClienteSintegra::FormatarCep(const QString &cep)
{
    // "01310100" becomes "01310-100". A 9-character "01310-100" or a shorter value is returned
    // unchanged.
    if (cep.size() != 8)
        return cep;
    return cep.left(5) + QLatin1Char('-') + cep.right(3);
}

void TfrmAtualizarCadClienteSintegra::CompararCampo(QLineEdit *edit, const QString &campo)
{
    QPalette pal = edit->palette();
    // Exact text comparison, case and spaces included. A field missing from m_atual compares as an
    // empty string.
    const bool difere = edit->text() != m_atual.value(campo);
    // Putting back the window's base color clears the mark when a field matches again.
    pal.setColor(QPalette::Base, difere ? CorDiferente : palette().color(QPalette::Base));
    edit->setPalette(pal);
    // The flag is only ever set here. Only CompararTodos clears it, so a field edited back to
    // match still counts until the next full comparison.
    if (difere)
        m_diferencas = true;
}

void TfrmAtualizarCadClienteSintegra::CompararRegime()
{
    // Where the regime is not editable, it never marks a difference.
    if (!m_regimeEditavel)
        return;
    QPalette pal = cbRegimeTributario->palette();
    const bool difere = cbRegimeTributario->currentText() != m_atual.value(QStringLiteral("REGIME_DESCRICAO"));
    pal.setColor(QPalette::Base, difere ? CorDiferente : palette().color(QPalette::Base));
    cbRegimeTributario->setPalette(pal);
    if (difere)
        m_diferencas = true;
}

bool TfrmAtualizarCadClienteSintegra::CompararTodos()
{
    m_diferencas = false;
    for (const TCampo &c : std::as_const(m_campos))
        CompararCampo(c.edit, c.campo);
    CompararRegime();
    return m_diferencas;
}

void TfrmAtualizarCadClienteSintegra::cbRegimeTributarioChange()
{
    CompararRegime();
}

void TfrmAtualizarCadClienteSintegra::CopiarAtual(const TCampo &c)
{
    c.edit->setText(m_atual.value(c.campo));
}

void TfrmAtualizarCadClienteSintegra::CopiarRegime()
{
    // Finds the item whose data is the stored code. An empty or unknown code leaves the combo
    // unchanged.
    const int indice = cbRegimeTributario->findData(m_atual.value(QStringLiteral("RTRIB")));
    if (indice >= 0)
        cbRegimeTributario->setCurrentIndex(indice);
}

bool TfrmAtualizarCadClienteSintegra::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release copies. Returning true consumes the event, so the label does
    // nothing further with it.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The regime's caption and value are checked before the fields.
        if (watched == lblRTrib || watched == dblRTrib) {
            CopiarRegime();
            return true;
        }
        for (const TCampo &c : std::as_const(m_campos)) {
            if (watched == c.legenda || watched == c.atual) {
                CopiarAtual(c);
                return true;
            }
        }
    }
    return TfMdiChild::eventFilter(watched, event);
}

void TfrmAtualizarCadClienteSintegra::btGravarClick()
{
    if (m_consultando)
        return;
    const QString titulo = Titulo();
    // The question about differences comes before the field checks below.
    if (m_diferencas) {
        const auto resposta = MessageBox::show(
            titulo,
            QStringLiteral("Existem informações no Cadastro do Sintegra diferentes do Cadastro Atual do ") + m_tipo
                + QStringLiteral(".\n\rDeseja gravar assim mesmo?"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        if (resposta != QMessageBox::Yes)
            return;
    }
    // Checked in order; the first failure shows its message and stops the save. Name and street
    // need more than three characters: "ABC" fails, "ABCD" passes.
    const struct {
        bool invalido;
        const char *texto;
    } avisos[] = {
        {edtNome->text().size() <= 3, "O nome esta inválido"},
        {edtRua->text().size() <= 3, "A rua esta inválida"},
        {edtNumero->text().isEmpty(), "O número deve ser informado."},
        {edtBairro->text().isEmpty(), "O bairro deve ser informado."},
        {edtCEP->text().isEmpty(), "O CEP deve ser informado."},
        {edtCidade->text().isEmpty(), "A cidade deve ser informada."},
        {edtUF->text().isEmpty(), "O estado deve ser informado."},
    };
    for (const auto &a : avisos) {
        if (a.invalido) {
            MessageBox::show(titulo, QString::fromUtf8(a.texto), QMessageBox::Warning);
            return;
        }
    }
    // With no record found, nothing is written and no message is shown.
    if (!m_encontrado)
        return;

    const TColunas c = colunas(m_tipo);
    TVXClientDataSet cds;
    cds.setSQLConnection(Sistema()->ConexaoDB);
    cds.setSQL(c.sql);
    cds.BuildSQL();
    cds.FetchParams();
    cds.Params().ParamByName(QStringLiteral("CODIGO")).setAsInteger(m_codigo);
    // The key field set here is how ApplyUpdates finds the row to write.
    cds.setKeyFields({c.chave});
    cds.Open();
    // If the record is gone since it was loaded, the save returns without a message.
    if (cds.IsEmpty())
        return;
    cds.Edit();
    const QList<QLineEdit *> valores{edtNome, edtRua,  edtBairro,      edtCEP,  edtCidade,
                                     edtUF,   edtFone, edtNumero, edtComplemento, edtEmail};
    for (int i = 0; i < c.campos.size(); ++i)
        cds.FieldByName(c.campos.at(i))->setAsString(valores.at(i)->text());
    // An empty registration keeps the stored one.
    if (!edtIE->text().isEmpty())
        cds.FieldByName(c.ie)->setAsString(edtIE->text());
    // Index -1 means no regime was chosen, so the stored one is kept.
    if (m_regimeEditavel && cbRegimeTributario->currentIndex() >= 0)
        cds.FieldByName(c.regime)->setAsString(cbRegimeTributario->currentData().toString());
    cds.Post();
    // The audit entry is written after Post, while the dataset still holds the pending change, and
    // before ApplyUpdates sends it.
    DmGlobal->GravarLogDataSet(c.tabela, &cds);
    cds.ApplyUpdates(0);

    // Reloading makes the saved values the current ones, so the comparison that follows clears the
    // marks.
    AbrirCadastroAtual(m_codigo);
    CompararTodos();
    MessageBox::show(titulo, QStringLiteral("O %1 foi atualizado.").arg(m_tipo), QMessageBox::Information);
}

void TfrmAtualizarCadClienteSintegra::btFecharClick()
{
    // close goes through FormClose, which refuses while a query runs.
    close();
}

void RegistrarConsultaCadastro()
{
    // Assigns the open function kept by each finder. The customer finder opens the window as
    // "Cliente" and the generic finder as "Fornecedor". It must run before their "Atualizar"
    // buttons are used.
    TfrmFindCliente::AbrirConsultaCadastro() = [](QWidget *owner, const QString &cnpj, int codigo) {
        TfrmAtualizarCadClienteSintegra::Abrir(owner, QStringLiteral("Cliente"), cnpj, codigo);
    };
    TfrmFind::AbrirConsultaCadastro() = [](QWidget *owner, const QString &cnpj, int codigo) {
        TfrmAtualizarCadClienteSintegra::Abrir(owner, QStringLiteral("Fornecedor"), cnpj, codigo);
    };
}
