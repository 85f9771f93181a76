/*
 * Drives the real main window and scan window as an unattended dispatch station. The constructor
 * points the program at its folder and starts recording message boxes and tones. iniciar then
 * builds the data module and main window and waits for the scan window. Each bipar types a code,
 * presses Enter and classifies the outcome from the boxes and tones added since it began, the
 * message line and the invoice fields. The destructor tears these down in reverse order.
 */
#include "ScanStation.h"

#include "app/FExpedora.h"
#include "app/FPrincExpedora.h"
#include "components/CurrencyEdit.h"
#include "data/DmGlobal.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/MessageBox.h"
#include "session/Sistema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest/QTest>

namespace {

// "1.234" (grouped for the user) -> 1234
qint64 inteiroMostrado(QString texto)
{
    // Every character but digits and minus is dropped, so "1.234" becomes 1234. Text left with no
    // digits gives 0, because toLongLong returns 0 when it cannot parse.
    texto.remove(QRegularExpression(QStringLiteral("[^0-9-]")));
    return texto.toLongLong();
}

} // namespace

ScanStation::ScanStation(const QString &programFolder)
{
    AppPaths::setExecutableDir(programFolder);
    // Recording starts before anything runs, and older boxes are cleared so none are counted
    // against the first scan.
    MessageBox::startRecording();
    MessageBox::clearRecorded();
    ToneGenerator::setRecorder(&m_tons);
}

ScanStation::~ScanStation()
{
    // The main window goes first. Flushing DeferredDelete then destroys windows scheduled with
    // deleteLater while DmGlobal and the system they use still exist.
    delete m_principal;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete DmGlobal;
    LiberarSistema();
    // The recorder points at m_tons, which dies with this object, so it is detached before the
    // station is gone.
    ToneGenerator::setRecorder(nullptr);
    MessageBox::clearRecorded();
    MessageBox::stopRecording();
}

bool ScanStation::iniciar()
{
    CriarDmGlobal(nullptr);
    m_principal = new TfrmPrinc;
    m_principal->show();
    QElapsedTimer espera;
    espera.start();
    // Events are pumped in 50 ms slices until the main window has set frmExpedora. After ten
    // seconds iniciar gives up and returns false.
    while (!frmExpedora && espera.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return frmExpedora != nullptr;
}

TfrmExpedora *ScanStation::janela() const
{
    return frmExpedora;
}

QString ScanStation::textoDe(const char *nome) const
{
    return frmExpedora->findChild<QLineEdit *>(QString::fromLatin1(nome))->text();
}

qint64 ScanStation::totalVolumes() const
{
    return frmExpedora->findChild<TCurrencyEdit *>(QStringLiteral("ceTotVol"))->Value();
}

qint64 ScanStation::totalPares() const
{
    return frmExpedora->findChild<TCurrencyEdit *>(QStringLiteral("ceTotPar"))->Value();
}

ScanStation::Leitura ScanStation::bipar(const QString &codigo)
{
    Leitura l;
    l.codigo = codigo;
    // Counts taken before the scan mean only the boxes and tones this code caused are credited to
    // it.
    const qsizetype caixasAntes = MessageBox::recorded().size();
    const qsizetype tonsAntes = m_tons.size();

    auto *campo = frmExpedora->findChild<QLineEdit *>(QStringLiteral("edCodBar"));
    campo->setText(codigo);
    // Enter follows the text, as a keyboard-wedge scanner sends it. Totals and fields are read
    // right after this click returns.
    QTest::keyClick(campo, Qt::Key_Return);

    l.totalVolumes = totalVolumes();
    l.totalPares = totalPares();
    l.tons = int(m_tons.size() - tonsAntes);
    const QLabel *mensagem = frmExpedora->findChild<QLabel *>(QStringLiteral("lbMens"));
    if (MessageBox::recorded().size() > caixasAntes) {
        // the scan window tells its errors on the message line: a box is a fault
        l.detalhe = QStringLiteral("box: ") + MessageBox::recorded().constLast().text;
    } else if (mensagem->isHidden() && !textoDe("edDocto").isEmpty()) {
        l.resultado = Resultado::Gravado;
        // For example, branch 1, document 42 and series 1 give "1-42-1".
        l.nota = textoDe("edFilial") + QLatin1Char('-') + textoDe("edDocto") + QLatin1Char('-') + textoDe("edSerie");
        l.volumes = inteiroMostrado(textoDe("edVolume"));
        l.pares = inteiroMostrado(textoDe("edPar"));
    } else if (!mensagem->isHidden()) {
        l.detalhe = mensagem->text();
        // Known messages map to their own outcomes, any other shown text becomes ErroExibido, and
        // an empty message leaves Outro.
        if (l.detalhe == QStringLiteral("Nota Fiscal não encontrada."))
            l.resultado = Resultado::NaoEncontrada;
        else if (l.detalhe.contains(QStringLiteral(" já EMBARCADA na data ")))
            l.resultado = Resultado::JaEmbarcada;
        else if (l.detalhe.startsWith(QStringLiteral("Pedido ")) && l.detalhe.contains(QStringLiteral(" já EMBARCADO")))
            l.resultado = Resultado::PedidoEmbarcado;
        else if (!l.detalhe.isEmpty())
            l.resultado = Resultado::ErroExibido;
    }
    // the next scan must not see this one's boxes as its own
    if (MessageBox::recorded().size() > 1000)
        MessageBox::clearRecorded();
    return l;
}

QString ScanStation::nome(Resultado r)
{
    // Outro, and any value outside the listed cases, reads as "other".
    switch (r) {
    case Resultado::Gravado: return QStringLiteral("recorded");
    case Resultado::JaEmbarcada: return QStringLiteral("already-shipped");
    case Resultado::PedidoEmbarcado: return QStringLiteral("order-shipped");
    case Resultado::NaoEncontrada: return QStringLiteral("not-found");
    case Resultado::ErroExibido: return QStringLiteral("error-shown");
    case Resultado::Outro: break;
    }
    return QStringLiteral("other");
}

QString ScanStation::linha(int numero, const Leitura &l)
{
    QString detalhe = l.detalhe;
    // Tabs, newlines and carriage returns become spaces, so a line always has exactly ten fields
    // and stays on one line.
    detalhe.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    // A scan with no invoice shows "-" in that field, so the field is never empty.
    return QStringList{QStringLiteral("scan"), QString::number(numero), nome(l.resultado),
                       l.nota.isEmpty() ? QStringLiteral("-") : l.nota, QString::number(l.volumes),
                       QString::number(l.pares), QString::number(l.totalVolumes), QString::number(l.totalPares),
                       l.codigo, detalhe}
        .join(QLatin1Char('\t'));
}
