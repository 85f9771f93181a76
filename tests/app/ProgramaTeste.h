#pragma once

#include "TestFolder.h"

#include <QString>

// The program itself in a folder of its own (it reads its settings beside
// its file), with settings naming a fresh database there.
class ProgramaTeste {
public:
    ProgramaTeste();

    // Empty when the folder could not be prepared, else the program's path.
    QString programa() const { return m_programa; }
    QString banco() const { return m_banco; }
    // The program has its database open: it is up and waiting for scans.
    static bool bancoAberto(qint64 pid, const QString &banco);

private:
    TestFolder m_folder;
    QString m_programa;
    QString m_banco;
};
