/*
 * Drives the Expedora scan window through ScanFixture. The fixture prepares a database that extra
 * SQL or PARAM rows can be added to before start(), then opens the window and types codes into
 * edCodBar, each followed by Enter. After each scan the tests compare the message line, the tones
 * played, the displayed invoice fields, the running totals ceTotPar and ceTotVol, and the
 * shipments recorded in the database. start() must come before any scan, and tones can be cleared
 * between scans so that only the later ones are compared. initTestCase sets the Brazilian
 * Portuguese locale that the totals' text depends on.
 */
#include "ScanFixture.h"
#include "TestDatabase.h"
#include "app/FExpedora.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"

#include <QLabel>
#include <QLocale>
#include <QtTest>

// The scan window driven offscreen like a keyboard-wedge scanner: the code's
// characters, then Enter.
class TestExpedora : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void singleScan_data();
    void singleScan();
    void recordsInvoiceAndShowsIt();
    void secondScanReportsFirstShipment();
    void sharedCustomerOrder_data();
    void sharedCustomerOrder();
    void invoiceWithoutSalesOrderIsRecorded();
    void nonNumericBranchIsConversionError();
    void errorDoesNotSwallowTheNextScans();
    void refusedInsertLeavesTotals();
    void refusedCommitOfShipmentIsNotCounted();
    void enterWhileAKeyIsStillDown();
    void orderWithoutCustomerOrderNumber_data();
    void orderWithoutCustomerOrderNumber();
    void silenceFlag_data();
    void silenceFlag();
    void errorThenSuccessHidesMessage();
    void onlyTheCodeFieldTakesFocus();
};

void TestExpedora::initTestCase()
{
    // Totals are read back as text: with this locale, 1500 shows as "1.500", which the comparisons
    // below expect.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void TestExpedora::singleScan_data()
{
    QTest::addColumn<QString>("code");
    // raw sends the row through scanRaw instead of scan.
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("message");
    // The expected shipments are written as branch-invoice-series, while a scanned code is
    // invoice-series-branch, so 12345-1-1 is recorded as 1-12345-1.
    QTest::addColumn<QStringList>("recorded");

    const QString naoEncontrada = QStringLiteral("Nota Fiscal não encontrada.");
    const QStringList nada;
    // An empty code gets its own prompt instead of the not-found message.
    QTest::newRow("empty") << "" << false << "Informe o código." << nada;
    QTest::newRow("document code") << "12345-1-1" << false << "" << QStringList{"1-12345-1"};
    // Blanks are dropped and repeated hyphens collapse, leaving 12345-1-1.
    QTest::newRow("blanks and doubled hyphens") << " 12345 --1 - 1" << false << "" << QStringList{"1-12345-1"};
    // The code must have exactly three pieces; two here and four in the next row both end as not
    // found.
    QTest::newRow("two pieces") << "12345-1" << false << naoEncontrada << nada;
    QTest::newRow("four pieces") << "12345-1-1-9" << false << naoEncontrada << nada;
    QTest::newRow("unknown invoice") << "12345-2-1" << false << naoEncontrada << nada;
    // A 44-digit access key finds the same invoice as 12345-1-1.
    QTest::newRow("access key") << "43261212345678000190550010000123451000000010" << false << "" << QStringList{"1-12345-1"};
    // Lower-case letters are not upper-cased for this form, so this code is not found, while the
    // upper-case form in the next row finds 1-400-1.
    QTest::newRow("access key is not upper-cased") << "chave-12345678901234567890123456789012345678" << false
                                                   << naoEncontrada << nada;
    QTest::newRow("44 characters with a hyphen") << "CHAVE-12345678901234567890123456789012345678" << false << ""
                                                 << QStringList{"1-400-1"};
    // Tracking numbers are upper-cased before lookup, so lower-case input still finds 1-12345-1.
    QTest::newRow("tracking number upper-cased") << "ab123456789br" << false << "" << QStringList{"1-12345-1"};
    // 43 characters is not the access key's length, yet the code still finds 1-400-1.
    QTest::newRow("43-character tracking number") << "TRK0000000000000000000000000000000000000043" << false << ""
                                                  << QStringList{"1-400-1"};
    // Quotes and SQL words in the code are only text: this row and the next two end as not found,
    // with no error box.
    QTest::newRow("quote injection") << "x' or '1'='1" << false << naoEncontrada << nada;
    QTest::newRow("statement injection") << "'; delete from NOTASAI; --" << false << naoEncontrada << nada;
    QTest::newRow("keywords in pieces") << "12345' or 1=1 --1-1" << false << naoEncontrada << nada;
    // Control characters here, and non-ASCII letters in the next row, go through scanRaw and end
    // as not found.
    QTest::newRow("control characters") << QString("12345\t\x01-1-1") << true << naoEncontrada << nada;
    QTest::newRow("non-ASCII letters") << "ÇÃO-é-1" << true << naoEncontrada << nada;
    QTest::newRow("only blanks") << "     " << false << naoEncontrada << nada;
    // 50 characters exceed the field's 45-character maximum, and the code is not found.
    QTest::newRow("longer than the field") << QString(50, QLatin1Char('9')) << false << naoEncontrada << nada;
}

void TestExpedora::singleScan()
{
    QFETCH(QString, code);
    QFETCH(bool, raw);
    QFETCH(QString, message);
    QFETCH(QStringList, recorded);
    ScanFixture f;
    f.start();
    raw ? f.scanRaw(code) : f.scan(code);

    // Every outcome, error or not, is told on the message line; no MessageBox may be recorded.
    QVERIFY2(MessageBox::recorded().isEmpty(), "no error box expected");
    // An empty expected message means success: the message line is hidden and only the success
    // tones play.
    if (message.isEmpty()) {
        QVERIFY(f.message()->isHidden());
        QCOMPARE(f.tones, ScanFixture::Sucesso);
    } else {
        QVERIFY(!f.message()->isHidden());
        QCOMPARE(f.message()->text(), message);
        QCOMPARE(f.tones, ScanFixture::ErroTons);
    }
    // The code field is empty after every scan, so the next scan starts clean.
    QCOMPARE(f.text("edCodBar"), QString());
    QCOMPARE(f.shipments(), recorded);
}

void TestExpedora::recordsInvoiceAndShowsIt()
{
    ScanFixture f;
    f.start();
    f.scan("12345-1-1");
    QCOMPARE(f.text("edDocto"), QString("12345"));
    QCOMPARE(f.text("edSerie"), QString("1"));
    QCOMPARE(f.text("edFilial"), QString("1"));
    QCOMPARE(f.text("edCli"), QString("77 - CLIENTE X"));
    QCOMPARE(f.text("edTransp"), QString("10 - TRANSP A"));
    // Pairs show as "1.500" because of the locale set in initTestCase.
    QCOMPARE(f.text("edPar"), QString("1.500"));
    QCOMPARE(f.text("edVolume"), QString("3"));
    QCOMPARE(f.text("ceTotPar"), QString("1.500"));
    QCOMPARE(f.text("ceTotVol"), QString("3"));

    f.scan("1-200-1"); // not found: displays cleared, totals kept
    QCOMPARE(f.text("edDocto"), QString());
    // 200-1-1 adds 12 pairs and 1 volume, so the totals go from 1.500 to 1.512 and from 3 to 4.
    f.scan("200-1-1");
    QCOMPARE(f.text("ceTotPar"), QString("1.512"));
    QCOMPARE(f.text("ceTotVol"), QString("4"));
    QCOMPARE(f.shipments(), (QStringList{"1-12345-1", "1-200-1"}));
    // Only the dd/MM/yyyy prefix of the stored timestamp is compared with today.
    QVERIFY(TestDatabase::scalar(f.dbPath(), "select DT_EMBARQUE_EM from NOTASAI_EMBARQUE where DOCTO_EM='12345'")
                .startsWith(QDate::currentDate().toString("dd/MM/yyyy")));
    // the user is empty text, not null: this program has no login
    QCOMPARE(TestDatabase::scalar(f.dbPath(), "select coalesce(USUARIO_EM, 'null') || '|' from NOTASAI_EMBARQUE "
                                              "where DOCTO_EM='12345'"),
             QString("|"));
}

void TestExpedora::secondScanReportsFirstShipment()
{
    ScanFixture f;
    // An earlier shipment of 1-12345-1 by MARIA is inserted before start(), so scanning its
    // tracking number finds it already shipped.
    TestDatabase::exec(f.dbPath(), {"insert into NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, USUARIO_EM) "
                                    "values (1, '12345', '1', '2026-03-04 05:06:07', 'MARIA')"});
    f.start();
    f.scan("ab123456789br");
    // The refusal gives the stored timestamp as dd/MM/yyyy hh:mm:ss and the stored user.
    QCOMPARE(f.message()->text(),
             QString("Nota Fiscal 1-12345-1 já EMBARCADA na data 04/03/2026 05:06:07 por MARIA"));
    QCOMPARE(f.tones, ScanFixture::ErroTons);
    QCOMPARE(f.text("ceTotVol"), QString("0"));

    // Cleared so that only the two scans of 200-1-1 are compared: the first succeeds and the
    // second is refused as a repeat.
    f.tones.clear();
    f.scan("200-1-1");
    f.scan("200-1-1");
    QVERIFY(f.message()->text().startsWith("Nota Fiscal 1-200-1 já EMBARCADA na data "));
    // This window stores an empty user, so the message ends with " por " and nothing after it.
    QVERIFY(f.message()->text().endsWith(" por "));
    QCOMPARE(f.tones, ScanFixture::Sucesso + ScanFixture::ErroTons);
    QCOMPARE(f.shipments(), (QStringList{"1-12345-1", "1-200-1"}));
}

void TestExpedora::sharedCustomerOrder_data()
{
    QTest::addColumn<QString>("validate");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("validation on") << "S" << false;
    QTest::newRow("validation off") << "N" << true;
    // Only an exact upper-case S turns the customer-order check on; lower-case s behaves like N.
    QTest::newRow("lower-case s is off") << "s" << true;
}

void TestExpedora::sharedCustomerOrder()
{
    QFETCH(QString, validate);
    QFETCH(bool, recorded);
    // 1-200-1 is already shipped, and the expected message shows that 1-201-1 shares the customer
    // order MKT-9 with it.
    ScanFixture f(ScanFixture::defaultSettings(),
                  {"insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('EXPEDORA', 'VALIDAR_NUMERO_PEDIDO_CLIENTE', '"
                       + validate + "')",
                   "insert into NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, USUARIO_EM) "
                   "values (1, '200', '1', '2026-01-02 10:11:12', 'JOAO')"});
    f.start();
    f.scan("201-1-1");
    if (recorded) {
        // With the check off, the message is set but hidden and cut to minutes. The error tones
        // still play before the success tones, and the scan is recorded.
        QVERIFY(f.message()->isHidden());
        QCOMPARE(f.message()->text(), QString("Pedido MKT-9 já EMBARCADO na N.F 1-200-1 em 02/01/2026 10:11"));
        QCOMPARE(f.tones, ScanFixture::ErroTons + ScanFixture::Sucesso);
        QCOMPARE(f.shipments(), (QStringList{"1-200-1", "1-201-1"}));
        QCOMPARE(f.text("ceTotVol"), QString("2"));
    } else {
        QVERIFY(!f.message()->isHidden());
        QCOMPARE(f.message()->text(), QString("Pedido MKT-9 já EMBARCADO na N.F 1-200-1 em 02/01/2026 10:11:12"));
        // A refused scan here plays two error tone sequences, records nothing and clears the
        // displayed invoice.
        QCOMPARE(f.tones, ScanFixture::ErroTons + ScanFixture::ErroTons);
        QCOMPARE(f.shipments(), QStringList{"1-200-1"});
        QCOMPARE(f.text("ceTotVol"), QString("0"));
        QCOMPARE(f.text("edDocto"), QString());
    }
}

void TestExpedora::invoiceWithoutSalesOrderIsRecorded()
{
    ScanFixture f;
    f.start();
    f.scan("300-2-2");
    QCOMPARE(f.shipments(), QStringList{"2-300-2"});
    // With no sales order linked, the carrier shows as " - ", pairs as 0, and the invoice is still
    // recorded with its 5 volumes.
    QCOMPARE(f.text("edTransp"), QString(" - "));
    QCOMPARE(f.text("edPar"), QString("0"));
    QCOMPARE(f.text("ceTotVol"), QString("5"));
}

// An error raised while a scan is processed is told like a refusal, on the
// message line and by ear; no box takes the scanner's next keys.
void TestExpedora::nonNumericBranchIsConversionError()
{
    ScanFixture f;
    f.start();
    // The branch piece X cannot be converted to a number, and the error text quotes 'X'.
    f.scan("12345-1-X");
    QVERIFY2(MessageBox::recorded().isEmpty(), "no box during a scan");
    QVERIFY(!f.message()->isHidden());
    QVERIFY2(f.message()->text().contains("'X'"), qPrintable(f.message()->text()));
    QCOMPARE(f.tones, ScanFixture::ErroTons);
    QCOMPARE(f.text("edCodBar"), QString());
    // Focus goes back to the code field, so the scanner's next characters land there.
    QCOMPARE(f.janela()->focusWidget(), static_cast<QWidget *>(f.edit("edCodBar")));
    QCOMPARE(f.text("ceTotVol"), QString("0"));
    QVERIFY(f.shipments().isEmpty());
}

void TestExpedora::refusedCommitOfShipmentIsNotCounted()
{
    // commitFailureSql is added to the setup so that refuseCommits can later make commits fail.
    ScanFixture f(ScanFixture::defaultSettings(), TestDatabase::commitFailureSql());
    f.start();
    f.scan("12345-1-1");
    // The first, successful scan's tones are cleared, so only the refused scan is checked below.
    f.tones.clear();
    // Commits fail only until the reset below, which comes before shipments() reads the database.
    TestDatabase::refuseCommits(Sistema()->ConexaoDB, true);
    f.scan("200-1-1");
    // the operator is told on the message line, like any other scan error
    QVERIFY(f.message()->text().contains("commit recusado"));
    QCOMPARE(f.text("ceTotVol"), QString("3"));
    QCOMPARE(f.text("ceTotPar"), QString("1.500"));
    // No success tone plays, and the totals keep the first scan's 3 volumes and 1.500 pairs.
    QVERIFY(!f.tones.contains(ScanFixture::Sucesso.first()));
    TestDatabase::refuseCommits(Sistema()->ConexaoDB, false);
    QCOMPARE(f.shipments(), QStringList{"1-12345-1"});
}

void TestExpedora::errorDoesNotSwallowTheNextScans()
{
    // 1002 has no order. 1003 is reached through order 10, whose tracking number BR123456789XY is
    // scanned below in lower case.
    ScanFixture f(ScanFixture::defaultSettings(),
                  {"insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, QTVOLUME_NS) "
                   "values (1, '1002', '1', 90, 'CLIENTE Z', 4)",
                   "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, QTVOLUME_NS) "
                   "values (1, '1003', '1', 91, 'CLIENTE W', 6)",
                   "insert into PEDVENDA (NUM_PV, NUMPEDCLI_PV) values (10, 'W-1')",
                   "insert into NOTASAI_PEDVEND (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP) values (1, '1003', '1', 10)",
                   "insert into E_PEDIDOS (ID_PE, NUM_PEDVENDA_PE, TRACKING_NUMBER_PE) values (10, 10, 'BR123456789XY')"});
    f.start();
    // The failing scan comes first, and the next two are still recorded: 4 + 6 = 10 volumes.
    f.scan("12-1-X");
    f.scan("1002-1-1");
    QCOMPARE(f.text("edDocto"), QString("1002"));
    f.scan("br123456789xy");
    QCOMPARE(f.text("edDocto"), QString("1003"));
    QVERIFY(MessageBox::recorded().isEmpty());
    QCOMPARE(f.tones, ScanFixture::ErroTons + ScanFixture::Sucesso + ScanFixture::Sucesso);
    QCOMPARE(f.shipments(), (QStringList{"1-1002-1", "1-1003-1"}));
    QCOMPARE(f.text("ceTotVol"), QString("10"));
    // A success after an error hides the message line again.
    QVERIFY(f.message()->isHidden());
}

// A database error during the insert (a trigger refuses 1-999-1): the
// database's text on the message line, totals as they were, and the next
// scan is recorded.
void TestExpedora::refusedInsertLeavesTotals()
{
    ScanFixture f;
    f.start();
    f.scan("12345-1-1");
    // Cleared so that only the refused scan's tones are compared.
    f.tones.clear();
    f.scan("999-1-1");
    QVERIFY(MessageBox::recorded().isEmpty());
    QVERIFY(!f.message()->isHidden());
    QVERIFY2(f.message()->text().contains("embarque recusado pelo banco"), qPrintable(f.message()->text()));
    QCOMPARE(f.text("ceTotVol"), QString("3"));
    QCOMPARE(f.text("ceTotPar"), QString("1.500"));
    QCOMPARE(f.tones, ScanFixture::ErroTons);
    QCOMPARE(f.text("edCodBar"), QString());
    QCOMPARE(f.janela()->focusWidget(), static_cast<QWidget *>(f.edit("edCodBar")));
    QCOMPARE(f.shipments(), QStringList{"1-12345-1"});

    f.tones.clear();
    // The scan right after the refusal is recorded normally: 3 + 1 = 4 volumes.
    f.scan("200-1-1");
    QVERIFY(f.message()->isHidden());
    QCOMPARE(f.tones, ScanFixture::Sucesso);
    QCOMPARE(f.text("ceTotVol"), QString("4"));
    QCOMPARE(f.shipments(), (QStringList{"1-12345-1", "1-200-1"}));
}

// Rolled keys: the Enter arrives while the code's last key is still down.
void TestExpedora::enterWhileAKeyIsStillDown()
{
    ScanFixture f;
    f.start();
    QLineEdit *e = f.edit("edCodBar");
    // keyClicks presses and releases each key. The last digit and Enter are then sent as
    // overlapping press and release events.
    QTest::keyClicks(e, "12345-1-");
    QTest::keyPress(e, Qt::Key_1);
    QTest::keyPress(e, Qt::Key_Return);
    QTest::keyRelease(e, Qt::Key_1);
    QTest::keyRelease(e, Qt::Key_Return);
    // The code read on Enter still holds the last 1, giving 1-12345-1.
    QCOMPARE(f.shipments(), QStringList{"1-12345-1"});
    QCOMPARE(f.tones, ScanFixture::Sucesso);
    QCOMPARE(f.text("edCodBar"), QString());
}

// An order without a customer order number has nothing to compare with: other
// orders without one, shipped or not, do not refuse its invoice.
void TestExpedora::orderWithoutCustomerOrderNumber_data()
{
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("shipped");
    // Each row gives the customer order numbers of the scanned order and the shipped order: null,
    // empty or only blanks.
    QTest::newRow("null beside a blank") << "NULL" << "''";
    QTest::newRow("empty beside an empty") << "''" << "''";
    QTest::newRow("blanks beside blanks") << "'   '" << "'   '";
    QTest::newRow("null beside a null") << "NULL" << "NULL";
}

void TestExpedora::orderWithoutCustomerOrderNumber()
{
    QFETCH(QString, scanned);
    QFETCH(QString, shipped);
    // Validation is on, and 1-500-1 (order 20) is already shipped. 1-501-1 belongs to order 21, so
    // the two orders' customer numbers are what the check would compare.
    ScanFixture f(ScanFixture::defaultSettings(),
                  {"insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('EXPEDORA', 'VALIDAR_NUMERO_PEDIDO_CLIENTE', 'S')",
                   "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, QTVOLUME_NS) "
                   "values (1, '500', '1', 82, 'OUTRO', 1)",
                   "insert into NOTASAI (FILIAL_NS, DOCTO_NS, SERIE_NS, CODIGO_NS, NOME_NS, QTVOLUME_NS) "
                   "values (1, '501', '1', 83, 'ESTE', 2)",
                   "insert into PEDVENDA (NUM_PV, NUMPEDCLI_PV) values (20, " + shipped + ")",
                   "insert into PEDVENDA (NUM_PV, NUMPEDCLI_PV) values (21, " + scanned + ")",
                   "insert into NOTASAI_PEDVEND (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP) values (1, '500', '1', 20)",
                   "insert into NOTASAI_PEDVEND (FILIAL_NP, NUMNOTA_NP, SERIENOTA_NP, NUMPED_NP) values (1, '501', '1', 21)",
                   "insert into NOTASAI_EMBARQUE (FILIAL_EM, DOCTO_EM, SERIE_EM, DT_EMBARQUE_EM, USUARIO_EM) "
                   "values (1, '500', '1', '2026-01-02 10:11:12', 'JOAO')"});
    f.start();
    f.scan("501-1-1");
    // If the check fails, its output shows which refusal was raised.
    QVERIFY2(f.message()->isHidden(), qPrintable(f.message()->text()));
    QCOMPARE(f.tones, ScanFixture::Sucesso);
    QCOMPARE(f.shipments(), (QStringList{"1-500-1", "1-501-1"}));
}

void TestExpedora::silenceFlag_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("silent");
    // Only an exact upper-case S silences the tones.
    QTest::newRow("S") << "S" << true;
    QTest::newRow("s") << "s" << false;
    QTest::newRow("N") << "N" << false;
}

void TestExpedora::silenceFlag()
{
    QFETCH(QString, value);
    QFETCH(bool, silent);
    ScanFixture f(ScanFixture::defaultSettings(),
                  {"insert into PARAM (GRUPO_PA, PARAM_PA, VALOR_PA) values ('EXPEDORA', 'DESABILITAR_SOM_MENSAGEM', '"
                   + value + "')"});
    f.start();
    // An empty scan and a good one: with the flag on neither plays a tone, otherwise tones are
    // expected.
    f.scan("");
    f.scan("12345-1-1");
    QCOMPARE(f.tones.isEmpty(), silent);
    QCOMPARE(f.shipments(), QStringList{"1-12345-1"});
}

void TestExpedora::errorThenSuccessHidesMessage()
{
    ScanFixture f;
    f.start();
    // "nada" is not found, so the message line is shown.
    f.scan("nada");
    QVERIFY(!f.message()->isHidden());
    f.scan("12345-1-1");
    QVERIFY(f.message()->isHidden());
    QCOMPARE(f.text("edDocto"), QString("12345"));
}

void TestExpedora::onlyTheCodeFieldTakesFocus()
{
    ScanFixture f;
    f.start();
    int focusable = 0;
    // Counts the enabled line edits that can take focus. Only edCodBar may, so scanner input
    // cannot land in another field.
    for (QWidget *w : f.janela()->findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && w->isEnabled() && qobject_cast<QLineEdit *>(w))
            ++focusable;
    QCOMPARE(focusable, 1);
    // QLineEdit cuts typed input at this 45-character maximum.
    QCOMPARE(f.edit("edCodBar")->maxLength(), 45);
    QCOMPARE(f.janela()->windowTitle(), QString("Atualização de Embarque de Notas Fiscais"));
    QCOMPARE(f.janela()->CaminhoTela, QString("Expedora.exe"));
}

QTEST_MAIN(TestExpedora)
#include "tst_expedora.moc"
