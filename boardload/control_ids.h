#pragma once
// The ids of the loader's controls and commands by name: the dialog templates (resources.cpp)
// place their controls under these ids, and the dialogs and hosts reach the controls by them.

namespace boardload {

// The dialogs' OK and Cancel buttons, which are also the results of their modal runs.
constexpr int IdOk = 1;
constexpr int IdCancel = 2;

// The window's About entry: the command id of the system menu, and of the context menu and F1
// where the window manager's menu cannot be extended.
constexpr unsigned IdAboutCommand = 0x10;

// ---- The loader window (dialog 102) ----------------------------------------------------------

constexpr int IdMidiRadio = 1000;
constexpr int IdSerialRadio = 1001;
constexpr int IdSerialCombo = 1002;
constexpr int IdUpdateButton = 1008;
constexpr int IdProgressBar = 1009;
constexpr int IdBrowseButton = 1010;
constexpr int IdDestinationField = 1011;
constexpr int IdDestinationLabel = 1012;
constexpr int IdMidiOutCombo = 1016;
constexpr int IdMidiInCombo = 1017;
constexpr int IdMemoryTypeCombo = 1018;
constexpr int IdStatusBox = 1021;
constexpr int IdFileNameLine = 1022;
constexpr int IdMidiOpenTest = 1023;
constexpr int IdRefreshButton = 1025;
constexpr int IdBoardInfo = 1028;
constexpr int IdReadBackButton = 1029;
constexpr int IdRebootButton = 1034;

// ---- About (dialog 100) ----------------------------------------------------------------------

constexpr int IdAboutDateText = 1013;
constexpr int IdAboutBoardText = 1014;
constexpr int IdAboutVersionText = 1015;
constexpr int IdPacketSizeField = 1026;
constexpr int IdPacketSizeLabel = 1027;
constexpr int IdSyxIdButton = 1023;

// ---- Read-back (dialog 140) ------------------------------------------------------------------

constexpr int IdReadAddressField = 1030;
constexpr int IdTargetFileText = 1031;
constexpr int IdReadLengthField = 1032;
constexpr int IdStartReadBackButton = 1033;
constexpr int IdChooseTargetButton = 1023;

} // namespace boardload
