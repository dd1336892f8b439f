#include "lists/ui/ViewPlace.h"

#include "lists/ui/ListModel.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTreeView>

namespace {

const QString& idOf(const ListModel& model, int row)
{
    return model.entry(row).value(ListEntry::ID);
}

// Scroll bars, then the current row into view when it was in view before: a list built in
// another order has the song elsewhere, and one the user had scrolled away from stays away.
void scrollBack(QTreeView& view, const ViewPlace& place, const QModelIndex& current)
{
    // The bars' ranges follow the new rows only once the view has laid them out.
    view.doItemsLayout();
    view.verticalScrollBar()->setValue(place.verticalScroll);
    view.horizontalScrollBar()->setValue(place.horizontalScroll);
    if (place.currentVisible && current.isValid())
        view.scrollTo(current, QAbstractItemView::EnsureVisible);
}

} // namespace

ViewPlace ViewPlace::capture(const QTreeView& view, const ListModel& model)
{
    ViewPlace place;
    const QItemSelectionModel* selection = view.selectionModel();
    if (!selection || model.rowCount() == 0)
        return place;
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            place.selectedIds.insert(idOf(model, row));
        if (place.firstSelectedRow < 0 || range.top() < place.firstSelectedRow)
            place.firstSelectedRow = range.top();
    }
    const QModelIndex current = selection->currentIndex();
    if (current.isValid()) {
        place.currentId = idOf(model, current.row());
        const QRect rect = view.visualRect(current);
        place.currentVisible = rect.isValid() && view.viewport()->rect().intersects(rect);
    }
    place.verticalScroll = view.verticalScrollBar()->value();
    place.horizontalScroll = view.horizontalScrollBar()->value();
    return place;
}

bool ViewPlace::restore(QTreeView& view, const ListModel& model) const
{
    if (selectedIds.isEmpty())
        return false;
    // One pass over the rows; runs of selected rows become one range each, so a large
    // selection is one change of the selection model rather than one per row.
    QItemSelection selection;
    int current = -1;
    int firstSelected = -1;
    int runStart = -1;
    const int rows = model.rowCount();
    const int lastColumn = model.columnCount() - 1;
    for (int row = 0; row <= rows; ++row) {
        const bool selected = row < rows && selectedIds.contains(idOf(model, row));
        if (selected) {
            if (runStart < 0)
                runStart = row;
            if (firstSelected < 0)
                firstSelected = row;
            if (idOf(model, row) == currentId)
                current = row;
        } else if (runStart >= 0) {
            selection.select(model.index(runStart, 0), model.index(row - 1, lastColumn));
            runStart = -1;
        }
    }
    if (selection.isEmpty())
        return false;
    QItemSelectionModel* selectionModel = view.selectionModel();
    const QModelIndex currentIndex = model.index(current >= 0 ? current : firstSelected, 0);
    selectionModel->setCurrentIndex(currentIndex, QItemSelectionModel::NoUpdate);
    selectionModel->select(selection,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollBack(view, *this, currentIndex);
    return true;
}

void ViewPlace::restoreAt(QTreeView& view, const ListModel& model, int row) const
{
    const QModelIndex index = model.index(row, 0);
    view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    scrollBack(view, *this, index);
}

int ViewPlace::rowOf(const ListModel& model, const QString& id)
{
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        if (idOf(model, row) == id)
            return row;
    }
    return -1;
}
