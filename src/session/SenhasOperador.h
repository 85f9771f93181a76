#pragma once

#include <QByteArray>
#include <QString>

class TCRSQLConnection;

// Operator passwords of the dispatch desk's login. The suite's users table
// holds no password, so they live in a table of their own (OPERADOR_SENHA,
// beside USUARIOS in the access-control database) as salted PBKDF2-SHA256
// hashes; the password itself is never stored, shown or logged.
class TSenhasOperador {
public:
    static constexpr int IteracoesPadrao = 310000;

    explicit TSenhasOperador(TCRSQLConnection *conexao);

    // Creates the table on a database that does not have it yet.
    void GarantirTabela();

    bool TemSenha(const QString &usuario);
    // True when the password matches the stored hash (false without one).
    bool Conferir(const QString &usuario, const QString &senha);
    // Sets (or replaces) the user's password; alteradoPor is who did it.
    void Definir(const QString &usuario, const QString &senha, const QString &alteradoPor);

    // The hash of a password with a salt (exposed for tests).
    static QByteArray Hash(const QString &senha, const QByteArray &sal, int iteracoes);

private:
    TCRSQLConnection *m_conexao;
};
