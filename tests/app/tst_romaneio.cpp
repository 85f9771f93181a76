/*
 * Drives the shipment report end to end on the scan window, after scanning invoices through a
 * ScanFixture. A RespostasModais is given one handler per dialog, in the order the dialogs appear:
 * the date box, the report selector, the preview, and the selector shown again after the preview,
 * which is cancelled. Its vistos list records each dialog seen. The report reaches the test as
 * text: the first test exports the preview to PDF, and the others use textoDoPreview to export
 * plain text. The tests then check that text for groups, totals and their order.
 */
#include "ScanFixture.h"
#include "TestDatabase.h"
#include "app/FExpedora.h"
#include "components/TVXButton.h"
#include "platform/ui/MessageBox.h"
#include "reports/FDataRomaneio.h"
#include "session/Sistema.h"
#include "reports/FFastRepSelec.h"
#include "reports/engine/Exports.h"
#include "reports/engine/ui/FileChooser.h"
#include "reports/engine/ui/ReportPreviewWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "RespostasModais.h"

namespace {

void escolher(QWidget *w, const QString &descricao)
{
    // A failed QVERIFY returns only from this helper; the calling test goes on and fails later.
    auto *m = qobject_cast<TfrmFastRepSelec *>(w);
    QVERIFY(m);
    QAbstractItemModel *modelo = m->dbgRepForm->model();
    // Picks the row whose description, in column 1, equals descricao. If two rows match, the last
    // one stays selected; if none does, the current row is left as it was and Visualizar is still
    // clicked.
    for (int i = 0; i < modelo->rowCount(); ++i)
        if (modelo->index(i, 1).data().toString() == descricao)
            m->dbgRepForm->setCurrentIndex(modelo->index(i, 0));
    m->btVisualizar->click();
}

// The preview's report as plain text, read from a file in the given folder;
// the preview closes afterwards.
QString textoDoPreview(QWidget *w, const QString &pasta)
{
    const QString arquivo = pasta + QStringLiteral("/preview.txt");
    auto *janela = qobject_cast<rpt::ReportPreviewWindow *>(w);
    // the report is prepared and exported while the window stays served
    const auto pronta = [janela] { return !janela->isBusy(); };
    // This waits twice: first for the report to be prepared, then for the export to finish before
    // the file is read. If either wait times out, the result is an empty string and the window is
    // not closed.
    if (!QTest::qWaitFor(pronta, 60000))
        return QString();
    // Set before exportTo, so the export writes to arquivo rather than to a chosen name.
    rpt::FileChooser::setNextFileName(arquivo);
    janela->exportTo(rpt::ExportFormat::Text);
    if (!QTest::qWaitFor(pronta, 60000))
        return QString();
    QString texto;
    QFile t(arquivo);
    if (t.open(QIODevice::ReadOnly))
        texto = QString::fromUtf8(t.readAll());
    w->close();
    return texto;
}

} // namespace

class TestRomaneio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scansAppearGroupedByCarrier();
    void supportMenuOpensTheManagerForTheDay();
    void perUserLayoutGroupsByUser();
};

void TestRomaneio::scansAppearGroupedByCarrier()
{
    // Default settings and the standard report layouts, so the selector offers both shipment
    // layouts.
    ScanFixture f({ScanFixture::defaultSettings()}, ScanFixture::standardLayouts());
    f.start();
    f.scan("12345-1-1");
    f.scan("200-1-1");
    f.scan("300-2-2");
    QCOMPARE(f.shipments().size(), 3);
    const QString pdf = f.folder.path() + QStringLiteral("/romaneio.pdf");
    QStringList descricoes;
    // The four handlers answer, in turn, the date box, the selector, the preview and the selector
    // shown again.
    RespostasModais resp({[&](QWidget *w) {
                        auto *d = qobject_cast<TfrmDataRomaneio *>(w);
                        QVERIFY(d);
                        // The date box opens on today's date.
                        QCOMPARE(d->Data(), QDate::currentDate());
                        d->btConfirmar->click();
                    },
                    [&](QWidget *w) {
                        auto *m = qobject_cast<TfrmFastRepSelec *>(w);
                        for (int i = 0; i < m->dbgRepForm->model()->rowCount(); ++i)
                            descricoes << m->dbgRepForm->model()->index(i, 1).data().toString();
                        escolher(w, QStringLiteral("Romaneio de Embarque"));
                    },
                    [&](QWidget *w) {
                        auto *janela = qobject_cast<rpt::ReportPreviewWindow *>(w);
                        // The report is prepared in the background, so the export waits until the
                        // window is no longer busy.
                        QTRY_VERIFY_WITH_TIMEOUT(!janela->isBusy(), 60000);
                        rpt::FileChooser::setNextFileName(pdf);
                        janela->exportTo(rpt::ExportFormat::Pdf);
                        QTRY_VERIFY_WITH_TIMEOUT(!janela->isBusy(), 60000);
                        w->close();
                    },
                    [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    // F9 on the barcode field starts the date, selector and preview sequence.
    QTest::keyClick(f.edit("edCodBar"), Qt::Key_F9);
    // Waits until all four dialogs have been answered before the PDF is read.
    QTRY_COMPARE(resp.vistos.size(), 4);
    // The selector lists both layouts, in this order.
    QCOMPARE(descricoes, (QStringList{"Embarques do Dia por Usuário", "Romaneio de Embarque"}));
    const QString texto = TextoDoPdf(pdf);
    QVERIFY2(texto.contains(QStringLiteral("Transportadora: SEM TRANSPORTADORA")), qPrintable(texto));
    QVERIFY(texto.contains(QStringLiteral("Transportadora: TRANSP A")));
    QVERIFY(texto.contains(QStringLiteral("CLIENTE X")));
    QVERIFY(texto.contains(QStringLiteral("Motorista:")));
    // the page header comes from the base layout, found by its configured name
    QVERIFY(texto.contains(QStringLiteral("Embarques do Dia")));
    QVERIFY(texto.contains(QStringLiteral("Página 1 de 1")));
    // one total line per carrier (volumes and pairs), then the whole day
    QRegularExpression transpA(QStringLiteral("Total da transportadora: 2 nota\\(s\\)\\s+4\\s+1.512"));
    QVERIFY2(transpA.match(texto).hasMatch(), qPrintable(texto));
    QRegularExpression semTransp(QStringLiteral("Total da transportadora: 1 nota\\(s\\)\\s+5\\s+0"));
    QVERIFY(semTransp.match(texto).hasMatch());
    // The day's total adds up the carriers: 2 + 1 = 3 invoices, 4 + 5 = 9, and 1.512 + 0 = 1.512.
    QRegularExpression geral(QStringLiteral("Total geral: 3 nota\\(s\\)\\s+9\\s+1.512"));
    QVERIFY(geral.match(texto).hasMatch());
    // carriers in order, each invoice under its own
    QVERIFY(texto.indexOf(QStringLiteral("SEM TRANSPORTADORA")) < texto.indexOf(QStringLiteral("TRANSP A")));
    // The invoice with no order appears before carrier A's heading, so it sits in the group with
    // no carrier.
    QVERIFY(texto.indexOf(QStringLiteral("SEM PEDIDO")) < texto.indexOf(QStringLiteral("Transportadora: TRANSP A")));
}

void TestRomaneio::supportMenuOpensTheManagerForTheDay()
{
    ScanFixture f({ScanFixture::defaultSettings()}, ScanFixture::standardLayouts());
    f.start();
    f.scan("12345-1-1");
    QString impresso;
    RespostasModais resp({[&](QWidget *w) {
                        auto *d = qobject_cast<TfrmDataRomaneio *>(w);
                        // Yesterday is chosen, while the only scan is from today.
                        d->deDataEmbarque->setDate(QDate::currentDate().addDays(-1));
                        d->btConfirmar->click();
                    },
                    [&](QWidget *w) { escolher(w, QStringLiteral("Embarques do Dia por Usuário")); },
                    [&](QWidget *w) { impresso = textoDoPreview(w, f.folder.path()); },
                    [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    // The comparison right after needs every dialog handled before trigger returns. No QTRY wait
    // is used here.
    f.janela()->GerenciadordeRelatrios1->trigger();
    QCOMPARE(resp.vistos,
             (QStringList{"frmDataRomaneio", "frmFastRepSelec", "frxPreviewPadrao", "frmFastRepSelec"}));
    // today's scan is not a shipment of the day before
    QVERIFY2(impresso.contains(QStringLiteral("Total geral: 0 nota(s)")), qPrintable(impresso));
    QVERIFY(!impresso.contains(QStringLiteral("CLIENTE X")));
    // The chosen date is printed on the report in dd/MM/yyyy.
    QVERIFY(impresso.contains(QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"))));
}

void TestRomaneio::perUserLayoutGroupsByUser()
{
    ScanFixture f({ScanFixture::defaultSettings()}, ScanFixture::standardLayouts());
    f.start();
    // the day's scans by two users, mixed; the data comes in carrier order
    Sistema()->Usuario = QStringLiteral("ZULMIRA");
    f.scan("12345-1-1");
    Sistema()->Usuario = QStringLiteral("ADAO");
    f.scan("200-1-1");
    Sistema()->Usuario = QStringLiteral("ZULMIRA");
    f.scan("300-2-2");
    QCOMPARE(f.shipments().size(), 3);
    QString impresso;
    RespostasModais resp({[&](QWidget *w) { qobject_cast<TfrmDataRomaneio *>(w)->btConfirmar->click(); },
                          [&](QWidget *w) { escolher(w, QStringLiteral("Embarques do Dia por Usuário")); },
                          [&](QWidget *w) { impresso = textoDoPreview(w, f.folder.path()); },
                          [&](QWidget *w) { qobject_cast<TfrmFastRepSelec *>(w)->btDesistir->click(); }});
    QTest::keyClick(f.edit("edCodBar"), Qt::Key_F9);
    QTRY_COMPARE(resp.vistos.size(), 4);
    // one group per user, in the layout's stored order (user first)
    QCOMPARE(impresso.count(QStringLiteral("Usuário: ")), 2);
    const qsizetype adao = impresso.indexOf(QStringLiteral("Usuário: ADAO"));
    const qsizetype zulmira = impresso.indexOf(QStringLiteral("Usuário: ZULMIRA"));
    // ADAO's group comes before ZULMIRA's.
    QVERIFY2(adao >= 0 && zulmira > adao, qPrintable(impresso));
    // Only the text between the two group headings is searched, so this total belongs to ADAO.
    QVERIFY(QRegularExpression(QStringLiteral("Total do usuário: 1 nota\\(s\\)")).match(impresso.mid(adao, zulmira - adao)).hasMatch());
    // Everything from ZULMIRA's heading onwards holds her total of two invoices.
    QVERIFY(QRegularExpression(QStringLiteral("Total do usuário: 2 nota\\(s\\)")).match(impresso.mid(zulmira)).hasMatch());
    QVERIFY(impresso.contains(QStringLiteral("Total geral: 3 nota(s)")));
}

QTEST_MAIN(TestRomaneio)
#include "tst_romaneio.moc"
