#pragma once

#include "core/session/MeterIdentity.h"

#include <array>
#include <cstddef>

// Which commands of the main window are enabled and shown, as one pure function of what the
// link is doing, what runs, what the meter can do and what the workspace holds. The window
// applies it in one place whenever one of these changes.
namespace CommandStates {

enum class Link {
    Searching,   // the port is (re)opened and the meter looked for; also before the first attempt
    Connected,   // the meter answered its status query
    StatusError, // the meter answered the status query with "ERROR"
    Unconnected, // the link was reset or the port could not be opened
    ShutDown,    // the meter was powered off
    MeterLost,   // the meter stopped answering during real-time readings
};
enum class Run { None, Log, RealTime, Listen };

struct Inputs {
    Link link = Link::Searching;
    Run run = Run::None;
    // A meter was identified since the program started; its capabilities are what it last said.
    bool known = false;
    MeterIdentity meter;
    bool workspaceHasText = false;
};

enum Command : std::size_t {
    OpenFile,
    SaveFile,
    Print,
    Listen,
    CurrentData,
    StopCurrentData,
    LoggedData,
    EraseLog,
    GLPData,
    MaxMin,
    Help,
    EnableLogging,
    DisableLogging,
    StartStirring,
    StopStirring,
    K5On,
    K5Off,
    MenuFile,
    MenuEdit,
    MenuDisplay,
    MenuSetup,
    MenuHelp,
    SaveItem,
    PrintItem,
    ReportItem,
    DetectMeterItem,
    EraseLogItem,
    SelectAllItem,
    ClearItem,
    FindItem,
    RealTimeItem,
    LogItem,
    GLPItem,
    VoltageItem,
    MaxMinItem,
    ListenItem,
    kCommandCount
};

struct State {
    bool enabled = false;
    bool visible = true;
    bool operator==(const State&) const = default;
};
using States = std::array<State, kCommandCount>;

States compute(const Inputs& in);

} // namespace CommandStates
