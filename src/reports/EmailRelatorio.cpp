#include "reports/EmailRelatorio.h"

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

} // namespace EmailRelatorio
