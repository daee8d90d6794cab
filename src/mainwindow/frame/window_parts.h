#pragma once
// The parts the main window owns and hands out, declared for headers that
// only name them.

namespace bvx
{

class TCloudSyncCommands;
class TCustomTrayIconEx;
class TDetailCommands;
class TEditorFrames;
class TEventSounds;
class TFileCommands;
class TFileEvents;
class TFrameHost;
class THelpBubbles;
class TInstanceServer;
class TItemCommands;
class TItemMoves;
class TMainPopups;
class TMainServices;
class TMainStatusBar;
class TMainTray;
class TMainUpdates;
class TNamedEvent;
class TNewItems;
class TMainLearning;
class TPhraseFilesWiring;
class TPhraseViews;
class TPhraseViewsMenuAccess;
class TPopupCommands;
class TProgramState;
struct TRequestAnswer;
class TRibbon;
class TStatsCommands;
class TMainDataTools;
class TTargetWatch;
class TTreeCommands;
class TTreeMenus;
class TWaitThread;
class TWindowActionStates;
class TWindowDialogs;
class TWindowHooks;
class TWindowLanguage;
class TWindowLooks;
class TWindowRoadPorts;
class TWindowSession;
class TWindowSink;

} // namespace bvx
