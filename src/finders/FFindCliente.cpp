/*
 * Implements the customer search window. Filtros collects the typed filters, and
 * MontarCriteriosCliente turns them into criteria and parameters. btnProcuraClick first counts the
 * matches with a COUNT over CLIENTE, then lists them with SelectLista, the criteria and Ordem.
 * Both statements bind the parameters kept in m_parametros. Clicking a row or moving the current
 * row copies its values back into the filter boxes; m_copiando keeps that copy from running inside
 * itself or during clearing. FormCreate fills the blocking combo, and FormShow resets the filters,
 * loads the state and country lists, picks the focus and may lock the representative. An accepted
 * close stores cod_cl and nome_cl.
 */
#include "finders/FFindCliente.h"

#include "components/TVXButton.h"
#include "components/TVXComboBox.h"
#include "components/TVXComboEditPesq.h"
#include "components/TVXEdit.h"
#include "data/DmGlobal.h"
#include "finders/CriteriosCliente.h"
#include "finders/MontagemPesquisa.h"
#include "platform/core/Localidade.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetProvider.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/Teclas.h"
#include "session/Sistema.h"
#include "textutil/TServicos.h"
#include "ui_FFindCliente.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

// The criteria lines are appended right after the last join, followed by the ORDER BY line. The
// criteria use unqualified customer columns.
const QStringList SelectLista = {
    QStringLiteral("SELECT nome_CL, IDENTIFICADOR_CL, rua_CL, ENDER_NUMERO_CL, BAIRRO_CL, cidade_CL, uf_CL, pais_CL, "
                   "PA.NOME_PA, COD_CL, cgc_CL, FONE_CL, FAX_CL, CELULAR_CL, CEP_CL,"),
    QStringLiteral("       prepos_cl, gVendas_cl, repres_cl, fantas_cl, grupo_cl, REGIAO_CL, RG.DESC_TA as DESC_REGIAO, "
                   "SRG.DESC_TA as DESC_SUBREGIAO, email_cl"),
    QStringLiteral("FROM Cliente cl "),
    QStringLiteral("LEFT JOIN PAIS PA ON cl.pais_cl = PA.COD_PA  "),
    QStringLiteral("LEFT JOIN TABELA RG ON CL.REGIAO_CL = RG.COD_TA AND RG.NUM_TA = '16'  "),
    QStringLiteral("LEFT JOIN TABELA SRG ON CL.SUBREGIAO_CL = SRG.COD_TA AND SRG.NUM_TA = '76' ")};

// Each value is bound by name, so every name must appear as a placeholder in the statement already
// assigned to q.
void definirParametros(TSQLQuery *q, const QVector<QPair<QString, QVariant>> &parametros)
{
    for (const auto &p : parametros)
        q->ParamByName(p.first).setValue(p.second);
}

// Reads a comma-separated list from the FIND_CLIENTE section. For example, "01, 02,,03" gives
// {"01", "02", "03"}. The value "ERRO" and a missing session both give an empty list.
QStringList listaEmpresas(const char *chave)
{
    if (!SistemaCriado())
        return {};
    const QString valor = Sistema()->LerIni(QStringLiteral("FIND_CLIENTE"), QString::fromLatin1(chave));
    if (valor == QLatin1String("ERRO"))
        return {};
    QStringList codigos;
    for (const QString &c : valor.split(QLatin1Char(','), Qt::SkipEmptyParts))
        codigos << c.trimmed();
    return codigos;
}

// Applies the shared lookup settings to the edit. With a null description box, no description
// lookup is set up; the manager filter uses this.
void descrever(TVXComboEditPesq *edit, TVXTabelaPesquisa tipo, QLineEdit *descricao, const char *tabela,
               const char *campo, const char *retorno)
{
    edit->Tabelas = tipo;
    edit->PermitirApenasUmCodigo = true;
    edit->ConfigPesquisa = DmGlobal ? DmGlobal->vxConfigPesquisa : nullptr;
    if (!descricao)
        return;
    edit->Descricao_Edit = descricao;
    edit->Descricao_Tabela = QString::fromLatin1(tabela);
    edit->Descricao_CampoPesquisa = QString::fromLatin1(campo);
    edit->Descricao_CampoRetorno = QString::fromLatin1(retorno);
    edit->Descricao_Ativar = true;
}

} // namespace

TfrmFindCliente::TfrmFindCliente(QWidget *owner) : TJanelaPesquisa(owner), ui(new Ui::TfrmFindCliente)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFindCliente"));
    cbBloqueioCliente = ui->cbBloqueioCliente;
    edtRepres = ui->edtRepres;
    edtPreposto = ui->edtPreposto;
    edtGerente = ui->edtGerente;
    edtGrEcon = ui->edtGrEcon;
    epTipo = ui->epTipo;
    cboRepres = ui->cboRepres;
    cboPreposto = ui->cboPreposto;
    cboGerente = ui->cboGerente;
    cboGrEcon = ui->cboGrEcon;
    edTipoCli = ui->edTipoCli;
    edtCidade = ui->edtCidade;
    edtBairro = ui->edtBairro;
    edtCodigo = ui->edtCodigo;
    edtNome = ui->edtNome;
    edtFantas = ui->edtFantas;
    edtCnpj = ui->edtCnpj;
    edtPais = ui->edtPais;
    edtEmail = ui->edtEmail;
    edtIdentif = ui->edtIdentif;
    dtAlteracao = ui->dtAlteracao;
    meCep = ui->meCep;
    cboUF = ui->cboUF;
    cboPais = ui->cboPais;
    cbTipoIn = ui->cbTipoIn;
    ckbSubProc = ui->ckbSubProc;
    btnClear = ui->btnClear;
    btAtualizar = ui->btAtualizar;
    btnClose = ui->btnClose;
    btnOK = ui->btnOK;
    btnProcura = ui->btnProcura;
    edtNumReg = ui->edtNumReg;
    dbgProcura = ui->dbgProcura;
    UsarImagensPadrao();

    // Owned by the window and filled in FormShow.
    cdsUF = new TClientDataSet(this);
    cdsUF->setObjectName(QStringLiteral("cdsUF"));
    cdsPais = new TClientDataSet(this);
    cdsPais->setObjectName(QStringLiteral("cdsPais"));
    sqlRepresUsuario = new TSQLQuery(this);
    sqlRepresUsuario->setObjectName(QStringLiteral("sqlRepresUsuario"));
    sqlRepresUsuario->SQL << QStringLiteral(
        "SELECT COD_REPRESENTANTE_RU FROM REPRESENTANTE_USUARIO WHERE NOME_USUARIO_RU = :USUARIO");
    m_modelo = PrepararGrade(dbgProcura, cdsProcura);
    ConfigurarFiltros();

    connect(btnProcura, &QPushButton::clicked, this, [this] { btnProcuraClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { btnClearClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btAtualizar, &QPushButton::clicked, this, [this] { ErrorDisplay::guarded([this] { btAtualizarClick(); }); });
    connect(edtPais, &QLineEdit::textChanged, this, [this] { edtPaisChange(); });
    connect(cboPais, &QComboBox::currentIndexChanged, this, [this] { cboPaisChange(); });
    connect(dbgProcura, &QAbstractItemView::doubleClicked, this, [this] {
        if (cdsProcura->Active() && !cdsProcura->IsEmpty())
            done(QDialog::Accepted);
    });
    connect(dbgProcura, &QAbstractItemView::clicked, this,
            [this] { ErrorDisplay::guarded([this] { CopiarLinhaParaFiltros(); }); });
    connect(cdsProcura, &TClientDataSet::currentRowChanged, this, [this] {
        if (cdsProcura->Active() && !cdsProcura->IsEmpty())
            ErrorDisplay::guarded([this] { CopiarLinhaParaFiltros(); });
    });
    connect(dbgProcura->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        const int campo = m_modelo->fieldIndex(coluna);
        if (campo >= 0 && cdsProcura->Active()) {
            cdsProcura->setIndexFieldNames(cdsProcura->Fields(campo)->FieldName());
            cdsProcura->First();
        }
    });
    // Only the widgets that exist now are filtered for Enter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // typed filters travel as parameters of at most 8000 characters (escaped)
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e->maxLength() > 2000)
            e->setMaxLength(2000);

    // Runs last, after every widget and lookup is set up, because FormCreate fills the blocking
    // combo.
    ErrorDisplay::guarded([this] { FormCreate(); });
}

TfrmFindCliente::TfrmFindCliente(QWidget *owner, TCRSQLConnection *conexao) : TfrmFindCliente(owner)
{
    // FormCreate already ran inside the delegated constructor. This assignment replaces the
    // connection it set through the session.
    sqlProcura->SQLConnection = conexao;
    DesabilitarAtualizar(false);
}

TfrmFindCliente::~TfrmFindCliente()
{
    delete ui;
}

std::function<void(QWidget *, const QString &, int)> &TfrmFindCliente::AbrirConsultaCadastro()
{
    // A separate static from TfrmFind's hook, so each window has its own callback to assign.
    static std::function<void(QWidget *, const QString &, int)> abrir;
    return abrir;
}

QStringList TfrmFindCliente::EmpresasFocoCnpj()
{
    return listaEmpresas("EMPRESAS_FOCO_CNPJ");
}

QStringList TfrmFindCliente::EmpresasRepresUsuario()
{
    return listaEmpresas("EMPRESAS_REPRES_USUARIO");
}

void TfrmFindCliente::ConfigurarFiltros()
{
    descrever(edtRepres, tpRepresentante, cboRepres, "REPRESENTANTE", "COD_RE", "NOME_RE");
    edtRepres->Descricao_ValidarCodigo = true;
    descrever(edtPreposto, tpPreposto, cboPreposto, "REPRESENTANTE", "COD_RE", "NOME_RE");
    descrever(edtGerente, tpGerente, nullptr, nullptr, nullptr, nullptr);
    for (TVXComboEditPesq *e : {edtRepres, edtPreposto, edtGerente})
        e->PermitirApenasNumeros = true;
    descrever(edtGrEcon, tpTabelas, cboGrEcon, "TABELA", "COD_TA", "DESC_TA");
    edtGrEcon->setTabelasGerais(TVXComboEditPesq::ltGrupoDeCliente);
    descrever(epTipo, tpTabelas, edTipoCli, "TABELA", "COD_TA", "DESC_TA");
    epTipo->setTabelasGerais(TVXComboEditPesq::ltTipoCliente);
    epTipo->Descricao_ValidarCodigo = true;
}

void TfrmFindCliente::FormCreate()
{
    // The default order is set even when there is no session.
    Ordem = QStringLiteral("ORDER BY nome_cl");
    if (!SistemaCriado())
        return;
    TSistema *s = Sistema();
    s->ConectarFormulario(this);
    // The date filter is visible only when the parameter reads "S". Filtros ignores the date while
    // it is hidden.
    const bool filtrarData = s->LerParametro(QStringLiteral("FIND_CLIENTE"), QStringLiteral("FILTRAR_TIPO"))
                             == QLatin1String("S");
    ui->lblDtAlteracao->setVisible(filtrarData);
    dtAlteracao->setVisible(filtrarData);

    TSQLQuery q;
    q.SQLConnection = s->ConexaoDB;
    q.SQL << QStringLiteral("SELECT COD_TA, DESC_TA from TABELA where NUM_TA = 'BC' order by DESC_TA");
    q.Open();
    // "X" pairs with the blank first item, so item i of the combo maps to value i. Filtros reads
    // the value only for an index greater than 0, so "X" never becomes a filter.
    QStringList valores{QStringLiteral("X")};
    cbBloqueioCliente->clear();
    cbBloqueioCliente->addItem(QString());
    for (q.First(); !q.Eof(); q.Next()) {
        cbBloqueioCliente->addItem(q.FieldByName(QStringLiteral("DESC_TA")).AsString());
        valores << q.FieldByName(QStringLiteral("COD_TA")).AsString();
    }
    cbBloqueioCliente->setValues(valores);
    cbBloqueioCliente->setCurrentIndex(0);
}

void TfrmFindCliente::DesabilitarAtualizar(bool desabilitar)
{
    m_atualizarDesabilitado = desabilitar;
    AtualizarBotaoAtualizar();
}

void TfrmFindCliente::AtualizarBotaoAtualizar()
{
    // the registry consultation must exist in the program to be offered
    btAtualizar->setEnabled(!m_atualizarDesabilitado && bool(AbrirConsultaCadastro()));
}

void TfrmFindCliente::showEvent(QShowEvent *event)
{
    TJanelaPesquisa::showEvent(event);
    if (!m_mostrada) {
        m_mostrada = true;
        ErrorDisplay::guarded([this] { FormShow(); });
    }
}

void TfrmFindCliente::LimparFiltros()
{
    // Raised while the boxes are cleared, so that no row copy runs in between. The results counter
    // is kept, and so are the representative boxes when a fixed representative applies.
    m_copiando = true;
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e != edtNumReg && !(m_represFixo > 0 && (e == edtRepres || e == cboRepres)))
            e->clear();
    cbBloqueioCliente->setCurrentIndex(0);
    cboUF->setCurrentIndex(-1);
    cboPais->setCurrentIndex(-1);
    cbTipoIn->setCurrentIndex(0);
    m_copiando = false;
}

void TfrmFindCliente::FormShow()
{
    LimparFiltros();
    Ordem = QStringLiteral("ORDER BY nome_cl");
    AtualizarBotaoAtualizar();
    if (SistemaCriado()) {
        TSistema *s = Sistema();
        s->AbrirClientDataSet(cdsUF, QStringLiteral("SELECT UF_UF FROM UFS ORDER BY UF_UF"));
        s->AbrirClientDataSet(cdsPais, QStringLiteral("SELECT COD_PA, NOME_PA FROM PAIS ORDER BY NOME_PA"));
        cboUF->clear();
        for (cdsUF->First(); !cdsUF->Eof(); cdsUF->Next())
            cboUF->addItem(cdsUF->Fields(0)->AsString());
        cboUF->setCurrentIndex(-1);
        // Signals are blocked so that refilling the countries does not call cboPaisChange and
        // overwrite edtPais.
        cboPais->blockSignals(true);
        cboPais->clear();
        for (cdsPais->First(); !cdsPais->Eof(); cdsPais->Next())
            cboPais->addItem(cdsPais->Fields(1)->AsString(), cdsPais->Fields(0)->AsString());
        cboPais->setCurrentIndex(-1);
        cboPais->blockSignals(false);
    }
    const QString empresa = SistemaCriado() ? Sistema()->CodEmpresa : QString();
    // Focus starts on the taxpayer number for companies in the FOCO list, and on the name
    // otherwise.
    if (!empresa.isEmpty() && EmpresasFocoCnpj().contains(empresa))
        edtCnpj->setFocus();
    else
        edtNome->setFocus();
    if (!empresa.isEmpty() && EmpresasRepresUsuario().contains(empresa)) {
        sqlRepresUsuario->Close();
        sqlRepresUsuario->ParamByName(QStringLiteral("USUARIO")).setAsString(Sistema()->Usuario);
        sqlRepresUsuario->Open();
        // No row, or a code of 0 or less, leaves the representative free. A positive code is
        // locked: the edit is disabled and Filtros uses m_represFixo whatever the box holds.
        const int repres = sqlRepresUsuario->Eof()
                               ? 0
                               : sqlRepresUsuario->FieldByName(QStringLiteral("COD_REPRESENTANTE_RU")).AsInteger();
        sqlRepresUsuario->Close();
        if (repres > 0) {
            m_represFixo = repres;
            edtRepres->setText(QString::number(repres));
            edtRepres->setEnabled(false);
        }
    }
}

TFiltrosCliente TfrmFindCliente::Filtros() const
{
    TFiltrosCliente f;
    // Index 0 is the blank item, so nothing is filtered by blocking.
    if (cbBloqueioCliente->currentIndex() > 0)
        f.Bloqueio = cbBloqueioCliente->SelectedValue();
    f.Repres = m_represFixo > 0 ? QString::number(m_represFixo) : edtRepres->text();
    f.Pais = edtPais->text();
    f.Preposto = edtPreposto->text();
    f.Gerente = edtGerente->text();
    f.Cidade = edtCidade->text();
    f.Bairro = edtBairro->text();
    // Index -1 means no state was picked, so no state is filtered.
    f.UF = cboUF->currentIndex() >= 0 ? cboUF->currentText() : QString();
    f.Codigo = edtCodigo->text();
    f.Nome = edtNome->text();
    f.Fantasia = edtFantas->text();
    f.Cnpj = edtCnpj->text();
    f.GrEcon = edtGrEcon->text();
    f.Email = edtEmail->text();
    // A hidden date is not read. An unreadable date gives an invalid QDate, which adds no
    // criterion.
    if (!dtAlteracao->isHidden())
        f.DtAlteracao = LerData(dtAlteracao->text());
    f.Tipo = epTipo->text();
    // The "Exceto" choice switches to the exclusion form, which also matches a null type.
    f.TipoExceto = cbTipoIn->currentText() == QLatin1String("Exceto");
    f.Identificador = edtIdentif->text();
    f.Cep = meCep->text();
    f.SubProcura = ckbSubProc->isChecked();
    return f;
}

bool TfrmFindCliente::DataAlteracaoLegivel()
{
    // the mask leaves its separators in an empty box
    const bool vazia = !dtAlteracao->text().contains(QRegularExpression(QStringLiteral("\\d")));
    if (dtAlteracao->isHidden() || vazia || LerData(dtAlteracao->text()).isValid())
        return true;
    Erro(QStringLiteral("A data informada em \"Dt. Alter\" não é válida."));
    dtAlteracao->setFocus();
    return false;
}

void TfrmFindCliente::btnProcuraClick()
{
    if (!DataAlteracaoLegivel())
        return;
    ComAmpulheta([this] {
        const TCriteriosCliente c = MontarCriteriosCliente(Filtros());
        m_parametros = c.Parametros;
        const QStringList linhas = c.Linhas();
        cdsProcura->Close();
        sqlProcura->Close();
        // The count runs first, then the list reuses the same criteria. The parameters are bound
        // again because the SQL text is replaced.
        sqlProcura->SQL = InstrucaoContagem(linhas);
        definirParametros(sqlProcura, m_parametros);
        sqlProcura->Open();
        // "tot" is the alias from InstrucaoContagem.
        edtNumReg->setText(Localidade::FormatarInteiro(sqlProcura->FieldByName(QStringLiteral("tot")).AsLargeInt()));
        sqlProcura->Close();
        Listar(linhas);
        dbgProcura->setFocus();
        // After listing, the first row's values are copied into the filters.
        CopiarLinhaParaFiltros();
    });
}

QStringList TfrmFindCliente::InstrucaoContagem(const QStringList &criterios)
{
    // For example, {"WHERE cod_cl = :cod"} gives "SELECT COUNT(*) AS tot", "FROM CLIENTE", "WHERE
    // cod_cl = :cod". There are no joins, so only customer columns can appear in the criteria.
    return QStringList{QStringLiteral("SELECT COUNT(*) AS tot"), QStringLiteral("FROM CLIENTE")} + criterios;
}

QStringList TfrmFindCliente::InstrucaoLista(const QStringList &criterios, const QString &ordem)
{
    return SelectLista + criterios + QStringList{ordem};
}

void TfrmFindCliente::Listar(const QStringList &criterios)
{
    // Ordem is set by FormCreate and FormShow. A title click sorts on the client side and leaves
    // it as it is.
    sqlProcura->SQL = InstrucaoLista(criterios, Ordem);
    definirParametros(sqlProcura, m_parametros);
    cdsProcura->Open();
    cdsProcura->First();
    AjustarCampos();
}

void TfrmFindCliente::AjustarCampos()
{
    const auto campo = [this](const char *nome) { return cdsProcura->FindField(QString::fromLatin1(nome)); };
    const auto rotular = [&](const char *nome, const char *rotulo, int largura) {
        if (TDataField *f = campo(nome)) {
            if (rotulo)
                f->DisplayLabel = QString::fromUtf8(rotulo);
            f->DisplayWidth = largura;
        }
    };
    // A null label keeps the field's own title, and only the width is set.
    rotular("IDENTIFICADOR_CL", nullptr, 9);
    for (const char *oculto : {"prepos_cl", "gVendas_cl", "repres_cl", "pais_cl"})
        if (TDataField *f = campo(oculto))
            f->Visible = false;
    rotular("uf_cl", nullptr, 4);
    rotular("NOME_PA", "País", 25);
    rotular("DESC_REGIAO", "Descrição Região", 25);
    rotular("DESC_SUBREGIAO", "Descrição Sub-região", 25);
    AjustarColunas(dbgProcura, m_modelo);
}

void TfrmFindCliente::CopiarLinhaParaFiltros()
{
    if (m_copiando || !cdsProcura->Active() || cdsProcura->IsEmpty())
        return;
    m_copiando = true;
    const auto valor = [this](const char *nome) { return cdsProcura->FieldByName(QString::fromLatin1(nome))->AsString(); };
    // A disabled box, which holds a locked representative, keeps its value.
    if (edtRepres->isEnabled())
        edtRepres->setText(valor("repres_cl"));
    edtPais->setText(valor("pais_cl"));
    edtPreposto->setText(valor("prepos_cl"));
    edtGerente->setText(valor("gvendas_cl"));
    edtCidade->setText(valor("cidade_CL"));
    edtBairro->setText(valor("BAIRRO_CL"));
    // A state missing from the list gives -1 and clears the combo.
    cboUF->setCurrentIndex(cboUF->findText(valor("uf_cl")));
    edtNome->setText(valor("nome_cl"));
    edtFantas->setText(valor("fantas_cl"));
    edtCodigo->setText(valor("cod_cl"));
    edtCnpj->setText(valor("cgc_cl"));
    edtGrEcon->setText(valor("grupo_cl"));
    edtEmail->setText(valor("email_cl"));
    meCep->setText(FormatarCep(valor("CEP_CL")));
    m_copiando = false;
}

void TfrmFindCliente::edtPaisChange()
{
    if (edtPais->text().isEmpty())
        return;
    // An unknown code gives -1 and clears the combo. Signals are blocked so that cboPaisChange
    // does not then empty edtPais.
    const int i = cboPais->findData(edtPais->text());
    if (i != cboPais->currentIndex()) {
        cboPais->blockSignals(true);
        cboPais->setCurrentIndex(i);
        cboPais->blockSignals(false);
    }
}

void TfrmFindCliente::cboPaisChange()
{
    // Each handler writes only when the values differ. An index of -1 yields an empty code, which
    // clears edtPais, and edtPaisChange then returns early on the empty text.
    const QString codigo = cboPais->currentData().toString();
    if (codigo != edtPais->text())
        edtPais->setText(codigo);
}

void TfrmFindCliente::btnClearClick()
{
    LimparFiltros();
    // The result is closed only when it holds rows. The counter is cleared in every case.
    if (cdsProcura->Active() && !cdsProcura->IsEmpty())
        cdsProcura->Close();
    edtNumReg->clear();
    edtNome->setFocus();
}

void TfrmFindCliente::btAtualizarClick()
{
    // Returns silently when no callback is set or no row is current.
    if (!AbrirConsultaCadastro() || !cdsProcura->Active() || cdsProcura->IsEmpty())
        return;
    AbrirConsultaCadastro()(nullptr, cdsProcura->FieldByName(QStringLiteral("CGC_CL"))->AsString(),
                            cdsProcura->FieldByName(QStringLiteral("COD_CL"))->AsInteger());
}

bool TfrmFindCliente::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (Teclas::EhEnter(k)) {
            if (watched == dbgProcura || watched == dbgProcura->viewport())
                done(QDialog::Accepted);
            else
                btnProcuraClick();
            return true;
        }
    }
    return TJanelaPesquisa::eventFilter(watched, event);
}

void TfrmFindCliente::done(int resultado)
{
    ErrorDisplay::guarded([this, resultado] { FormClose(resultado); });
    TJanelaPesquisa::done(resultado);
}

void TfrmFindCliente::FormClose(int resultado)
{
    // Escolhido is reset on every close. Codigo and Nome keep their earlier values unless a row is
    // accepted.
    Escolhido = false;
    if (resultado == QDialog::Accepted && cdsProcura->Active() && !cdsProcura->IsEmpty()) {
        Codigo = cdsProcura->FieldByName(QStringLiteral("cod_cl"))->AsInteger();
        Nome = cdsProcura->FieldByName(QStringLiteral("nome_cl"))->AsString();
        Escolhido = true;
    }
}
