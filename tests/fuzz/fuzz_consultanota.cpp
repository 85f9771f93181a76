// The scan lookup's statement building on any scanned text: it never
// crashes; the only expected failure is a branch piece that is no whole
// number (EConvertError); the code itself never reaches the SQL text (each
// form has one fixed statement), only its parameters; the parameters are
// exactly the ones the statement names; and the form follows the code's
// length and hyphens.
#include "app/ConsultaNota.h"
#include "platform/core/Exception.h"

#include <QRegularExpression>
#include <QSet>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QSet<QString> namedParameters(const QString &sql)
{
    static const QRegularExpression name(QStringLiteral(":([A-Z_]+)"));
    QSet<QString> names;
    for (auto it = name.globalMatch(sql); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

QString fixedStatement(ConsultaNota::Forma forma)
{
    static const QString chave = ConsultaNota::Montar(QString(44, QLatin1Char('0'))).sql.join(QLatin1Char('\n'));
    static const QString documento = ConsultaNota::Montar(QStringLiteral("1-1-1")).sql.join(QLatin1Char('\n'));
    static const QString rastreio = ConsultaNota::Montar(QStringLiteral("X")).sql.join(QLatin1Char('\n'));
    switch (forma) {
    case ConsultaNota::Forma::ChaveAcesso: return chave;
    case ConsultaNota::Forma::CodigoDocumento: return documento;
    case ConsultaNota::Forma::Rastreio: break;
    }
    return rastreio;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString codigo = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const QStringList pecas = ConsultaNota::DividirCodigo(codigo);
    for (const QString &peca : pecas) {
        check(!peca.isEmpty());
        check(peca == peca.trimmed());
        check(!peca.contains(QLatin1Char('-')));
    }

    ConsultaNota c;
    try {
        c = ConsultaNota::Montar(codigo);
    } catch (const EConvertError &) {
        check(codigo.size() < 44 && pecas.size() == 3);
        return 0;
    }
    const QString sql = c.sql.join(QLatin1Char('\n'));
    // the statement is the fixed text of its form, whatever the code holds
    check(sql == fixedStatement(c.forma));
    if (codigo.contains(QLatin1Char('\'')) || codigo.contains(QLatin1Char(';')))
        check(!sql.contains(codigo));

    QSet<QString> parametros;
    for (const auto &[nome, valor] : c.parametros) {
        check(!parametros.contains(nome));
        parametros << nome;
    }
    check(parametros == namedParameters(sql));

    if (codigo.size() >= 44) {
        check(c.forma == ConsultaNota::Forma::ChaveAcesso);
        check(c.parametros.size() == 1 && c.parametros[0].second.toString() == codigo);
    } else if (codigo.contains(QLatin1Char('-'))) {
        check(c.forma == ConsultaNota::Forma::CodigoDocumento);
        check(c.parametros.size() == 3);
    } else {
        check(c.forma == ConsultaNota::Forma::Rastreio);
        check(c.parametros.size() == 1 && c.parametros[0].second.toString() == codigo.toUpper());
    }
    return 0;
}
