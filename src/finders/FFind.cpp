/*
 * Implements the general search window. A configuration, made of a field descriptor followed by
 * the lines of the base statement, fills the field combo. MontarPesquisa turns the chosen field
 * and the typed text into a statement, which runs through sqlProcura into cdsProcura; dbgProcura
 * shows it through m_modelo. On first show FormShow runs the subclass hook, may load a catalogue
 * search by code, and may search at once. done passes through FormClose, which copies the chosen
 * row into the result members and releases any access-control module. An event filter on the
 * children turns Enter into search or accept.
 */
#include "finders/FFind.h"

#include "components/TVXButton.h"
#include "components/TVXEdit.h"
#include "finders/MontagemPesquisa.h"
#include "platform/core/Exception.h"
#include "platform/core/Localidade.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Teclas.h"
#include "session/Acesso.h"
#include "session/IbAcesso.h"
#include "session/Sistema.h"
#include "textutil/TServicos.h"
#include "ui_FFind.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// Display widths the finder gives to the usual name and city columns.
const struct {
    // These widths are applied after the templates and before the descriptor widths, so a
    // descriptor width greater than 0 overrides them.
    const char *campo;
    int largura;
} LargurasPadrao[] = {{"nome_cl", 30}, {"nome_us", 30}, {"nome", 30},   {"nome_RE", 30}, {"cidade_cl", 17},
                      {"cidade", 17},  {"cidade_RE", 17}, {"COD_CC", 20}, {"DESC_CC", 95}};

} // namespace

TfrmFind::TfrmFind(QWidget *owner, TCRSQLConnection *conexao) : TJanelaPesquisa(owner), ui(new Ui::TfrmFind)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFind"));
    cboProcura = ui->cboProcura;
    cbProcura = ui->cbProcura;
    edtProcura = ui->edtProcura;
    btnProcura = ui->btnProcura;
    dbgProcura = ui->dbgProcura;
    edtTotReg = ui->edtTotReg;
    edtCodPesquisa = ui->edtCodPesquisa;
    btAtualizar = ui->btAtualizar;
    btnOk = ui->btnOk;
    btnClose = ui->btnClose;
    UsarImagensPadrao();

    // The returned model maps grid columns to dataset field indexes. Title clicks and column
    // ordering rely on this mapping.
    m_modelo = PrepararGrade(dbgProcura, cdsProcura);

    // FormCreate: the main connection, unless the caller gave one
    CampoInicial = -1;
    // An explicit connection wins over the session's one. With neither, sqlProcura keeps whatever
    // connection it already had.
    if (conexao)
        sqlProcura->SQLConnection = conexao;
    else if (SistemaCriado())
        Sistema()->ConectarFormulario(this);

    connect(btnProcura, &QPushButton::clicked, this, [this] { btnProcuraClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(btAtualizar, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { btAtualizarClick(); }); });
    connect(edtProcura, &QLineEdit::textEdited, this, [this] { ErrorDisplay::guarded([this] { edtProcuraChange(); }); });
    connect(dbgProcura, &QAbstractItemView::doubleClicked, this, [this] {
        if (cdsProcura->Active() && !cdsProcura->IsEmpty())
            done(QDialog::Accepted);
    });
    connect(dbgProcura->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { ErrorDisplay::guarded([this, coluna] { dbgProcuraTitleClick(coluna); }); });
    // Only the widgets that exist now get the filter, so Enter handling and the digit-only check
    // cover them.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

TfrmFind::~TfrmFind()
{
    delete ui;
}

// A single function-local static shared by every finder window. It stays empty until the program
// assigns it, and btAtualizarClick checks for that before calling.
std::function<void(QWidget *, const QString &, int)> &TfrmFind::AbrirConsultaCadastro()
{
    static std::function<void(QWidget *, const QString &, int)> abrir;
    return abrir;
}

void TfrmFind::Configurar(const TArrStr &configuracao)
{
    // An identical configuration is a no-op, so the combo does not get its captions a second time.
    // CampoSelecionado indexes m_campos by the combo's index, so the two must line up.
    if (configuracao == m_configuracao)
        return;
    m_configuracao = configuracao;
    // value(0) yields an empty descriptor when the configuration has no elements.
    m_campos = LerCampos(configuracao.value(0));
    for (const TCampoPesquisa &c : std::as_const(m_campos))
        cboProcura->addItem(c.Caption);
    if (cboProcura->count() > 0)
        cboProcura->setCurrentIndex(0);
}

void TfrmFind::DefinirApresentacao(const TArrCDS &modelos)
{
    m_modelos = modelos;
}

void TfrmFind::CarregarPesquisaPadrao()
{
    bool ok = false;
    // The code is trimmed before conversion, so " 12 " loads search 12. Blank or non-numeric text
    // throws.
    const int codigo = edtCodPesquisa->text().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' não é um código de pesquisa válido").arg(edtCodPesquisa->text()));
    TPesquisaPadrao padrao = PesquisaPadrao(codigo);
    // The branches are written into their line before Configurar compares and stores the
    // configuration.
    if (padrao.LinhaFiliais >= 0)
        AplicarFiliais(padrao);
    // Moves sqlProcura to the access module's login connection. The previous connection is kept in
    // m_conexaoPrincipal for FormClose to restore. If the module is not a TdmIbAcesso, the
    // connection does not change.
    if (padrao.Acesso && SistemaCriado()) {
        // users live in the access-control database
        m_acesso = Sistema()->FabricaAcesso()(this);
        if (auto *ib = qobject_cast<TdmIbAcesso *>(m_acesso.data())) {
            m_conexaoPrincipal = sqlProcura->SQLConnection;
            sqlProcura->SQLConnection = ib->connLogin;
        }
    }
    Configurar(padrao.Configuracao);
    // Drops any templates the caller set, so a catalogue search uses only the default widths and
    // the descriptor.
    DefinirApresentacao({});
    if (!padrao.Titulo.isEmpty())
        setWindowTitle(padrao.Titulo);
}

void TfrmFind::AplicarFiliais(TPesquisaPadrao &padrao)
{
    // Without a session, or with a line index past the configuration, the catalogue line stays as
    // it was written.
    if (!SistemaCriado() || padrao.LinhaFiliais >= padrao.Configuracao.size())
        return;
    // branch codes are whole numbers of the permission table: anything else
    // is left out rather than pasted into the statement
    QStringList filiais;
    // For example, {"1", " 3 ", "x"} keeps "1, 3", and the line becomes PrefixoFiliais + "1, 3" +
    // ") ". If no code is valid, the line is left unchanged.
    for (const QString &f : Sistema()->FiliaisUsuario()) {
        bool ok = false;
        const int n = f.trimmed().toInt(&ok);
        if (ok)
            filiais << QString::number(n);
    }
    if (filiais.isEmpty())
        return;
    padrao.Configuracao[padrao.LinhaFiliais] =
        padrao.PrefixoFiliais + filiais.join(QStringLiteral(", ")) + QStringLiteral(") ");
}

void TfrmFind::showEvent(QShowEvent *event)
{
    TJanelaPesquisa::showEvent(event);
    // FormShow runs on the first show only. Hiding and showing again keeps the search and its
    // result.
    if (!m_mostrada) {
        m_mostrada = true;
        ErrorDisplay::guarded([this] { FormShow(); });
    }
}

void TfrmFind::FormShow()
{
    edtProcura->clear();
    edtTotReg->clear();
    // The subclass hook runs first so it can configure the search. CampoInicial is applied next.
    // Loading a catalogue search afterwards calls Configurar, which resets the combo to index 0
    // whenever it has items.
    PrepararPesquisa();
    if (CampoInicial >= 0 && CampoInicial < cboProcura->count())
        cboProcura->setCurrentIndex(CampoInicial);
    if (!edtCodPesquisa->text().isEmpty())
        CarregarPesquisaPadrao();
    // The update button is shown only when the descriptor text contains "Fornecedor".
    btAtualizar->setVisible(m_configuracao.value(0).contains(QLatin1String("Fornecedor")));
    // the text box waits for the user, unless rows are shown at once: then
    // the search leaves the focus on the grid, for the arrows
    edtProcura->setFocus();
    if (PesquisarAoMostrar)
        btnProcuraClick();
}

const TCampoPesquisa *TfrmFind::CampoSelecionado() const
{
    const int i = cboProcura->currentIndex();
    // Null when nothing is selected or when the combo index is past m_campos.
    return i >= 0 && i < m_campos.size() ? &m_campos[i] : nullptr;
}

void TfrmFind::btnProcuraClick()
{
    ComAmpulheta([this] {
        // Both are closed so that the new statement is opened fresh.
        cdsProcura->Close();
        sqlProcura->Close();
        const TMontagemPesquisa m = MontarPesquisa(m_configuracao, CampoSelecionado(), edtProcura->text(),
                                                   cbProcura->isChecked(), CondicaoExistente);
        // A bad value is only reported. The code then still goes on to check and run whatever
        // lines were built.
        if (m.Falha == TMontagemPesquisa::NumeroInvalido)
            MessageBox::show(QApplication::applicationName(), QStringLiteral("Você deve fornecer valores numéricos."),
                             QMessageBox::NoIcon);
        else if (m.Falha == TMontagemPesquisa::DataInvalida)
            Erro(QStringLiteral("A data fornecida não é válida."));
        // When every line is blank there is no statement, and the grid stays closed.
        if (m.Linhas.join(QString()).trimmed().isEmpty())
            return; // nothing configured to search
        sqlProcura->SQL = m.Linhas;
        // The typed value is bound only when the built statement uses ParametroProcura.
        if (m.UsaParametro())
            sqlProcura->ParamByName(ParametroProcura).setValue(m.Valor);
        if (SistemaCriado())
            Sistema()->SalvarSQL(sqlProcura);
        cdsProcura->Open();
        AplicarApresentacao();
        dbgProcura->setFocus();
        ContarRegistros(m);
    });
}

void TfrmFind::AplicarApresentacao()
{
    // Null templates are skipped, and closed templates are opened before their field settings are
    // copied.
    for (TClientDataSet *modelo : std::as_const(m_modelos)) {
        if (!modelo)
            continue;
        if (!modelo->Active())
            modelo->Open();
        TServicos::CopiarPropriedadesCampos(modelo, cdsProcura);
    }
    for (const auto &l : LargurasPadrao)
        if (TDataField *f = cdsProcura->FindField(QString::fromLatin1(l.campo)))
            f->DisplayWidth = l.largura;
    // the grid shows the configured fields, titled with their captions
    QVector<int> ordem;
    for (int i = 0; i < cdsProcura->FieldCount(); ++i) {
        TDataField *f = cdsProcura->Fields(i);
        // With no configured fields, every field is shown. Otherwise only fields whose name
        // matches a descriptor Campo, ignoring case, are shown and titled.
        f->Visible = m_campos.isEmpty();
        for (const TCampoPesquisa &c : std::as_const(m_campos))
            if (c.Campo.compare(f->FieldName(), Qt::CaseInsensitive) == 0) {
                f->Visible = true;
                f->DisplayLabel = c.Caption;
                if (c.Largura.toInt() > 0)
                    f->DisplayWidth = c.Largura.toInt();
            }
    }
    AjustarColunas(dbgProcura, m_modelo);
    // columns in descriptor order
    QHeaderView *h = dbgProcura->horizontalHeader();
    // destino counts the columns already placed. For descriptor order C, A, C's column moves to
    // visual 0 and A's to visual 1, and the other columns follow. A column already left of destino
    // is not moved back.
    int destino = 0;
    for (const TCampoPesquisa &c : std::as_const(m_campos))
        for (int col = 0; col < m_modelo->columnCount(); ++col)
            if (cdsProcura->Fields(m_modelo->fieldIndex(col))->FieldName().compare(c.Campo, Qt::CaseInsensitive) == 0) {
                const int visual = h->visualIndex(col);
                if (visual >= destino) {
                    h->moveSection(visual, destino);
                    ++destino;
                }
            }
}

// For example, lines {"SELECT a FROM t", "ORDER BY a -- x"} give "SELECT COUNT(*) AS TOT FROM (",
// then both lines, then ") PESQUISA".
QStringList TfrmFind::InstrucaoContagem(const QStringList &linhas)
{
    // the statement as it is (grouping, order and all) as a derived table;
    // the closing parenthesis on a line of its own, after any line comment
    return QStringList{QStringLiteral("SELECT COUNT(*) AS TOT FROM (")} + linhas + QStringList{QStringLiteral(") PESQUISA")};
}

void TfrmFind::ContarRegistros(const TMontagemPesquisa &m)
{
    // the grid reads its rows as it scrolls: the statement counts them
    if (cdsProcura->CanFetchMore()) {
        TSQLQuery contagem;
        contagem.SQLConnection = sqlProcura->SQLConnection;
        contagem.SQL = InstrucaoContagem(m.Linhas);
        if (m.UsaParametro())
            contagem.ParamByName(ParametroProcura).setValue(m.Valor);
        contagem.Open();
        edtTotReg->setText(Localidade::FormatarInteiro(contagem.FieldByName(QStringLiteral("TOT")).AsLargeInt()));
    } else {
        edtTotReg->setText(Localidade::FormatarInteiro(cdsProcura->RecordCount()));
    }
    // Puts the cursor back on the first row after counting.
    cdsProcura->First();
}

void TfrmFind::edtProcuraChange()
{
    // textEdited: only what the user types moves the grid
    if (!cdsProcura->Active() || cdsProcura->IsEmpty())
        return;
    const TCampoPesquisa *campo = CampoSelecionado();
    if (!campo || !cdsProcura->FindField(campo->Campo))
        return;
    const QString texto = edtProcura->text();
    // For a TIM field, an empty text, a 4-character text or one ending in "/" does not move the
    // grid.
    if (campo->Tipo == QLatin1String("TIM")
        && (texto.isEmpty() || texto.size() == 4 || texto.endsWith(QLatin1Char('/'))))
        return;
    // Moves to the first row whose value starts with the text, ignoring case. The dataset's own
    // spelling of the field name is used.
    cdsProcura->Locate(cdsProcura->FindField(campo->Campo)->FieldName(), texto, loCaseInsensitive | loPartialKey);
}

void TfrmFind::dbgProcuraTitleClick(int coluna)
{
    const int campo = m_modelo->fieldIndex(coluna);
    if (campo < 0 || !cdsProcura->Active())
        return;
    // Sorts by the clicked column on the client side, replacing any earlier order, then returns to
    // the first row.
    cdsProcura->setIndexFieldNames(cdsProcura->Fields(campo)->FieldName());
    cdsProcura->First();
}

void TfrmFind::btAtualizarClick()
{
    if (!cdsProcura->Active() || cdsProcura->IsEmpty())
        return;
    if (!AbrirConsultaCadastro())
        throw Exception(QStringLiteral("A consulta de cadastro não está disponível neste programa."));
    // The result must hold CNPJ_FO and CODIGO fields.
    AbrirConsultaCadastro()(this, cdsProcura->FieldByName(QStringLiteral("CNPJ_FO"))->AsString(),
                            cdsProcura->FieldByName(QStringLiteral("CODIGO"))->AsInteger());
}

bool TfrmFind::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TJanelaPesquisa::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    // Enter on the grid or its viewport accepts the window. Anywhere else it runs the search. The
    // key is consumed either way.
    if (Teclas::EhEnter(k)) {
        // a key goes to the widget with the focus
        if (watched == dbgProcura || watched == dbgProcura->viewport())
            done(QDialog::Accepted);
        else
            btnProcuraClick();
        return true;
    }
    if (watched == edtProcura) {
        const TCampoPesquisa *campo = CampoSelecionado();
        const QString t = k->text();
        // For an INT field, any printable key other than an ASCII digit is swallowed in
        // edtProcura. Backspace and non-printing keys pass. For example, '7' passes, while 'a' and
        // non-ASCII digits are blocked.
        if (campo && campo->Tipo == QLatin1String("INT") && !t.isEmpty() && k->key() != Qt::Key_Backspace
            && !(t.size() == 1 && t[0].isDigit() && t[0].unicode() < 128) && t[0].isPrint())
            return true;
    }
    return TJanelaPesquisa::eventFilter(watched, event);
}

void TfrmFind::done(int resultado)
{
    // FormClose runs before the base done, so the results are stored before the dialog returns.
    ErrorDisplay::guarded([this, resultado] { FormClose(resultado); });
    TJanelaPesquisa::done(resultado);
}

void TfrmFind::FormClose(int resultado)
{
    if (resultado == QDialog::Accepted && cdsProcura->Active() && !cdsProcura->IsEmpty()
        && cdsProcura->FieldCount() > 0) {
        // Codigo is -1 when the first field's text is not a whole number, for example "A12".
        // Descricao comes from the second field, or from the code text when the result has only
        // one field.
        CodigoTexto = cdsProcura->Fields(0)->DisplayText();
        bool ok = false;
        const int n = CodigoTexto.toInt(&ok);
        Codigo = ok ? n : -1;
        Descricao = cdsProcura->FieldCount() > 1 ? cdsProcura->Fields(1)->AsString() : CodigoTexto;
    }
    // the result may be reading from the access database's connection
    cdsProcura->StopFetching();
    if (m_acesso) {
        // never leave the query on the connection that goes away with it
        sqlProcura->SQLConnection = m_conexaoPrincipal;
        // Deleting the module leaves the QPointer null, so a later close skips this block.
        delete m_acesso.data();
    }
}
