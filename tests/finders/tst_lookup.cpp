/*
 * Qt Test cases for the lookup edit TVXComboEditPesq, its data-aware form TVXDBComboEditPesq and
 * the search-window registry that TDmGlobal configures. Tests that open a search window seed a
 * database through FinderFixture with the rows in Dados. They then script the dialog with aoAbrir,
 * which hooks pesquisaAberta, runs the search and double-clicks grid rows before closing the
 * dialog if it is still open. Message boxes are recorded rather than shown, so tests compare the
 * texts through mensagens(). initTestCase registers the window classes once, before any slot
 * builds a registry or opens a search.
 */
#include "FinderFixture.h"
#include "components/TDataFieldLink.h"
#include "components/TVXComboEditPesq.h"
#include "data/DmGlobal.h"
#include "finders/FFind.h"
#include "finders/JanelasPesquisa.h"
#include "platform/db/ClientDataSet.h"

#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Both TABELA rows share COD_TA '01' and differ only in NUM_TA, so the description of code 01
// depends on the selected general table: 23 gives AZUL and 14 gives ATACADO. Sorted by name, SAO
// LEOPOLDO is the second city, which is the row the one-code test picks.
const QStringList Dados = {"insert into CIDADE (NOME_CI, UF_CI) values ('SAO PAULO', 'SP')",
                           "insert into CIDADE (NOME_CI, UF_CI) values ('SAO LEOPOLDO', 'RS')",
                           "insert into CIDADE (NOME_CI, UF_CI) values ('ARARAQUARA', 'SP')",
                           "insert into REPRESENTANTE (COD_RE, NOME_RE, IDENTIFIC_RE) values (7, 'JOAO REPRESENTANTE', 'R')",
                           "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('23', '01', 'AZUL')",
                           "insert into TABELA (NUM_TA, COD_TA, DESC_TA) values ('14', '01', 'ATACADO')"};

// Drives the search window once it runs: searches, then picks rows of the grid
// by double-clicking them (row numbers from 1) and finally presses OK when asked.
void aoAbrir(TVXComboEditPesqBase *edit, QList<int> linhas, bool ok)
{
    // The edit is the context object, so the connection ends with the edit. linhas and ok are
    // captured by value because the signal fires after aoAbrir has returned.
    QObject::connect(edit, &TVXComboEditPesqBase::pesquisaAberta, edit, [linhas, ok](QDialog *janela) {
        // A zero timer lets the window finish opening before it is driven. With the window as
        // context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, janela, [janela, linhas, ok] {
            auto *find = qobject_cast<TfrmFind *>(janela);
            // Searching first fills the grid; without it the clicks would land on an empty view.
            find->btnProcuraClick();
            for (int linha : linhas) {
                // setRecNo counts rows from 1, while the model index counts from 0, hence linha -
                // 1.
                find->cdsProcura->setRecNo(linha);
                const QRect r = find->dbgProcura->visualRect(find->dbgProcura->model()->index(linha - 1, 0));
                // In one-code mode this double-click takes the row and closes the window, which is
                // why the close below checks visibility first.
                QTest::mouseDClick(find->dbgProcura->viewport(), Qt::LeftButton, {}, r.center());
            }
            // Only a window that is still open gets the scripted OK or Cancel. In list mode it
            // closes the window after all the picks.
            if (janela->isVisible())
                janela->done(ok ? QDialog::Accepted : QDialog::Rejected);
        });
    });
}

} // namespace

class TestLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegistrarJanelasPesquisa(); }
    void init()
    {
        // Recording keeps message boxes from blocking the test. Clearing before each test leaves
        // mensagens() holding only that test's messages.
        MessageBox::startRecording();
        MessageBox::clearRecorded();
    }
    void registryHasEveryKindOnce();
    void codigosSql_data();
    void codigosSql();
    void codeAlreadyGiven();
    void digitsFilter_data();
    void digitsFilter();
    void generalTableCodes();
    void finderCodes();
    void oneCodeClosesTheSearch();
    void listCollectsCodes();
    void missingWindowsAreReported();
    void descriptionAndValidation();
    void validationOnlyWhenTheFocusStaysInTheWindow_data();
    void validationOnlyWhenTheFocusStaysInTheWindow();
    void generalTableDescription();
    void dataAwareDescription();
};

// The list and the set of kinds both have QtdeTabelasPesquisa entries, which proves that no kind
// is registered twice.
void TestLookup::registryHasEveryKindOnce()
{
    TDmGlobal dm;
    dm.ConfigurarPesquisas();
    const auto &registros = dm.vxConfigPesquisa->Registros();
    QCOMPARE(registros.size(), QtdeTabelasPesquisa);
    QSet<int> tipos;
    for (const TFormPesquisa &r : registros)
        tipos.insert(r.tipo);
    QCOMPARE(tipos.size(), QtdeTabelasPesquisa);
    const TFormPesquisa *cliente = dm.vxConfigPesquisa->Localizar(tpCliente);
    QCOMPARE(cliente->FormClass, QString("TfrmFindCliente"));
    QCOMPARE(cliente->CampoChave, QString("COD_CL"));
    QCOMPARE(cliente->NomeGrid, QString("dbgProcura"));
    // a kind registered twice: the first entry wins
    dm.vxConfigPesquisa->Registrar(tpCliente, "Outra", "X", "Y");
    QCOMPARE(dm.vxConfigPesquisa->Localizar(tpCliente)->FormClass, QString("TfrmFindCliente"));
}

void TestLookup::codigosSql_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("sql");
    // Each comma-separated code is trimmed, quoted and joined with ", ". A blank inside a code is
    // kept, as in "AB C".
    QTest::newRow("two codes") << "12, 15" << "'12', '15'";
    QTest::newRow("blank inside a code") << "AB C" << "'AB C'";
    // A quote inside a code is doubled, so O'BRIEN becomes 'O''BRIEN'.
    QTest::newRow("quote doubled") << "O'BRIEN,7" << "'O''BRIEN', '7'";
    // Empty text yields an empty string, not a pair of quotes.
    QTest::newRow("empty") << "" << "";
}

void TestLookup::codigosSql()
{
    QFETCH(QString, texto);
    QFETCH(QString, sql);
    TVXComboEditPesq e;
    e.setText(texto);
    QCOMPARE(e.CodigosSQL(), sql);
}

void TestLookup::codeAlreadyGiven()
{
    TVXComboEditPesq e;
    // Codes are split at commas and blanks, and double quotes keep "A B" together as one code.
    e.setText("12,15 \"A B\"");
    QVERIFY(e.CodigoJaInformado("15"));
    QVERIFY(e.CodigoJaInformado("A B"));
    // A match must cover the whole code, so "1" is not found although 12 and 15 start with it. The
    // "a b" check shows the comparison is case-sensitive.
    QVERIFY(!e.CodigoJaInformado("1"));
    QVERIFY(!e.CodigoJaInformado("a b"));
}

void TestLookup::digitsFilter_data()
{
    QTest::addColumn<bool>("umCodigo");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("texto");
    // Typing "12,3a" with numbers only drops the 'a'. One-code mode also drops the comma (123),
    // while list mode keeps it (12,3).
    QTest::newRow("one code refuses the comma") << true << "12,3a" << "123";
    QTest::newRow("a list accepts the comma") << false << "12,3a" << "12,3";
}

void TestLookup::digitsFilter()
{
    QFETCH(bool, umCodigo);
    QFETCH(QString, teclas);
    QFETCH(QString, texto);
    TVXComboEditPesq e;
    e.PermitirApenasNumeros = true;
    e.PermitirApenasUmCodigo = umCodigo;
    // keyClicks sends real key events, so the edit's key handling filters them.
    QTest::keyClicks(&e, teclas);
    QCOMPARE(e.text(), texto);
}

void TestLookup::generalTableCodes()
{
    TVXComboEditPesq e;
    QCOMPARE(e.TabelasGerais(), TVXComboEditPesq::ltNenhumaTabela);
    // The plain edit knows 92 general-table codes and the data-aware one knows 86, so the two maps
    // differ.
    QCOMPARE(TVXComboEditPesq::Codigos().size(), 92);
    // The table kind and its code convert both ways, ltCores ↔ "23".
    e.setTabelasGerais(TVXComboEditPesq::ltCores);
    QCOMPARE(e.CodigoTabela(), QString("23"));
    e.setTabelasGerais(TVXComboEditPesq::ltNenhumaTabela);
    e.setCodigoTabela("23");
    QCOMPARE(e.TabelasGerais(), TVXComboEditPesq::ltCores);
    e.setCodigoTabela("ZZ"); // no such table: the value stays
    QCOMPARE(e.TabelasGerais(), TVXComboEditPesq::ltCores);
    // An empty code resets the kind to none, and the code then reads as a null QString.
    e.setCodigoTabela("");
    QCOMPARE(e.TabelasGerais(), TVXComboEditPesq::ltNenhumaTabela);
    QCOMPARE(e.CodigoTabela(), QString());
    e.setTabelasGerais(TVXComboEditPesq::ltEmLinhaProduto);
    QCOMPARE(e.CodigoTabela(), QString("EL"));

    TVXDBComboEditPesq d;
    // The data-aware edit accepts one code by default.
    QVERIFY(d.PermitirApenasUmCodigo);
    QCOMPARE(TVXDBComboEditPesq::Codigos().size(), 86);
    d.setCodigoTabela("38");
    QCOMPARE(d.TabelasGerais(), TVXDBComboEditPesq::ltFuncionarios);
    d.setTabelasGerais(TVXDBComboEditPesq::ltGrauDificuldade);
    QCOMPARE(d.CodigoTabela(), QString("55"));
    d.setTabelasGerais(TVXDBComboEditPesq::ltTipoSola);
    QCOMPARE(d.CodigoTabela(), QString("SO"));
    d.setTabelasGerais(TVXDBComboEditPesq::ltEmLinhaProduto);
    QCOMPARE(d.CodigoTabela(), QString("EL"));
    d.setCodigoTabela("MC"); // a table the data-aware edit does not know
    QCOMPARE(d.TabelasGerais(), TVXDBComboEditPesq::ltEmLinhaProduto);
}

void TestLookup::finderCodes()
{
    // Counts the kinds that have a finder code: 36 of the QtdeTabelasPesquisa kinds.
    int comCodigo = 0;
    for (int t = 0; t < QtdeTabelasPesquisa; ++t)
        if (!TVXComboEditPesqBase::CodigoFinder(TVXTabelaPesquisa(t)).isEmpty())
            ++comCodigo;
    QCOMPARE(comCodigo, 36);
    // This is the code the search window shows in edtCodPesquisa for cities (see
    // oneCodeClosesTheSearch).
    QCOMPARE(TVXComboEditPesqBase::CodigoFinder(tpCidades), QString("11"));
    QCOMPARE(TVXComboEditPesqBase::CodigoFinder(tpFuncionarios), QString("42"));
    QCOMPARE(TVXComboEditPesqBase::CodigoFinder(tpCliente), QString());
}

void TestLookup::oneCodeClosesTheSearch()
{
    FinderFixture fx(Dados);
    TDmGlobal dm;
    dm.ConfigurarPesquisas();
    TVXComboEditPesq e;
    e.ConfigPesquisa = dm.vxConfigPesquisa;
    e.Tabelas = tpCidades;
    e.PermitirApenasUmCodigo = true;
    // aoAbrir is told to reject, yet the result below is Accepted. The double-click itself closed
    // the window, so the scripted done() never ran.
    aoAbrir(&e, {2}, false);
    e.AbrirPesquisa();
    // The edit receives the city name, taken from the picked row.
    QCOMPARE(e.text(), QString("SAO LEOPOLDO"));
    // UltimaPesquisa still returns the window after it has closed.
    auto *find = qobject_cast<TfrmFind *>(e.UltimaPesquisa());
    QCOMPARE(find->edtCodPesquisa->text(), QString("11"));
    QCOMPARE(find->result(), int(QDialog::Accepted));
}

void TestLookup::listCollectsCodes()
{
    FinderFixture fx(Dados);
    TDmGlobal dm;
    dm.ConfigurarPesquisas();
    TVXComboEditPesq e;
    e.ConfigPesquisa = dm.vxConfigPesquisa;
    e.Tabelas = tpUF;
    fx.sistema(); // the session's connection
    TestDatabase::exec(fx.banco, {"insert into UFS (UF_UF, DESC_UF) values ('RS', 'RIO GRANDE DO SUL')",
                                  "insert into UFS (UF_UF, DESC_UF) values ('SC', 'SANTA CATARINA')",
                                  "insert into UFS (UF_UF, DESC_UF) values ('SP', 'SAO PAULO')"});
    // Picks RS, SP, RS again and SC. The repeat pick is not added twice, so the text keeps the
    // order of first picks: RS,SP,SC.
    aoAbrir(&e, {1, 3, 1, 2}, true); // OK at the end: row 2 is already there
    e.AbrirPesquisa();
    QCOMPARE(e.text(), QString("RS,SP,SC"));
    QCOMPARE(e.CodigosSQL(), QString("'RS', 'SP', 'SC'"));
}

void TestLookup::missingWindowsAreReported()
{
    TVXComboEditPesq e;
    e.Tabelas = tpProduto;
    // Without ConfigPesquisa there is no registry to look in, so opening the search throws.
    QVERIFY_THROWS_EXCEPTION(Exception, e.AbrirPesquisa());
    TDmGlobal dm;
    dm.ConfigurarPesquisas();
    e.ConfigPesquisa = dm.vxConfigPesquisa;
    try {
        // With a registry, a kind whose window class (TfrmFindProd) is not in this program also
        // throws, with the message checked below.
        e.AbrirPesquisa();
        QFAIL("a window this program lacks opened");
    } catch (const Exception &ex) {
        QCOMPARE(ex.message(), QString("A janela de pesquisa TfrmFindProd não está disponível neste programa."));
    }
    // through the button, the error is shown
    QTest::keyClick(&e, Qt::Key_Down, Qt::AltModifier);
    // Through Alt+Down the exception does not escape; exactly one message box is shown instead.
    QCOMPARE(mensagens().size(), 1);
    QVERIFY(mensagens()[0].startsWith("A janela de pesquisa TfrmFindProd"));
}

void TestLookup::descriptionAndValidation()
{
    FinderFixture fx(Dados);
    QWidget w;
    auto *l = new QVBoxLayout(&w);
    auto *e = new TVXComboEditPesq(&w);
    auto *nome = new QLineEdit(&w);
    auto *outro = new QLineEdit(&w);
    l->addWidget(e);
    l->addWidget(nome);
    l->addWidget(outro);
    e->setObjectName("edtRepres");
    e->Tabelas = tpRepresentante;
    e->PermitirApenasNumeros = true;
    e->Descricao_Tabela = "REPRESENTANTE";
    e->Descricao_CampoPesquisa = "COD_RE";
    e->Descricao_CampoRetorno = "NOME_RE";
    e->Descricao_Edit = nome;
    e->Descricao_ValidarCodigo = true;
    // ConectarFormulario on the parent widget gives the edit the session's connection, as the next
    // check confirms.
    fx.sistema()->ConectarFormulario(&w);
    QCOMPARE(e->SqlConnection(), fx.sistema()->ConexaoDB);
    e->Descricao_Ativar = true;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    e->setFocus();
    // Each keystroke looks up COD_RE in REPRESENTANTE and writes NOME_RE into nome. "7" finds the
    // row; "79" finds none and clears nome.
    QTest::keyClicks(e, "7");
    QCOMPARE(nome->text(), QString("JOAO REPRESENTANTE"));
    QTest::keyClicks(e, "9");
    QCOMPARE(nome->text(), QString());
    QCOMPARE(e->text(), QString("79"));
    // Leaving for another control of the same window with an unknown code shows the invalid-code
    // message once.
    outro->setFocus();
    QCOMPARE(mensagens(),
             QStringList{"Código Inválido! Verifique se o código digitado está correto e tente novamente."});
    // The edit takes the focus back after the message, so the check retries until it does.
    QTRY_VERIFY(e->hasFocus());
    // a quote typed into a code edit is data, not SQL
    e->PermitirApenasNumeros = false;
    e->setText("7' or '1'='1");
    QCOMPARE(nome->text(), QString());
    // The quoted text finds no row, so validation fails instead of matching every row.
    QVERIFY(!e->ValidarCodigo());
    e->clear();
    QCOMPARE(nome->text(), QString());
}

// How the focus leaves a code edit holding a code that does not exist.
enum class Saida { OutroControle, OutraJanela, PropriaPesquisa };
// Registering the enum lets QTest store it in the data table and QFETCH read it back.
Q_DECLARE_METATYPE(Saida)

void TestLookup::validationOnlyWhenTheFocusStaysInTheWindow_data()
{
    QTest::addColumn<Saida>("saida");
    QTest::addColumn<bool>("valida");
    QTest::newRow("another control of the window") << Saida::OutroControle << true;
    QTest::newRow("another window is activated") << Saida::OutraJanela << false;
    QTest::newRow("the edit opens its own search") << Saida::PropriaPesquisa << false;
}

// PORTO is not in CIDADE. Only moving to another control validates at once; activating another
// window or opening the edit's own search defers the check. The typed text is kept in every case.
void TestLookup::validationOnlyWhenTheFocusStaysInTheWindow()
{
    QFETCH(Saida, saida);
    QFETCH(bool, valida);
    FinderFixture fx(Dados);
    TDmGlobal dm;
    dm.ConfigurarPesquisas();
    QWidget w;
    auto *l = new QVBoxLayout(&w);
    auto *e = new TVXComboEditPesq(&w);
    auto *outro = new QLineEdit(&w);
    l->addWidget(e);
    l->addWidget(outro);
    e->ConfigPesquisa = dm.vxConfigPesquisa;
    e->Tabelas = tpCidades;
    e->PermitirApenasUmCodigo = true;
    e->Descricao_Tabela = "CIDADE";
    e->Descricao_CampoPesquisa = "NOME_CI";
    e->Descricao_ValidarCodigo = true;
    e->setSqlConnection(fx.sistema()->ConexaoDB);
    w.show();
    // Activation matters here, so the window must be active, not just exposed, before the focus is
    // set.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    e->setFocus();
    QTest::keyClicks(e, "PORTO");
    // Declared before the switch, because a case label cannot jump past an initialized local, and
    // because the window must outlive the switch to stay active.
    QWidget outraJanela;
    QStringList duranteAPesquisa;
    switch (saida) {
    case Saida::OutroControle:
        outro->setFocus();
        break;
    case Saida::OutraJanela:
        outraJanela.show();
        outraJanela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&outraJanela));
        QVERIFY(!e->hasFocus());
        break;
    case Saida::PropriaPesquisa:
        // Capturing by reference works because AbrirPesquisa returns only after the window has
        // closed, and duranteAPesquisa is read right after.
        QObject::connect(e, &TVXComboEditPesqBase::pesquisaAberta, e, [&](QDialog *janela) {
            QTimer::singleShot(0, janela, [&, janela] {
                // Once the search window is active, the edit has lost the focus to it; no message
                // may have appeared by then.
                QTRY_VERIFY(janela->isActiveWindow());
                duranteAPesquisa = mensagens();
                janela->done(QDialog::Rejected);
            });
        });
        e->AbrirPesquisa();
        QCOMPARE(duranteAPesquisa, QStringList{});
        break;
    }
    const QStringList invalido{"Código Inválido! Verifique se o código digitado está correto e tente novamente."};
    QCOMPARE(mensagens(), valida ? invalido : QStringList{});
    QCOMPARE(e->text(), QString("PORTO"));
    if (!valida) {
        // coming back and moving on inside the window checks the code
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        e->setFocus();
        outro->setFocus();
        QCOMPARE(mensagens(), invalido);
    }
}

void TestLookup::generalTableDescription()
{
    FinderFixture fx(Dados);
    QLineEdit descricao;
    TVXComboEditPesq e;
    // The getter is called before any connection is set.
    e.SqlConnection(); // none yet
    e.Descricao_Ativar = true;
    e.setText("01");
    // Enabling the description without a connection reports the missing property on the next text
    // change.
    QCOMPARE(mensagens(), QStringList{"A propriedade Descricao_SqlConnection deve ser preenchida!"});
    e.setSqlConnection(fx.sistema()->ConexaoDB);
    e.Tabelas = tpTabelas;
    e.setTabelasGerais(TVXComboEditPesq::ltCores);
    e.Descricao_Tabela = "TABELA";
    e.Descricao_CampoPesquisa = "COD_TA";
    e.Descricao_CampoRetorno = "DESC_TA";
    e.Descricao_Edit = &descricao;
    // Going through "0" makes "01" a change again, so the lookup reruns with the new setup.
    e.setText("0");
    e.setText("01");
    QCOMPARE(descricao.text(), QString("AZUL"));
    // Switching to table 14 makes the same code 01 resolve to ATACADO, so the lookup is limited to
    // the selected table.
    e.setCodigoTabela("14");
    e.setText("0");
    e.setText("01");
    QCOMPARE(descricao.text(), QString("ATACADO"));
    e.setText("0%"); // a pattern becomes the first matching code
    QCOMPARE(e.text(), QString("01"));
    // After the pattern is replaced by the first matching code, validation passes.
    QVERIFY(e.ValidarCodigo());
}

void TestLookup::dataAwareDescription()
{
    FinderFixture fx(Dados);
    TClientDataSet ds;
    ds.FieldDefs().Add("REPRES", ftString, 10);
    ds.FieldDefs().Add("NOME", ftString, 60);
    ds.CreateDataSet();
    ds.Append();
    // One posted empty record gives the dataset a current row to edit.
    ds.Post();
    QLineEdit nome;
    auto *link = new TDataFieldLink(&nome);
    link->setDataSet(&ds);
    link->setDataField("NOME");
    TVXDBComboEditPesq e;
    e.setSqlConnection(fx.sistema()->ConexaoDB);
    e.Descricao_Tabela = "REPRESENTANTE";
    e.Descricao_CampoPesquisa = "COD_RE";
    e.Descricao_CampoRetorno = "NOME_RE";
    e.Descricao_DBEdit = &nome;
    // Setting both description targets is refused with a message, as checked below.
    e.Descricao_Edit = new QLineEdit(&e);
    e.Descricao_Ativar = true;
    e.setText("7");
    QCOMPARE(mensagens(), QStringList{"Não é possível preencher a Descricao_Edit e Descricao_DBEdit no mesmo Componente!"});
    e.Descricao_Edit = nullptr;
    // The dataset must be in edit mode for the description to be written to NOME.
    ds.Edit();
    // Clearing first makes "7" a change, because that text was already set above.
    e.setText("");
    e.setText("7");
    // The name goes into the field at once; the linked line edit shows it only after Post.
    QCOMPARE(ds.FieldByName("NOME")->AsString(), QString("JOAO REPRESENTANTE"));
    ds.Post();
    QCOMPARE(nome.text(), QString("JOAO REPRESENTANTE"));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
