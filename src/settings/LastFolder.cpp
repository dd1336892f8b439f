#include "settings/LastFolder.h"

#include "platform/Errors.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

LastFolder::LastFolder(SettingsStore* settings, const char* name)
    : m_settings(settings)
    , m_name(name)
{}

QString LastFolder::start() const
{
    if (m_settings) {
        const QString folder = m_settings->text(QLatin1String(m_name));
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void LastFolder::remember(const QString& folder)
{
    if (!m_settings || folder.isEmpty())
        return;
    try {
        m_settings->setText(QLatin1String(m_name), QDir::cleanPath(folder));
    } catch (const TamboroError&) {
    }
}

void LastFolder::rememberFileOf(const QString& path)
{
    if (!path.isEmpty())
        remember(QFileInfo(path).absolutePath());
}
