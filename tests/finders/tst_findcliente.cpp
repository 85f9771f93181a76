/*
 * Exercises the customer finder TfrmFindCliente and its criteria builder on a database seeded with
 * Dados, which holds lookup tables, representatives and four customers with different columns
 * filled. Table-driven slots apply one filter or one awkward text per row, then search. They
 * compare the sorted customer codes, the record count box and the recorded message boxes. Other
 * slots cover copying a chosen row back into the filters, the Enter keys and date validation.
 * Further slots cover the lookup buttons that open the generic TfrmFind, reading a large result
 * packet by packet with its open cursors, clearing, and the representative restriction read from
 * the settings.
 */
#include "FinderFixture.h"
#include "components/TVXButton.h"
#include "components/TVXComboBox.h"
#include "components/TVXComboEditPesq.h"
#include "components/TVXEdit.h"
#include "finders/CriteriosCliente.h"
#include "data/DmGlobal.h"
#include "finders/FFind.h"
#include "finders/FFindCliente.h"
#include "finders/JanelasPesquisa.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

// Builds an insert into CLIENTE. resto lists column names after NOME_CL and valores the matching
// values after the quoted name, so each must begin with a comma. nome goes between quotes
// unchanged, so its quotes must already be doubled, as in D''AVILA. Substituting nome and valores
// in one arg call keeps a % in the name, as in 100%, from being read as a placeholder.
QString cliente(int cod, const QString &nome, const QString &resto, const QString &valores)
{
    return QString("insert into CLIENTE (COD_CL, NOME_CL%1) values (%2, '%3'%4)").arg(resto).arg(cod).arg(nome, valores);
}

// Customer 1 fills almost every filter column and customer 2 fewer. Customer 3 has a quote in its
// e-mail, an underscore in its identifier and the country 0639. Customer 4 has a quote and a
// percent sign in its name and non-Latin text as its trade name. Each filter row can therefore
// pick out a distinct subset. ANA is linked to representative 10, who serves only customer 3.
const QStringList Dados = {
    "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('BC', 'B1', 'BLOQUEIO FINANCEIRO')",
    "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('BC', 'A0', 'ATIVO')",
    "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('14', '01', 'ATACADO')",
    "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('14', '02', 'VAREJO')",
    "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('16', 'S', 'REGIAO SUL')",
    "insert into UFS (UF_UF, DESC_UF) values ('RS', 'RIO GRANDE DO SUL')",
    "insert into UFS (UF_UF, DESC_UF) values ('SP', 'SAO PAULO')",
    "insert into PAIS (COD_PA, NOME_PA) values ('1058', 'BRASIL')",
    "insert into PAIS (COD_PA, NOME_PA) values ('0639', 'ARGENTINA')",
    "insert into REPRESENTANTE (COD_RE, NOME_RE, IDENTIFIC_RE) values (7, 'JOAO REPRESENTANTE', 'R')",
    "insert into REPRESENTANTE (COD_RE, NOME_RE, IDENTIFIC_RE) values (10, 'PEDRO REPRESENTANTE', 'R')",
    "insert into REPRESENTANTE (COD_RE, NOME_RE, IDENTIFIC_RE) values (8, 'PAULO PREPOSTO', 'P')",
    "insert into REPRESENTANTE (COD_RE, NOME_RE, IDENTIFIC_RE) values (9, 'GUSTAVO GERENTE', 'G')",
    "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('31', '01', 'GRUPO CALCADISTA')",
    "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('31', '02', 'GRUPO VAREJISTA')",
    "insert into REPRESENTANTE_USUARIO (NOME_USUARIO_RU, COD_REPRESENTANTE_RU) values ('ANA', 10)",
    cliente(1, "CALCADOS SAO JOAO LTDA",
            ", FANTAS_CL, CGC_CL, CIDADE_CL, BAIRRO_CL, UF_CL, PAIS_CL, REPRES_CL, PREPOS_CL, GVENDAS_CL, GRUPO_CL, "
            "EMAIL_CL, TIPO_CL, IDENTIFICADOR_CL, CEP_CL, BLOQ_CL, DTALTER_CL, REGIAO_CL",
            ", 'SAO JOAO', '12.345.678/0001-90', 'SAO PAULO', 'CENTRO', 'SP', '1058', 7, 8, 9, '01', "
            "'compras@saojoao.com', '01', 'ABC123', '01001-000', 'B1', '2024-01-10', 'S'"),
    cliente(2, "LOJA PASSO CERTO",
            ", FANTAS_CL, CGC_CL, CIDADE_CL, BAIRRO_CL, UF_CL, PAIS_CL, REPRES_CL, EMAIL_CL, TIPO_CL, IDENTIFICADOR_CL, "
            "CEP_CL, DTALTER_CL",
            ", 'PASSO CERTO', '98.765.432/0001-10', 'PORTO ALEGRE', 'MOINHOS', 'RS', '1058', 7, 'loja@passo.com', "
            "'02', 'XYZ', '90000-000', '2024-06-01'"),
    cliente(3, "BOTAS DO SUL",
            ", CGC_CL, CIDADE_CL, UF_CL, PAIS_CL, REPRES_CL, EMAIL_CL, IDENTIFICADOR_CL",
            ", '11.111.111/0001-11', 'CAXIAS DO SUL', 'RS', '0639', 10, 'o''brien@sul.com', 'SUL_1'"),
    cliente(4, "D''AVILA 100% CALCADOS", ", FANTAS_CL, CIDADE_CL, UF_CL", ", 'ΑΘΗΝΑ', 'SAO LEOPOLDO', 'RS'"),
};

// Reads COD_CL from every record and sorts the strings, so comparisons ignore grid order. The
// cursor is left at the end of the dataset.
QStringList codigos(TClientDataSet *ds)
{
    QStringList v;
    for (ds->First(); !ds->Eof(); ds->Next())
        v << ds->FieldByName("COD_CL")->AsString();
    std::sort(v.begin(), v.end());
    return v;
}

// One filter set on a fresh form.
using Preencher = std::function<void(TfrmFindCliente &)>;

} // namespace

// Declaring the function type as a metatype lets QTest keep it in a data column.
Q_DECLARE_METATYPE(Preencher)

class TestFindCliente : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachFilterAlone_data();
    void eachFilterAlone();
    void hostileTextIsData_data();
    void hostileTextIsData();
    void criteriaAreParameters();
    void searchCopiesTheRowAndSearchesItAgain();
    void enterFromEitherKey_data();
    void enterFromEitherKey();
    void enterInTheGridChooses();
    void unreadableDateStopsTheSearch_data();
    void unreadableDateStopsTheSearch();
    void lookupButtonsOpenTheGenericFinder_data();
    void lookupButtonsOpenTheGenericFinder();
    void largeResultIsReadAsTheGridScrolls();
    void clearEmptiesFiltersAndResult();
    void representativeLockAndCnpjFocus();
    void lockedRepresentativeSurvivesClearAndBindsTheSearch();
    void countryEditAndComboKeepInStep();
};

void TestFindCliente::eachFilterAlone_data()
{
    QTest::addColumn<Preencher>("preencher");
    QTest::addColumn<QStringList>("esperados");
    // Index 2 of the blocking combo is B1 (its values are X, A0, B1), and only customer 1 is
    // blocked with B1.
    QTest::newRow("blocking") << Preencher([](auto &f) { f.cbBloqueioCliente->setCurrentIndex(2); })
                              << QStringList{"1"};
    QTest::newRow("representative") << Preencher([](auto &f) { f.edtRepres->setText("7"); }) << QStringList{"1", "2"};
    QTest::newRow("country") << Preencher([](auto &f) { f.edtPais->setText("0639"); }) << QStringList{"3"};
    QTest::newRow("agent") << Preencher([](auto &f) { f.edtPreposto->setText("8"); }) << QStringList{"1"};
    QTest::newRow("manager") << Preencher([](auto &f) { f.edtGerente->setText("9"); }) << QStringList{"1"};
    // Lower-case text still matches from the start: sao finds SAO PAULO and SAO LEOPOLDO. With
    // sub-search on, sul matches CAXIAS DO SUL.
    QTest::newRow("city in lower case") << Preencher([](auto &f) { f.edtCidade->setText("sao"); })
                                        << QStringList{"1", "4"};
    QTest::newRow("city, sub-search") << Preencher([](auto &f) {
        f.edtCidade->setText("sul");
        f.ckbSubProc->setChecked(true);
    }) << QStringList{"3"};
    QTest::newRow("district") << Preencher([](auto &f) { f.edtBairro->setText("moi"); }) << QStringList{"2"};
    QTest::newRow("state") << Preencher([](auto &f) { f.cboUF->setCurrentIndex(f.cboUF->findText("RS")); })
                           << QStringList{"2", "3", "4"};
    QTest::newRow("code") << Preencher([](auto &f) { f.edtCodigo->setText("3"); }) << QStringList{"3"};
    QTest::newRow("name at the start") << Preencher([](auto &f) { f.edtNome->setText("calcados"); })
                                       << QStringList{"1"};
    QTest::newRow("name anywhere") << Preencher([](auto &f) {
        f.edtNome->setText("calcados");
        f.ckbSubProc->setChecked(true);
    }) << QStringList{"1", "4"};
    QTest::newRow("trade name") << Preencher([](auto &f) { f.edtFantas->setText("passo"); }) << QStringList{"2"};
    QTest::newRow("CNPJ from the start") << Preencher([](auto &f) { f.edtCnpj->setText("98.7"); })
                                         << QStringList{"2"};
    QTest::newRow("CNPJ never anywhere") << Preencher([](auto &f) {
        f.edtCnpj->setText("345");
        f.ckbSubProc->setChecked(true);
    }) << QStringList{};
    QTest::newRow("group") << Preencher([](auto &f) { f.edtGrEcon->setText("01"); }) << QStringList{"1"};
    QTest::newRow("e-mail exact") << Preencher([](auto &f) { f.edtEmail->setText("loja@passo.com"); })
                                  << QStringList{"2"};
    QTest::newRow("e-mail anywhere") << Preencher([](auto &f) {
        f.edtEmail->setText("brien");
        f.ckbSubProc->setChecked(true);
    }) << QStringList{"3"};
    // 01/03/2024 keeps customer 1, changed 2024-01-10, and drops customer 2, changed 2024-06-01,
    // and the two without a date.
    QTest::newRow("changed before") << Preencher([](auto &f) { f.dtAlteracao->setText("01/03/2024"); })
                                    << QStringList{"1"};
    QTest::newRow("type only") << Preencher([](auto &f) { f.epTipo->setText("01"); }) << QStringList{"1"};
    // Excluding type 01 also returns customers whose type is null, so 3 and 4 join 2.
    QTest::newRow("type except, with customers without type") << Preencher([](auto &f) {
        f.epTipo->setText("01");
        f.cbTipoIn->setCurrentIndex(1);
    }) << QStringList{"2", "3", "4"};
    QTest::newRow("identifier") << Preencher([](auto &f) { f.edtIdentif->setText("abc"); }) << QStringList{"1"};
    QTest::newRow("postal code") << Preencher([](auto &f) { f.meCep->setText("90000-000"); }) << QStringList{"2"};
    // An emptied postal-code mask adds no condition, so all four customers return.
    QTest::newRow("empty postal mask adds nothing") << Preencher([](auto &f) { f.meCep->clear(); })
                                                    << QStringList{"1", "2", "3", "4"};
}

void TestFindCliente::eachFilterAlone()
{
    QFETCH(Preencher, preencher);
    QFETCH(QStringList, esperados);
    FinderFixture fx(Dados);
    // FILTRAR_TIPO is written for every row before the form is built, so the type rows run with it
    // set.
    fx.sistema()->GravarParametro("FIND_CLIENTE", "FILTRAR_TIPO", "S");
    TfrmFindCliente f;
    f.show();
    preencher(f);
    f.btnProcuraClick();
    // No message box may appear, so a filter that fails with an error instead of filtering fails
    // the test here.
    QCOMPARE(mensagens(), QStringList{});
    QCOMPARE(codigos(f.cdsProcura), esperados);
    // The count box shows the plain number, as no row reaches a thousand.
    QCOMPARE(f.edtNumReg->text(), QString::number(esperados.size()));
}

void TestFindCliente::hostileTextIsData_data()
{
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("esperados");
    // Every text filter is paired with a quote, wildcards, comment dashes, a statement separator,
    // a 300-character text and non-Latin text. Each pair must match nothing, except the non-Latin
    // text on the trade name, which customer 4 holds.
    const QStringList filtros = {"edtCidade", "edtBairro", "edtNome", "edtFantas", "edtCnpj", "edtEmail", "edtIdentif"};
    const QStringList hostis = {"'", "%", "_", "--", ";", "'; delete from CLIENTE; --", QString(300, 'x'), "ΑΘΗ"};
    for (const QString &filtro : filtros)
        for (const QString &texto : hostis) {
            QStringList esperados;
            if (filtro == "edtFantas" && texto == "ΑΘΗ")
                esperados = {"4"};
            // Tags cut the text to 12 characters so the long row keeps a readable name.
            QTest::addRow("%s %s", qPrintable(filtro), qPrintable(texto.left(12))) << filtro << texto << esperados;
        }
    // These rows must match: d'avila finds the quoted name. A literal % finds only 100% in
    // customer 4's name, and a literal _ only SUL_1, so neither acts as a wildcard.
    QTest::newRow("name with a quote") << "edtNome" << "d'avila" << QStringList{"4"};
    QTest::newRow("name with a percent, anywhere") << "edtNome" << "%" << QStringList{"4"};
    QTest::newRow("identifier underscore, anywhere") << "edtIdentif" << "_" << QStringList{"3"};
    QTest::newRow("e-mail with a quote, anywhere") << "edtEmail" << "o'b" << QStringList{"3"};
}

void TestFindCliente::hostileTextIsData()
{
    QFETCH(QString, filtro);
    QFETCH(QString, texto);
    QFETCH(QStringList, esperados);
    FinderFixture fx(Dados);
    TfrmFindCliente f;
    f.show();
    // Sub-search follows the data tag: only rows whose tag contains anywhere search inside the
    // text.
    f.ckbSubProc->setChecked(QString(QTest::currentDataTag()).contains("anywhere"));
    f.findChild<QLineEdit *>(filtro)->setText(texto);
    f.btnProcuraClick();
    QCOMPARE(mensagens(), QStringList{});
    QCOMPARE(codigos(f.cdsProcura), esperados);
    // CLIENTE still has four rows after every text, so none of them was executed as a statement.
    QCOMPARE(fx.linhas("select count(*) from CLIENTE"), QStringList{"4"});
}

void TestFindCliente::criteriaAreParameters()
{
    // Criteria are built from plain filter values, with no form or database involved.
    TFiltrosCliente f;
    f.Nome = "o'neil";
    f.Cnpj = "12.3";
    f.Tipo = "01";
    f.TipoExceto = true;
    f.Cep = "-";
    f.SubProcura = true;
    const TCriteriosCliente c = MontarCriteriosCliente(f);
    // Each filter becomes one line with a named parameter cast to VARCHAR(8000). The name uses
    // LIKE with a backslash escape, and the CNPJ uses STARTING WITH even though SubProcura is set.
    // The excluded type also admits nulls, and Cep "-" adds no line.
    QCOMPARE(c.Linhas(),
             (QStringList{"WHERE UPPER(nome_cl) LIKE CAST(:nome AS VARCHAR(8000)) ESCAPE '\\'",
                          "AND cgc_cl STARTING WITH CAST(:cgc AS VARCHAR(8000))",
                          "AND ((TIPO_CL <> CAST(:tipo AS VARCHAR(8000))) or (TIPO_CL is null))"}));
    // The name parameter is upper-cased and wrapped in % for sub-search, with the quote kept as
    // data: o'neil becomes %O'NEIL%.
    QCOMPARE(c.Parametros[0].second.toString(), QString("%O'NEIL%"));
    QCOMPARE(c.Parametros[1].second.toString(), QString("12.3"));
    TFiltrosCliente n;
    n.Codigo = "abc";
    // A non-numeric code throws instead of yielding a criterion.
    QVERIFY_THROWS_EXCEPTION(Exception, MontarCriteriosCliente(n));
    // FormatarCep inserts the dash into eight plain digits and returns other text as given.
    QCOMPARE(FormatarCep("01001-000"), QString("01001-000"));
    QCOMPARE(FormatarCep("01001000"), QString("01001-000"));
    QCOMPARE(FormatarCep("123"), QString("123"));
}

void TestFindCliente::searchCopiesTheRowAndSearchesItAgain()
{
    FinderFixture fx(Dados);
    TfrmFindCliente f;
    f.show();
    f.edtNome->setText("calcados s");
    // Return in the name filter runs the search. The single match is copied back into every
    // filter, including the representative and country descriptions beside their code edits.
    QTest::keyClick(f.edtNome, Qt::Key_Return);
    QCOMPARE(codigos(f.cdsProcura), QStringList{"1"});
    QCOMPARE(f.edtNome->text(), QString("CALCADOS SAO JOAO LTDA"));
    QCOMPARE(f.edtRepres->text(), QString("7"));
    QCOMPARE(f.cboRepres->text(), QString("JOAO REPRESENTANTE"));
    QCOMPARE(f.cboUF->currentText(), QString("SP"));
    QCOMPARE(f.edtPais->text(), QString("1058"));
    QCOMPARE(f.cboPais->currentText(), QString("BRASIL"));
    QCOMPARE(f.meCep->text(), QString("01001-000"));
    QCOMPARE(f.edtCodigo->text(), QString("1"));
    f.btnProcuraClick();
    QCOMPARE(codigos(f.cdsProcura), QStringList{"1"});
    // The result also carries the region description, shows NOME_PA under the caption País, and
    // hides the raw representative code column.
    QCOMPARE(f.cdsProcura->FieldByName("DESC_REGIAO")->AsString(), QString("REGIAO SUL"));
    QCOMPARE(f.cdsProcura->FieldByName("NOME_PA")->DisplayLabel, QString("País"));
    QVERIFY(!f.cdsProcura->FieldByName("repres_cl")->Visible);
}

void TestFindCliente::enterFromEitherKey_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificador");
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("enter without the keypad flag") << int(Qt::Key_Enter) << int(Qt::NoModifier);
}

void TestFindCliente::enterFromEitherKey()
{
    QFETCH(int, tecla);
    QFETCH(int, modificador);
    FinderFixture fx(Dados);
    TfrmFindCliente f;
    f.show();
    f.edtNome->setText("loja");
    // Enter in a filter edit searches. The same key in the grid accepts the dialog and fills
    // Escolhido and Codigo from the current row.
    QTest::keyClick(f.edtNome, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    QVERIFY(f.cdsProcura->Active());
    QCOMPARE(codigos(f.cdsProcura), QStringList{"2"});
    QTest::keyClick(f.dbgProcura, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(f.Escolhido);
    QCOMPARE(f.Codigo, 2);
}

void TestFindCliente::enterInTheGridChooses()
{
    FinderFixture fx(Dados);
    TfrmFindCliente f;
    f.show();
    f.cboUF->setCurrentIndex(f.cboUF->findText("RS"));
    f.btnProcuraClick();
    QCOMPARE(f.edtNumReg->text(), QString("3"));
    // Moving to the last of the three RS customers makes LOJA PASSO CERTO current and copies it
    // into the filters.
    f.cdsProcura->Last();
    QCOMPARE(f.edtNome->text(), QString("LOJA PASSO CERTO")); // scrolling copies the row
    QTest::keyClick(f.dbgProcura, Qt::Key_Return);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QVERIFY(f.Escolhido);
    QCOMPARE(f.Codigo, 2);
    QCOMPARE(f.Nome, QString("LOJA PASSO CERTO"));
    TfrmFindCliente g;
    g.show();
    // Accepting without any search leaves Escolhido false, so a caller cannot rely on the dialog
    // result alone.
    g.done(QDialog::Accepted);
    QVERIFY(!g.Escolhido);
}

void TestFindCliente::unreadableDateStopsTheSearch_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("procura");
    // A day 31 in February, month 13, a two-digit year and a day alone are rejected. An empty mask
    // means no date filter and a valid date searches normally.
    QTest::newRow("no such day") << "31/02/2024" << false;
    QTest::newRow("no such month") << "10/13/2024" << false;
    QTest::newRow("typed halfway") << "10/03/20" << false;
    QTest::newRow("day only") << "10" << false;
    QTest::newRow("empty mask") << "" << true;
    QTest::newRow("a real date") << "01/03/2024" << true;
}

void TestFindCliente::unreadableDateStopsTheSearch()
{
    QFETCH(QString, data);
    QFETCH(bool, procura);
    FinderFixture fx(Dados);
    fx.sistema()->GravarParametro("FIND_CLIENTE", "FILTRAR_TIPO", "S");
    TfrmFindCliente f;
    f.show();
    f.dtAlteracao->setText(data);
    f.btnProcuraClick();
    if (procura) {
        QCOMPARE(mensagens(), QStringList{});
        QVERIFY(f.cdsProcura->Active());
        return;
    }
    // A bad date shows one message naming the field and runs no search. It leaves the count box
    // empty and puts focus back on the date.
    QCOMPARE(mensagens(), QStringList{"A data informada em \"Dt. Alter\" não é válida."});
    QVERIFY(!f.cdsProcura->Active());
    QCOMPARE(f.edtNumReg->text(), QString());
    QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.dtAlteracao));
}

void TestFindCliente::lookupButtonsOpenTheGenericFinder_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QStringList>("oferecidos");
    QTest::addColumn<QString>("escolhido");
    QTest::addColumn<QString>("descrito");
    // Each row gives a code edit, the description widget beside it (empty where none is checked),
    // the codes the finder lists in text order, the code chosen and its description. The
    // representative finder lists 7, 9 and 10 but not agent 8. The agent and manager finders list
    // only their own kind.
    QTest::newRow("representative") << "edtRepres" << "cboRepres" << QStringList{"10", "7", "9"} << "7"
                                    << "JOAO REPRESENTANTE";
    QTest::newRow("agent") << "edtPreposto" << "cboPreposto" << QStringList{"8"} << "8" << "PAULO PREPOSTO";
    QTest::newRow("manager") << "edtGerente" << "" << QStringList{"9"} << "9" << "";
    QTest::newRow("economic group") << "edtGrEcon" << "cboGrEcon" << QStringList{"01", "02"} << "02"
                                    << "GRUPO VAREJISTA";
    QTest::newRow("type") << "epTipo" << "edTipoCli" << QStringList{"01", "02"} << "01" << "ATACADO";
}

void TestFindCliente::lookupButtonsOpenTheGenericFinder()
{
    QFETCH(QString, edit);
    QFETCH(QString, descricao);
    QFETCH(QStringList, oferecidos);
    QFETCH(QString, escolhido);
    QFETCH(QString, descrito);
    FinderFixture fx(Dados);
    RegistrarJanelasPesquisa();
    std::unique_ptr<TDmGlobal> dm(CriarDmGlobal(nullptr));
    TfrmFindCliente f;
    f.show();
    auto *e = f.findChild<TVXComboEditPesq *>(edit);
    QStringList listados;
    // pesquisaAberta hands over the dialog. The zero-delay timer runs the body from the event loop
    // that shows it, and the body searches, double-clicks the chosen row and closes the window if
    // the double-click did not.
    QObject::connect(e, &TVXComboEditPesqBase::pesquisaAberta, e, [&](QDialog *janela) {
        QTimer::singleShot(0, janela, [&, janela] {
            auto *find = qobject_cast<TfrmFind *>(janela);
            QVERIFY(find);
            find->btnProcuraClick();
            TClientDataSet *ds = find->cdsProcura;
            for (ds->First(); !ds->Eof(); ds->Next())
                listados << ds->Fields(0)->AsString();
            std::sort(listados.begin(), listados.end());
            QVERIFY(ds->Locate(ds->Fields(0)->FieldName(), escolhido, {}));
            // RecNo is 1-based and model rows are 0-based, hence the minus one.
            const QRect r = find->dbgProcura->visualRect(find->dbgProcura->model()->index(ds->RecNo() - 1, 0));
            QTest::mouseDClick(find->dbgProcura->viewport(), Qt::LeftButton, {}, r.center());
            // Rejecting a window that is still open keeps a missed double-click from leaving the
            // dialog up and stalling the test.
            if (janela->isVisible())
                janela->done(QDialog::Rejected);
        });
    });
    // The assertions below rely on the finder having run and closed by the time this trigger
    // returns.
    e->findChild<QAction *>("btnPesquisa")->trigger();
    QCOMPARE(mensagens(), QStringList{});
    QCOMPARE(listados, oferecidos);
    QCOMPARE(e->text(), escolhido);
    if (!descricao.isEmpty())
        QCOMPARE(f.findChild<QLineEdit *>(descricao)->text(), descrito);
}

void TestFindCliente::largeResultIsReadAsTheGridScrolls()
{
    // 450 shoe shops; the last by name lives in the city first in order
    FinderFixture fx(Dados
                     + QStringList{"insert into CLIENTE (COD_CL, NOME_CL, CIDADE_CL) with recursive R (I) as "
                                   "(select 1000 from RDB$DATABASE union all select I + 1 from R where I < 1449) "
                                   "select I, 'SAPATARIA ' || I, iif(I = 1449, 'ALEGRETE', 'NOVO HAMBURGO') from R"});
    TfrmFindCliente f;
    // A fixed size gives the grid a known height for the scrolling below.
    f.resize(900, 600);
    f.show();
    TCRSQLConnection *conexao = f.sqlProcura->SQLConnection;
    f.edtNome->setText("SAPATARIA");
    f.btnProcuraClick();
    // The count box shows all 450 while the model holds one packet. The first row by name is
    // already copied into the filters.
    QCOMPARE(f.edtNumReg->text(), QString("450"));
    QAbstractItemModel *modelo = f.dbgProcura->model();
    QCOMPARE(modelo->rowCount(), TJanelaPesquisa::LinhasPorPacote);
    QCOMPARE(f.edtNome->text(), QString("SAPATARIA 1000"));
    QCOMPARE(conexao->OpenCursors(), 1);

    // scrolling to the end brings the rest, packet by packet
    for (int i = 0; i < 10 && modelo->rowCount() < 450; ++i) {
        f.dbgProcura->scrollToBottom();
        QCoreApplication::processEvents();
    }
    QCOMPARE(modelo->rowCount(), 450);
    QCOMPARE(modelo->index(449, 0).data().toString(), QString("SAPATARIA 1449"));
    // Once every row has been read, the cursor is closed.
    QCOMPARE(conexao->OpenCursors(), 0);

    // the filters hold the chosen row's values: cleared before searching again
    const auto procurarDeNovo = [&f] {
        f.btnClear->click();
        f.edtNome->setText("SAPATARIA");
        f.btnProcuraClick();
    };
    // searching again and closing leave no cursor behind: DDL and writes go through
    procurarDeNovo();
    QCOMPARE(conexao->OpenCursors(), 1);
    procurarDeNovo();
    // A second search replaces the open cursor instead of adding another.
    QCOMPARE(conexao->OpenCursors(), 1);
    f.done(QDialog::Rejected);
    QCOMPARE(conexao->OpenCursors(), 0);
    TSQLQuery q;
    q.SQLConnection = conexao;
    q.SQL << "alter table CLIENTE add OBS_TESTE varchar(10)";
    q.ExecSQL();
    q.SQL = QStringList{"update CLIENTE set OBS_TESTE = 'X' where COD_CL >= 1000"};
    // The update count of 450 shows the write reached every added row.
    QCOMPARE(q.ExecSQL(), 450);

    // sorting after a partial read finds a row past the first packet
    f.show();
    procurarDeNovo();
    QCOMPARE(conexao->OpenCursors(), 1);
    QCOMPARE(modelo->rowCount(), TJanelaPesquisa::LinhasPorPacote);
    // The city column is found by header text, compared without case, because its position in the
    // model is not fixed.
    int cidade = -1;
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (modelo->headerData(c, Qt::Horizontal).toString().compare("cidade_CL", Qt::CaseInsensitive) == 0)
            cidade = c;
    QVERIFY(cidade >= 0);
    // Sorting by city has to read the whole result. All 450 rows load, and the first record
    // becomes 1449, the only ALEGRETE row, which is also copied into the name filter.
    f.dbgProcura->horizontalHeader()->sectionClicked(cidade);
    QCOMPARE(modelo->rowCount(), 450);
    QCOMPARE(f.cdsProcura->FieldByName("COD_CL")->AsInteger(), 1449);
    QCOMPARE(f.edtNome->text(), QString("SAPATARIA 1449"));

    // The sort read every row, so no cursor remains.
    QCOMPARE(conexao->OpenCursors(), 0);
}

void TestFindCliente::clearEmptiesFiltersAndResult()
{
    FinderFixture fx(Dados);
    TfrmFindCliente f;
    f.show();
    QVERIFY(!f.btAtualizar->isEnabled());
    QVERIFY(f.dtAlteracao->isHidden());
    // The blocking combo offers X plus the two BC table codes, A0 and B1.
    QCOMPARE(f.cbBloqueioCliente->count(), 3);
    QCOMPARE(f.cbBloqueioCliente->Values(), (QStringList{"X", "A0", "B1"}));
    f.btnProcuraClick();
    QCOMPARE(f.cdsProcura->RecordCount(), 4);
    // Clear closes the result and empties the edits, the descriptions and the state combo.
    f.btnClear->click();
    QVERIFY(!f.cdsProcura->Active());
    QCOMPARE(f.edtNome->text(), QString());
    QCOMPARE(f.cboRepres->text(), QString());
    QCOMPARE(f.cboUF->currentIndex(), -1);
}

void TestFindCliente::representativeLockAndCnpjFocus()
{
    // Company 5 appears in both settings lists. For ANA the representative edit is therefore
    // filled with her representative 10 and locked, and focus starts on the CNPJ.
    FinderFixture fx(Dados, "[FIND_CLIENTE]\nEMPRESAS_FOCO_CNPJ=5\nEMPRESAS_REPRES_USUARIO=5,9\n");
    fx.sistema()->CodEmpresa = "5";
    fx.sistema()->Usuario = "ANA";
    TfrmFindCliente f;
    f.show();
    // The || true keeps a run without an active window from failing. The focus check below falls
    // back to the form's own focus widget for the same reason.
    QVERIFY(QTest::qWaitForWindowActive(&f) || true);
    QCOMPARE(f.edtRepres->text(), QString("10"));
    QVERIFY(!f.edtRepres->isEnabled());
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : f.focusWidget(), f.edtCnpj);
    f.btnProcuraClick();
    // Only customer 3 belongs to representative 10.
    QCOMPARE(codigos(f.cdsProcura), QStringList{"3"});
    // Company 1 is in neither list, so the edit stays enabled and focus starts on the name.
    fx.sistema()->CodEmpresa = "1";
    TfrmFindCliente g;
    g.show();
    QVERIFY(g.edtRepres->isEnabled());
    QCOMPARE(g.focusWidget(), g.edtNome);
}

void TestFindCliente::lockedRepresentativeSurvivesClearAndBindsTheSearch()
{
    FinderFixture fx(Dados, "[FIND_CLIENTE]\nEMPRESAS_REPRES_USUARIO=5\n");
    fx.sistema()->CodEmpresa = "5";
    fx.sistema()->Usuario = "ANA";
    TfrmFindCliente f;
    f.show();
    QCOMPARE(f.edtRepres->text(), QString("10"));
    f.btnClear->click();
    // Clear keeps the locked representative and its description.
    QCOMPARE(f.edtRepres->text(), QString("10"));
    QCOMPARE(f.cboRepres->text(), QString("PEDRO REPRESENTANTE"));
    QVERIFY(!f.edtRepres->isEnabled());
    f.btnProcuraClick();
    QCOMPARE(codigos(f.cdsProcura), QStringList{"3"});
    // the edit only shows the restriction: whatever it holds, the search keeps it
    for (const QString &texto : {QString(), QString("7")}) {
        f.btnClear->click();
        f.edtRepres->setText(texto);
        f.btnProcuraClick();
        QCOMPARE(codigos(f.cdsProcura), QStringList{"3"});
    }
}

void TestFindCliente::countryEditAndComboKeepInStep()
{
    FinderFixture fx(Dados);
    TfrmFindCliente f;
    f.show();
    // Typing a code selects the matching country, and picking a country writes its code back into
    // the edit.
    f.edtPais->setText("0639");
    QCOMPARE(f.cboPais->currentText(), QString("ARGENTINA"));
    f.cboPais->setCurrentIndex(f.cboPais->findText("BRASIL"));
    QCOMPARE(f.edtPais->text(), QString("1058"));
}

QTEST_MAIN(TestFindCliente)
#include "tst_findcliente.moc"
