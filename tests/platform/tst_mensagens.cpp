/*
 * Checks the message helpers, ErrorDisplay::guarded, ToneGenerator's recorder and the thousands
 * separator from Localidade. init and cleanup turn MessageBox recording on and off around every
 * test and clear what was captured. Each box is then kept as a Shown record of title, icon,
 * buttons and text instead of waiting for a click. setNextAnswer supplies the reply that
 * Confirmacao reads.
 */
#include "platform/core/Exception.h"
#include "platform/core/Localidade.h"
#include "platform/sound/ToneGenerator.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Mensagens.h"
#include "platform/ui/MessageBox.h"

#include <QLocale>
#include <QtTest>
#include <stdexcept>

// The suite's message boxes, the standard error display, tones and the
// number format of the workstation.
class TestMensagens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void boxesHaveTheirTitlesAndIcons_data();
    void boxesHaveTheirTitlesAndIcons();
    void confirmationIsTrueOnlyOnYes();
    void errorDisplayShowsTheMessage_data();
    void errorDisplayShowsTheMessage();
    void tonesAreRecorded();
    void numbersFollowTheLocale();
};

void TestMensagens::init()
{
    MessageBox::startRecording();
    MessageBox::clearRecorded();
}

void TestMensagens::cleanup()
{
    MessageBox::stopRecording();
    MessageBox::clearRecorded();
}

void TestMensagens::boxesHaveTheirTitlesAndIcons_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::newRow("Alerta") << 0 << "Alerta" << int(QMessageBox::Warning);
    QTest::newRow("Erro") << 1 << "Erro" << int(QMessageBox::Critical);
    QTest::newRow("Informacao") << 2 << "Informação" << int(QMessageBox::Information);
}

void TestMensagens::boxesHaveTheirTitlesAndIcons()
{
    QFETCH(int, which);
    QFETCH(QString, title);
    QFETCH(int, icon);
    // The data rows' which values 0, 1 and 2 pick Alerta, Erro and Informacao in that order. Each
    // must show a single Ok button and pass the "\r" in the text through unchanged.
    const std::function<void(const QString &)> boxes[] = {Alerta, Erro, Informacao};
    boxes[which]("texto\rsegunda linha");
    QCOMPARE(MessageBox::recorded().size(), 1);
    const MessageBox::Shown &b = MessageBox::recorded().first();
    QCOMPARE(b.title, title);
    QCOMPARE(int(b.icon), icon);
    QCOMPARE(b.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(b.text, QString("texto\rsegunda linha"));
}

void TestMensagens::confirmationIsTrueOnlyOnYes()
{
    // Confirmacao returns true only when the answer is Yes.
    MessageBox::setNextAnswer(QMessageBox::Yes);
    QVERIFY(Confirmacao("Continuar?"));
    MessageBox::setNextAnswer(QMessageBox::No);
    QVERIFY(!Confirmacao("Continuar?"));
    QVERIFY(!Confirmacao("Continuar?", true)); // No is the default button
    // The last recorded box must be a question titled Confirmação with Yes and No buttons.
    QCOMPARE(MessageBox::recorded().last().title, QString("Confirmação"));
    QCOMPARE(MessageBox::recorded().last().icon, QMessageBox::Question);
    QCOMPARE(MessageBox::recorded().last().buttons, QMessageBox::Yes | QMessageBox::No);
}

void TestMensagens::errorDisplayShowsTheMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // guarded adds a full stop when the message ends in a letter, keeps an existing "." or "!",
    // and leaves an empty message empty.
    QTest::newRow("letter gets a full stop") << "Banco de dados não configurado no arquivo INI"
                                             << "Banco de dados não configurado no arquivo INI.";
    QTest::newRow("full stop kept") << "Falhou." << "Falhou.";
    QTest::newRow("exclamation kept") << "Falhou!" << "Falhou!";
    QTest::newRow("empty") << "" << "";
}

void TestMensagens::errorDisplayShowsTheMessage()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // guarded returns false when the callable throws and true when it returns. Only the throwing
    // call may record a box, so the size stays 1.
    QVERIFY(!ErrorDisplay::guarded([&] { throw Exception(message); }));
    QVERIFY(ErrorDisplay::guarded([] {}));
    QCOMPARE(MessageBox::recorded().size(), 1);
    QCOMPARE(MessageBox::recorded().first().text, shown);
    QCOMPARE(MessageBox::recorded().first().icon, QMessageBox::Critical);
    // A plain std::runtime_error is shown too, with its what() text and the added full stop.
    QVERIFY(!ErrorDisplay::guarded([] { throw std::runtime_error("falha da biblioteca"); }));
    QCOMPARE(MessageBox::recorded().last().text, QString("falha da biblioteca."));
}

void TestMensagens::tonesAreRecorded()
{
    QVector<Tone> tones;
    ToneGenerator::setRecorder(&tones);
    ToneGenerator::Beep(2450, 120);
    ToneGenerator::Beep(2800, 140);
    ToneGenerator::setRecorder(nullptr);
    // Tones are recorded as frequency and duration pairs in call order.
    QCOMPARE(tones, (QVector<Tone>{{2450, 120}, {2800, 140}}));
    // once detached the recorder hears nothing more (the tone goes to the
    // sound device, or nowhere on a machine without one)
    ToneGenerator::Beep(1000, 10);
    QCOMPARE(tones.size(), 2);
}

void TestMensagens::numbersFollowTheLocale()
{
    Localidade::AplicarPadrao();
    // When the system locale is C, AplicarPadrao is expected to make pt_BR the default.
    if (QLocale::system().language() == QLocale::C)
        QCOMPARE(QLocale().name(), QString("pt_BR"));
    // The default locale is set explicitly, so the checks below do not depend on the machine.
    // pt_BR groups thousands with '.' (1234567 gives "1.234.567"), en_US uses ',', and 0 gets no
    // separator.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QCOMPARE(Localidade::FormatarInteiro(1500), QString("1.500"));
    QCOMPARE(Localidade::FormatarInteiro(0), QString("0"));
    QCOMPARE(Localidade::FormatarInteiro(1234567), QString("1.234.567"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(Localidade::FormatarInteiro(1500), QString("1,500"));
}

QTEST_MAIN(TestMensagens)
#include "tst_mensagens.moc"
