// The desk's own settings: how its scanner frames a code, and the sound files
// it plays instead of the built-in tones.

#include "ScanFixture.h"
#include "app/FExpedora.h"
#include "app/LeitorCodigo.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One key event: the key code, the text it carries and any modifiers.
struct Tecla {
    int key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

Tecla Caractere(QChar c)
{
    // STX and ETX arrive as a keyboard reports them: Ctrl+B and Ctrl+C carrying the raw control
    // character as text. Tab and CR map to their own keys, and every other character goes through
    // asciiToKey on its Latin-1 byte.
    if (c == QChar(0x02))
        return {Qt::Key_B, QString(c), Qt::ControlModifier};
    if (c == QChar(0x03))
        return {Qt::Key_C, QString(c), Qt::ControlModifier};
    if (c == QLatin1Char('\t'))
        return {Qt::Key_Tab, QString(c)};
    if (c == QLatin1Char('\r'))
        return {Qt::Key_Return, QString(c)};
    return {QTest::asciiToKey(c.toLatin1()), QString(c)};
}

void Enviar(QWidget *w, QEvent::Type tipo, const Tecla &t)
{
    // sendEvent delivers straight to w, whether or not w has focus.
    QKeyEvent e(tipo, t.key, t.modifiers, t.text);
    QApplication::sendEvent(w, &e);
}

// A keyboard-wedge scanner typing fast: each key goes down before the one
// before it comes up.
void DigitarRolando(QWidget *campo, const QString &teclas)
{
    // A key of 0 means there is no earlier key yet, so the first press releases nothing.
    Tecla anterior{0, {}};
    for (QChar c : teclas) {
        const Tecla atual = Caractere(c);
        Enviar(campo, QEvent::KeyPress, atual);
        if (anterior.key)
            Enviar(campo, QEvent::KeyRelease, anterior);
        anterior = atual;
    }
    // The last key is still down after the loop and is released here.
    if (anterior.key)
        Enviar(campo, QEvent::KeyRelease, anterior);
}

// Extra sections are appended after the defaults; an empty extra gives the defaults alone.
QByteArray Ajustes(const QByteArray &extra) { return ScanFixture::defaultSettings() + extra; }

// A short valid WAV file: 16-bit mono PCM.
void GravarWav(const QString &nome)
{
    QFile f(nome);
    // A failing QVERIFY returns only from this helper, and the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    // 800 samples at 8000 Hz last 0.1 s. The byte rate is 16000 (8000 × 2 bytes), the block size
    // is 2, and the RIFF size 36 + dados covers "WAVE", the 24-byte fmt chunk and the 8-byte data
    // header.
    const quint32 amostras = 800, dados = amostras * 2;
    s.writeRawData("RIFF", 4);
    s << quint32(36 + dados);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << dados;
    for (quint32 i = 0; i < amostras; ++i)
        s << qint16((i % 20) * 500);
}

} // namespace

class TestBancada : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Each test starts with an empty message-box record.
        MessageBox::startRecording();
        MessageBox::clearRecorded();
    }
    void cleanup()
    {
        MessageBox::stopRecording();
        MessageBox::clearRecorded();
        // Detaches the clip recorder, which otherwise would keep pointing at a list local to a
        // test that has ended.
        ToneGenerator::setClipRecorder(nullptr);
    }
    void decodesControlCharacters_data();
    void decodesControlCharacters();
    void scannerFraming_data();
    void scannerFraming();
    void copyStaysCopyWithoutEtx();
    void soundFiles();
    void badSoundFilesFallBackWithOneWarning();
};

void TestBancada::decodesControlCharacters_data()
{
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<QString>("esperado");
    // Names in angle brackets are matched in either case ("<etx>"), "\x" takes hex digits and "\t"
    // is a tab. Text with no name, or an unfinished "<ST", passes through unchanged.
    QTest::newRow("names") << "<STX>ab<etx>" << QString(QChar(2)) + "ab" + QChar(3);
    QTest::newRow("hex") << "\\x02X\\x1d" << QString(QChar(2)) + "X" + QChar(0x1d);
    QTest::newRow("tab") << "\\t" << "\t";
    QTest::newRow("plain") << "]C1" << "]C1";
    QTest::newRow("not a name") << "<ST" << "<ST";
}

void TestBancada::decodesControlCharacters()
{
    QFETCH(QString, escrito);
    QFETCH(QString, esperado);
    QCOMPARE(LeitorCodigo::Decodificar(escrito), esperado);
}

void TestBancada::scannerFraming_data()
{
    QTest::addColumn<QByteArray>("ajustes");
    QTest::addColumn<QString>("teclas");
    const QString stx(QChar(2)), etx(QChar(3));
    // Each row pairs a [LEITOR] framing with the keys a scanner so framed would send around the
    // same invoice.
    QTest::newRow("STX and ETX") << QByteArray("[LEITOR]\nPREFIXO=<STX>\nSUFIXO=<ETX>\n") << stx + "12345-1-1" + etx;
    QTest::newRow("STX, ETX and Enter") << QByteArray("[LEITOR]\nPREFIXO=<STX>\nSUFIXO=<ETX><CR>\n")
                                        << stx + "12345-1-1" + etx + "\r";
    QTest::newRow("Tab instead of Enter") << QByteArray("[LEITOR]\nSUFIXO=<TAB>\n") << QString("12345-1-1\t");
    QTest::newRow("AIM identifier named") << QByteArray("[LEITOR]\nPREFIXO=]C1\n") << QString("]C112345-1-1\r");
    QTest::newRow("any AIM identifier") << QByteArray("[LEITOR]\nPREFIXO=<AIM>\n") << QString("]E012345-1-1\r");
    QTest::newRow("printable suffix") << QByteArray("[LEITOR]\nSUFIXO=#\n") << QString("12345-1-1#\r");
    // With no framing set, a bare code followed by CR must still ship.
    QTest::newRow("no framing set") << QByteArray() << QString("12345-1-1\r");
}

void TestBancada::scannerFraming()
{
    QFETCH(QByteArray, ajustes);
    QFETCH(QString, teclas);
    // Each row gets its own folder, database and settings.
    ScanFixture f(Ajustes(ajustes));
    f.start();
    // two scans in a row: the framing of the first never spills into the second
    DigitarRolando(f.edit("edCodBar"), teclas);
    QCOMPARE(f.shipments(), QStringList{"1-12345-1"});
    QCOMPARE(f.tones, ScanFixture::Sucesso);
    QCOMPARE(f.text("edCodBar"), QString());
    // The second scan uses the same framing around another invoice.
    DigitarRolando(f.edit("edCodBar"), QString(teclas).replace("12345-1-1", "200-1-1"));
    QCOMPARE(f.shipments(), (QStringList{"1-12345-1", "1-200-1"}));
    QVERIFY(f.message()->isHidden());
    // After two scans, focus is back on the scan field.
    QCOMPARE(f.janela()->focusWidget(), static_cast<QWidget *>(f.edit("edCodBar")));
    QVERIFY(MessageBox::recorded().isEmpty()); // no sound files set: nothing to warn about
}

void TestBancada::copyStaysCopyWithoutEtx()
{
    // With Tab as the suffix and no ETX, Ctrl+C (what Caractere sends for ETX) must still act as a
    // copy.
    ScanFixture f(Ajustes("[LEITOR]\nSUFIXO=<TAB>\n"));
    f.start();
    QLineEdit *campo = f.edit("edCodBar");
    QTest::keyClicks(campo, "12345");
    QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(campo, Qt::Key_C, Qt::ControlModifier);
    // Select-all then copy leaves the typed digits on the clipboard and ships nothing.
    QCOMPARE(QApplication::clipboard()->text(), QString("12345"));
    QVERIFY(f.shipments().isEmpty());
}

void TestBancada::soundFiles()
{
    QTemporaryDir sons;
    const QString sucesso = sons.filePath("ok.wav"), recusa = sons.filePath("recusa.wav"),
                  erro = sons.filePath("erro.wav");
    GravarWav(sucesso);
    GravarWav(recusa);
    GravarWav(erro);
    // The three sound files go into [SONS] as UTF-8 paths.
    ScanFixture f(Ajustes("[SONS]\nSUCESSO=" + sucesso.toUtf8() + "\nRECUSA=" + recusa.toUtf8() + "\nERRO="
                          + erro.toUtf8() + "\n"));
    QStringList tocados;
    ToneGenerator::setClipRecorder(&tocados);
    f.start();
    QVERIFY(MessageBox::recorded().isEmpty());
    f.scan("12345-1-1");
    f.scan("12345-1-1"); // already shipped: a refusal
    f.scan("999-1-1");   // refused by the database: an error
    // Each outcome plays its own file, and no built-in tone sounds.
    QCOMPARE(tocados, (QStringList{sucesso, recusa, erro}));
    QVERIFY(f.tones.isEmpty());
}

void TestBancada::badSoundFilesFallBackWithOneWarning()
{
    QTemporaryDir sons;
    const QString bom = sons.filePath("ok.wav"), ruim = sons.filePath("texto.wav"),
                  ausente = sons.filePath("nao-existe.wav");
    GravarWav(bom);
    QFile texto(ruim);
    QVERIFY(texto.open(QIODevice::WriteOnly));
    // A file that exists but holds text instead of sound.
    texto.write("isto não é som");
    texto.close();
    ScanFixture f(Ajustes("[SONS]\nSUCESSO=" + bom.toUtf8() + "\nRECUSA=" + ruim.toUtf8() + "\nERRO="
                          + ausente.toUtf8() + "\n"));
    QStringList tocados;
    ToneGenerator::setClipRecorder(&tocados);
    f.start();
    // One warning at start covers both unusable files.
    QCOMPARE(MessageBox::recorded().size(), 1);
    const MessageBox::Shown aviso = MessageBox::recorded().first();
    QCOMPARE(aviso.title, QString("Alerta"));
    QVERIFY2(aviso.text.contains(ruim) && aviso.text.contains(ausente) && !aviso.text.contains(bom),
             qPrintable(aviso.text));
    f.scan("12345-1-1");
    f.scan("12345-1-1");
    f.scan("999-1-1");
    // Only the valid file plays. Refusal and error each fall back to the built-in ErroTons, and
    // the warning is not repeated.
    QCOMPARE(tocados, QStringList{bom});
    QCOMPARE(f.tones, ScanFixture::ErroTons + ScanFixture::ErroTons);
    QCOMPARE(MessageBox::recorded().size(), 1);
}

// The macro creates the application and runs each slot: every _data function feeds rows to its
// test, with init before each test and cleanup after.
QTEST_MAIN(TestBancada)
#include "tst_bancada.moc"
