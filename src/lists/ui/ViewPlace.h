#pragma once

#include <QSet>
#include <QString>

class ListModel;
class QTreeView;

// Where the user is in a list: the songs selected (by ID, as rows move when the list is built
// again), the current one, and how far the list is scrolled. A window takes it before its rows
// are replaced and puts it back afterwards, so that saving a tag, a re-tag, a delete or any
// refresh leaves the user where they were.
struct ViewPlace
{
    QSet<QString> selectedIds;
    QString currentId;
    // Where the selection began: a list whose selected songs are all gone goes on there.
    int firstSelectedRow = -1;
    int verticalScroll = 0;
    int horizontalScroll = 0;
    // The current row could be seen: it is brought into view again if the new order moved it.
    bool currentVisible = false;

    bool hasSelection() const { return !selectedIds.isEmpty(); }

    static ViewPlace capture(const QTreeView& view, const ListModel& model);

    // Selects the rows of the songs that are still in the list, makes the current song current
    // again (else the first of them) and scrolls back. Returns false, changing nothing, when
    // none of the selected songs is left.
    bool restore(QTreeView& view, const ListModel& model) const;

    // Selects only `row` and scrolls back as far as that row stays in view: for a list whose
    // selected songs are all gone, `row` being where the selection began, clamped to the list.
    void restoreAt(QTreeView& view, const ListModel& model, int row) const;

    // The row of the song with this ID, -1 when the list has none.
    static int rowOf(const ListModel& model, const QString& id);
};
