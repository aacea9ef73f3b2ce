#pragma once
// The loader's texts and its dialog templates 100, 102 and 140, as data. The hosts build their
// windows from the templates; the dialogs take their texts from the table by name.

#include <cstdint>
#include <span>
#include <string>

namespace boardload {

// ---- Strings ---------------------------------------------------------------------------------

// The caption of message boxes that name none.
constexpr const char* ApplicationTitle = "Tonquill Loader";

// Every text the loader shows, by name. A text of the string table keeps its number there; the
// texts of the procedures have none of their own and take keys from 1000 on.
enum class Text : unsigned {
    AboutMenuEntry = 101,
    NoMidiOutDevice = 102,
    NoFileSelected = 104,
    ChooseFileFirst = 105,
    AddressNotHex = 106,
    FileGone = 107,
    ErasingFlash = 109,
    Downloading = 110,
    WrittenIntoMemory = 111,
    ConfirmFirmwareUpdate = 112,
    NoMidiInDevice = 113,
    InterfaceNotOpened = 114,
    ProcessError = 115,
    NoSerialPort = 116,
    AddressNotSectorStart = 118,
    ElapsedTime = 119,
    UnknownAnswer = 120,
    AnswerTimedOut = 121,
    FirmwareUpdateNotSupported = 122,
    FirmwareAwayFromZero = 123,
    MaybeDowngrade = 124,
    WaitingForFirmwareStart = 125,
    FirmwareUpgraded = 126,
    FirmwareDowngraded = 127,
    SwappingBaudRate = 129,
    BoardSilent = 130,
    EraseFailed = 132,
    FirmwareAwayFromZeroChoice = 133,
    BaudRateNotSwapped = 134,
    UnderOneSecond = 135,
    DataInFirmwareArea = 136,
    FileProblem = 137,
    BoardAborted = 138,
    NacksInARow = 139,
    RequestingIdentity = 140,
    IdentityDetails = 141,
    FirmwareVersionLine = 142,
    BadChecksumQuestion = 143,
    BadChecksum = 144,
    RamMemoryType = 145,
    FlashMemoryType = 146,
    DevicesNotOpened = 176,
    NoBoardRestartIt = 177,
    NoBoard = 178,
    GeneralBoard = 179,
    ReleaseDate = 230,
    Version = 231,

    // The update procedure's own texts.
    AbortUpdateQuestion = 1000,
    InSeconds,
    ErasedIn,
    AbortedWhileWriting,
    AbortedBeforeWriting,
    WhileErasing,
    WordsWritten,
    FailedAfterWords,
    FailedBeforeWords,
    NothingSent,
    FileEmpty,
    FileTooLarge,
    DownloadingWords,
    DownloadingAt,
    RestartNotChecked,
    FirmwareNotUpdated,
    // The identity's.
    SwitchToFlashQuestion,
    // The device lists'.
    DeviceAccessDenied,
    DeviceOnlyForRoot,
    // The message boxes' captions.
    WarningCaption,
    ErrorCaption,
    DestinationErrorCaption,
    OperationCanceledCaption,
    MajorFailureCaption,
    NoFileChosenCaption,
    FirmwareUpdatingCaption,
    // The window's.
    FileSize,
    NotMidiInterface,
    // The link's.
    NoMemoryForBuffer,
    // The About dialog's.
    NotAPositiveInteger,
    PacketSizeOutOfRange,
    IdentityQueryUnderWay,
    NoIdentityAnswer,
    // The file checks'.
    BeyondFlashEnd,
    DoesNotFitFlash,
};

struct StringEntry {
    unsigned id;
    const char* text;
};

// The numbered texts in ascending id order.
std::span<const StringEntry> stringTable();
// The text of a name, numbered or not.
std::string text(Text name);

// ---- Dialog templates ------------------------------------------------------------------------

constexpr int IdAboutDialog = 100;
constexpr int IdLoaderDialog = 102;
constexpr int IdReadBackDialog = 140;
// The program icon.
constexpr int IdAppIcon = 128;
// Controls that carry no id of their own (labels, group boxes, the icon).
constexpr int IdNone = -1;

enum class ControlKind {
    GroupBox,
    RadioButton, // automatic
    Label,       // static text
    Icon,        // the program icon
    PushButton,
    DefaultButton, // push button taking Enter
    DropDownList,
    Edit,
    ProgressBar,
};

// Style bits of a control.
enum ControlStyle : std::uint32_t {
    StyleNone = 0,
    StyleHidden = 1u << 0,
    StyleDisabled = 1u << 1,
    StyleGroupStart = 1u << 2, // the first control of a radio group / tab group
    StyleSorted = 1u << 3,     // a combo that keeps its entries sorted
    StyleAlignLeft = 1u << 4,
    StyleAlignCenter = 1u << 5,
    StyleSunken = 1u << 6,
    StyleNotify = 1u << 7,     // a static text that reports clicks
    StyleSmooth = 1u << 8,     // a progress bar without blocks
    StyleAutoScroll = 1u << 9, // an edit that scrolls horizontally
    StyleBorder = 1u << 10,
};

// Positions and sizes in dialog units of the dialog's font.
struct DialogRect {
    int x;
    int y;
    int width;
    int height;
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    DialogRect rect;
    std::uint32_t style = StyleNone;
};

// Style bits of a dialog window.
enum DialogStyle : std::uint32_t {
    DialogPopup = 1u << 0,
    DialogCaption = 1u << 1,
    DialogSystemMenu = 1u << 2,
    DialogMinimizeBox = 1u << 3,
    DialogModalFrame = 1u << 4,
    DialogAppWindow = 1u << 5, // shown in the task bar
};

struct DialogTemplate {
    int id;
    const char* caption;
    int width;
    int height;
    const char* fontName;
    int fontPoints;
    std::uint32_t style;
    std::span<const ControlTemplate> controls;
};

// Null for a number without a template.
const DialogTemplate* findDialogTemplate(int id);
// Null when the dialog has no control of that id.
const ControlTemplate* findControl(const DialogTemplate& dialog, int controlId);

} // namespace boardload
