/*
 * Qt Test cases for the session services of TSistema: amounts in words, ledger account formatting,
 * settings and parameter-table reads, user groups and branches, and saving a query's SQL to disk.
 * Most cases build a SessaoTeste from an ini text plus setup SQL, call a method through
 * s.sistema(), and compare the result or the rows read back with s.linhas. Several cases change
 * the database after a first call to see whether the value was cached (format, sigla) or is read
 * again (branches). The SalvarSQL cases read back the files written under the SQL subfolder of the
 * session folder.
 */
#include "SessaoTeste.h"
#include "platform/core/Exception.h"
#include "platform/db/SQLQuery.h"
#include "textutil/OtimizarSQL.h"

#include <QtTest>

// QTest runs the private slots in declaration order, and each slot ending in _data feeds its rows
// to the slot of the same name without that suffix.
class TestServicos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void extenso_data();
    void extenso();
    void extensoRecusaValoresForaDasTabelas_data();
    void extensoRecusaValoresForaDasTabelas();
    void formatarContaContabil_data();
    void formatarContaContabil();

    void formatoContaContabilVemDoIniEFicaGravado();
    void formatoContaContabilDaTabelaDeParametros();
    void formatoAusenteGravaErroEDeixaContasSemFormato();
    void siglaRepresentanteLidaUmaVez();
    void fornecedorSincronizadoSoComSigla();
    void qtdeNumerosGrade_data();
    void qtdeNumerosGrade();
    void lerIni();
    void usuarioNoGrupo_data();
    void usuarioNoGrupo();
    void filiaisUsuario();
    void salvarSQLGravaOsDoisArquivosEDeixaAConsultaExecutavel();
    void salvarSQLSemParametrosNaoGravaRodape();
    void salvarSQLSemPastaNaoMexeNaConsulta();
};

void TestServicos::extenso_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("moeda");
    QTest::addColumn<QString>("simples");
    // Every text begins with a blank; in plain mode the units group (and the
    // cents, when present) always leaves its blank at the end.
    QTest::newRow("1") << 1.00 << " Um Real" << " Um ";
    QTest::newRow("21") << 21.00 << " Vinte e Um Reais" << " Vinte e Um ";
    QTest::newRow("100") << 100.00 << " Cem Reais" << " Cem ";
    QTest::newRow("115") << 115.00 << " Cento e Quinze Reais" << " Cento e Quinze ";
    QTest::newRow("1000") << 1000.00 << " Um Mil Reais" << " Um Mil ";
    QTest::newRow("1001") << 1001.00 << " Um Mil e Um Real" << " Um Mil e Um ";
    QTest::newRow("1100") << 1100.00 << " Um Mil e Cem Reais" << " Um Mil e Cem ";
    QTest::newRow("1250") << 1250.00 << " Um Mil Duzentos e Cinquenta Reais" << " Um Mil Duzentos e Cinquenta ";
    // At an exact number of millions, 'de' comes before the currency word; when a lower group
    // follows, as at 2300000, 'e' joins the groups and the 'de' is gone.
    QTest::newRow("1000000") << 1000000.00 << " Um Milhão de Reais" << " Um Milhão de ";
    QTest::newRow("1234567.89")
        << 1234567.89
        << " Um Milhão Duzentos e Trinta e Quatro Mil Quinhentos e Sessenta e Sete Reais e Oitenta e Nove Centavos"
        << " Um Milhão Duzentos e Trinta e Quatro Mil Quinhentos e Sessenta e Sete  e Oitenta e Nove ";
    // Below one real the integer part has no words, so the text starts at ' de'; in plain mode the
    // empty currency word leaves a double blank before ' e' and the cents.
    QTest::newRow("0.50") << 0.50 << " de Reais e Cinquenta Centavos" << " de  e Cinquenta ";
    QTest::newRow("0") << 0.0 << " de Reais" << " de ";
    QTest::newRow("0.01") << 0.01 << " de Reais e Um Centavo" << " de  e Um ";
    QTest::newRow("2000000") << 2000000.0 << " Dois Milhões de Reais" << " Dois Milhões de ";
    QTest::newRow("2300000") << 2300000.0 << " Dois Milhões e Trezentos Mil Reais" << " Dois Milhões e Trezentos Mil ";
    QTest::newRow("1013.10") << 1013.10 << " Um Mil e Treze Reais e Dez Centavos" << " Um Mil e Treze  e Dez ";
    QTest::newRow("quatrilhao") << 1e15 << " Um Quatrilhão de Reais" << " Um Quatrilhão de ";
    // 2.999 rounds to 3.00, so the cents carry into the units and no Centavos part is left.
    QTest::newRow("cents rounded") << 2.999 << " Três Reais" << " Três ";
}

void TestServicos::extenso()
{
    QFETCH(double, valor);
    QFETCH(QString, moeda);
    QFETCH(QString, simples);
    // An empty type string asks for the plain form, which has neither Reais nor Centavos.
    QCOMPARE(TSistema::Extenso(QStringLiteral("M"), valor), moeda);
    QCOMPARE(TSistema::Extenso(QString(), valor), simples);
    // only a capital M asks for money
    QCOMPARE(TSistema::Extenso(QStringLiteral("m"), valor), simples);
}

void TestServicos::extensoRecusaValoresForaDasTabelas_data()
{
    QTest::addColumn<double>("valor");
    // Negative values and values of 10^18 and above must raise EConvertError in both modes; the
    // quatrilhao row above shows that 1e15 is still inside the tables.
    QTest::newRow("negative") << -5.0;
    QTest::newRow("negative cents") << -0.5;
    QTest::newRow("10^18") << 1e18;
    QTest::newRow("above 10^18") << 3e19;
}

void TestServicos::extensoRecusaValoresForaDasTabelas()
{
    QFETCH(double, valor);
    QVERIFY_THROWS_EXCEPTION(EConvertError, TSistema::Extenso(QStringLiteral("M"), valor));
    QVERIFY_THROWS_EXCEPTION(EConvertError, TSistema::Extenso(QString(), valor));
}

void TestServicos::formatarContaContabil_data()
{
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("conta");
    QTest::addColumn<QString>("esperado");
    // The mask is read as two-digit widths: 010202 means segments of 1, 2 and 2 characters, so
    // 12345 splits as 1, 23 and 45, joined by dots.
    QTest::newRow("full code") << "010202" << "12345" << "1.23.45";
    // A short code stops at the last segment it reaches: 123 gives 1.23, and 1234 cuts the third
    // segment to a single digit.
    QTest::newRow("short code") << "010202" << "123" << "1.23";
    QTest::newRow("last segment cut") << "010202" << "1234" << "1.23.4";
    // Characters beyond the total width of the mask are dropped: 0102 covers 3 characters, so
    // 123456 keeps only 123.
    QTest::newRow("code beyond the mask") << "0102" << "123456" << "1.23";
    QTest::newRow("wide segments") << "0305" << "12345678" << "123.45678";
    // A code that is not all digits comes back unchanged, and so does any code under the mask
    // ERRO, a mask holding a 00 pair, or an empty mask.
    QTest::newRow("not only digits") << "010202" << "1.2345" << "1.2345";
    QTest::newRow("letters") << "010202" << "12A45" << "12A45";
    QTest::newRow("mask ERRO") << "ERRO" << "12345" << "12345";
    QTest::newRow("zero pair") << "0100" << "12345" << "12345";
    QTest::newRow("empty mask") << "" << "12345" << "12345";
    QTest::newRow("empty code") << "010202" << "" << "";
}

void TestServicos::formatarContaContabil()
{
    QFETCH(QString, mascara);
    QFETCH(QString, conta);
    QFETCH(QString, esperado);
    QCOMPARE(TSistema::FormatarContaContabil(conta, mascara), esperado);
}

// Reads the stored ledger format so the tests can see what the session wrote into the parameter
// table.
static const QString SelectFormato =
    QStringLiteral("select VALOR_PA from PARAM where GRUPO_PA='CONTA_CONTABIL' and PARAM_PA='FORMATO'");

void TestServicos::formatoContaContabilVemDoIniEFicaGravado()
{
    // With no PARAM row, the format is taken from the ini section and written into PARAM.
    SessaoTeste s(SessaoTeste::iniPadrao() + "[CODIGO DE CLASSIFICACAO]\nFormato=010202\n");
    QCOMPARE(s.sistema()->FormatarContaContabil(QStringLiteral("12345")), QStringLiteral("1.23.45"));
    QCOMPARE(s.linhas(SelectFormato), QStringList{"010202"});

    // cached: a later change of the table is not seen in this run
    TestDatabase::exec(s.banco, {"update PARAM set VALOR_PA='0302' where GRUPO_PA='CONTA_CONTABIL'"});
    QCOMPARE(s.sistema()->FormatoContaContabil(), QStringLiteral("010202"));
}

void TestServicos::formatoContaContabilDaTabelaDeParametros()
{
    // A PARAM row takes precedence over the ini: 0302 gives segments of 3 and 2, so 12345 becomes
    // 123.45, and the row keeps its value.
    SessaoTeste s(SessaoTeste::iniPadrao() + "[CODIGO DE CLASSIFICACAO]\nFormato=010202\n",
                  {"insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('CONTA_CONTABIL', 'FORMATO', '0302')"});
    QCOMPARE(s.sistema()->FormatarContaContabil(QStringLiteral("12345")), QStringLiteral("123.45"));
    QCOMPARE(s.linhas(SelectFormato), QStringList{"0302"});
}

void TestServicos::formatoAusenteGravaErroEDeixaContasSemFormato()
{
    // With neither an ini entry nor a PARAM row, ERRO is recorded in PARAM and codes pass through
    // unformatted.
    SessaoTeste s;
    QCOMPARE(s.sistema()->FormatarContaContabil(QStringLiteral("12345")), QStringLiteral("12345"));
    QCOMPARE(s.linhas(SelectFormato), QStringList{"ERRO"});
}

void TestServicos::siglaRepresentanteLidaUmaVez()
{
    {
        SessaoTeste s;
        // SiglaRep holds the marker 'vazio' until SiglaRepresentante reads CONFIG; an empty column
        // then replaces the marker with an empty string.
        QCOMPARE(s.sistema()->SiglaRep, QStringLiteral("vazio"));
        QCOMPARE(s.sistema()->SiglaRepresentante(), QString());
        QCOMPARE(s.sistema()->SiglaRep, QString());
    }
    SessaoTeste s(SessaoTeste::iniPadrao(), {"update CONFIG set SIGLAREP='ZX'"});
    // Once read, the sigla is kept for the session, so the later CONFIG update does not change the
    // answer.
    QCOMPARE(s.sistema()->SiglaRepresentante(), QStringLiteral("ZX"));
    TestDatabase::exec(s.banco, {"update CONFIG set SIGLAREP='OUTRA'"});
    QCOMPARE(s.sistema()->SiglaRepresentante(), QStringLiteral("ZX"));
}

void TestServicos::fornecedorSincronizadoSoComSigla()
{
    {
        // A supplier listed in SINC_FORNECEDORES counts as synchronized only when the
        // representative's sigla is set.
        SessaoTeste s(SessaoTeste::iniPadrao(), {"insert into SINC_FORNECEDORES (FORNECEDOR_SF) values (42)"});
        QVERIFY(!s.sistema()->FornecedorSincronizado(42));
    }
    SessaoTeste s(SessaoTeste::iniPadrao(), {"insert into SINC_FORNECEDORES (FORNECEDOR_SF) values (42)",
                                             "update CONFIG set SIGLAREP='ZX'"});
    QVERIFY(s.sistema()->FornecedorSincronizado(42));
    // Even with the sigla set, a code missing from the table, such as 43, is not synchronized.
    QVERIFY(!s.sistema()->FornecedorSincronizado(43));
}

void TestServicos::qtdeNumerosGrade_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<int>("esperado");
    // A missing, zero or non-numeric value falls back to 15, while blanks around a number such as
    // 12 are accepted.
    QTest::newRow("no parameter") << QStringList{} << 15;
    const QString insert = QStringLiteral(
        "insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('PRODUTO', 'QTDE_NUMEROS_GRADE', '%1')");
    QTest::newRow("twelve") << QStringList{insert.arg(QStringLiteral(" 12 "))} << 12;
    QTest::newRow("zero") << QStringList{insert.arg(QStringLiteral("0"))} << 15;
    QTest::newRow("not a number") << QStringList{insert.arg(QStringLiteral("doze"))} << 15;
}

void TestServicos::qtdeNumerosGrade()
{
    QFETCH(QStringList, sql);
    QFETCH(int, esperado);
    SessaoTeste s(SessaoTeste::iniPadrao(), sql);
    QCOMPARE(s.sistema()->QtdeNumerosGrade(), esperado);
}

void TestServicos::lerIni()
{
    SessaoTeste s(SessaoTeste::iniPadrao() + "[Outra Secao]\nChave=valor lido\n");
    // Section and key names match regardless of case, and a missing key yields the text ERRO
    // rather than an empty string.
    QCOMPARE(s.sistema()->LerIni(QStringLiteral("outra secao"), QStringLiteral("CHAVE")), QStringLiteral("valor lido"));
    QCOMPARE(s.sistema()->LerIni(QStringLiteral("Outra Secao"), QStringLiteral("Falta")), QStringLiteral("ERRO"));
}

void TestServicos::usuarioNoGrupo_data()
{
    QTest::addColumn<QString>("gruposUsuario");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<bool>("esperado");
    // the list is in ascending text order: "1" < "20" < "3"
    QTest::newRow("first") << "1-20-3" << "ADMIN" << true;
    QTest::newRow("middle") << "1-20-3" << "EXPEDICAO" << true;
    QTest::newRow("last") << "1-20-3" << "VENDAS" << true;
    QTest::newRow("group not held") << "1-20-3" << "FINANCEIRO" << false;
    QTest::newRow("unknown description") << "1-20-3" << "NAO EXISTE" << false;
    QTest::newRow("no groups (no login)") << "" << "ADMIN" << false;
}

void TestServicos::usuarioNoGrupo()
{
    QFETCH(QString, gruposUsuario);
    QFETCH(QString, grupo);
    QFETCH(bool, esperado);
    // Group codes are 1, 3, 20 and 5; the user holds 1, 20 and 3, so each held code must be found
    // wherever it sits in the list, while FINANCEIRO with code 5 must not.
    SessaoTeste s(SessaoTeste::iniPadrao(),
                  {"insert into GRUPOS (CODIGO_GR, DESC_GR) values (1, 'ADMIN')",
                   "insert into GRUPOS (CODIGO_GR, DESC_GR) values (3, 'VENDAS')",
                   "insert into GRUPOS (CODIGO_GR, DESC_GR) values (20, 'EXPEDICAO')",
                   "insert into GRUPOS (CODIGO_GR, DESC_GR) values (5, 'FINANCEIRO')"});
    s.sistema()->GruposUsuario = gruposUsuario;
    QCOMPARE(s.sistema()->UsuarioNoGrupo(grupo), esperado);
    // The group query of the access module must be closed again after UsuarioNoGrupo returns.
    QVERIFY(!s.acesso()->sqlCodGrupoUsuario->Active());
}

void TestServicos::filiaisUsuario()
{
    SessaoTeste s(SessaoTeste::iniPadrao(), {"insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('BIA', 1)",
                                             "insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('ANA', 3)",
                                             "insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('ANA', 7)"});
    // this program has no login: the empty user has no branches
    QCOMPARE(s.sistema()->FiliaisUsuario(), QStringList());
    s.sistema()->Usuario = QStringLiteral("ANA");
    QStringList filiais = s.sistema()->FiliaisUsuario();
    // Branch codes come back as text; sorting keeps the check independent of row order.
    filiais.sort();
    QCOMPARE(filiais, (QStringList{"3", "7"}));

    // reopened on every call: a new permission is seen at once
    TestDatabase::exec(s.banco, {"insert into FILIAL_USUARIOS (USUARIO_FU, FILIAL_FU) values ('ANA', 9)"});
    QCOMPARE(s.sistema()->FiliaisUsuario().size(), 3);
}

// Reads a text file into lines and drops the empty string that split leaves after a trailing
// newline; a file that cannot be opened yields one marker line holding its path, so the caller's
// comparison fails and shows which file is missing.
static QStringList lerLinhas(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("<missing %1>").arg(arquivo)};
    QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// SalvarSQL writes the query text as given to <name>.sql, replaces q.SQL with the OtimizarSQL
// version, and writes that version plus a footer listing the parameter values to
// <name>_Otimizado.sql.
void TestServicos::salvarSQLGravaOsDoisArquivosEDeixaAConsultaExecutavel()
{
    SessaoTeste s(SessaoTeste::iniPadrao(),
                  {"insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS) values (1, '100', '1', 42)",
                   "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS) values (2, '200', '1', 42)",
                   "insert into FORNECEDOR (CODIGO, NOME) values (42, 'Couros SA')"});
    TSQLQuery q;
    // The object name becomes the base of both file names.
    q.setObjectName(QStringLiteral("sqlNotas"));
    q.SQLConnection = s.sistema()->ConexaoDB;
    const QStringList original = {QStringLiteral("select N.DOCTO_NS from NOTASAI N left join FORNECEDOR F on F.CODIGO = "
                                                 "N.CODIGO_NS where N.FILIAL_NS = :FILIAL and N.SERIE_NS = :SERIE"),
                                  QStringLiteral("order by N.DOCTO_NS")};
    q.SQL = original;
    q.ParamByName(QStringLiteral("FILIAL")).setAsInteger(2);
    q.ParamByName(QStringLiteral("SERIE")).setAsString(QStringLiteral("1"));

    s.sistema()->SalvarSQL(&q);

    const QString pasta = s.folder.filePath(QStringLiteral("SQL"));
    QCOMPARE(lerLinhas(pasta + QStringLiteral("/sqlNotas.sql")), original);
    // the unused join went away; the parameters kept their values
    QVERIFY(!q.SQL.join(QLatin1Char(' ')).contains(QLatin1String("left join"), Qt::CaseInsensitive));
    // Any CRLF in the OtimizarSQL output is turned into LF, so it can be compared with the query
    // lines joined by LF.
    QCOMPARE(q.SQL.join(QLatin1Char('\n')), OtimizarSQL(original.join(QLatin1Char('\n'))).replace("\r\n", "\n"));
    // The footer is two empty lines, a header line and one name: value line per parameter, in the
    // order the parameters were set.
    const QStringList esperado = q.SQL + QStringList{QString(), QString(), QStringLiteral("--Parametros usados na consulta: "),
                                                     QStringLiteral("--FILIAL: 2"), QStringLiteral("--SERIE: 1")};
    QCOMPARE(lerLinhas(pasta + QStringLiteral("/sqlNotas_Otimizado.sql")), esperado);

    // Only the row with FILIAL_NS 2 matches, so the rewritten query must still carry both
    // parameter values and return document 200.
    q.Open();
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.FieldByName(QStringLiteral("DOCTO_NS")).AsString(), QStringLiteral("200"));
}

void TestServicos::salvarSQLSemParametrosNaoGravaRodape()
{
    SessaoTeste s;
    TSQLQuery q;
    q.setObjectName(QStringLiteral("sqlConfig"));
    q.SQLConnection = s.sistema()->ConexaoDB;
    q.SQL = QStringList{QStringLiteral("select ID_CF from CONFIG")};
    s.sistema()->SalvarSQL(&q);
    const QString pasta = s.folder.filePath(QStringLiteral("SQL"));
    // Without parameters the optimized file holds only the SQL, with no blank lines or footer.
    QCOMPARE(lerLinhas(pasta + QStringLiteral("/sqlConfig_Otimizado.sql")), QStringList{"select ID_CF from CONFIG"});
    q.Open();
    QCOMPARE(q.FieldByName(QStringLiteral("ID_CF")).AsInteger(), 1);
}

void TestServicos::salvarSQLSemPastaNaoMexeNaConsulta()
{
    // When the SQL folder cannot be created, SalvarSQL returns with q.SQL unchanged and the left
    // join kept; no connection is set because nothing is run.
    SessaoTeste s;
    // a file where the folder should be: the folder cannot be created
    QFile bloqueio(s.folder.filePath(QStringLiteral("SQL")));
    QVERIFY(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    TSQLQuery q;
    q.setObjectName(QStringLiteral("sqlNotas"));
    const QStringList original = {QStringLiteral("select N.DOCTO_NS from NOTASAI N left join FORNECEDOR F on F.CODIGO = "
                                                 "N.CODIGO_NS where N.FILIAL_NS = 1")};
    q.SQL = original;
    s.sistema()->SalvarSQL(&q);
    QCOMPARE(q.SQL, original);
    // The blocking file is still a plain file, so SalvarSQL neither removed nor replaced it.
    QVERIFY(QFileInfo(s.folder.filePath(QStringLiteral("SQL"))).isFile());
}

QTEST_MAIN(TestServicos)
#include "tst_servicos.moc"
