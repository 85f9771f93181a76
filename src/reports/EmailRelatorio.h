#pragma once

#include <QString>
#include <functional>

class QWidget;

// A report exported for e-mail: what the message starts with.
struct TEmailRelatorio {
    QString assunto;
    QString corpo;        // plain text for the standard window, HTML for the mail client
    QString anexo;        // the PDF file
};

// Where an exported report goes. The program registers the suite's
// standard e-mail window and the desktop mail-client path at start-up (the
// mail folder sits beside this one, not below it). Each returns true when
// the message was handed over, so that the exported files can go.
namespace EmailRelatorio {

using Abridor = std::function<bool(QWidget *owner, const TEmailRelatorio &email)>;

Abridor &JanelaPadrao();
Abridor &ClienteEmail();

// The name the exported files take (without extension): the report's
// title, without what a file name cannot hold; "Relatorio" without a title.
// The attachment reaches the reader under this name.
QString NomeArquivo(const QString &titulo);

} // namespace EmailRelatorio
