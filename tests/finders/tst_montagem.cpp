/*
 * Tests how the finder builds its search statements. LerCampos parses a descriptor line into
 * fields, and PesquisaPadrao returns a catalogue configuration by code. MontarPesquisa appends a
 * condition and an ORDER BY for the chosen field and typed text, and passes the text as the
 * :PROCURA parameter. initTestCase creates one database for the whole run, seeds CIDADE and
 * CLIENTE and opens the connection that executar uses; cleanupTestCase frees both. Each test
 * checks the built lines, the rows they fetch, or both.
 */
#include "TestDatabase.h"
#include "TestFolder.h"
#include "finders/ConfiguracaoPesquisa.h"
#include "finders/MontagemPesquisa.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "textutil/OtimizarSQL.h"

#include <QtTest>

// The finder's descriptor parser, its catalogue and the statements it builds.
class TestMontagem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void parsesDescriptorItems_data();
    void parsesDescriptorItems();
    void buildsConditionAndOrder_data();
    void buildsConditionAndOrder();
    void invalidNumberAddsNothing();
    void invalidDateAddsOnlyTheOrder();
    void everyCatalogueCodeRuns_data();
    void everyCatalogueCodeRuns();
    void typedTextIsData_data();
    void typedTextIsData();

private:
    QStringList executar(const TMontagemPesquisa &m);
    TestFolder *m_folder = nullptr;
    TCRSQLConnection *m_conexao = nullptr;
};

void TestMontagem::initTestCase()
{
    m_folder = new TestFolder;
    const QString banco = m_folder->createDatabase();
    // The row with a quote, % and _ and the Greek row let the wildcard, escape and case-folding
    // cases match exactly one row each.
    TestDatabase::exec(banco, {"insert into CIDADE (NOME_CI, UF_CI) values ('SAO PAULO', 'SP')",
                               "insert into CIDADE (NOME_CI, UF_CI) values ('SAO LEOPOLDO', 'RS')",
                               "insert into CIDADE (NOME_CI, UF_CI) values ('VILA SAO JOSE', 'SP')",
                               "insert into CIDADE (NOME_CI, UF_CI) values ('D''AVILA 100% _X', 'SP')",
                               "insert into CIDADE (NOME_CI, UF_CI) values ('ΑΘΗΝΑ', 'EX')",
                               "insert into CLIENTE (COD_CL, NOME_CL) values (25, 'CALCADOS VINTE E CINCO')",
                               "insert into CLIENTE (COD_CL, NOME_CL) values (26, 'OUTRO')"});
    // Opened after seeding and shared by every test; it is deleted before the folder that holds
    // the database.
    m_conexao = TestDatabase::openConnection(banco);
}

void TestMontagem::cleanupTestCase()
{
    delete m_conexao;
    delete m_folder;
}

QStringList TestMontagem::executar(const TMontagemPesquisa &m)
{
    TSQLQuery q;
    q.SQLConnection = m_conexao;
    // as the session's trace rewrites it before the finder runs it
    q.SQL = OtimizarSQL(m.Linhas.join('\n')).split('\n');
    // Only statements that carry the parameter get it bound. Empty text builds no condition and no
    // parameter.
    if (m.UsaParametro())
        q.ParamByName(ParametroProcura).setValue(m.Valor);
    q.Open();
    QStringList linhas;
    // Only the first column of each row is returned, which is enough to identify the rows.
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.Fields(0).AsString();
    return linhas;
}

void TestMontagem::parsesDescriptorItems_data()
{
    QTest::addColumn<QString>("descritor");
    QTest::addColumn<QStringList>("esperado"); // caption|field|kind|width|flag per item
    QTest::newRow("plain items") << "Nome[Nome_RE:STR]=Código[cod_RE:INT]="
                                 << QStringList{"Nome|Nome_RE|STR|0|0", "Código|cod_RE|INT|0|0"};
    // The parser takes the text after the slash as the flag. Here that slash is in the caption, so
    // the flag holds "CPF[cnpj_RE:STR" and the width stays 0.
    QTest::newRow("slash in the caption") << "CNPJ/CPF[cnpj_RE:STR]="
                                          << QStringList{"CNPJ/CPF|cnpj_RE|STR|0|CPF[cnpj_RE:STR"};
    QTest::newRow("width") << "Nome[nome_cl:STR|40]=" << QStringList{"Nome|nome_cl|STR|40|0"};
    QTest::newRow("width and flag") << "Linha[DESCLINHATP:STR|25/1]=" << QStringList{"Linha|DESCLINHATP|STR|25|1"};
    // An item not closed by "=" is ignored.
    QTest::newRow("text after the last =") << "A[a:STR]=B[b:INT]" << QStringList{"A|a|STR|0|0"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestMontagem::parsesDescriptorItems()
{
    QFETCH(QString, descritor);
    QFETCH(QStringList, esperado);
    QStringList obtido;
    for (const TCampoPesquisa &c : LerCampos(descritor))
        obtido << QStringList{c.Caption, c.Campo, c.Tipo, c.Largura, c.Ordem}.join('|');
    QCOMPARE(obtido, esperado);
}

void TestMontagem::buildsConditionAndOrder_data()
{
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("sub");
    QTest::addColumn<QStringList>("acrescimo"); // lines after the configured ones
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<QStringList>("achados");
    // A substring search uses LIKE with a backslash escape and the value wrapped in %. A prefix
    // search uses STARTING WITH and the raw value. Both sides go through UPPER, so case does not
    // matter.
    const QString like = "UPPER(nome_ci) LIKE UPPER(CAST(:PROCURA AS VARCHAR(8000))) ESCAPE '\\'";
    QTest::newRow("cities at the start")
        << 11 << 0 << "sao" << false
        << QStringList{"WHERE UPPER(nome_ci) STARTING WITH UPPER(CAST(:PROCURA AS VARCHAR(8000)))", "ORDER BY nome_ci"}
        << QVariant("sao")
                                         << QStringList{"SAO LEOPOLDO", "SAO PAULO"};
    QTest::newRow("cities anywhere") << 11 << 0 << "sao" << true
                                     << QStringList{"WHERE " + like, "ORDER BY nome_ci"} << QVariant("%sao%")
                                     << QStringList{"SAO LEOPOLDO", "SAO PAULO", "VILA SAO JOSE"};
    // Empty text adds only the ORDER BY and leaves the value null.
    QTest::newRow("empty text: order only") << 11 << 0 << "" << false << QStringList{"ORDER BY nome_ci"} << QVariant()
                                            << QStringList{"D'AVILA 100% _X", "SAO LEOPOLDO", "SAO PAULO",
                                                           "VILA SAO JOSE", "ΑΘΗΝΑ"};
    // Field 5 of code 0 is the integer cod_CL, so the condition is an equality and "25" is bound
    // as the int 25.
    QTest::newRow("customer code") << 0 << 5 << "25" << false
                                   << QStringList{"WHERE cod_CL = :PROCURA", "ORDER BY cod_CL"} << QVariant(25)
                                   << QStringList{"25"};
}

void TestMontagem::buildsConditionAndOrder()
{
    QFETCH(int, codigo);
    QFETCH(int, campo);
    QFETCH(QString, texto);
    QFETCH(bool, sub);
    QFETCH(QStringList, acrescimo);
    QFETCH(QVariant, valor);
    QFETCH(QStringList, achados);
    const TPesquisaPadrao p = PesquisaPadrao(codigo);
    const TArrFields campos = LerCampos(p.Configuracao[0]);
    const TMontagemPesquisa m = MontarPesquisa(p.Configuracao, &campos[campo], texto, sub, false);
    QCOMPARE(m.Linhas, p.Configuracao.mid(1) + acrescimo);
    QCOMPARE(m.Valor, valor);
    QCOMPARE(executar(m), achados);
}

void TestMontagem::invalidNumberAddsNothing()
{
    const TPesquisaPadrao p = PesquisaPadrao(0);
    const TArrFields campos = LerCampos(p.Configuracao[0]);
    // "2x" is not a number. The build reports NumeroInvalido and adds no lines, not even the ORDER
    // BY.
    const TMontagemPesquisa m = MontarPesquisa(p.Configuracao, &campos[5], "2x", false, false);
    QCOMPARE(m.Falha, TMontagemPesquisa::NumeroInvalido);
    QCOMPARE(m.Linhas, p.Configuracao.mid(1));
}

void TestMontagem::invalidDateAddsOnlyTheOrder()
{
    const TArrStr config{"Alterado[DTALTER_CL:TIM]=", "SELECT COD_CL, DTALTER_CL", "FROM CLIENTE"};
    const TArrFields campos = LerCampos(config[0]);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // There is no 31 February, so the result is DataInvalida. Unlike the invalid-number case, the
    // ORDER BY is still added.
    TMontagemPesquisa m = MontarPesquisa(config, &campos[0], "31/02/2024", false, false, br);
    QCOMPARE(m.Falha, TMontagemPesquisa::DataInvalida);
    QCOMPARE(m.Linhas, (QStringList{"SELECT COD_CL, DTALTER_CL", "FROM CLIENTE", "ORDER BY DTALTER_CL"}));
    // day first on this workstation: 05/03/2024 is the 5th of March
    m = MontarPesquisa(config, &campos[0], "05/03/2024", false, false, br);
    QCOMPARE(m.Falha, TMontagemPesquisa::Nenhuma);
    QCOMPARE(m.Valor.toDate(), QDate(2024, 3, 5));
    QCOMPARE(m.Linhas[2], QString("WHERE DTALTER_CL = :PROCURA"));
    // Running the statement checks that the date value binds to :PROCURA.
    executar(m);
}

void TestMontagem::everyCatalogueCodeRuns_data()
{
    QTest::addColumn<int>("codigo");
    QTest::addColumn<int>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("filiais");
    // For each catalogue code there is one row with empty text and one row per distinct field kind
    // ("1" for INT, "a" for the rest). A further row with branches 1 and 3 is added when the
    // configuration has a branch line.
    for (int codigo = 0; codigo <= UltimoCodigoPesquisa; ++codigo) {
        if (codigo == 5)
            continue;
        const TPesquisaPadrao p = PesquisaPadrao(codigo);
        const TArrFields campos = LerCampos(p.Configuracao[0]);
        QVERIFY2(!campos.isEmpty(), qPrintable(QString::number(codigo)));
        QTest::addRow("%d empty", codigo) << codigo << 0 << QString() << QString();
        QSet<QString> tipos;
        for (int i = 0; i < campos.size(); ++i) {
            if (tipos.contains(campos[i].Tipo))
                continue;
            tipos.insert(campos[i].Tipo);
            QTest::addRow("%d %s", codigo, qPrintable(campos[i].Tipo))
                << codigo << i << QString(campos[i].Tipo == "INT" ? "1" : "a") << QString();
        }
        if (p.LinhaFiliais >= 0)
            QTest::addRow("%d branches", codigo) << codigo << 0 << "1" << "1, 3";
    }
}

void TestMontagem::everyCatalogueCodeRuns()
{
    QFETCH(int, codigo);
    QFETCH(int, campo);
    QFETCH(QString, texto);
    QFETCH(QString, filiais);
    TPesquisaPadrao p = PesquisaPadrao(codigo);
    if (!filiais.isEmpty())
        p.Configuracao[p.LinhaFiliais] = p.PrefixoFiliais + filiais + ") ";
    const TArrFields campos = LerCampos(p.Configuracao[0]);
    const TMontagemPesquisa m = MontarPesquisa(p.Configuracao, &campos[campo], texto, true, false);
    QCOMPARE(m.Falha, TMontagemPesquisa::Nenhuma);
    // For codes 4 and 15, the line that carries :PROCURA must begin with AND.
    if (!texto.isEmpty() && (codigo == 4 || codigo == 15))
        QVERIFY(m.Linhas.filter(":PROCURA").value(0).startsWith("AND "));
    try {
        executar(m);
    } catch (const Exception &e) {
        // On a database error, the failure shows the whole statement and the error text.
        QFAIL(qPrintable(m.Linhas.join('\n') + "\n" + e.message()));
    }
}

void TestMontagem::typedTextIsData_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("achados");
    QTest::newRow("quote") << "d'avila" << QStringList{"D'AVILA 100% _X"};
    // The escape makes % and _ match only themselves, so each finds just the row that contains
    // them.
    QTest::newRow("percent matches itself") << "100%" << QStringList{"D'AVILA 100% _X"};
    QTest::newRow("lone percent") << "%" << QStringList{"D'AVILA 100% _X"};
    QTest::newRow("underscore matches itself") << "_" << QStringList{"D'AVILA 100% _X"};
    // Comment and statement-end text are only data: they match nothing, and the row count below
    // shows nothing was deleted.
    QTest::newRow("comment") << "--" << QStringList{};
    QTest::newRow("statement end") << "'; delete from CIDADE; --" << QStringList{};
    // 300 characters fit the VARCHAR(8000) cast and simply find nothing.
    QTest::newRow("300 characters") << QString(300, 'a') << QStringList{};
    // UPPER also folds Greek letters, so lower-case αθη finds ΑΘΗΝΑ.
    QTest::newRow("non-Latin letters") << "αθη" << QStringList{"ΑΘΗΝΑ"};
    QTest::newRow("backslash") << "\\" << QStringList{};
}

void TestMontagem::typedTextIsData()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, achados);
    const TPesquisaPadrao p = PesquisaPadrao(11);
    const TArrFields campos = LerCampos(p.Configuracao[0]);
    QCOMPARE(executar(MontarPesquisa(p.Configuracao, &campos[0], texto, true, false)), achados);
    // After every row, CIDADE still holds its 5 seeded rows.
    QCOMPARE(TestDatabase::rows(m_conexao, "select count(*) from CIDADE"), QStringList{"5"});
}

QTEST_MAIN(TestMontagem)
#include "tst_montagem.moc"
