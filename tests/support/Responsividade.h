#pragma once

// How a window that talks to a server must behave while the server
// misbehaves (MisbehavingPeer): its thread keeps serving events, a failure
// is told once, a cancel ends the call at once, and closing the window
// mid-call neither crashes nor leaves a worker behind.

#include "MisbehavingPeer.h"
#include "StallMeter.h"
#include "platform/core/Job.h"
#include "platform/ui/MessageBox.h"

#include <QElapsedTimer>
#include <QShortcut>
#include <QtTest>

#include <functional>

Q_DECLARE_METATYPE(MisbehavingPeer::Mode)

namespace responsividade {

enum class Saida { Cancelar, Fechar };

// How the user gets out of a call: Esc on a busy window.
inline void pressionarEsc(QWidget *janela)
{
    const QList<QShortcut *> atalhos = janela->findChildren<QShortcut *>(QStringLiteral("atalhoCancelarJob"));
    QVERIFY2(!atalhos.isEmpty(), "the busy window offers no Esc");
    emit atalhos.last()->activated();
}

// The rows of a data-driven test: each action against each way of misbehaving.
inline void linhas(const QStringList &acoes)
{
    QTest::addColumn<QString>("acao");
    QTest::addColumn<MisbehavingPeer::Mode>("modo");
    QTest::addColumn<Saida>("saida");
    for (const QString &acao : acoes) {
        const QByteArray a = acao.toUtf8();
        QTest::newRow(a + ", silent, cancel") << acao << MisbehavingPeer::Mode::Silent << Saida::Cancelar;
        QTest::newRow(a + ", silent, close") << acao << MisbehavingPeer::Mode::Silent << Saida::Fechar;
        QTest::newRow(a + ", trickle, cancel") << acao << MisbehavingPeer::Mode::Trickle << Saida::Cancelar;
        QTest::newRow(a + ", closes mid-answer") << acao << MisbehavingPeer::Mode::CloseMidAnswer << Saida::Cancelar;
    }
}

// Runs a call that was just started (ocupada tells whether it still runs):
// while it waits the window thread never stalls for 1 s; a call that fails
// tells so once; otherwise the call is cancelled (cancelar) or the window
// closed (fechar), and the call ends within 2 s with no worker left.
inline void verificar(StallMeter &medidor, const std::function<bool()> &ocupada, Saida saida,
                      const std::function<void()> &cancelar, const std::function<void()> &fechar)
{
    QElapsedTimer relogio;
    relogio.start();
    while (ocupada() && relogio.elapsed() < 1500)
        QTest::qWait(20);
    QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QStringLiteral("stall %1 ms").arg(medidor.longestGapMs())));
    if (!ocupada()) {
        // the peer gave up on the call: the error is told once, after it
        QTRY_COMPARE(MessageBox::recorded().size(), 1);
        QTest::qWait(50);
        QCOMPARE(MessageBox::recorded().size(), 1);
    } else if (saida == Saida::Cancelar) {
        relogio.restart();
        cancelar();
        QTRY_VERIFY_WITH_TIMEOUT(!ocupada(), 2000);
        QVERIFY(relogio.elapsed() < 2000);
        QTest::qWait(50);
        QVERIFY2(MessageBox::recorded().isEmpty(), "a cancelled call says nothing");
    } else {
        fechar();
    }
    QVERIFY2(medidor.longestGapMs() < 1000, qPrintable(QStringLiteral("stall %1 ms").arg(medidor.longestGapMs())));
    // no worker is left running (program exit waits for them)
    QVERIFY(Job::waitForAll(3000));
    QCOMPARE(Job::activeWorks(), 0);
}

} // namespace responsividade

Q_DECLARE_METATYPE(responsividade::Saida)
