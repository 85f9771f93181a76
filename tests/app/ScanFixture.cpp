/*
 * Builds the scan-window test fixture. The constructor writes settings into a test folder, creates
 * the database and runs fixtureData followed by any extra statements. start() then brings up the
 * station and takes its main window. Helpers find the scan window's widgets by object name, type
 * or paste codes into edCodBar, and read the shipment rows back from the database. Tests compare
 * tones, which the station records, against the two fixed sequences declared here.
 */
#include "ScanFixture.h"

#include "TestDatabase.h"
#include "app/FExpedora.h"
#include "app/FPrincExpedora.h"
#include "session/Sistema.h"

#include <QFile>
#include <QLabel>
#include <QtTest>

// Tests compare whole recorded sequences against these with QCOMPARE, so both the order and the
// durations count.
const QVector<Tone> ScanFixture::Sucesso = {{2450, 120}, {2800, 140}};
const QVector<Tone> ScanFixture::ErroTons = {{1800, 100}, {1450, 100}, {1800, 100}, {1450, 250}};

// QCOMPARE on tone vectors calls this to print a mismatching element. QTest::toString returns a
// new string that QTest itself releases.
char *toString(const Tone &t)
{
    return QTest::toString(QStringLiteral("%1Hz/%2ms").arg(t.frequency).arg(t.milliseconds));
}

// The same settings ProgramaTeste writes: the Firebird driver, version 3, and a database file
// named expedora.fdb in the folder.
QByteArray ScanFixture::defaultSettings()
{
    return "[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n";
}

// Invoices are keyed by FILIAL, DOCTO and SERIE; shipments() lists them in that order joined by
// "-".
QStringList ScanFixture::fixtureData()
{
    return {
        "insert into FORNECEDOR (CODIGO, NOME) values (10, 'TRANSP A')",
        // invoice 1-12345-1: two items, 1500 pairs, order PC-1, a web order with a tracking number
        "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, TRANSP_NS, QTVOLUME_NS, CHAVE_NFE_NS) "
        "values (1, '12345', '1', 77, 'CLIENTE X', 10, 3, '43261212345678000190550010000123451000000010')",
        "insert into ITENSNS (FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA, QTDE_SA) values (1, '12345', '1', 1, 700)",
        "insert into ITENSNS (FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA, QTDE_SA) values (1, '12345', '1', 2, 800)",
        "insert into PEDVENDA (NUM_PV, NUMPEDCLI_PV) values (1, 'PC-1')",
        "insert into NOTASAI_PEDVEND (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP) values (1, '12345', '1', 1)",
        "insert into E_PEDIDOS (ID_PE, NUM_PEDVENDA_PE, TRACKING_NUMBER_PE) values (1, 1, 'AB123456789BR')",
        // 1-200-1 and 1-201-1: two sales orders sharing the customer order MKT-9
        "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, TRANSP_NS, QTVOLUME_NS) "
        "values (1, '200', '1', 78, 'LOJA Y', 10, 1)",
        "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, TRANSP_NS, QTVOLUME_NS) "
        "values (1, '201', '1', 78, 'LOJA Y', 10, 2)",
        "insert into ITENSNS (FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA, QTDE_SA) values (1, '200', '1', 1, 12)",
        "insert into ITENSNS (FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA, QTDE_SA) values (1, '201', '1', 1, 24)",
        "insert into PEDVENDA (NUM_PV, NUMPEDCLI_PV) values (2, 'MKT-9')",
        "insert into PEDVENDA (NUM_PV, NUMPEDCLI_PV) values (3, 'MKT-9')",
        "insert into NOTASAI_PEDVEND (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP) values (1, '200', '1', 2)",
        "insert into NOTASAI_PEDVEND (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP) values (1, '201', '1', 3)",
        // 2-300-2: no sales order, no items
        "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, QTVOLUME_NS) "
        "values (2, '300', '2', 79, 'SEM PEDIDO', 5)",
        // 1-400-1: access key of 44 characters with a hyphen; a 43-character tracking number
        "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, TRANSP_NS, QTVOLUME_NS, CHAVE_NFE_NS) "
        "values (1, '400', '1', 80, 'CHAVE COM HIFEN', 10, 2, 'CHAVE-12345678901234567890123456789012345678')",
        "insert into ITENSNS (FILIAL_SA, DOCTO_SA, SERIE_SA, ITEM_SA, QTDE_SA) values (1, '400', '1', 1, 6)",
        "insert into PEDVENDA (NUM_PV, NUMPEDCLI_PV) values (4, NULL)",
        "insert into NOTASAI_PEDVEND (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP) values (1, '400', '1', 4)",
        "insert into E_PEDIDOS (ID_PE, NUM_PEDVENDA_PE, TRACKING_NUMBER_PE) "
        "values (2, 4, 'TRK0000000000000000000000000000000000000043')",
        // 1-999-1 passes the checks but its shipment row is refused by the database
        "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, QTVOLUME_NS) "
        "values (1, '999', '1', 81, 'RECUSADA', 7)",
        "create exception E_RECUSADA 'embarque recusado pelo banco'",
        "SET TERM ^ ;\ncreate trigger T_RECUSA for NOTASAI_EMBARQUE before insert as begin "
        "if (new.DOCTO_EM = '999') then exception E_RECUSADA; end^\nSET TERM ; ^",
    };
}

// Splits only where ";" is directly followed by a newline. Only one leading block comment is
// stripped per statement, and COMMIT statements are dropped. A missing file gives an empty list.
QStringList ScanFixture::standardLayouts()
{
    QFile f(TestDatabase::sourceDir() + QStringLiteral("/resources/db/report-layouts.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList comandos;
    for (QString c : QString::fromUtf8(f.readAll()).split(QStringLiteral(";\n"))) {
        c = c.trimmed();
        if (c.startsWith(QLatin1String("/*")))
            c = c.mid(c.indexOf(QLatin1String("*/")) + 2).trimmed();
        if (!c.isEmpty() && !c.startsWith(QLatin1String("COMMIT")))
            comandos << c;
    }
    return comandos;
}

// Members are built in declaration order: folder, then the station on folder's path, then tones
// bound to the station's recorder. The settings and the database are written only afterwards, in
// the body.
ScanFixture::ScanFixture(const QByteArray &settings, const QStringList &extraData)
    : station(std::make_unique<ScanStation>(folder.path())), tones(station->tons())
{
    folder.writeSettings(settings);
    m_db = folder.createDatabase();
    // extraData runs after the fixture rows, so it can refer to them.
    TestDatabase::exec(m_db, fixtureData() + extraData);
}

ScanFixture::~ScanFixture() = default;

void ScanFixture::start()
{
    // On failure QVERIFY returns from start at once, leaving principal null.
    QVERIFY(station->iniciar());
    principal = station->principal();
}

TfrmExpedora *ScanFixture::janela() const
{
    return frmExpedora;
}

QLineEdit *ScanFixture::edit(const char *name) const
{
    // Lookup is by object name among the scan window's children, so renaming a widget on the form
    // breaks these helpers.
    return frmExpedora->findChild<QLineEdit *>(QString::fromLatin1(name));
}

QString ScanFixture::text(const char *name) const
{
    return edit(name)->text();
}

QLabel *ScanFixture::message() const
{
    return frmExpedora->findChild<QLabel *>(QStringLiteral("lbMens"));
}

void ScanFixture::scan(const QString &code)
{
    QLineEdit *e = edit("edCodBar");
    // Types each character as its own key event, then Enter, like a scanner that sends no framing.
    QTest::keyClicks(e, code);
    QTest::keyClick(e, Qt::Key_Return);
}

void ScanFixture::scanRaw(const QString &text)
{
    QLineEdit *e = edit("edCodBar");
    // The text is set in one step, so only the Enter passes through key handling.
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

QStringList ScanFixture::shipments() const
{
    // "order by 1" sorts the joined strings as text, so "1-12345-1" comes before "1-200-1".
    return TestDatabase::column(m_db, "select FILIAL_EM || '-' || DOCTO_EM || '-' || SERIE_EM from NOTASAI_EMBARQUE "
                                      "order by 1");
}
