#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct AppServices;
class ListWindow;
class MprisService;
class PlayerBar;
class PlayerTransport;
class QAction;
class QTemporaryDir;
class QVBoxLayout;
class TFileSource;
class TMPEGPlayer;
class TagEditorWindow;
struct ListShared;

// The built-in player: the main player on a copy of the decoder library of its own, the
// transport over it, the player bar under the tool bar, and the same transport on the session
// bus for the desktop's media keys. The main window owns one and asks it for its parts.
class BuiltInPlayer : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        const AppServices* services = nullptr;
        // The tag editor: ">" plays the song it shows.
        TagEditorWindow* tagEditor = nullptr;
        // View's "Player bar", checkable: shows and hides the bar, and is kept in the settings.
        QAction* shownItem = nullptr;
        const ListShared* shared = nullptr;
        std::function<QList<ListWindow*>()> openListWindows;
        std::function<ListWindow*()> activeListWindow;
        // Puts the tag editor in its own place, below the tool bar and the player bar.
        std::function<void()> placeTagEditor;
    };

    BuiltInPlayer(Context context, QObject* parent = nullptr);
    ~BuiltInPlayer() override;

    // Loads the main player's library from the carried container; without it the player stays
    // unloaded and playing reports why when it is tried.
    void loadPlayer(const TFileSource* dllContainer);
    // The transport, the bar as the first widget of `layout` (shown as the settings say) and
    // the bus service. Once, after loadPlayer().
    void createBar(QVBoxLayout& layout);
    // Offered when the desktop has no MP3 player: the tag editor's song in the player bar.
    void playFromEditor();
    // Stops the clocks and lets go of the library; at the end of the program.
    void shutDown();

    TMPEGPlayer* player() const { return m_player.get(); }
    PlayerTransport* transport() const { return m_transport.get(); }
    PlayerBar* bar() const { return m_bar; }

signals:
    // The desktop asked for the program's window.
    void raiseRequested();
    // A call from the desktop failed; the main window shows the message.
    void errorRaised(const QString& message);

private:
    void showBar(bool visible);

    Context m_ctx;
    std::unique_ptr<QTemporaryDir> m_libraryDir;
    std::unique_ptr<TMPEGPlayer> m_player;
    // Goes before the player it drives.
    std::unique_ptr<PlayerTransport> m_transport;
    PlayerBar* m_bar = nullptr;
    // Goes before the transport it serves.
    std::unique_ptr<MprisService> m_mpris;
};
