#pragma once

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

// The invoice lookup for one scanned code. The form of the code decides the
// statement: 44 characters or more are an access key, a code with "-" is
// invoice-series-branch, anything else a carrier's tracking number. The code
// only ever travels as a parameter.
struct ConsultaNota {
    enum class Forma { ChaveAcesso, CodigoDocumento, Rastreio };

    Forma forma = Forma::Rastreio;
    QStringList sql;
    QList<QPair<QString, QVariant>> parametros;

    // Throws EConvertError when the branch piece of a document code is not a
    // whole number.
    static ConsultaNota Montar(const QString &codigo);

    // "1234-1-2" -> {"1234", "1", "2"}; doubled hyphens and blanks around
    // pieces are tolerated.
    static QStringList DividirCodigo(const QString &codigo);
};
