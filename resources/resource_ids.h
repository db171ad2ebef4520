#pragma once
// Identifiers shared by quillfen.rc and the Win32 front end. The application
// icon has the lowest id, so the shell shows it for the exe.
#define IDI_APPLICATION_ICON 1
#define IDI_IDLE_PICTURE 101
#define IDI_DRAGGING_PICTURE 102
#define IDC_CROSSHAIR 201
