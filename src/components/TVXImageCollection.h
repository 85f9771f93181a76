#pragma once

#include "components/TVXImageItem.h"

#include <memory>
#include <vector>

// The items of an image list, in order. Items keep their address while the
// collection grows, so a caller may hold on to the one Add returned.
class TVXImageCollection {
public:
    TVXImageItem &Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
    TVXImageItem &Item(int index) { return *m_items.at(static_cast<size_t>(index)); }
    const TVXImageItem &Item(int index) const { return *m_items.at(static_cast<size_t>(index)); }
    void Delete(int index);
    void Clear() { m_items.clear(); }

    // Position of the first item whose action is action in upper case, or -1.
    int IndexOfAction(const QString &action) const;

private:
    std::vector<std::unique_ptr<TVXImageItem>> m_items;
};
