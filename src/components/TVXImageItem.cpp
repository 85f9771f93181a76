/*
 * Sets an item's action, converted to upper case.
 */
#include "components/TVXImageItem.h"

void TVXImageItem::setAction(const QString &action)
{
    m_action = action.toUpper();
}
