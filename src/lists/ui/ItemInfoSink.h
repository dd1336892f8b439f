#pragma once

#include <QString>

struct ListEntry;

// What a list window hands its selection to: the tag editor.
class ItemInfoSink
{
public:
    virtual ~ItemInfoSink() = default;
    // Loads the row into the editor's controls.
    virtual void submitItemInfo(const ListEntry& entry) = 0;
    // Rows of search-result windows must not be edited.
    virtual void setSaveEnabled(bool enabled) = 0;
    // The ID of the song the editor shows; empty while it shows none.
    virtual QString shownId() const { return {}; }
    // The song shown was read again from the table (a list was built anew): shows its values
    // as they are now, unless the user has changed a control since it was loaded, which would
    // throw their typing away.
    virtual void reloadItemInfo(const ListEntry& entry) { submitItemInfo(entry); }
};
