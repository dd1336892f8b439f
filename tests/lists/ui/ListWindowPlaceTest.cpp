#include "lists/ui/ListWindow.h"
#include "lists/ui/ListWindowFixture.h"

#include <QScrollBar>

// A list built again keeps the user's place: selection, current song, scroll position, and
// the tag editor's song.

namespace {

class ListWindowPlaceTest : public ListWindowTest
{
protected:
    // A whole-database window of `count` songs, shown small enough to scroll.
    ListWindow* openScrolling(int count)
    {
        for (int n = 0; n < count; ++n)
            addSong({QStringLiteral("Artist %1").arg(n, 3, 10, QLatin1Char('0')),
                     QStringLiteral("Song"),
                     {}});
        ListWindow* window = openWhole();
        area.resize(500, 300);
        area.show();
        qobject_cast<QMdiSubWindow*>(window->parentWidget())->showNormal();
        window->parentWidget()->resize(480, 280);
        return window;
    }
    static QStringList selectedIds(const ListWindow* window)
    {
        QStringList ids;
        for (int row : window->selectedRows())
            ids << window->model()->entry(row).value(ListEntry::ID);
        return ids;
    }
    static QString currentId(const ListWindow* window)
    {
        return window->model()
            ->entry(window->listView()->currentIndex().row())
            .value(ListEntry::ID);
    }
    // The user picks rows with the mouse: `current` last, which loads it into the editor.
    static void pick(ListWindow* window, std::initializer_list<int> rows, int current)
    {
        select(window, rows);
        window->listView()->selectionModel()->setCurrentIndex(window->model()->index(current, 0),
                                                              QItemSelectionModel::Select |
                                                                  QItemSelectionModel::Rows);
        emit window->listView()->clicked(window->model()->index(current, 0));
    }
    void deleteSong(const QString& id)
    {
        uq.setSql(Statements::deleteById(id));
        uq.execSQL();
    }
};

TEST_F(ListWindowPlaceTest, RefreshKeepsSelectionCurrentSongScrollAndTheEditorsSong)
{
    ListWindow* window = openScrolling(120);
    pick(window, {60, 62}, 62);
    window->listView()->scrollTo(window->model()->index(60, 0), QAbstractItemView::PositionAtTop);
    const int scroll = window->listView()->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    const QStringList ids = selectedIds(window);
    const QString current = currentId(window);
    ASSERT_EQ(editor.shown, ids.front()); // the editor loads the first selected row
    const qsizetype loaded = editor.submitted.size();

    // A song that sorts first moves every row down by one.
    addSong({QStringLiteral("A first"), QStringLiteral("Song"), {}});
    window->refreshList();

    EXPECT_EQ(window->selectedRows(), (std::vector<int>{61, 63}));
    EXPECT_EQ(selectedIds(window), ids);
    EXPECT_EQ(currentId(window), current);
    EXPECT_EQ(window->listView()->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(editor.submitted.size(), loaded) << "the editor was given another song";
    EXPECT_EQ(editor.reloaded, QStringList{ids.front()});
}

TEST_F(ListWindowPlaceTest, ANewOrderBringsTheCurrentSongIntoView)
{
    ListWindow* window = openScrolling(120);
    pick(window, {5}, 5);
    const QString current = currentId(window);

    window->headerClicked(0); // the same column again: Z to A

    EXPECT_EQ(window->selectedRows(), std::vector<int>{114});
    EXPECT_EQ(currentId(window), current);
    const QRect rect = window->listView()->visualRect(window->listView()->currentIndex());
    EXPECT_TRUE(window->listView()->viewport()->rect().contains(rect.center()));
}

TEST_F(ListWindowPlaceTest, DeletedSongsLeaveTheUserAtTheirPlaceWithTheNextSongLoaded)
{
    ListWindow* window = openScrolling(10);
    pick(window, {3, 4}, 4);
    const QString next = window->model()->entry(5).value(ListEntry::ID);
    for (const QString& id : selectedIds(window))
        deleteSong(id);

    window->refreshList();

    EXPECT_EQ(selectedIds(window), QStringList{next});
    EXPECT_EQ(editor.shown, next);
}

TEST_F(ListWindowPlaceTest, AFilterThatLeavesNoneOfTheSelectedSongsStartsAtTheFirstRow)
{
    ListWindow* window = openScrolling(30);
    pick(window, {12}, 12);

    edit(window, "Edit1")->setText(QStringLiteral("Artist 02"));
    fire(timer1(window));

    ASSERT_EQ(window->model()->rowCount(), 10);
    EXPECT_EQ(window->selectedRows(), std::vector<int>{0});
    EXPECT_EQ(editor.submitted.last(), QStringLiteral("Artist 020"));
}

TEST_F(ListWindowPlaceTest, TheLastRowDeletedMovesTheSelectionToTheNewLastRow)
{
    ListWindow* window = openScrolling(4);
    pick(window, {3}, 3);
    const QString last = window->model()->entry(2).value(ListEntry::ID);
    deleteSong(selectedIds(window).front());

    window->refreshList();

    EXPECT_EQ(selectedIds(window), QStringList{last});
}

} // namespace
