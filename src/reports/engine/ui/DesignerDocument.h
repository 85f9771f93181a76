#pragma once

#include "reports/engine/Layout.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUndoStack>
#include <functional>

namespace rpt {

// The layout being designed, with undo: every change is made through apply(),
// which keeps the layout as it was before and after, so undo and redo are
// exact whatever the change was. Also holds the selection (names of objects,
// bands, dialog pages or dialog controls; the first is the one the property
// editor and single-item actions work on) and what is shown: a report page or
// a dialog page.
class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(const Layout &layout, QObject *parent = nullptr);

    const Layout &layout() const { return m_layout; }
    QUndoStack *undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    void markSaved() { m_undo.setClean(); }

    // What a change brings into view (what it added, selected), run when the
    // change is made and again each time it is redone; `revealUndone` when it
    // is undone.
    using Reveal = std::function<void()>;

    // Makes a change as one undoable step; nothing is recorded (and nothing
    // revealed) when the change leaves the layout as it was.
    void apply(const QString &description, const std::function<void(Layout &)> &change, const Reveal &reveal = {},
               const Reveal &revealUndone = {});
    // A change the host made outside the layout (a dataset's sort order kept
    // with it): the layout counts as modified, so closing offers to save.
    void markModified(const QString &description);

    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    // The dialog page shown instead of a report page; -1 when a report page is.
    int currentDialog() const { return m_dialog; }
    void setCurrentDialog(int dialog);

    // The first selected name (empty when nothing is selected).
    QString selection() const { return m_selection.value(0); }
    const QStringList &selectedNames() const { return m_selection; }
    bool isSelected(const QString &name) const { return m_selection.contains(name); }
    void select(const QString &name);
    void setSelection(const QStringList &names);
    // Adds the name to the selection, or takes it out when it is there.
    void toggleSelected(const QString &name);

    bool isNameTaken(const QString &name) const;

    // Why a band, object, dialog page or control cannot take the new name
    // (empty, taken, not one expressions can mention); empty when it can.
    QString renameRefusal(const QString &oldName, const QString &newName) const;
    // Renames it and everything that names it as one undoable step, and
    // selects it (by the name it then has when undone or redone). The name
    // must have been checked.
    void rename(const QString &oldName, const QString &newName);

    // A name not yet used in the layout: the prefix followed by a number.
    // Names in `alsoTaken` count as used too (names handed out for a change
    // not yet applied).
    QString freeName(const QString &prefix, const QSet<QString> &alsoTaken = {}) const;

    // Used by the undo commands.
    void replaceLayout(const Layout &layout);

signals:
    void layoutChanged();
    // Also when only the names after the first changed.
    void selectionChanged(const QString &first);
    void currentPageChanged(int page);
    // A report page or a dialog page came into view.
    void viewChanged();

private:
    Layout m_layout;
    QUndoStack m_undo;
    int m_page = 0;
    int m_dialog = -1;
    QStringList m_selection;
};

} // namespace rpt
