#pragma once

#include "reports/engine/Layout.h"

#include <QObject>
#include <QSet>
#include <QUndoStack>
#include <functional>

namespace rpt {

// The layout being designed, with undo: every change is made through apply(),
// which keeps the layout as it was before and after, so undo and redo are
// exact whatever the change was. Also holds the selection (an object or band
// name) and the page shown.
class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(const Layout &layout, QObject *parent = nullptr);

    const Layout &layout() const { return m_layout; }
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    void markSaved() { m_undo.setClean(); }

    // Makes a change as one undoable step; nothing is recorded when the
    // change leaves the layout as it was.
    void apply(const QString &description, const std::function<void(Layout &)> &change);
    // A change the host made outside the layout (a dataset's sort order kept
    // with it): the layout counts as modified, so closing offers to save.
    void markModified(const QString &description);

    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    QString selection() const { return m_selection; }
    void select(const QString &name);

    // A name not yet used in the layout: the prefix followed by a number.
    // Names in `alsoTaken` count as used too (names handed out for a change
    // not yet applied).
    QString freeName(const QString &prefix, const QSet<QString> &alsoTaken = {}) const;

    // Used by the undo commands.
    void replaceLayout(const Layout &layout);

signals:
    void layoutChanged();
    void selectionChanged(const QString &name);
    void currentPageChanged(int page);

private:
    Layout m_layout;
    QUndoStack m_undo;
    int m_page = 0;
    QString m_selection;
};

} // namespace rpt
