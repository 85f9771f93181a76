#pragma once

#include "platform/core/Exception.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// The service refused the request (its "success" was false); the text is
// the service's own message.
class ELogVersoes : public Exception {
public:
    using Exception::Exception;
};

// One published version of a window.
struct TVersaoLog {
    int Versao = 0;
    QDateTime Data;
    QString Descricao; // HTML
    QString Empresa;   // empty: every company
};

// Reads the version-log service's answer and keeps the entries this user
// sees: the maker's own user "ZENVIK" sees all, anyone else those of the
// company and those without a company. Raises ELogVersoes for a refusal,
// ERespostaInvalida for a malformed answer and EConvertError for a date that
// is not in the workstation's short date format.
QVector<TVersaoLog> LerRespostaLogVersoes(const QByteArray &resposta, const QString &usuario,
                                          const QString &codEmpresa);

// A date in the workstation's short date format, with an optional time.
QDateTime DataCurtaParaDataHora(const QString &texto);
