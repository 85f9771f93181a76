#pragma once

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <functional>

// Answers each modal window as it comes up, in order, until the handlers run
// out. A window seen before that is back on top (the one above it closed) is
// not answered again. A handler that opens a further modal window must do so
// outside the answering timer (QTimer::singleShot), which is busy meanwhile.
class RespostasModais : public QObject {
public:
    using Handler = std::function<void(QWidget *)>;

    explicit RespostasModais(QList<Handler> handlers) : m_handlers(std::move(handlers))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || m_handlers.isEmpty())
                return;
            for (const QPointer<QWidget> &v : std::as_const(m_vistos))
                if (v == w)
                    return;
            m_vistos << w;
            vistos << w->objectName();
            m_handlers.takeFirst()(w);
        });
        m_timer.start(20);
    }

    // Object names of the windows answered, in order.
    QStringList vistos;

private:
    QList<Handler> m_handlers;
    QList<QPointer<QWidget>> m_vistos;
    QTimer m_timer;
};

// The text of a PDF file as pdftotext lays it out.
inline QString TextoDoPdf(const QString &arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
