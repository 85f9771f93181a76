// The e-mail window sending to a relay that stalls: while the transfer waits,
// the longest gap of the window thread; after Esc, how long until the
// transfer has really stopped (no worker left).

#include "Responsiveness.h"

#include "../../tests/mail/PeerSmtp.h"
#include "../../tests/session/SessaoTeste.h"
#include "MisbehavingPeer.h"
#include "StallMeter.h"
#include "components/TVXDesignPanel.h"
#include "components/TVXPanelForm.h"
#include "mail/FEnviarEmailPadrao.h"
#include "platform/core/Job.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Points the session's SMTP settings at the local peer's port with authentication off, then fills
// the window with a password, a subject and two addresses. That way, pressing send goes straight
// to the peer.
ResponsivenessResult EnviarAte(int porta)
{
    SessaoTeste sessao;
    TSistema *s = Sistema();
    s->GravarParametro(QStringLiteral("SMTP"), QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    s->GravarParametro(QStringLiteral("SMTP"), QStringLiteral("PORTA"), QString::number(porta));
    s->GravarParametro(QStringLiteral("SMTP"), QStringLiteral("AUTENTICAR"), QStringLiteral("0"));
    s->GravarParametro(QStringLiteral("SMTP"), QStringLiteral("EMAIL_REMETENTE"), QStringLiteral("expedicao@fabrica.com.br"));
    TfrmEnviarEmailPadrao janela;
    janela.show();
    janela.edSenha->setText(QStringLiteral("x"));
    janela.edAssunto->setText(QStringLiteral("Relatório"));
    janela.AdicionarEndereco(QStringLiteral("a@cliente.com.br"), QStringLiteral("Manual"));
    janela.AdicionarEndereco(QStringLiteral("b@cliente.com.br"), QStringLiteral("Manual"));
    ResponsivenessResult r;
    // The measured steps run from a zero-delay timer, so they only happen while VXButton7Click
    // below is serving the event loop. r is captured by reference and returned after that call
    // comes back, so any field the callback never writes keeps its default.
    QTimer::singleShot(0, &janela, [&] {
        QDialog *dialogo = janela.pfEnviarEmail->Form();
        // The dialog is activated and mmLog focused so that the Esc key click below reaches the
        // window being measured.
        QApplication::setActiveWindow(dialogo);
        janela.mmLog->setFocus();
        // The meter starts just before the click, so the 1500 ms wait covers the send and the time
        // spent waiting on the relay.
        StallMeter medidor;
        janela.btnEnviar->click();
        QTest::qWait(1500);
        r.longestStallMs = medidor.longestGapMs();
        QElapsedTimer relogio;
        relogio.start();
        QTest::keyClick(janela.mmLog, Qt::Key_Escape);
        // Polls every 5 ms, for at most 5 s, until no worker is left. For example, if the last
        // worker ends 320 ms after Esc, cancelMs is about 320.
        while (Job::activeWorks() > 0 && relogio.elapsed() < 5000)
            QTest::qWait(5);
        // cancelMs is written only when no worker remains and the window no longer reports
        // Enviando. A run that hits the 5 s limit keeps r's default.
        if (Job::activeWorks() == 0 && !janela.Enviando())
            r.cancelMs = relogio.elapsed();
        janela.VXButton6Click();
    });
    janela.VXButton7Click();
    return r;
}

ResponsivenessResult RelayCalado()
{
    // The peer is a local of this function, so it keeps its port open for the whole EnviarAte
    // call.
    MisbehavingPeer peer(MisbehavingPeer::Mode::Silent);
    return EnviarAte(peer.port());
}

ResponsivenessResult RelayUmBytePorSegundo()
{
    MisbehavingPeer peer(MisbehavingPeer::Mode::Trickle);
    return EnviarAte(peer.port());
}

ResponsivenessResult RelayCaladoAposOsDados()
{
    // This peer is the SMTP test peer, told through AposDados::Calar to go silent after the DATA
    // stage, rather than a misbehaving peer from the start.
    PeerSmtp peer({}, PeerSmtp::AposDados::Calar);
    return EnviarAte(peer.porta());
}

} // namespace

// Each registration pairs an identifier, a label and the function whose ResponsivenessResult is
// reported.
EXPEDORA_RESPONSIVENESS_ACTION(emailRelayCalado, "e-mail send, silent relay", RelayCalado);
EXPEDORA_RESPONSIVENESS_ACTION(emailRelayTrickle, "e-mail send, relay one byte per second", RelayUmBytePorSegundo);
EXPEDORA_RESPONSIVENESS_ACTION(emailRelayAposDados, "e-mail send, relay silent after DATA", RelayCaladoAposOsDados);
