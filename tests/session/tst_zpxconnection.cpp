/*
 * Qt Test cases for the answer decoder, the Windows-1252 conversion, the connection client and the
 * database selection dialog. Decoder rows build answers with the fixture's encode and keyTable,
 * then check that decode either returns the expected text or returns no value. Client tests point
 * a TZPXConnection at a local Service, call CarregarBancos, and then inspect the companies, their
 * databases, the Offline flag and the selected entry. Dialog tests swap the dialog's exec for a
 * hook that drives the combo box and the buttons. Because of that hook, cleanup must reset it
 * after every test.
 */
#include "ZPXServiceFixture.h"
#include "session/FrmSelecionarBanco.h"
#include "session/Windows1252.h"
#include "session/ZPXAnswerDecoder.h"
#include "session/ZPXConnection.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace zpxtest;

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class TestZPXConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void decoderRoundTrip_data();
    void decoderRoundTrip();
    void decoderRejectsMalformedAnswers_data();
    void decoderRejectsMalformedAnswers();
    void windows1252();

    void hostAndPort_data();
    void hostAndPort();
    void loadsCompaniesAndEntries();
    void plainAnswerWhenNotEncrypted();
    void otherProductsReadNothing();
    void failedLoadLeavesClientOfflineAndEmpty_data();
    void failedLoadLeavesClientOfflineAndEmpty();
    void bancosDoTipo_data();
    void bancosDoTipo();
    void primeiroBancoDoTipo_data();
    void primeiroBancoDoTipo();

    void selectionDialogLayout();
    void selectionListsEntriesOfEveryCompany();
    void cancelledSelectionKeepsPreviousEntry();
};

// An empty hook brings back the normal exec, so a hook installed by one selection test never
// reaches the tests that follow it.
void TestZPXConnection::cleanup() { TfrmSelecionarBanco::setExecHook({}); }

void TestZPXConnection::decoderRoundTrip_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint32>("start");
    QTest::addColumn<qint64>("claimedLength");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start 0") << QByteArray("[{\"nome\":\"A\"}]") << 0u << qint64(-1) << "[{\"nome\":\"A\"}]";
    // Start 4093 with eight bytes runs past index 4095, so this row passes only if the decoder
    // wraps its table index back to zero rather than failing.
    QTest::newRow("wraps after 4095") << QByteArray("abcdefgh") << 4093u << qint64(-1) << "abcdefgh";
    // The literal is split because 'a' is a hex digit and would otherwise extend the \xE7 escape.
    // The expected value shows that decoded bytes are read as Windows-1252, not UTF-8.
    QTest::newRow("windows-1252 text") << QByteArray("Cal\xE7" "ados \x96 \x80") << 77u << qint64(-1)
                                       << QString::fromUtf8("Calçados – €");
    // A claimed length of 7 against the 14-byte text returns only "[1,2,3]", so a shorter length
    // truncates rather than fails. The row at 88 shows that a longer length is rejected.
    QTest::newRow("shorter length keeps the head") << QByteArray("[1,2,3]trailer") << 5u << qint64(7) << "[1,2,3]";
    // An empty text still decodes to a present, empty string, not to a failure.
    QTest::newRow("empty text") << QByteArray() << 5u << qint64(-1) << "";
}

void TestZPXConnection::decoderRoundTrip()
{
    QFETCH(QByteArray, text);
    QFETCH(quint32, start);
    QFETCH(qint64, claimedLength);
    QFETCH(QString, expected);
    // decode returns std::nullopt on malformed input, so has_value is checked before the
    // dereference on the next line.
    const std::optional<QString> decoded = ZPXAnswerDecoder::decode(encode(text, start, claimedLength), keyTable());
    QVERIFY(decoded.has_value());
    QCOMPARE(*decoded, expected);
}

void TestZPXConnection::decoderRejectsMalformedAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("table");
    const QByteArray text = sampleList();
    const QByteArray good = encode(text, 9);
    QByteArray broken = good;
    // XOR scrambles twenty bytes in the middle of a valid stream, so the failure must be caught
    // inside the data, not at its edges.
    for (qsizetype i = 20; i < 40; ++i)
        broken[i] = char(broken[i] ^ 0x5A);
    QByteArray badChecksum = good;
    // Flipping only the lowest bit of the last byte must still be caught, which is what the
    // "broken checksum" row requires.
    badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 1);

    QTest::newRow("empty") << QByteArray() << keyTable();
    // Rows 83 and 84 cut the answer before and at its first eight bytes, so a header with no
    // stream behind it is rejected too.
    QTest::newRow("header cut short") << good.left(6) << keyTable();
    QTest::newRow("header only") << good.left(8) << keyTable();
    QTest::newRow("stream cut short") << good.left(good.size() - 10) << keyTable();
    // Start indexes 4096 and 0xFFFFFFFF are both rejected, so the start must lie in 0..4095,
    // including when the all-ones value is read as negative.
    QTest::newRow("start index 4096") << encode(text, 4096) << keyTable();
    QTest::newRow("start index negative") << encode(text, 0xFFFFFFFFu) << keyTable();
    QTest::newRow("length longer than the text") << encode(text, 9, text.size() + 1) << keyTable();
    QTest::newRow("huge length") << encode(text, 9, 0x7FFFFFFF) << keyTable();
    QTest::newRow("broken stream") << broken << keyTable();
    QTest::newRow("broken checksum") << badChecksum << keyTable();
    // Eight zero bytes followed by raw JSON show that an answer whose body is not compressed fails
    // instead of passing through.
    QTest::newRow("not compressed") << QByteArray(8, '\0') + text << keyTable();
    QTest::newRow("no key table") << good << QByteArray();
    // A key table of 4095 bytes, one short of the index range, is refused like an empty one.
    QTest::newRow("short key table") << good << keyTable().left(4095);
}

void TestZPXConnection::decoderRejectsMalformedAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, table);
    QVERIFY(!ZPXAnswerDecoder::decode(answer, table).has_value());
}

void TestZPXConnection::windows1252()
{
    // Bytes 0x80 to 0x9F map to the typographic characters shown, not to C1 control codes.
    QCOMPARE(Windows1252::toUnicode("\x80\x82\x8A\x93\x94\x96\x97\x99\x9F"),
             QString::fromUtf8("€‚Š“”–—™Ÿ"));
    QCOMPARE(Windows1252::toUnicode("\xC7\xE3\xE9\xFF\x41"), QString::fromUtf8("ÇãéÿA"));
    // The five bytes left undefined in that range come back as the control code point with the
    // same number.
    QCOMPARE(Windows1252::toUnicode("\x81\x8D\x8F\x90\x9D"), QString(QStringLiteral("\u0081\u008D\u008F\u0090\u009D")));
}

void TestZPXConnection::hostAndPort_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // When there is no colon, the suffix is not a number, or the part after the colon is empty,
    // the port falls back to 8080, and the host is whatever precedes the colon.
    QTest::newRow("no colon") << "servidor" << "servidor" << 8080;
    QTest::newRow("port") << "servidor:9090" << "servidor" << 9090;
    QTest::newRow("letters") << "servidor:abc" << "servidor" << 8080;
    QTest::newRow("colon only") << "servidor:" << "servidor" << 8080;
    QTest::newRow("address") << "10.0.0.5:8081" << "10.0.0.5" << 8081;
    QTest::newRow("empty") << "" << "" << 8080;
}

void TestZPXConnection::hostAndPort()
{
    QFETCH(QString, setting);
    QFETCH(QString, host);
    QFETCH(int, port);
    TZPXConnection client;
    client.setHost(setting);
    QCOMPARE(client.Host(), host);
    QCOMPARE(client.Port(), port);
    // BaseUrl is always an http URL assembled from the parsed host and port, even for the empty
    // setting.
    QCOMPARE(client.BaseUrl(), QStringLiteral("http://%1:%2").arg(host).arg(port));
}

void TestZPXConnection::loadsCompaniesAndEntries()
{
    Service service;
    TZPXConnection client;
    // A fresh client starts offline with a 5000 ms read timeout, before any load.
    QVERIFY(client.Offline());
    QCOMPARE(client.ReadTimeout(), 5000);
    client.setHost(service.host());
    client.CarregarBancos();

    // A successful load clears Offline; the failure rows below show it set again.
    QVERIFY(!client.Offline());
    QCOMPARE(client.CompanyCount(), 2);
    const TCompanyInfo &first = client.Company(0);
    QCOMPARE(first.Code, 1);
    QCOMPARE(first.Name, QString::fromUtf8("Calçados Sul – “Matriz”"));
    QCOMPARE(int(first.Databases.size()), 7);
    const TDatabaseInfo &matriz = first.Databases[0];
    QCOMPARE(matriz.Id, 7);
    QCOMPARE(matriz.Host, QString("srv1:/dados/matriz.fdb"));
    QCOMPARE(matriz.Password, QString("pw-matriz"));
    QCOMPARE(matriz.Kind, TDatabaseKind::Main);
    QCOMPARE(matriz.Description, QString("Matriz"));
    // Each database points back to the very company object that holds it, so the comparison is by
    // address, not by value.
    QCOMPARE(matriz.Company, &first);
    QCOMPARE(first.Databases[1].Kind, TDatabaseKind::Main); // "Z" counts as main
    QCOMPARE(first.Databases[1].Description, QString::fromUtf8("Filial €"));
    QCOMPARE(first.Databases[2].Kind, TDatabaseKind::Catalogue);
    QCOMPARE(first.Databases[3].Kind, TDatabaseKind::Access);
    QCOMPARE(first.Databases[4].Kind, TDatabaseKind::PerUser);
    QCOMPARE(first.Databases[4].Parent, 8);
    QCOMPARE(first.Databases[6].Parent, 7); // written as text
    QCOMPARE(client.Company(1).Name, QString("Norte"));
    QCOMPARE(client.Company(1).Databases[0].Company, &client.Company(1));
    // Loading never picks an entry by itself.
    QCOMPARE(client.BancoSelecionado(), nullptr);
}

void TestZPXConnection::plainAnswerWhenNotEncrypted()
{
    Service service;
    service.answer([](const httplib::Request &, httplib::Response &res) {
        // The literal is split so the \xBA escape stops before "de". This raw UTF-8 answer is what
        // the client reads when encryption is off.
        res.set_content("[{\"codigo\":3,\"nome\":\"Sa\xC3\xBA" "de\",\"bancos\":[]}]", "application/json; charset=utf-8");
    });
    TZPXConnection client;
    // With encryption off the answer body is taken as UTF-8 JSON directly, which is why "Saúde"
    // survives here.
    client.setEncrypt(false);
    client.setHost(service.host());
    client.CarregarBancos();
    QVERIFY(!client.Offline());
    QCOMPARE(client.CompanyCount(), 1);
    QCOMPARE(client.Company(0).Name, QString::fromUtf8("Saúde"));
}

void TestZPXConnection::otherProductsReadNothing()
{
    Service service;
    TZPXConnection client;
    // For this product the request still goes out, but the client stays offline with no companies.
    client.setSistema(TZPXSistema::PagamentoEscritural);
    client.setHost(service.host());
    client.CarregarBancos();
    QCOMPARE(service.requests(), 1); // asked, with the credentials it already had
    QVERIFY(client.Offline());
    QCOMPARE(client.CompanyCount(), 0);
}

void TestZPXConnection::failedLoadLeavesClientOfflineAndEmpty_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("stream cut short") << "truncated";
    QTest::newRow("start index outside the table") << "start";
    QTest::newRow("lying length") << "length";
    QTest::newRow("broken zlib") << "zlib";
    QTest::newRow("not json") << "notjson";
    QTest::newRow("json object instead of array") << "object";
    QTest::newRow("company that is not an object") << "element";
    QTest::newRow("server error") << "500";
    QTest::newRow("wrong service password") << "password";
    QTest::newRow("no key table") << "nokeys";
    QTest::newRow("silent server") << "timeout";
    QTest::newRow("nobody listening") << "down";
}

void TestZPXConnection::failedLoadLeavesClientOfflineAndEmpty()
{
    QFETCH(QString, failure);
    // The service lives behind a unique_ptr so that the "down" row can destroy it, leaving nothing
    // listening at the saved host.
    auto service = std::make_unique<Service>();
    const QString host = service->host();
    TZPXConnection client;
    // 300 ms keeps the "timeout" row short instead of waiting the default 5000 ms.
    client.setReadTimeout(300);
    client.setHost(host);
    client.CarregarBancos();
    // The first load must succeed and an entry must be selected. Otherwise an empty, offline
    // client after the second load could be leftover state rather than the effect of the failure.
    QVERIFY(!client.Offline());
    client.setBancoSelecionado(&client.Company(0).Databases[0]);

    const QByteArray good = encode(sampleList(), 100);
    if (failure == "truncated")
        service->answerBytes(good.left(good.size() / 2));
    else if (failure == "start")
        service->answerBytes(encode(sampleList(), 5000));
    else if (failure == "length")
        service->answerBytes(encode(sampleList(), 100, sampleList().size() + 50));
    else if (failure == "zlib") {
        QByteArray broken = good;
        // Two flipped bytes past the eight the "header only" row treats as header break the
        // compressed stream itself.
        broken[12] = char(broken[12] ^ 0xFF);
        broken[13] = char(broken[13] ^ 0xFF);
        service->answerBytes(broken);
    } else if (failure == "notjson")
        service->answerList("[{\"codigo\":1,");
    else if (failure == "object")
        service->answerList("{\"codigo\":1,\"bancos\":[]}");
    else if (failure == "element")
        service->answerList("[{\"codigo\":1,\"bancos\":[]}, 5]");
    else if (failure == "500")
        service->answerBytes(good, 500);
    else if (failure == "password")
        service->writeSecrets("ffffffffffffffffffffffffffffffff", keyTable());
    else if (failure == "nokeys")
        service->writeSecrets(ServicePassword, QByteArray());
    else if (failure == "timeout")
        service->answerNothing();
    else if (failure == "down")
        service.reset();

    // Whatever the failure, the second load must wipe the companies and the selection and set
    // Offline. Stale data from the first load must not survive.
    client.CarregarBancos();
    QVERIFY(client.Offline());
    QCOMPARE(client.CompanyCount(), 0);
    QCOMPARE(client.BancoSelecionado(), nullptr);
}

void TestZPXConnection::bancosDoTipo_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("parent");
    QTest::addColumn<QList<int>>("ids");
    // Parent 0 means any parent, and results come back in the order the company lists them.
    QTest::newRow("main, any parent") << int(TDatabaseKind::Main) << 0 << QList<int>{7, 8};
    QTest::newRow("per-user, any parent") << int(TDatabaseKind::PerUser) << 0 << QList<int>{11, 12, 13};
    // A negative parent behaves like 0 and matches every parent.
    QTest::newRow("per-user, negative parent") << int(TDatabaseKind::PerUser) << -1 << QList<int>{11, 12, 13};
    QTest::newRow("per-user of 7") << int(TDatabaseKind::PerUser) << 7 << QList<int>{12, 13};
    QTest::newRow("per-user of 8") << int(TDatabaseKind::PerUser) << 8 << QList<int>{11};
    QTest::newRow("per-user of 99") << int(TDatabaseKind::PerUser) << 99 << QList<int>{};
    // A kind with no entries gives an empty list, not a failure.
    QTest::newRow("kind F") << int(TDatabaseKind::F) << 0 << QList<int>{};
}

void TestZPXConnection::bancosDoTipo()
{
    QFETCH(int, kind);
    QFETCH(int, parent);
    QFETCH(QList<int>, ids);
    Service service;
    TZPXConnection client;
    client.setHost(service.host());
    client.CarregarBancos();
    QList<int> found;
    for (const TDatabaseInfo *entry : TZPXConnection::BancosDoTipo(client.Company(0), TDatabaseKind(kind), parent))
        found.append(entry->Id);
    QCOMPARE(found, ids);
}

void TestZPXConnection::primeiroBancoDoTipo_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("parent");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<int>("id"); // 0: none
    // Entries 12 and 13 both have parent 7, and PrimeiroBancoDoTipo returns the first of them.
    QTest::newRow("per-user of 7") << int(TDatabaseKind::PerUser) << 7 << true << 12;
    // No per-user entry has parent 99, so the fallback returns the first per-user entry of any
    // parent, which is 11.
    QTest::newRow("per-user of 99, fallback") << int(TDatabaseKind::PerUser) << 99 << true << 11;
    QTest::newRow("per-user of 99, no fallback") << int(TDatabaseKind::PerUser) << 99 << false << 0;
    QTest::newRow("catalogue") << int(TDatabaseKind::Catalogue) << 0 << false << 9;
    // The fallback only drops the parent filter, so a kind with no entries still yields null.
    QTest::newRow("kind X, fallback") << int(TDatabaseKind::X) << 7 << true << 0;
}

void TestZPXConnection::primeiroBancoDoTipo()
{
    QFETCH(int, kind);
    QFETCH(int, parent);
    QFETCH(bool, fallback);
    QFETCH(int, id);
    Service service;
    TZPXConnection client;
    client.setHost(service.host());
    client.CarregarBancos();
    const TDatabaseInfo *entry = TZPXConnection::PrimeiroBancoDoTipo(client.Company(0), TDatabaseKind(kind), parent, fallback);
    // A null result is mapped to 0 to match the "none" rows.
    QCOMPARE(entry ? entry->Id : 0, id);
}

void TestZPXConnection::selectionDialogLayout()
{
    TfrmSelecionarBanco dialog;
    dialog.show();
    // Waiting for exposure makes size and flags reflect the shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Selecionar empresa"));
    // The dialog has a fixed size and is a tool window, and its buttons come back as Entrar, then
    // Cancelar.
    QCOMPARE(dialog.size(), QSize(297, 177));
    QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
    QVERIFY(dialog.findChild<QComboBox *>("cbSelecionarEmpresa"));
    const QList<QLabel *> labels = dialog.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return l->text() == "Selecione uma empresa"; }));
    // One of the labels carries an image rather than text.
    QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) { return !l->pixmap().isNull(); }));
    QStringList buttons;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{"Entrar", "Cancelar"}));
}

void TestZPXConnection::selectionListsEntriesOfEveryCompany()
{
    Service service;
    TZPXConnection client;
    client.setHost(service.host());
    client.CarregarBancos();

    QStringList listed;
    int preselected = -1;
    // The hook stands in for exec. It reads the combo box, picks an item and clicks a button, and
    // returns dialog.result(), which that click sets. listed and preselected are captured by
    // reference, so the test reads them afterwards.
    TfrmSelecionarBanco::setExecHook([&](TfrmSelecionarBanco &dialog) {
        dialog.show();
        auto *combo = dialog.findChild<QComboBox *>("cbSelecionarEmpresa");
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        preselected = combo->currentIndex();
        // Index 2 is "Norte", the main entry of the second company, so Entrar must select id 20 of
        // Company(1).
        combo->setCurrentIndex(2);
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnEntrar"), Qt::LeftButton);
        return dialog.result();
    });
    QCOMPARE(client.SelecionarBanco(TDatabaseKind::Main), int(QDialog::Accepted));
    // The combo box lists the main entries of every company in company order, showing each entry's
    // description.
    QCOMPARE(listed, (QStringList{"Matriz", QString::fromUtf8("Filial €"), "Norte"}));
    // With nothing selected before, the first item is preselected.
    QCOMPARE(preselected, 0);
    QVERIFY(client.BancoSelecionado());
    QCOMPARE(client.BancoSelecionado()->Id, 20);
    QCOMPARE(client.BancoSelecionado()->Company, &client.Company(1));

    // The same hook is still installed, so listed is cleared first to hold only the catalogue
    // call's items.
    listed.clear();
    QCOMPARE(client.SelecionarBanco(TDatabaseKind::Catalogue), int(QDialog::Accepted));
    QCOMPARE(listed, (QStringList{QString::fromUtf8("Catálogo"), "Cat Norte"}));
}

void TestZPXConnection::cancelledSelectionKeepsPreviousEntry()
{
    Service service;
    TZPXConnection client;
    client.setHost(service.host());
    client.CarregarBancos();
    // Databases[1] is a main entry, so it is one the dialog offers.
    const TDatabaseInfo *before = &client.Company(0).Databases[1];
    client.setBancoSelecionado(before);
    TfrmSelecionarBanco::setExecHook([](TfrmSelecionarBanco &dialog) {
        dialog.show();
        dialog.findChild<QComboBox *>("cbSelecionarEmpresa")->setCurrentIndex(2);
        // The index changes before Cancelar, so the test proves a cancel discards the change.
        QTest::mouseClick(dialog.findChild<QPushButton *>("btnCancelar"), Qt::LeftButton);
        return dialog.result();
    });
    QCOMPARE(client.SelecionarBanco(TDatabaseKind::Main), int(QDialog::Rejected));
    QCOMPARE(client.BancoSelecionado(), before);
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestZPXConnection)
#include "tst_zpxconnection.moc"
