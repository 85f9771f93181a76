/*
 * Builds a private folder holding settings, a fresh database and a copy of the built program.
 * bancoAberto then checks on Linux whether a running process holds that database open.
 */
#include "ProgramaTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ProgramaTeste::ProgramaTeste()
{
    m_folder.writeSettings("[Banco]\nBanco=DevartFireBird\nVersaoFirebird=3\n[Paths]\nDB=MONO:expedora.fdb\n");
    m_banco = m_folder.createDatabase();
    const QString copia = m_folder.filePath(QStringLiteral("expedora"));
    // EXPEDORA_BINARY_DIR names the build tree. If the copy fails, m_programa stays empty, which
    // callers read as an unprepared folder.
    if (QFile::copy(qEnvironmentVariable("EXPEDORA_BINARY_DIR") + QStringLiteral("/bin/expedora"), copia))
        m_programa = copia;
}

bool ProgramaTeste::bancoAberto(qint64 pid, const QString &banco)
{
    // Each entry under /proc/<pid>/fd is a link to a file the process holds open. A process that
    // does not exist gives an empty listing, and the result is false.
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // The canonical path resolves links in the test's own path so that it compares equal to the
    // link targets.
    const QString alvo = QFileInfo(banco).canonicalFilePath();
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == alvo)
            return true;
    return false;
}
