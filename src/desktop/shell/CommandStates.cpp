#include "desktop/shell/CommandStates.h"

namespace CommandStates {

States compute(const Inputs& in) {
    States s;
    auto set = [&s](Command c, bool enabled, bool visible = true) { s[c] = {enabled, visible}; };
    const bool idle = in.run == Run::None;
    const bool connected = in.link == Link::Connected;
    // Before any meter answered, the meter's commands are shown (disabled); afterwards only those
    // it supports. A status error hides the model-dependent ones.
    const bool shown = in.known && in.link != Link::StatusError;
    const bool logShown = !in.known || in.meter.hasLog;
    const bool glpShown = !in.known || in.meter.hasGLP;
    const bool text = idle && in.workspaceHasText;

    set(OpenFile, idle);
    set(Help, idle);
    // A status error offers Save whatever the workspace holds.
    set(SaveFile, text || (idle && in.link == Link::StatusError));
    set(Print, text);
    set(Listen, idle && connected, in.run != Run::Listen);
    set(CurrentData, idle && connected, in.run != Run::RealTime);
    set(StopCurrentData, !idle, !idle);
    set(LoggedData, idle && connected, logShown && in.run != Run::Log);
    set(EraseLog, idle && connected, logShown);
    set(GLPData, idle && connected, glpShown);
    set(MaxMin, idle && connected, shown && in.meter.hasMaxMin);
    for (Command c : {EnableLogging, DisableLogging})
        set(c, idle && connected, shown && in.meter.canAutoLog);
    for (Command c : {StartStirring, StopStirring})
        set(c, idle && connected, shown && in.meter.canStir);
    // Power On also wakes a meter that was shut down or whose link was reset.
    set(K5On, idle && in.link != Link::MeterLost, shown && in.meter.isK5Family);
    set(K5Off, idle && connected, shown && in.meter.isK5Family);

    for (Command c : {MenuFile, MenuSetup, MenuHelp})
        set(c, idle);
    set(MenuEdit, text);
    set(MenuDisplay, idle && connected);
    set(SaveItem, text);
    set(PrintItem, text);
    set(ReportItem, text);
    set(DetectMeterItem, idle && (in.link == Link::Unconnected || in.link == Link::ShutDown ||
                                  in.link == Link::MeterLost));
    set(EraseLogItem, idle && connected, logShown && (connected || !in.known));
    for (Command c : {SelectAllItem, ClearItem, FindItem})
        set(c, text);
    for (Command c : {RealTimeItem, ListenItem})
        set(c, true);
    set(LogItem, true, logShown);
    set(GLPItem, true, glpShown);
    set(VoltageItem, true, shown && in.meter.reportsVoltage);
    set(MaxMinItem, true, shown && in.meter.hasMaxMin);
    return s;
}

} // namespace CommandStates
