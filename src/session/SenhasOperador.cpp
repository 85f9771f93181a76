/*
 * Stores and checks operator passwords as PBKDF2-HMAC-SHA256 hashes with a random salt, both kept
 * Base64-encoded in OPERADOR_SENHA together with the iteration count used. GarantirTabela creates
 * the table when the catalogue lacks it, so it should run before the other methods on a new
 * database. Definir hashes with IteracoesPadrao and upserts by user. Conferir recomputes with the
 * stored salt and count, so rows written with another count still verify.
 */
#include "session/SenhasOperador.h"

#include "platform/core/Exception.h"
#include "platform/db/SQLConnection.h"
#include "platform/db/SQLQuery.h"
#include "platform/db/ScriptRunner.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// In Base64 a 16-byte salt takes 24 characters and a 32-byte hash 44, both within the 64 and 128
// column widths.
constexpr int TamanhoSal = 16;
constexpr int TamanhoHash = 32;
// Counted in QString characters and checked by Definir.
constexpr int TamanhoMinimo = 4;

const char *const ScriptTabela =
    "CREATE TABLE OPERADOR_SENHA (\n"
    "    USUARIO_OS      VARCHAR(10) NOT NULL,\n"
    "    SAL_OS          VARCHAR(64) NOT NULL,\n"
    "    HASH_OS         VARCHAR(128) NOT NULL,\n"
    "    ITERACOES_OS    INTEGER NOT NULL,\n"
    "    ALTERADO_POR_OS VARCHAR(10),\n"
    "    DT_ALTERACAO_OS TIMESTAMP,\n"
    "    CONSTRAINT PK_OPERADOR_SENHA PRIMARY KEY (USUARIO_OS)\n"
    ");\n";

} // namespace

TSenhasOperador::TSenhasOperador(TCRSQLConnection *conexao) : m_conexao(conexao) {}

void TSenhasOperador::GarantirTabela()
{
    TSQLQuery existe;
    existe.SQLConnection = m_conexao;
    // The name is an upper-case literal, the form the catalogue holds for an unquoted table name.
    existe.SQL << QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'OPERADOR_SENHA'");
    existe.Open();
    const bool temTabela = !existe.Eof();
    existe.Close();
    if (!temTabela)
        TScriptRunner::run(m_conexao, QString::fromLatin1(ScriptTabela), false);
}

QByteArray TSenhasOperador::Hash(const QString &senha, const QByteArray &sal, int iteracoes)
{
    // The password is UTF-8 encoded before hashing, so the same text gives the same bytes whatever
    // the locale. A failing library call throws instead of returning the uninitialised buffer.
    const QByteArray texto = senha.toUtf8();
    QByteArray saida(TamanhoHash, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(texto.constData(), int(texto.size()), reinterpret_cast<const unsigned char *>(sal.constData()),
                          int(sal.size()), iteracoes, EVP_sha256(), TamanhoHash,
                          reinterpret_cast<unsigned char *>(saida.data()))
        != 1)
        throw Exception(QStringLiteral("Não foi possível calcular o resumo da senha."));
    return saida;
}

bool TSenhasOperador::TemSenha(const QString &usuario)
{
    TSQLQuery q;
    q.SQLConnection = m_conexao;
    q.SQL << QStringLiteral("select 1 from OPERADOR_SENHA where USUARIO_OS = :USU");
    q.ParamByName(QStringLiteral("USU")).setAsString(usuario);
    q.Open();
    return !q.Eof();
}

bool TSenhasOperador::Conferir(const QString &usuario, const QString &senha)
{
    TSQLQuery q;
    q.SQLConnection = m_conexao;
    q.SQL << QStringLiteral("select SAL_OS, HASH_OS, ITERACOES_OS from OPERADOR_SENHA where USUARIO_OS = :USU");
    q.ParamByName(QStringLiteral("USU")).setAsString(usuario);
    q.Open();
    if (q.Eof())
        return false;
    const QByteArray sal = QByteArray::fromBase64(q.FieldByName(QStringLiteral("SAL_OS")).AsString().toLatin1());
    const QByteArray guardado = QByteArray::fromBase64(q.FieldByName(QStringLiteral("HASH_OS")).AsString().toLatin1());
    const int iteracoes = q.FieldByName(QStringLiteral("ITERACOES_OS")).AsInteger();
    q.Close();
    // A row with an empty salt, a hash of any length other than 32 bytes, or a non-positive count
    // is treated as no match and is never hashed.
    if (sal.isEmpty() || guardado.size() != TamanhoHash || iteracoes <= 0)
        return false;
    const QByteArray calculado = Hash(senha, sal, iteracoes);
    // CRYPTO_memcmp compares all 32 bytes in a time that does not depend on where they differ.
    return CRYPTO_memcmp(calculado.constData(), guardado.constData(), TamanhoHash) == 0;
}

void TSenhasOperador::Definir(const QString &usuario, const QString &senha, const QString &alteradoPor)
{
    // Checked before any randomness or database work; for example "abc" throws and "abcd" passes.
    if (senha.size() < TamanhoMinimo)
        throw Exception(QStringLiteral("A senha deve ter pelo menos %1 caracteres.").arg(TamanhoMinimo));
    // A fresh salt on every call, so setting the same password twice stores different hashes.
    QByteArray sal(TamanhoSal, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(sal.data()), TamanhoSal) != 1)
        throw Exception(QStringLiteral("Não foi possível gerar a senha."));
    const QByteArray hash = Hash(senha, sal, IteracoesPadrao);
    TSQLQuery q;
    q.SQLConnection = m_conexao;
    // The matching clause updates the user's row when one exists and inserts one otherwise,
    // stamping the server time either way.
    q.SQL << QStringLiteral("update or insert into OPERADOR_SENHA (USUARIO_OS, SAL_OS, HASH_OS, ITERACOES_OS, "
                            "ALTERADO_POR_OS, DT_ALTERACAO_OS)")
          << QStringLiteral("values (:USU, :SAL, :HASH, :ITER, :POR, cast('NOW' as timestamp)) matching (USUARIO_OS)");
    q.ParamByName(QStringLiteral("USU")).setAsString(usuario);
    q.ParamByName(QStringLiteral("SAL")).setAsString(QString::fromLatin1(sal.toBase64()));
    q.ParamByName(QStringLiteral("HASH")).setAsString(QString::fromLatin1(hash.toBase64()));
    q.ParamByName(QStringLiteral("ITER")).setAsInteger(IteracoesPadrao);
    q.ParamByName(QStringLiteral("POR")).setAsString(alteradoPor);
    q.ExecSQL();
}
