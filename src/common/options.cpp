#include "common/options.h"

#include <iterator>

namespace {

using Flag = TOptionSpec::Flag;
using TimeOfDay = TOptionSpec::TimeOfDay;
using Integer = TOptionSpec::Integer;

const TOptionSpec kOptions[] = {
    {"OPT_SaveOnClose", Flag{&TOptions::OPT_SaveOnClose, false}},
    {"OPT_SaveAuto", Flag{&TOptions::OPT_SaveAuto, false}},
    {"OPT_CloseToTray", Flag{&TOptions::OPT_CloseToTray, false}},
    {"OPT_SaveDelPosted", Flag{&TOptions::OPT_SaveDelPosted, false}},
    {"OPT_SaveDT", Flag{&TOptions::OPT_SaveDT, false}},
    {"OPT_AddOneHour", Flag{&TOptions::OPT_AddOneHour, false}},
    {"OPT_DelOnSend", Flag{&TOptions::OPT_DelOnSend, false}},
    {"OPT_SaveAppDataFiles", Flag{&TOptions::OPT_SaveAppDataFiles, false}},
    // A manager's post belongs on the wall as the community; the editor starts every community
    // without a sender of its own from this value.
    {"OPT_SendByGroup", Flag{&TOptions::OPT_SendByGroup, true}},
    {"OPT_UseDays", Flag{&TOptions::OPT_UseDays, false}},
    {"OPT_DayStart", TimeOfDay{&TOptions::OPT_DayStart, QTime(9, 0, 0)}},
    {"OPT_DayEnd", TimeOfDay{&TOptions::OPT_DayEnd, QTime(21, 0, 0)}},
    {"OPT_Msg_DragDropFinish", Flag{&TOptions::OPT_Msg_DragDropFinish, false}},
    {"OPT_SaveLog", Flag{&TOptions::OPT_SaveLog, false}},
    {"OPT_VKPostponed", Flag{&TOptions::OPT_VKPostponed, false}},
    // Nothing would ever be late below a minute; beyond a week every post would be.
    {"OPT_MissedTolerance", Integer{&TOptions::OPT_MissedTolerance, 60, 1, 7 * 24 * 60}},
};

}  // namespace

TOptions::TOptions() {
    for (const TOptionSpec& option : kOptions)
        std::visit([this](const auto& kind) { this->*kind.field = kind.fallback; }, option.kind);
}

std::span<const TOptionSpec> OptionTable() {
    return {kOptions, std::size(kOptions)};
}
