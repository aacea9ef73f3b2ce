#include "boardload/resources.h"

#include <algorithm>
#include <array>

namespace boardload {

namespace {

constexpr auto Strings = std::to_array<StringEntry>({
    {101, "&About Tonquill Loader  ..."},
    {102, "No MIDI OUT device installed on the system.\nPlease check your configuration."},
    {104, "No file selected ..."},
    {105, "Please, choose first a file !"},
    {106, "Destination address is not a valid hex number.\nCheck it !"},
    {107, "selected file is no longer existing !"},
    {109, "Wait Flash(s) to be erased ..."},
    {110, "downloading into memory ..."},
    {111, "written into memory"},
    {112, "You are going to update Firmware of your product !\n\tAre you sure ?"},
    {113, "No MIDI IN device available !"},
    {114, "Unable to open specified communication device.\nTry an other one."},
    {115, "! Error encountered during process !"},
    {116, "No Serial Port installed on the system.\nPlease check your configuration."},
    {118, "The address is not a valid Flash Sector boundary\nfor the selected flash type.\n"
          "Modify the value of Destination Address !"},
    {119, "Elapsed time"},
    {120, "Unknown SYX received !"},
    {121, "! Timeout encountered !"},
    {122, "Firmware update not supported \nfor the connected board."},
    {123, "Seems to be a firmware file,\nbeen downloaded not at address 0.\n"
          "Press OK to continue.\n"},
    {124, "Maybe downgrading firmware. Check the file !\n(%d.%02d -> %d.%02d)"},
    {125, "Waiting some seconds for firmware starting\nand devices enumerating..."},
    {126, "Firmware upgrade successful (%d.%02d -> %d.%02d)"},
    {127, "Firmware downgrade (%d.%02d -> %d.%02d)"},
    {129, "Swapping BaudRate to 115200 ..."},
    {130, "Board does not answer !\nCheck the communication link interface."},
    {132, "Trouble in Flash erasing!\nMay check the hardware memories."},
    {133, "Seems to be a firmware file,\nbeen downloaded not at address 0.\n"
          "Press ABORT to cancel download.\nPress RETRY to force download at address 0.\n"
          "Press IGNORE to continue anyway.\n"},
    {134, "Unable to swap to baud rate: 115200."},
    {135, "in less than 1 second"},
    {136, "Seems to be NOT a firmware file,\nbeen downloaded at address below 0x4000.\n"
          "OPERATION NOT ALLOWED !"},
    {137, "Warning ! This file has problem!"},
    {138, "Board aborts operation !"},
    {139, "NACK received %d consecutively !"},
    {140, "Requesting Target IDs"},
    {141, "\nCode= 0x%02X - Device= 0x%02X - Model= 0x%02X\nFirmware version= %s (0x%08X)"},
    {142, "\nFirmware version= %s (0x%08X)"},
    {143, "This file seems to be a firmware and its checksum is unvalid !\n"
          "Do you want to continue ?"},
    {144, "This file seems to be a firmware and its checksum is unvalid !"},
    {145, "- RAM/SDRAM/E2PROM/DataFlash -"},
    {146, "- Flash -"},
    {176, "Fail to open device(s)!Might be already in use."},
    {177, "No board detected. Press 'Refresh'.\nIf still not found, please restart the board: "
          "unplug/plug the USB cable.\n"},
    {178, "No board detected."},
    {179, "General board."},
    {230, "Current: November 23, 2016"},
    {231, "0.9.1"},
});

// ---- Dialog 100: About -------------------------------------------------------------------------

constexpr auto AboutControls = std::to_array<ControlTemplate>({
    {IdNone, ControlKind::Icon, "", {11, 17, 20, 20}},
    {IdNone, ControlKind::Label, "Tonquill Loader, by Quendal", {33, 9, 138, 8}},
    {IdNone, ControlKind::Label, "Firmware and sound loader for Q4 and Q6S", {39, 19, 139, 8}},
    {1, ControlKind::DefaultButton, "OK", {178, 7, 32, 14}, StyleGroupStart},
    {1013, ControlKind::Label, "", {40, 30, 93, 8}, StyleAlignLeft},
    {1014, ControlKind::Label, "", {20, 43, 180, 23}, StyleAlignCenter},
    {1015, ControlKind::Label, "", {142, 30, 64, 8}, StyleAlignLeft},
    {1026, ControlKind::Edit, "", {122, 43, 27, 12}, StyleHidden | StyleBorder | StyleAutoScroll},
    {1027, ControlKind::Label, "Data packet size:", {56, 44, 61, 11}, StyleHidden | StyleAlignLeft},
    {1023, ControlKind::PushButton, "SyxId", {159, 41, 41, 17}, StyleHidden},
});

// ---- Dialog 102: the loader window -------------------------------------------------------------

constexpr auto LoaderControls = std::to_array<ControlTemplate>({
    {IdNone, ControlKind::GroupBox, "Select interface", {7, 3, 227, 70}},
    {1000, ControlKind::RadioButton, "(USB) MIDI Device", {16, 16, 75, 8}, StyleGroupStart},
    {1001, ControlKind::RadioButton, "Serial port", {154, 16, 70, 8}},
    {IdNone, ControlKind::Label, "OUT", {10, 25, 15, 8}},
    {1016, ControlKind::DropDownList, "", {13, 34, 124, 57}, StyleGroupStart},
    {IdNone, ControlKind::Label, "IN", {12, 48, 9, 8}},
    {1017, ControlKind::DropDownList, "", {13, 56, 124, 53}},
    {1002, ControlKind::DropDownList, "", {154, 33, 62, 58}, StyleSorted},
    {1023,
     ControlKind::PushButton,
     "MIDI open test",
     {145, 52, 50, 13},
     StyleHidden | StyleDisabled},
    {1025, ControlKind::DefaultButton, "Refresh", {100, 13, 47, 13}},
    {IdNone, ControlKind::GroupBox, "Target device", {7, 73, 227, 56}},
    {IdNone, ControlKind::Label, "Memory type:", {12, 86, 43, 11}},
    {1018, ControlKind::DropDownList, "", {57, 85, 166, 81}},
    {1028, ControlKind::Label, "", {58, 102, 171, 24}, StyleAlignLeft},
    {IdNone, ControlKind::GroupBox, "Action", {7, 131, 227, 77}},
    {1009, ControlKind::ProgressBar, "", {10, 140, 220, 14}, StyleHidden | StyleSmooth},
    {1022, ControlKind::Label, "", {9, 142, 202, 11}, StyleAlignCenter | StyleSunken | StyleNotify},
    {1010, ControlKind::PushButton, "...", {216, 140, 15, 15}},
    {1012, ControlKind::Label, "Destination Address:", {26, 159, 66, 8}},
    {1011, ControlKind::Edit, "", {98, 157, 61, 12}, StyleBorder | StyleAutoScroll},
    {1029, ControlKind::PushButton, "ReadBack", {192, 158, 38, 12}, StyleHidden},
    {1008, ControlKind::PushButton, "Update", {191, 165, 40, 13}},
    {1021, ControlKind::Label, "", {8, 172, 182, 33}, StyleAlignCenter | StyleSunken},
    {1034, ControlKind::PushButton, "Reboot", {191, 179, 40, 13}},
    {1, ControlKind::PushButton, "Exit", {191, 193, 40, 13}},
});

// ---- Dialog 140: read-back ---------------------------------------------------------------------

constexpr auto ReadBackControls = std::to_array<ControlTemplate>({
    {1, ControlKind::DefaultButton, "OK", {129, 54, 50, 14}, StyleHidden},
    {2, ControlKind::PushButton, "Cancel", {129, 69, 50, 14}, StyleHidden},
    {1030, ControlKind::Edit, "", {74, 38, 44, 13}, StyleBorder | StyleAutoScroll},
    {IdNone, ControlKind::Label, "On-board memory address", {12, 37, 60, 18}},
    {1032, ControlKind::Edit, "", {74, 62, 44, 12}, StyleBorder | StyleAutoScroll},
    {IdNone, ControlKind::Label, "Length                   (in 16 bits words)", {12, 61, 58, 15}},
    {1033, ControlKind::PushButton, "ReadBack", {127, 40, 48, 23}},
    {1023, ControlKind::PushButton, "...", {157, 7, 22, 20}},
    {1031, ControlKind::Label, "", {7, 8, 150, 17}, StyleAlignCenter | StyleSunken | StyleNotify},
});

constexpr auto Dialogs = std::to_array<DialogTemplate>({
    {IdAboutDialog, "About Quendal Q4 Upload", 217, 73, "MS Sans Serif", 8,
     DialogPopup | DialogCaption | DialogSystemMenu | DialogModalFrame, AboutControls},
    {IdLoaderDialog, "Quendal Tonquill Loader", 242, 214, "MS Sans Serif", 8,
     DialogPopup | DialogCaption | DialogSystemMenu | DialogMinimizeBox | DialogModalFrame |
         DialogAppWindow,
     LoaderControls},
    {IdReadBackDialog, "Readback onboard memory", 186, 90, "MS Sans Serif", 8,
     DialogPopup | DialogCaption | DialogSystemMenu | DialogModalFrame, ReadBackControls},
});

} // namespace

std::span<const StringEntry> stringTable() {
    return Strings;
}

std::string LoadString(unsigned id) {
    const auto found = std::lower_bound(Strings.begin(), Strings.end(), id,
                                        [](const StringEntry& e, unsigned v) { return e.id < v; });
    return found != Strings.end() && found->id == id ? found->text : std::string();
}

const DialogTemplate* findDialogTemplate(int id) {
    for (const DialogTemplate& dialog : Dialogs)
        if (dialog.id == id)
            return &dialog;
    return nullptr;
}

const ControlTemplate* findControl(const DialogTemplate& dialog, int controlId) {
    if (controlId == IdNone)
        return nullptr;
    for (const ControlTemplate& control : dialog.controls)
        if (control.id == controlId)
            return &control;
    return nullptr;
}

} // namespace boardload
