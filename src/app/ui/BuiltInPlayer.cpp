#include "app/ui/BuiltInPlayer.h"

#include "app/ui/AppServices.h"
#include "app/ui/PlayerBar.h"
#include "container/EmbeddedFiles.h"
#include "container/TFileSource.h"
#include "intake/ui/TagEditorWindow.h"
#include "lists/ui/ListWindow.h"
#include "platform/Errors.h"
#include "player/MprisService.h"
#include "player/PlayerTransport.h"
#include "player/TMPEGPlayer.h"
#include "settings/SettingsStore.h"
#include "ui/ErrorBoundary.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

BuiltInPlayer::BuiltInPlayer(Context context, QObject* parent)
    : QObject(parent)
    , m_ctx(std::move(context))
    , m_player(std::make_unique<TMPEGPlayer>())
{
    m_player->setObjectName(QStringLiteral("MPlayer"));
}

BuiltInPlayer::~BuiltInPlayer() = default;

void BuiltInPlayer::loadPlayer(const TFileSource* dllContainer)
{
    // One loaded copy of the library serves one player: the main player gets a copy of its
    // own, in a folder of its own, apart from the one in the home that intake loads.
    if (!dllContainer)
        return;
    try {
        const QString& tempDir = m_ctx.services->tempDir;
        m_libraryDir = std::make_unique<QTemporaryDir>(
            (tempDir.isEmpty() ? QDir::tempPath() : tempDir) + QStringLiteral("/tamboro3-XXXXXX"));
        const QString dir = m_libraryDir->path();
        if (!m_libraryDir->isValid() ||
            !EmbeddedFiles::copyIfMissing(*dllContainer, TMPEGPlayer::libraryPath(dir)))
            return;
        m_player->setPathToDLL(dir);
        m_player->loadLibrary();
    } catch (const TamboroError&) {
        // Playing reports the problem when it is tried; start-up goes on without the player.
    }
}

void BuiltInPlayer::createBar(QVBoxLayout& layout)
{
    m_transport = std::make_unique<PlayerTransport>(*m_player, *m_ctx.services->clock);
    // ">" plays the song the tag editor shows, while a list window is open to have put it there.
    m_transport->setSongSource([this]() -> std::optional<PlayerTransport::Song> {
        if (m_ctx.openListWindows().isEmpty())
            return std::nullopt;
        const TagSave::Fields fields = m_ctx.tagEditor->fields();
        return PlayerTransport::Song{fields.artist, fields.title, fields.filename, fields.album};
    });
    m_bar = new PlayerBar({m_transport.get(), m_ctx.services->dialogs,
                           [this] { return int(m_ctx.openListWindows().size()); },
                           m_ctx.activeListWindow, m_ctx.shared},
                          layout.parentWidget());
    // Under the tool bar, above the list windows.
    layout.insertWidget(0, m_bar);

    SettingsStore& settings = *m_ctx.services->settings;
    bool on = false;
    ErrorBoundary::run([&] { on = settings.flag(QLatin1String(SettingsStore::PlayerBar)); },
                       *m_ctx.services->dialogs);
    m_ctx.shownItem->setChecked(on);
    m_bar->setVisible(on);
    connect(m_ctx.shownItem, &QAction::toggled, this, &BuiltInPlayer::showBar);

    // The desktop's media keys and sound menu drive the same transport; without a session bus
    // the service stays quiet and the bar works alone.
    m_mpris = std::make_unique<MprisService>(*m_transport, QDBusConnection::sessionBus());
    connect(m_mpris.get(), &MprisService::raiseRequested, this, &BuiltInPlayer::raiseRequested);
    // Queued: the box opens after the bus call has been answered.
    connect(m_mpris.get(), &MprisService::errorRaised, this, &BuiltInPlayer::errorRaised,
            Qt::QueuedConnection);
}

void BuiltInPlayer::showBar(bool visible)
{
    m_bar->setVisible(visible);
    // The editor steps out of the way of a bar that comes under it; anywhere else it stays
    // where the user put it. The bar's place is known once the layout has run.
    TagEditorWindow& editor = *m_ctx.tagEditor;
    if (visible && editor.isVisible()) {
        m_bar->parentWidget()->layout()->activate();
        const QRect bar(m_bar->mapToGlobal(QPoint(0, 0)), m_bar->size());
        if (editor.frameGeometry().intersects(bar))
            m_ctx.placeTagEditor();
    }
    ErrorBoundary::run(
        [&] {
            m_ctx.services->settings->setFlag(QLatin1String(SettingsStore::PlayerBar), visible);
        },
        *m_ctx.services->dialogs);
}

void BuiltInPlayer::playFromEditor()
{
    // The bar shows what plays and how to stop it.
    m_ctx.shownItem->setChecked(true);
    m_bar->play();
}

void BuiltInPlayer::shutDown()
{
    if (m_transport) {
        m_transport->mTimer()->stop();
        m_transport->mTimer2()->stop();
    }
    try {
        if (m_player->loaded())
            m_player->unloadLibrary();
    } catch (const TamboroError&) {
        // Ending anyway: the library goes with the process.
    }
}
