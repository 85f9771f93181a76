// A headless dispatch station: the real scan window offscreen over a program
// folder, fed the codes of a file (one per line) and reporting each scan and
// the final totals on standard output, so that several stations can run as
// separate processes against one database.
//   expedora-station <program folder> <codes file> [--quiet]
#include "ScanStation.h"

#include "platform/core/Localidade.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTextStream>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Expedora"));
    QApplication::setApplicationDisplayName(QString());
    Localidade::AplicarPadrao();

    const QStringList args = app.arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() < 3) {
        err << "usage: expedora-station <program folder> <codes file> [--quiet]\n";
        return 2;
    }
    const bool quiet = args.contains(QStringLiteral("--quiet"));
    QFile lista(args.at(2));
    if (!lista.open(QIODevice::ReadOnly)) {
        err << "expedora-station: cannot read " << args.at(2) << "\n";
        return 2;
    }
    QStringList codigos = QString::fromUtf8(lista.readAll()).split(QLatin1Char('\n'));
    if (!codigos.isEmpty() && codigos.constLast().isEmpty())
        codigos.removeLast();

    ScanStation estacao(args.at(1));
    if (!estacao.iniciar()) {
        err << "expedora-station: the scan window did not open\n";
        return 1;
    }
    QMap<QString, int> contagem;
    int numero = 0;
    for (const QString &codigo : std::as_const(codigos)) {
        const ScanStation::Leitura l = estacao.bipar(codigo);
        ++numero;
        ++contagem[ScanStation::nome(l.resultado)];
        if (!quiet) {
            out << ScanStation::linha(numero, l) << '\n';
            out.flush();
        }
    }
    out << "totals\tvolumes=" << estacao.totalVolumes() << "\tpairs=" << estacao.totalPares() << "\tscans=" << numero
        << "\ttones=" << estacao.tons().size();
    for (auto it = contagem.cbegin(); it != contagem.cend(); ++it)
        out << '\t' << it.key() << '=' << it.value();
    out << '\n';
    // the totals must be out even if shutting the windows down goes wrong
    out.flush();
    return 0;
}
