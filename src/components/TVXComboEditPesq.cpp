/*
 * Provides a line edit for codes with a search button. The button or Alt+Down opens the search
 * window registered for Tabelas, and accepting it or double-clicking its grid copies the grid's
 * key field into the edit, either replacing the text or appending it as a comma-separated item.
 * While Descricao_Ativar is set, each text change looks the code up in Descricao_Tabela and writes
 * the matching Descricao_CampoRetorno into a description edit. Leaving the field can check that
 * the code exists. Handlers run under ErrorDisplay::guarded; the DB variant writes the description
 * into Descricao_Edit or Descricao_DBEdit.
 */
#include "components/TVXComboEditPesq.h"

#include "components/TDataFieldLink.h"
#include "components/TeclasPermitidas.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/Teclas.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QTableView>
#include <QTimer>

namespace {

// The search glyph of the button: a magnifying glass.
QIcon iconePesquisa()
{
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.drawEllipse(2, 2, 8, 8);
    p.drawLine(9, 9, 14, 14);
    return QIcon(pix);
}

const char *const MsgConexao = "A propriedade Descricao_SqlConnection deve ser preenchida!";
const char *const MsgCampoRetorno = "A propriedade Descricao_CampoRetorno deve ser preenchida!";
const char *const MsgTabela = "A propriedade Descricao_Tabela deve ser preenchida!";
const char *const MsgCampoPesquisa = "A propriedade Descricao_CampoPesquisa deve ser preenchida!";

// A typed code compared with LIKE, as the suite does (a "%" typed on purpose
// finds the first matching code); the value is bound, never pasted.
QString comoParametro(const QString &nome)
{
    // Example: nome "CODIGO" gives CAST(:CODIGO AS VARCHAR(8000)), so the parameter is compared as
    // text.
    return QStringLiteral("CAST(:%1 AS VARCHAR(8000))").arg(nome);
}

} // namespace

TVXComboEditPesqBase::TVXComboEditPesqBase(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(2000); // codes reach the database as parameters of bounded length
    QAction *botao = addAction(iconePesquisa(), QLineEdit::TrailingPosition);
    botao->setObjectName(QStringLiteral("btnPesquisa"));
    // The search button runs the search under ErrorDisplay::guarded, like the lookup on text
    // change, which runs only while Descricao_Ativar is true.
    connect(botao, &QAction::triggered, this, [this] { ErrorDisplay::guarded([this] { AbrirPesquisa(); }); });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (Descricao_Ativar)
            ErrorDisplay::guarded([this] { BuscarDescricao(); });
    });
}

TVXComboEditPesqBase::~TVXComboEditPesqBase()
{
    // m_ultima is a QPointer, so this deletes nothing when the last search window is already gone.
    delete m_ultima.data();
}

QObject *TVXComboEditPesqBase::SqlConnectionObject() const
{
    return m_conexao;
}

void TVXComboEditPesqBase::setSqlConnectionObject(QObject *conexao)
{
    m_conexao = qobject_cast<TCRSQLConnection *>(conexao);
}

void TVXComboEditPesqBase::setTabelaGeral(int valor)
{
    m_tabelaGeral = valor;
    // An index outside CodigosTabelas gives an empty code, which drops the num_ta filter from
    // Consulta.
    m_codigoTabela = CodigosTabelas().value(valor);
}

void TVXComboEditPesqBase::setCodigoTabela(const QString &codigo)
{
    m_codigoTabela = codigo;
    // The reverse lookup takes the last position that holds the code; an unknown code leaves
    // TabelaGeral unchanged.
    const qsizetype i = CodigosTabelas().lastIndexOf(codigo);
    if (i >= 0)
        m_tabelaGeral = int(i);
}

QString TVXComboEditPesqBase::CodigoFinder(TVXTabelaPesquisa tipo)
{
    // Maps a search kind to the code written into the window's edtCodPesquisa; a kind not listed
    // gives an empty string, and PrepararJanela then writes nothing.
    switch (tipo) {
    case tpContaContabil: return QStringLiteral("7");
    case tpLote: return QStringLiteral("8");
    case tpSetor: return QStringLiteral("9");
    case tpIdentificador: return QStringLiteral("10");
    case tpCidades: return QStringLiteral("11");
    case tpUF: return QStringLiteral("12");
    case tpUsuario: return QStringLiteral("13");
    case tpAcaoManut: return QStringLiteral("14");
    case tpContas: return QStringLiteral("15");
    case tpFacas: return QStringLiteral("16");
    case tpCfop: return QStringLiteral("17");
    case tpFormas: return QStringLiteral("18");
    case tpTipoDoctoFiscal: return QStringLiteral("19");
    case tpFilial: return QStringLiteral("20");
    case tpPedVendaBloqueio: return QStringLiteral("21");
    case tpOcorrBanco: return QStringLiteral("22");
    case tpIdentifAtivo: return QStringLiteral("23");
    case tpIPCRegiao: return QStringLiteral("24");
    case tpIPCMicroregiao: return QStringLiteral("25");
    case tpIPCMesoregiao: return QStringLiteral("26");
    case tpCodAjusteC197: return QStringLiteral("27");
    case tpPictograma: return QStringLiteral("28");
    case tpMotoristas: return QStringLiteral("29");
    case tpAtivEconContPrev: return QStringLiteral("30");
    case tpPais: return QStringLiteral("31");
    case tpOrigemPed: return QStringLiteral("32");
    case tpIntegracao: return QStringLiteral("33");
    case tpEquipamentoProducao: return QStringLiteral("34");
    case tpParametroFaturLote: return QStringLiteral("35");
    case tpFilialSerieFat: return QStringLiteral("36");
    case tpTipoTituloCred: return QStringLiteral("37");
    case tpDefeitos: return QStringLiteral("38");
    case tpContaContabAnalitica: return QStringLiteral("39");
    case tpPerfilIntegrador: return QStringLiteral("40");
    case tpCarteira: return QStringLiteral("41");
    case tpFuncionarios: return QStringLiteral("42");
    default: return QString();
    }
}

void TVXComboEditPesqBase::PrepararJanela(QDialog *janela) const
{
    // Each window field is found by object name and written only if it exists, so a window without
    // that field is left alone.
    const auto escrever = [janela](const char *nome, const QString &texto) {
        if (auto *e = janela->findChild<QLineEdit *>(QString::fromLatin1(nome)))
            e->setText(texto);
    };
    switch (Tabelas) {
    case tpTabelas: escrever("edtCodTabela", m_codigoTabela); break;
    case tpPadronizacao: escrever("edtCodigoProdutos", CodigoProdutos); break;
    case tpTabelaPreco: escrever("edtPesquisarTodas", QStringLiteral("S")); break;
    default: break;
    }
    // The three kinds written by the first switch, plus tpCondicaoPagamento, never receive
    // edtCodPesquisa.
    if (Tabelas != tpTabelas && Tabelas != tpPadronizacao && Tabelas != tpCondicaoPagamento && Tabelas != tpTabelaPreco) {
        const QString codigo = CodigoFinder(Tabelas);
        if (!codigo.isEmpty())
            escrever("edtCodPesquisa", codigo);
    }
    // tpRepresPrepGerente writes an empty string, clearing whatever edTipoConsulta held.
    switch (Tabelas) {
    case tpRepresentante: escrever("edTipoConsulta", QStringLiteral("Representante")); break;
    case tpPreposto: escrever("edTipoConsulta", QStringLiteral("Preposto")); break;
    case tpGerente: escrever("edTipoConsulta", QStringLiteral("Gerente")); break;
    case tpRepresPrepGerente: escrever("edTipoConsulta", QString()); break;
    case tpFornecedor: escrever("edTipoConsulta", QStringLiteral("Fornecedor")); break;
    case tpTransportadora: escrever("edTipoConsulta", QStringLiteral("Transportadora")); break;
    case tpFornecTransp: escrever("edTipoConsulta", QStringLiteral("FornecTransp")); break;
    default: break;
    }
}

void TVXComboEditPesqBase::AbrirPesquisa()
{
    // The registered entry gives the window's factory, the grid's object name and the key field;
    // if any of these is missing, an exception is thrown before a window is shown.
    const TFormPesquisa *entrada = ConfigPesquisa ? ConfigPesquisa->Localizar(Tabelas) : nullptr;
    if (!entrada)
        throw Exception(QStringLiteral("Nenhuma janela de pesquisa está registrada para este campo."));
    const TVXConfigPesq::TFabricaJanela fabrica = TVXConfigPesq::Janela(entrada->FormClass);
    if (!fabrica)
        throw Exception(QStringLiteral("A janela de pesquisa %1 não está disponível neste programa.").arg(entrada->FormClass));

    // the previous search window is no longer read by anyone
    delete m_ultima.data();
    // The window is created without a parent and kept in m_ultima, so RecuperarCodigo can accept
    // it and the next search or the destructor can delete it.
    QDialog *janela = fabrica(nullptr);
    m_ultima = janela;
    // The grid must be a QTableView whose model is a TDataSetTableModel; its data set is where the
    // chosen code is read.
    auto *grade = janela->findChild<QTableView *>(entrada->NomeGrid);
    auto *modelo = grade ? qobject_cast<TDataSetTableModel *>(grade->model()) : nullptr;
    if (!modelo)
        throw Exception(QStringLiteral("A janela de pesquisa %1 não tem a grade %2.").arg(entrada->FormClass, entrada->NomeGrid));
    m_grade = grade;
    m_dataSetGrade = modelo->dataSet();
    m_campoChave = entrada->CampoChave;
    PrepararJanela(janela);

    // the grid's double-click takes the code while the search is open
    grade->viewport()->installEventFilter(this);
    Q_EMIT pesquisaAberta(janela);
    // exec blocks until the window closes; only an accepted window copies the grid's current row.
    const int resultado = janela->exec();
    if (resultado == QDialog::Accepted)
        RecuperarCodigo();
    if (m_grade)
        m_grade->viewport()->removeEventFilter(this);
}

bool TVXComboEditPesqBase::eventFilter(QObject *watched, QEvent *event)
{
    // Double-clicks on the grid viewport are consumed here, so the grid does not act on them; all
    // other events pass on.
    if (event->type() == QEvent::MouseButtonDblClick && m_grade && watched == m_grade->viewport()) {
        ErrorDisplay::guarded([this] { RecuperarCodigo(); });
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void TVXComboEditPesqBase::RecuperarCodigo()
{
    if (!m_dataSetGrade || !m_dataSetGrade->Active() || m_dataSetGrade->IsEmpty())
        return;
    const QString codigo = m_dataSetGrade->FieldByName(m_campoChave)->AsString();
    // With a single code the text is replaced and a visible window is accepted, so a double-click
    // both picks and closes. Otherwise the code is appended after a comma unless it is already
    // present. Example: with text "01", code "05" gives "01,05", and choosing "05" again changes
    // nothing.
    if (PermitirApenasUmCodigo) {
        setText(codigo);
        if (m_ultima && m_ultima->isVisible())
            m_ultima->accept();
        return;
    }
    if (CodigoJaInformado(codigo))
        return;
    setText(text().isEmpty() ? codigo : text() + QLatin1Char(',') + codigo);
}

QStringList TVXComboEditPesqBase::Itens() const
{
    // commas, blanks and control characters separate items; double quotes
    // keep them inside one
    QStringList itens;
    // aspas is true inside double quotes. temItem records that an item has started, so "" yields
    // an empty item while consecutive separators yield none. A doubled quote inside quotes adds
    // one quote. Example: a, "b c",,"x""y" gives a, b c and x"y.
    QString atual;
    bool aspas = false, temItem = false;
    const QString t = text();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (aspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < t.size() && t[i + 1] == QLatin1Char('"')) {
                    atual += c;
                    ++i;
                } else {
                    aspas = false;
                }
            } else {
                atual += c;
            }
        } else if (c == QLatin1Char('"')) {
            aspas = true;
            temItem = true;
        } else if (c == QLatin1Char(',') || c.unicode() <= 32) {
            if (temItem || !atual.isEmpty())
                itens << atual;
            atual.clear();
            temItem = false;
        } else {
            atual += c;
            temItem = true;
        }
    }
    if (temItem || !atual.isEmpty())
        itens << atual;
    return itens;
}

bool TVXComboEditPesqBase::CodigoJaInformado(const QString &codigo) const
{
    for (const QString &item : Itens())
        if (item.trimmed() == codigo)
            return true;
    return false;
}

QString TVXComboEditPesqBase::CodigosSQL() const
{
    if (text().isEmpty())
        return QString();
    // Blanks are swapped for § around the split and then restored, so a § typed by the user comes
    // back as a blank. Each item is then trimmed, has its single quotes doubled and is wrapped in
    // quotes. Example: "01, a'b" gives '01', 'a''b'.
    QString t = text();
    t.replace(QLatin1Char(' '), QChar(0x00A7));
    QStringList itens;
    for (QString item : t.split(QLatin1Char(','))) {
        item.replace(QChar(0x00A7), QLatin1Char(' '));
        item = item.trimmed();
        item.replace(QLatin1Char('\''), QStringLiteral("''"));
        itens << QLatin1Char('\'') + item + QLatin1Char('\'');
    }
    return itens.join(QStringLiteral(", "));
}

QString TVXComboEditPesqBase::Consulta(const QString &colunas, bool comProdutos) const
{
    // The table and column names come straight from the properties; only the code, the product
    // codes and the table code travel as parameters. Example: table T, column C and a table code
    // give select ... from T where C like CAST(:CODIGO AS VARCHAR(8000)) and num_ta like
    // CAST(:NUM_TA AS VARCHAR(8000)).
    QString sql = QStringLiteral("select %1 from %2 where %3 like %4")
                      .arg(colunas, Descricao_Tabela, Descricao_CampoPesquisa, comoParametro(QStringLiteral("CODIGO")));
    // The product filter applies only to tpPadronizacao with CodigoProdutos set, and only for the
    // two table names checked; for any other table no PRODUTOS parameter appears.
    if (comProdutos && Tabelas == tpPadronizacao && !CodigoProdutos.isEmpty()) {
        if (Descricao_Tabela == QLatin1String("PADRONIZ"))
            sql += QStringLiteral(" and PROD_PA like ") + comoParametro(QStringLiteral("PRODUTOS"));
        else if (Descricao_Tabela == QLatin1String("PADRONIZ_PRODUTO"))
            sql += QStringLiteral(" and PROD_PP like ") + comoParametro(QStringLiteral("PRODUTOS"));
    }
    if (!m_codigoTabela.isEmpty())
        sql += QStringLiteral(" and num_ta like ") + comoParametro(QStringLiteral("NUM_TA"));
    return sql;
}

bool TVXComboEditPesqBase::ConsultarDescricao(QString &descricao)
{
    const char *falta = nullptr;
    if (Descricao_CampoRetorno.isEmpty())
        falta = MsgCampoRetorno;
    else if (Descricao_Tabela.isEmpty())
        falta = MsgTabela;
    else if (Descricao_CampoPesquisa.isEmpty())
        falta = MsgCampoPesquisa;
    if (falta) {
        Erro(QString::fromUtf8(falta));
        return false;
    }
    // Finding a description switches the edit to a single code, which also makes RecuperarCodigo
    // replace the text instead of appending to it.
    PermitirApenasUmCodigo = true; // a described edit holds one code
    TSQLQuery q;
    q.SQLConnection = m_conexao;
    q.SQL << Consulta(Descricao_CampoRetorno + QStringLiteral(", ") + Descricao_CampoPesquisa, true);
    q.ParamByName(QStringLiteral("CODIGO")).setAsString(text());
    // The optional parameters are set only when Consulta put them into the statement, which
    // FindParam checks.
    if (q.Params().FindParam(QStringLiteral("PRODUTOS")))
        q.ParamByName(QStringLiteral("PRODUTOS")).setAsString(CodigoProdutos);
    if (q.Params().FindParam(QStringLiteral("NUM_TA")))
        q.ParamByName(QStringLiteral("NUM_TA")).setAsString(m_codigoTabela);
    q.Open();
    descricao.clear();
    // Only the first row is read: column 0 is the description and column 1 the stored code. When
    // there is no row, the description stays empty but the method still returns true.
    if (!q.Eof()) {
        descricao = q.Fields(0).AsString();
        const QString codigo = q.Fields(1).AsString();
        if (!codigo.isEmpty() && codigo != text())
            setText(codigo); // the code as stored (a typed pattern becomes the code found)
    }
    return true;
}

void TVXComboEditPesqBase::BuscarDescricao()
{
    if (!m_conexao) {
        Erro(QString::fromUtf8(MsgConexao));
        return;
    }
    if (!Descricao_Edit) {
        Erro(QStringLiteral("A propriedade Descricao_Edit deve ser preenchida!"));
        return;
    }
    // Any missing lookup property is reported by ConsultarDescricao, which checks them in its own
    // order.
    if (Descricao_CampoRetorno.isEmpty() || Descricao_Tabela.isEmpty() || Descricao_CampoPesquisa.isEmpty()) {
        QString ignorada;
        ConsultarDescricao(ignorada); // reports the gap
        return;
    }
    PermitirApenasUmCodigo = true;
    if (text().isEmpty()) {
        Descricao_Edit->clear();
        return;
    }
    QString descricao;
    if (ConsultarDescricao(descricao) && Descricao_Edit)
        Descricao_Edit->setText(descricao);
}

bool TVXComboEditPesqBase::ValidarCodigo()
{
    // An empty field always passes. A missing property is reported but also passes, so only a
    // query that finds no row fails.
    if (text().trimmed().isEmpty())
        return true;
    const char *falta = nullptr;
    if (Descricao_Tabela.isEmpty())
        falta = MsgTabela;
    else if (Descricao_CampoPesquisa.isEmpty())
        falta = MsgCampoPesquisa;
    else if (!m_conexao)
        falta = MsgConexao;
    if (falta) {
        Erro(QString::fromUtf8(falta));
        return true;
    }
    TSQLQuery q;
    q.SQLConnection = m_conexao;
    q.SQL << Consulta(QStringLiteral("count(*) as NumReg"), false);
    q.ParamByName(QStringLiteral("CODIGO")).setAsString(text());
    if (q.Params().FindParam(QStringLiteral("NUM_TA")))
        q.ParamByName(QStringLiteral("NUM_TA")).setAsString(m_codigoTabela);
    q.Open();
    // The count uses the same LIKE filter without the product condition, so a pattern that matches
    // any row is accepted.
    if (q.FieldByName(QStringLiteral("NumReg")).AsInteger() > 0)
        return true;
    Erro(QStringLiteral("Código Inválido! Verifique se o código digitado está correto e tente novamente."));
    // Focus is returned on the next pass of the event loop, after the focus change that started
    // this check has finished.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    return false;
}

void TVXComboEditPesqBase::keyPressEvent(QKeyEvent *event)
{
    // Alt+Down opens the search like the button. With PermitirApenasNumeros, keys refused by
    // TeclasPermitidas are swallowed; its second argument is whether more than one code is
    // allowed.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        ErrorDisplay::guarded([this] { AbrirPesquisa(); });
        return;
    }
    if (PermitirApenasNumeros && !TeclasPermitidas::DigitoOuControle(event, !PermitirApenasUmCodigo)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TVXComboEditPesqBase::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Validation runs after the base handler, and only when Teclas::FocoFoiParaOutroControle
    // accepts the focus change.
    if (Descricao_ValidarCodigo && Teclas::FocoFoiParaOutroControle(this, event))
        ErrorDisplay::guarded([this] { ValidarCodigo(); });
}

TVXComboEditPesq::TVXComboEditPesq(QWidget *parent) : TVXComboEditPesqBase(parent) {}

TVXDBComboEditPesq::TVXDBComboEditPesq(QWidget *parent)
    : TVXComboEditPesqBase(parent), m_link(new TDataFieldLink(this))
{
    PermitirApenasUmCodigo = true;
}

void TVXDBComboEditPesq::Descrever(const QString &descricao)
{
    if (Descricao_Edit) {
        Descricao_Edit->setText(descricao);
        return;
    }
    // Without Descricao_Edit, the description goes to Descricao_DBEdit: through its field link
    // while that link is editing, otherwise straight into its text.
    auto *link = Descricao_DBEdit ? Descricao_DBEdit->findChild<TDataFieldLink *>() : nullptr;
    if (link && link->Editando())
        link->GravarCampo(descricao);
    else if (Descricao_DBEdit)
        Descricao_DBEdit->setText(descricao);
}

void TVXDBComboEditPesq::BuscarDescricao()
{
    if (text() == objectName())
        return;
    if (text().isEmpty()) {
        Descrever(QString());
        return;
    }
    // Unlike the base class, this requires that exactly one of Descricao_Edit and Descricao_DBEdit
    // is set.
    const char *falta = nullptr;
    if (!SqlConnection())
        falta = MsgConexao;
    else if (!Descricao_Edit && !Descricao_DBEdit)
        falta = "A propriedade Descricao_Edit ou Descricao_DBEdit deve ser preenchida!";
    else if (Descricao_Edit && Descricao_DBEdit)
        falta = "Não é possível preencher a Descricao_Edit e Descricao_DBEdit no mesmo Componente!";
    if (falta) {
        Erro(QString::fromUtf8(falta));
        return;
    }
    QString descricao;
    if (ConsultarDescricao(descricao))
        Descrever(descricao);
}

const QStringList &TVXComboEditPesq::Codigos()
{
    // A position in this list is indexed by the lt constants. Entry 0 is empty, and an empty table
    // code drops the num_ta filter in Consulta.
    static const QStringList codigos = {
        "", "25", "50", "FC", "57", "26", "03", "39", "18", "47", "23", "49", "40", "53", "CX", "42", "28",
        "55", "31", "73", "30", "06", "36", "01", "05", "70", "45", "MA", "37", "17", "22", "54", "33", "PA",
        "PL", "32", "16", "56", "SF", "12", "48", "76", "72", "OP", "98", "44", "34", "62", "61", "60", "29",
        "TP", "14", "52", "CR", "TD", "20", "EC", "EU", "41", "15", "87", "04", "08", "02", "PD", "86", "19",
        "35", "11", "TF", "13", "09", "85", "46", "24", "07", "VL", "EF", "TR", "74", "FQ", "TT", "SO", "MC",
        "CC", "RS", "CA", "6B", "GC", "F9", "EL",
    };
    return codigos;
}

const QStringList &TVXDBComboEditPesq::Codigos()
{
    // the plain list with ltFuncionarios after ltGradePadrao, without the
    // seven tables between ltTipoSola and ltEmLinhaProduto
    static const QStringList codigos = [] {
        const QStringList &plain = TVXComboEditPesq::Codigos();
        // Entries 0 to ltGradePadrao are copied and "38" is inserted. Then come the entries from
        // ltGradePadrao + 1 up to and including ltTipoSola, and last the single entry at
        // ltEmLinhaProduto; nothing after that entry is copied. Every position from ltGradePadrao
        // + 1 onward is therefore one higher than in the plain list.
        QStringList c = plain.mid(0, TVXComboEditPesq::ltGradePadrao + 1);
        c << QStringLiteral("38");
        c << plain.mid(TVXComboEditPesq::ltGradePadrao + 1, TVXComboEditPesq::ltTipoSola - TVXComboEditPesq::ltGradePadrao);
        c << plain[TVXComboEditPesq::ltEmLinhaProduto];
        return c;
    }();
    return codigos;
}
