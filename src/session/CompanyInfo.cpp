#include "session/CompanyInfo.h"

// Maps the connection service's one-letter database kind to TDatabaseKind. Matching is exact and
// case-sensitive, and every other letter, "G" included, gives Main.
TDatabaseKind DatabaseKindFromLetter(const QString &letter)
{
    if (letter == QLatin1String("A"))
        return TDatabaseKind::Access;
    if (letter == QLatin1String("O"))
        return TDatabaseKind::PerUser;
    if (letter == QLatin1String("C"))
        return TDatabaseKind::Catalogue;
    if (letter == QLatin1String("F"))
        return TDatabaseKind::F;
    if (letter == QLatin1String("X"))
        return TDatabaseKind::X;
    return TDatabaseKind::Main;
}
