/*
 * Adds, deletes and searches image items that are kept in order.
 */
#include "components/TVXImageCollection.h"

TVXImageItem &TVXImageCollection::Add()
{
    m_items.push_back(std::make_unique<TVXImageItem>());
    return *m_items.back();
}

void TVXImageCollection::Delete(int index)
{
    // An invalid index is ignored; erasing moves every later item down one place.
    if (IsValidIndex(index))
        m_items.erase(m_items.begin() + index);
}

int TVXImageCollection::IndexOfAction(const QString &action) const
{
    // Stored actions are upper case, so "save" finds "SAVE".
    const QString wanted = action.toUpper();
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)]->Action() == wanted)
            return i;
    }
    return -1;
}
