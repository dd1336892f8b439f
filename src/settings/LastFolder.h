#pragma once

#include <QString>

class SettingsStore;

// The folder a file dialog of one kind (songs to add, HTML pages, user lists, ...) last went
// to, kept in the settings store under the kind's value name, so that the next dialog of that
// kind starts there, in this run and the next.
class LastFolder
{
public:
    // Remembers nothing: every dialog starts in the home folder.
    LastFolder() = default;
    LastFolder(SettingsStore* settings, const char* name);

    // The folder remembered while it is still there, else the home folder.
    QString start() const;
    // Remembers `folder`. A store that cannot be written forgets it: the file the user chose
    // matters, where the next dialog starts does not.
    void remember(const QString& folder);
    // Remembers the folder that holds the file `path`.
    void rememberFileOf(const QString& path);

private:
    SettingsStore* m_settings = nullptr;
    const char* m_name = nullptr;
};
