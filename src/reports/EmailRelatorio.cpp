/*
 * Keeps the two e-mail openers as function-local statics, empty until the program assigns them,
 * and turns a report title into a usable file name.
 */
#include "reports/EmailRelatorio.h"

#include <QRegularExpression>

namespace EmailRelatorio {

Abridor &JanelaPadrao()
{
    static Abridor abridor;
    return abridor;
}

Abridor &ClienteEmail()
{
    static Abridor abridor;
    return abridor;
}

QString NomeArquivo(const QString &titulo)
{
    static const QRegularExpression proibidos(QStringLiteral("[\\x00-\\x1f\\x7f/\\\\:*?\"<>|]"));
    QString nome = titulo;
    nome.replace(proibidos, QStringLiteral(" "));
    // Example: "Vendas: 2/3" becomes "Vendas 2 3".
    nome = nome.simplified().left(100).trimmed();
    while (nome.startsWith(QLatin1Char('.')))
        nome.remove(0, 1);
    return nome.isEmpty() ? QStringLiteral("Relatorio") : nome;
}

} // namespace EmailRelatorio
