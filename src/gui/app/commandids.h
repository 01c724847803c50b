#pragma once
// The ids every command of the menu bar and tool bar carries; one handler
// (MainWindow::ExecuteCommand) acts on them. An action keeps its id in
// QAction::data() and in the property "commandId".

namespace kelbrin::gui {

enum CommandId : int {
    ID_HELP = 1024,
    ID_ABOUT = 1032,
    ID_OPEN_OUTPUT_FOLDER = 1042,
    ID_EXIT = 1044,
    ID_STEP_PHOTOS = 1051,
    ID_STEP_FILTERS = 1052,
    ID_STEP_OUTPUT = 1053,
    ID_PROCESS = 1055,
    ID_PROCESS_TOOLBAR = 1056,
    ID_NEW = 1062,
    ID_OPEN = 1063,
    ID_SAVE = 1064,
    ID_SAVE_AS = 1065,
};

inline constexpr const char* kCommandIdProperty = "commandId";

} // namespace kelbrin::gui
