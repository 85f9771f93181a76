/*
 * Exercises the generic finder TfrmFind, the general-table configuration of TfrmPesquisa and the
 * client sort dialog TfrmOrdenaCli through Qt Test slots. Each slot builds a FinderFixture, which
 * starts a session on a database filled by the given insert statements and sets the default locale
 * to Brazilian Portuguese. It then opens a finder either by catalogue code through abrir or
 * configured directly in code. The helpers coluna and mensagens read back the result dataset and
 * the recorded message boxes. Assertions check rows, totals, focus, open cursors on the connection
 * and the settings file, not only widget state.
 */
#include "FinderFixture.h"
#include "components/TVXButton.h"
#include "components/TVXEdit.h"
#include "finders/FFind.h"
#include "finders/FOrdena.h"
#include "finders/FPesquisa.h"
#include "platform/core/Exception.h"
#include "platform/core/AppPaths.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataField.h"
#include "platform/db/SQLConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Three of the four city names contain SAO. A search from the start of the name matches only SAO
// LEOPOLDO and SAO PAULO, while a sub-search also finds VILA SAO JOSE. The two users feed the
// finder opened with code 13.
const QStringList Cidades = {"insert into CIDADE (NOME_CI, UF_CI) values ('SAO PAULO', 'SP')",
                             "insert into CIDADE (NOME_CI, UF_CI) values ('SAO LEOPOLDO', 'RS')",
                             "insert into CIDADE (NOME_CI, UF_CI) values ('VILA SAO JOSE', 'SP')",
                             "insert into CIDADE (NOME_CI, UF_CI) values ('ARARAQUARA', 'SP')",
                             "insert into USUARIOS (NOME_US) values ('MARIA')",
                             "insert into USUARIOS (NOME_US) values ('JOAO')"};

// A finder opened the way a lookup edit opens it: a catalogue code.
std::unique_ptr<TfrmFind> abrir(const QString &codigo)
{
    auto f = std::make_unique<TfrmFind>();
    f->edtCodPesquisa->setText(codigo);
    // Returned as a unique_ptr so each test owns the window and it is destroyed when the test's
    // scope ends.
    f->show();
    return f;
}

// Collects one field, chosen by position (the first by default), from every record in dataset
// order. It then puts the cursor back on the record it started from, so reading the result does
// not move the current row that later acceptance depends on.
QStringList coluna(TClientDataSet *ds, int campo = 0)
{
    QStringList v;
    const int atual = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next())
        v << ds->Fields(campo)->AsString();
    ds->setRecNo(atual);
    return v;
}

} // namespace

// Each private slot is one test case; for each _data slot, QTest runs the matching slot once per
// row it adds.
class TestFind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enterSearchesThenChoosesTheRow();
    void enterFromEitherKey_data();
    void enterFromEitherKey();
    void searchWhenShownLeavesTheFocusOnTheGrid();
    void subSearchAndIncrementalPositioning();
    void totalUsesTheThousandsSeparator();
    void largeResultIsCountedAndPositionedBeyondTheFirstRows();
    void invalidNumberRunsTheBareStatement();
    void titleClickSorts();
    void usersComeFromTheAccessDatabase();
    void branchesOfTheUser();
    void configuredByCode();
    void generalTableCodeIsCheckedBeforeTheStatement_data();
    void generalTableCodeIsCheckedBeforeTheStatement();
    void sortDialogKeepsItsSection();
};

void TestFind::enterSearchesThenChoosesTheRow()
{
    FinderFixture fx(Cidades);
    // Code 11 opens the cities entry, whose title and two search fields are checked before any
    // search runs.
    auto f = abrir("11");
    QCOMPARE(f->windowTitle(), QString("Pesquisa por Cidades"));
    QCOMPARE(f->cboProcura->count(), 2);
    QVERIFY(!f->btAtualizar->isVisible());
    QTest::keyClicks(f->edtProcura, "sao");
    // Return in the search box runs the search instead of closing the dialog. The window stays
    // visible and the rows come back in name order rather than insertion order.
    QTest::keyClick(f->edtProcura, Qt::Key_Return);
    QVERIFY(f->isVisible());
    QCOMPARE(coluna(f->cdsProcura), (QStringList{"SAO LEOPOLDO", "SAO PAULO"}));
    QCOMPARE(f->edtTotReg->text(), QString("2"));
    QCOMPARE(f->dbgProcura->model()->headerData(0, Qt::Horizontal).toString(), QString("Cidade"));
    // After a search, focus should be on the grid. The alternative accepts a run where the window
    // never becomes active.
    QVERIFY(f->dbgProcura->hasFocus() || !f->isActiveWindow());
    f->dbgProcura->setFocus();
    // RecNo is 1-based, so record 2 of the sorted result is SAO PAULO.
    f->cdsProcura->setRecNo(2);
    QTest::keyClick(f->dbgProcura, Qt::Key_Return);
    QCOMPARE(f->result(), int(QDialog::Accepted));
    // For cities, the chosen row fills the text code from the first column and the description
    // from the second (SP), while the numeric Codigo stays -1.
    QCOMPARE(f->CodigoTexto, QString("SAO PAULO"));
    QCOMPARE(f->Codigo, -1);
    QCOMPARE(f->Descricao, QString("SP"));
    // the statement was traced beside the executable
    QVERIFY(QFile::exists(fx.folder.filePath("SQL/sqlProcura.sql")));
}

void TestFind::enterFromEitherKey_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificador");
    // Return and Enter, with the keypad flag, without it, or with Shift added, must all behave as
    // Enter.
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("enter without the keypad flag") << int(Qt::Key_Enter) << int(Qt::NoModifier);
    QTest::newRow("shift and keypad enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier);
}

void TestFind::enterFromEitherKey()
{
    QFETCH(int, tecla);
    QFETCH(int, modificador);
    FinderFixture fx(Cidades);
    auto f = abrir("11");
    f->edtProcura->setFocus();
    QTest::keyClicks(f->edtProcura, "sao");
    // The key and modifier are rebuilt as Qt types from the ints the data table stored.
    QTest::keyClick(f->edtProcura, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    QVERIFY(f->cdsProcura->Active());
    QCOMPARE(coluna(f->cdsProcura), (QStringList{"SAO LEOPOLDO", "SAO PAULO"}));
    QVERIFY(f->isVisible());
    f->cdsProcura->setRecNo(2);
    QTest::keyClick(f->dbgProcura, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(f->CodigoTexto, QString("SAO PAULO"));
    // a modified Enter is some other command
    auto g = abrir("11");
    QTest::keyClick(g->edtProcura, Qt::Key(tecla), Qt::KeyboardModifiers(modificador) | Qt::ControlModifier);
    // Ctrl held with Enter runs no search, so the dataset never opens.
    QVERIFY(!g->cdsProcura->Active());
}

void TestFind::searchWhenShownLeavesTheFocusOnTheGrid()
{
    FinderFixture fx(Cidades);
    TfrmFind f;
    f.edtCodPesquisa->setText("11");
    // PesquisarAoMostrar runs the search as soon as the window is shown, so all four cities load
    // without a key press.
    f.PesquisarAoMostrar = true;
    f.show();
    // Waiting for the window to be exposed lets the search and the focus change at show time
    // finish before anything is checked.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.cdsProcura->RecordCount(), 4);
    QCOMPARE(f.focusWidget(), static_cast<QWidget *>(f.dbgProcura));
    // arrows move through the rows at once
    QTest::keyClick(f.focusWidget(), Qt::Key_Down);
    // One Down moves from record 1 to 2, so the grid already has a current row after the search.
    QCOMPARE(f.cdsProcura->RecNo(), 2);
    // without it the text box waits for the user
    auto g = abrir("11");
    QCOMPARE(g->focusWidget(), static_cast<QWidget *>(g->edtProcura));
}

void TestFind::subSearchAndIncrementalPositioning()
{
    FinderFixture fx(Cidades);
    auto f = abrir("11");
    // cbProcura switches to matching anywhere in the text, which adds VILA SAO JOSE to the two
    // prefix matches.
    f->cbProcura->setChecked(true);
    QTest::keyClicks(f->edtProcura, "sao");
    f->btnProcuraClick();
    QCOMPARE(coluna(f->cdsProcura), (QStringList{"SAO LEOPOLDO", "SAO PAULO", "VILA SAO JOSE"}));
    f->edtProcura->setFocus();
    f->edtProcura->clear();
    // Typing after a search does not search again. It moves the cursor to the first row that
    // starts with the typed text, here SAO PAULO.
    QTest::keyClicks(f->edtProcura, "sao p");
    QCOMPARE(f->cdsProcura->FieldByName("NOME_CI")->AsString(), QString("SAO PAULO"));
}

void TestFind::totalUsesTheThousandsSeparator()
{
    // The recursive CTE yields 0 to 49, and the cross join gives 2500 numbers. The where clause
    // keeps the first 1234, so COD_CL runs from 1 to 1234.
    FinderFixture fx({"insert into CLIENTE (COD_CL, NOME_CL) "
                      "with recursive n (i) as (select 0 from rdb$database union all select i + 1 from n where i < 49) "
                      "select a.i * 50 + b.i + 1, 'CLIENTE ' || (a.i * 50 + b.i) from n a cross join n b "
                      "where a.i * 50 + b.i < 1234"});
    auto f = abrir("0");
    f->btnProcuraClick();
    // Under the Brazilian locale that the fixture sets as default, 1234 is shown as 1.234.
    QCOMPARE(f->edtTotReg->text(), QString("1.234"));
    QCOMPARE(f->cdsProcura->RecNo(), 1);
}

void TestFind::largeResultIsCountedAndPositionedBeyondTheFirstRows()
{
    // 30 × 30 rows give 900 customers, named CLIENTE 1000 to CLIENTE 1899.
    FinderFixture fx({"insert into CLIENTE (COD_CL, NOME_CL) "
                      "with recursive n (i) as (select 0 from rdb$database union all select i + 1 from n where i < 29) "
                      "select a.i * 30 + b.i + 1, 'CLIENTE ' || (a.i * 30 + b.i + 1000) from n a cross join n b"});
    auto f = abrir("0");
    f->btnProcuraClick();
    // the grid holds the first rows only; the total is the statement's own count
    QCOMPARE(f->cdsProcura->RecordCount(), TJanelaPesquisa::LinhasPorPacote);
    QCOMPARE(f->edtTotReg->text(), QString("900"));
    // One cursor stays open while only the first packet has been fetched.
    QCOMPARE(f->sqlProcura->SQLConnection->OpenCursors(), 1);
    // positioning while typing looks at every row
    const int campo = f->cboProcura->findText("Nome", Qt::MatchContains);
    QVERIFY(campo >= 0);
    f->cboProcura->setCurrentIndex(campo);
    f->edtProcura->setFocus();
    f->edtProcura->clear();
    // CLIENTE 1890 lies past the first packet, so positioning has to fetch every row. Afterwards
    // all 900 records are held and the cursor is closed.
    QTest::keyClicks(f->edtProcura, "cliente 189");
    QCOMPARE(f->cdsProcura->FieldByName("NOME_CL")->AsString(), QString("CLIENTE 1890"));
    QCOMPARE(f->cdsProcura->RecordCount(), 900);
    QCOMPARE(f->sqlProcura->SQLConnection->OpenCursors(), 0);
    // searching again and closing give the cursor up
    f->edtProcura->clear();
    f->btnProcuraClick();
    QCOMPARE(f->sqlProcura->SQLConnection->OpenCursors(), 1);
    // Record 5 is made current before accepting, so the checks below can show that closing keeps
    // the chosen row.
    f->cdsProcura->setRecNo(5);
    f->done(QDialog::Accepted);
    QCOMPARE(f->sqlProcura->SQLConnection->OpenCursors(), 0);
    // callers read the chosen row after closing
    QCOMPARE(f->cdsProcura->RecNo(), 5);
    QCOMPARE(f->cdsProcura->FieldByName("NOME_CL")->AsString(), f->Descricao);
    // With nothing left to fetch, the dataset no longer reads from the statement.
    QVERIFY(!f->cdsProcura->CanFetchMore());
}

void TestFind::invalidNumberRunsTheBareStatement()
{
    FinderFixture fx({"insert into CLIENTE (COD_CL, NOME_CL) values (25, 'VINTE E CINCO')",
                      "insert into CLIENTE (COD_CL, NOME_CL) values (7, 'SETE')"});
    auto f = abrir("0");
    f->cboProcura->setCurrentIndex(5); // Código
    f->edtProcura->setFocus();
    QTest::keyClicks(f->edtProcura, "2x5");
    QCOMPARE(f->edtProcura->text(), QString("25")); // digits only for a number field
    f->btnProcuraClick();
    QCOMPARE(coluna(f->cdsProcura), QStringList{"25"});
    // setText skips the per-key digit filter, so 2x reaches the search. A message is shown and the
    // statement runs without the code condition, returning both customers.
    f->edtProcura->setText("2x");
    f->btnProcuraClick();
    QCOMPARE(mensagens(), QStringList{"Você deve fornecer valores numéricos."});
    QCOMPARE(f->cdsProcura->RecordCount(), 2);
}

void TestFind::titleClickSorts()
{
    FinderFixture fx(Cidades);
    auto f = abrir("11");
    f->btnProcuraClick();
    // The second field is UF; in name order it reads SP, RS, SP, SP.
    QCOMPARE(coluna(f->cdsProcura, 1), (QStringList{"SP", "RS", "SP", "SP"}));
    // logicalIndex maps visual position 1 to its model column, which stays correct even if header
    // sections have been moved.
    const int colunaUf = f->dbgProcura->horizontalHeader()->logicalIndex(1);
    // Emitting the header's signal directly acts as a title click: rows re-sort by UF and the
    // cursor returns to the first record.
    emit f->dbgProcura->horizontalHeader()->sectionClicked(colunaUf);
    QCOMPARE(coluna(f->cdsProcura, 1), (QStringList{"RS", "SP", "SP", "SP"}));
    QCOMPARE(f->cdsProcura->RecNo(), 1);
}

void TestFind::usersComeFromTheAccessDatabase()
{
    FinderFixture fx(Cidades);
    // Code 13 lists USUARIOS, read through the access database's connection.
    auto f = abrir("13");
    f->btnProcuraClick();
    QCOMPARE(coluna(f->cdsProcura), (QStringList{"JOAO", "MARIA"}));
    // Accepting with the first row current (JOAO, in name order) puts the name into both
    // CodigoTexto and Descricao.
    f->done(QDialog::Accepted);
    QCOMPARE(f->CodigoTexto, QString("JOAO"));
    QCOMPARE(f->Descricao, QString("JOAO"));
    // the access database's connection went away on closing: searching again
    // runs on the connection the window had before
    f->btnProcuraClick();
    QCOMPARE(coluna(f->cdsProcura), (QStringList{"JOAO", "MARIA"}));
}

void TestFind::branchesOfTheUser()
{
    FinderFixture fx({"insert into FILIAL (COD_FI, NOME_FI) values (1, 'MATRIZ')",
                      "insert into FILIAL (COD_FI, NOME_FI) values (2, 'SAPIRANGA')",
                      "insert into FILIAL (COD_FI, NOME_FI) values (3, 'FRANCA')",
                      "insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('ANA', 1)",
                      "insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('ANA', 3)"});
    {
        auto f = abrir("20"); // nobody logged in: every branch
        f->btnProcuraClick();
        QCOMPARE(coluna(f->cdsProcura), (QStringList{"1", "2", "3"}));
        // Typing 2 and searching again narrows the unrestricted list to branch 2.
        QTest::keyClicks(f->edtProcura, "2");
        f->btnProcuraClick();
        QCOMPARE(coluna(f->cdsProcura), QStringList{"2"});
    }
    fx.sistema()->Usuario = "ANA";
    auto f = abrir("20");
    // Once ANA is the user, the fourth configuration line restricts the search to her branches 1
    // and 3 from FILIAL_USUARIOS, and a search for 3 still works inside that restriction.
    QCOMPARE(f->Configuracao().value(3), QString("WHERE COD_FI IN (1, 3) "));
    QTest::keyClicks(f->edtProcura, "3");
    f->btnProcuraClick();
    QCOMPARE(coluna(f->cdsProcura), QStringList{"3"});
}

void TestFind::configuredByCode()
{
    FinderFixture fx({"insert into FORNECEDOR (CODIGO, NOME, E_MAIL) values (12, 'COUROS DO VALE', 'v@couro.com')",
                      "insert into FORNECEDOR (CODIGO, NOME, E_MAIL) values (3, 'ABC FIVELAS', 'abc@fivelas.com')"});
    TClientDataSet modelo; // a register's dataset lending its presentation
    modelo.FieldDefs().Add("NOME", ftString, 60);
    modelo.FieldDefs().Add("E_MAIL", ftString, 100);
    modelo.CreateDataSet();
    modelo.FieldByName("NOME")->DisplayLabel = "Razão Social";
    modelo.FieldByName("E_MAIL")->DisplayWidth = 44;
    TfrmFind f;
    // In the first string each entry reads caption[field:TYPE] and ends with =. The other strings
    // are the statement's select and from parts.
    f.Configurar({"Código[codigo:INT]=Fornecedor[nome:STR]=Email[E_MAIL:STR]=", "SELECT Codigo, NOME, E_MAIL",
                  "FROM Fornecedor"});
    // The datasets given here lend field captions and widths as a template: modelo supplies Razão
    // Social for NOME and a width of 44 for E_MAIL.
    f.DefinirApresentacao({nullptr, &modelo});
    // CampoInicial 1 selects the second search field, Fornecedor, as the current one.
    f.CampoInicial = 1;
    f.PesquisarAoMostrar = true;
    f.show();
    QCOMPARE(f.cboProcura->currentText(), QString("Fornecedor"));
    QVERIFY(f.btAtualizar->isVisible());
    QCOMPARE(coluna(f.cdsProcura, 1), (QStringList{"ABC FIVELAS", "COUROS DO VALE"}));
    // the finder's own widths and captions come after the template's
    QCOMPARE(f.cdsProcura->FieldByName("NOME")->DisplayWidth, 30);
    // The finder's caption Fornecedor replaces Razão Social, and NOME's width becomes 30, while
    // E_MAIL keeps the template's 44.
    QCOMPARE(f.cdsProcura->FieldByName("NOME")->DisplayLabel, QString("Fornecedor"));
    QCOMPARE(f.cdsProcura->FieldByName("E_MAIL")->DisplayWidth, 44);
    QVERIFY(f.dbgProcura->alternatingRowColors());
    QCOMPARE(f.dbgProcura->palette().color(QPalette::AlternateBase), QColor(223, 239, 255));
    f.done(QDialog::Accepted);
    // Codigo is read from the first column as an integer: 3 for ABC FIVELAS, the first row.
    QCOMPARE(f.Codigo, 3);
    QCOMPARE(f.Descricao, QString("ABC FIVELAS"));
}

void TestFind::generalTableCodeIsCheckedBeforeTheStatement_data()
{
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<bool>("aceito");
    // Codes of one or two digits or letters are accepted. Empty text, quotes, comment dashes and a
    // five-character code must throw.
    QTest::newRow("digits") << "14" << true;
    QTest::newRow("letters") << "BC" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("quote") << "1' or '1'='1" << false;
    QTest::newRow("comment") << "14--" << false;
    QTest::newRow("too long") << "ABCDE" << false;
}

void TestFind::generalTableCodeIsCheckedBeforeTheStatement()
{
    QFETCH(QString, codigo);
    QFETCH(bool, aceito);
    if (!aceito) {
        QVERIFY_THROWS_EXCEPTION(Exception, TfrmPesquisa::ConfiguracaoTabela(codigo));
        return;
    }
    // An accepted code ends the configuration with a WHERE on NUM_TA that quotes the code.
    QCOMPARE(TfrmPesquisa::ConfiguracaoTabela(codigo).last(), QString("WHERE NUM_TA = '%1'").arg(codigo));
}

void TestFind::sortDialogKeepsItsSection()
{
    FinderFixture fx;
    // The settings file has comments and other sections around [OrdenaCli], so the test can show
    // that only that section's keys change.
    const QByteArray antes = "; workstation settings\n[Banco]\nBanco=DevartFireBird\n\n[OrdenaCli]\n; kept\nUF=UF_CL\n\n"
                             "[Paths]\nDB=MONO:expedora.fdb\n";
    fx.folder.writeSettings(antes);
    {
        TfrmOrdenaCli d;
        d.show();
        // lbFields starts with the single saved entry, UF, and lbOrdena holds the six fields that
        // can still be added.
        QCOMPARE(d.lbFields->count(), 1);
        QCOMPARE(d.lbOrdena->count(), 6);
        d.Mover(d.lbFields, d.lbOrdena); // nothing selected: nothing moves
        d.lbFields->item(0)->setSelected(true);
        // Removing UF and then adding Nome before Código gives the clause NOME_CL, COD_CL.
        d.btnRemover->click();
        d.lbOrdena->findItems("Nome", Qt::MatchExactly)[0]->setSelected(true);
        d.btnAdicionar->click();
        d.lbOrdena->clearSelection();
        d.lbOrdena->findItems("Código", Qt::MatchExactly)[0]->setSelected(true);
        d.btnAdicionar->click();
        d.done(QDialog::Accepted);
        QCOMPARE(d.Ordem, QString("ORDER BY NOME_CL, COD_CL"));
    }
    QFile ini(AppPaths::settingsFile());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // Accepting rewrites the keys of [OrdenaCli] with the new order. The comment inside the
    // section and every other section stay byte for byte.
    QCOMPARE(QString::fromUtf8(ini.readAll()),
             QString("; workstation settings\n[Banco]\nBanco=DevartFireBird\n\n[OrdenaCli]\n; kept\nNome=NOME_CL\n"
                     "Código=COD_CL\n\n[Paths]\nDB=MONO:expedora.fdb\n"));
    TfrmOrdenaCli d;
    // With the box checked, DESC is appended to the end of the clause.
    d.ckDescendente->setChecked(true);
    d.show();
    // Reopening reads both saved entries back into lbFields.
    QCOMPARE(d.lbFields->item(0)->text(), QString("Código"));
    QCOMPARE(d.lbFields->item(1)->text(), QString("Nome"));
    d.done(QDialog::Accepted);
    QCOMPARE(d.Ordem, QString("ORDER BY COD_CL, NOME_CL DESC"));
}

QTEST_MAIN(TestFind)
#include "tst_find.moc"
